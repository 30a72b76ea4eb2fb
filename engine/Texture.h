#pragma once
// Pixels ready for drawing. The texture keeps its RGBA pixels, so a renderer can upload them
// whenever it needs to. A renderer stores its own handle here; the handle's release function
// frees the upload, and knows by itself whether the renderer it belongs to is still there.

#include "engine/Ref.h"

#include <functional>
#include <vector>

namespace engine {

class Image;

class Texture : public Ref {
public:
    using HandleRelease = std::function<void(void* handle)>;

    ~Texture() override;

    bool initWithImage(const Image& image);
    bool initWithRGBA(int width, int height, std::vector<unsigned char> pixels);

    int pixelsWide() const { return m_width; }
    int pixelsHigh() const { return m_height; }
    const std::vector<unsigned char>& pixels() const { return m_pixels; }
    // Grows whenever the pixels are replaced, so a renderer can tell a stale upload.
    unsigned revision() const { return m_revision; }

    void* backendHandle() const { return m_handle; }
    // The renderer's handle and how to free it; replaces (and frees) any previous one.
    void setBackendHandle(void* handle, HandleRelease release);
    // Frees the handle through its release function now.
    void releaseBackendHandle();

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_pixels;
    unsigned m_revision = 0;
    void* m_handle = nullptr;
    HandleRelease m_release;
};

}  // namespace engine
