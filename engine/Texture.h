#pragma once
// Pixels ready for drawing. A renderer uploads them the first time it draws the texture and
// stores its own handle here; the handle's release function frees the upload, and knows by
// itself whether the renderer it belongs to is still there.
//
// A texture decoded from a file need not keep its pixels once they are uploaded: the renderer
// holds them then, and after a surface loss they are decoded again from the file. A texture
// made from raw pixels has nothing to come back to and keeps them. A PNG file is not even
// decoded before the first upload: only its size is read, and the upload decodes it straight
// into the renderer's memory (see decodeInto), so a large sheet never exists twice at once.

#include "engine/LiveCount.h"
#include "engine/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Image;
class TextureMemory;

class Texture : public Ref, private LiveCount<Texture> {
public:
    // Textures alive now: cached pictures and the ones labels and screens own.
    static std::size_t liveCount() { return LiveCount<Texture>::live(); }
    using HandleRelease = std::function<void(void* handle)>;

    ~Texture() override;

    // Decodes `fileName` (found through FileUtils) and remembers it as the pixels' source.
    bool initWithImageFile(const std::string& fileName);
    bool initWithImage(const Image& image);
    // The picture of the PNG file `fileName` already lies decoded in `memory`, which becomes the
    // upload: the texture holds no pixels and is drawn from the renderer's memory at once. After
    // a surface loss it is decoded from the file again, as a PNG texture is.
    bool initWithLentMemory(TextureMemory& memory, const std::string& fileName, bool opaque);
    bool initWithRGBA(int width, int height, std::vector<unsigned char> pixels);
    // The pixels are those of `fileName`, so they may be dropped after upload and decoded
    // from it again.
    void setSourceFile(const std::string& fileName)
    {
        m_sourceFile = fileName;
        m_streamsFromFile = false;
    }
    const std::string& sourceFile() const { return m_sourceFile; }

    int pixelsWide() const { return m_width; }
    int pixelsHigh() const { return m_height; }
    // Empty while the pixels live only in the renderer (see releasePixelsAfterUpload), and
    // for a PNG file until its first upload.
    const std::vector<unsigned char>& pixels() const { return m_pixels; }
    // What the decoded picture takes, whether or not the pixels are held right now.
    std::size_t decodedBytes() const { return static_cast<std::size_t>(m_width) * m_height * 4; }
    // New whenever the pixels are replaced, and never the same for two textures: a renderer can
    // tell a stale upload, and two frames drawn from the same revisions look the same.
    std::uint64_t revision() const { return m_revision; }
    // Every pixel is fully opaque (known from the file's format or from the pixels): the picture
    // can be drawn without blending when it is not faded.
    bool isOpaque() const { return m_opaque; }

    // False once neither pixels nor a file to decode them from are left: nothing to upload.
    bool hasPixelSource() const { return !m_pixels.empty() || !m_sourceFile.empty(); }
    // Makes the pixels available for an upload, decoding the source file again when they were
    // dropped; false (logged) when the file can no longer be decoded to the same size.
    bool ensurePixels();
    // Called by a renderer once it holds its own copy: drops the pixels when they can be
    // decoded again.
    void releasePixelsAfterUpload();
    // Writes the picture into `rows` (RGBA, `pitch` bytes apart), decoding the source file
    // there when it can be streamed and the pixels are not held; afterwards the pixels are
    // dropped as after any upload. False (logged) when the picture cannot be had; the texture
    // is not drawn from then on.
    bool decodeInto(unsigned char* rows, int pitch);

    void* backendHandle() const { return m_handle; }
    // The renderer's handle and how to free it; replaces (and frees) any previous one.
    void setBackendHandle(void* handle, HandleRelease release);
    // Frees the handle through its release function now.
    void releaseBackendHandle();

private:
    // The pixels are the PNG file's, decoded only into uploads.
    void streamFrom(const std::string& fileName, int width, int height, bool opaque);
    void giveUpSourceFile();

    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_pixels;
    std::string m_sourceFile;
    bool m_streamsFromFile = false;  // the source file is a PNG, decoded only into uploads
    std::uint64_t m_revision = 0;
    bool m_opaque = false;
    void* m_handle = nullptr;
    HandleRelease m_release;
};

}  // namespace engine
