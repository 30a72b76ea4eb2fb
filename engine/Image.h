#pragma once
// A decoded picture: width, height and RGBA bytes (4 per pixel, rows top to bottom, no
// padding). Decoding touches no renderer and no shared state, so it runs on worker threads.

#include "engine/Ref.h"

#include <string>
#include <vector>

struct SDL_Surface;

namespace engine {

class Image : public Ref {
public:
    // Decodes a PNG or JPEG file found through FileUtils. False (logged) when it cannot.
    bool initWithImageFile(const std::string& name);
    bool initWithImageData(const unsigned char* data, std::size_t size);
    // Copies any SDL surface, converting it to RGBA.
    bool initWithSurface(SDL_Surface* surface);
    // Takes ready pixels; false when the byte count does not match the size.
    bool initWithRGBA(int width, int height, std::vector<unsigned char> pixels);

    bool saveToPNG(const std::string& path) const;

    // PNG files can be decoded straight into memory the caller already holds (a renderer's
    // own texture pixels), so no second whole copy of a large sheet is ever alive. This reads
    // just the size, and whether the picture has no transparency at all; false when the file is
    // no PNG (then use initWithImageFile).
    static bool readStreamableSize(const std::string& name, int& width, int& height, bool& opaque);
    // Decodes such a file into `rows` (RGBA, `pitch` bytes from one row to the next); false
    // (logged) when it cannot, or when the picture is no longer `width` × `height`.
    static bool decodeStreamable(const std::string& name, int width, int height, unsigned char* rows, int pitch);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<unsigned char>& pixels() const { return m_pixels; }
    // Releases the pixel memory into the caller (the image is empty afterwards).
    std::vector<unsigned char> takePixels();

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_pixels;
};

}  // namespace engine
