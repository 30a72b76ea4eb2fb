/*
 * Holds a picture as pixels in memory, as the name of a file to decode when needed, or both, next
 * to a handle owned by the drawing backend. Each initialisation that succeeds drops the old handle
 * and takes a new revision. decodeInto() writes the rows to the given memory, after which pixels
 * that can be read from a file again are freed.
 */
#include "engine/Texture.h"

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/TextureMemory.h"

#include <atomic>
#include <cstring>

namespace engine {

namespace {

std::uint64_t nextRevision()
{
    // One counter serves all textures, so no two pictures share a revision, even when loaded on
    // different threads. The first value given is 1.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

bool allOpaque(const std::vector<unsigned char>& rgba)
{
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

}  // namespace

Texture::~Texture() { releaseBackendHandle(); }

bool Texture::initWithImageFile(const std::string& fileName)
{
    int width = 0, height = 0;
    bool opaque = false;
    // Reading the size is enough for a streamable file; its pixels are decoded later, by
    // decodeInto(). Other files are decoded in full here.
    if (Image::readStreamableSize(fileName, width, height, opaque)) {
        streamFrom(fileName, width, height, opaque);
        return true;
    }
    Image image;
    if (!image.initWithImageFile(fileName)) return false;
    width = image.width();
    height = image.height();
    if (!initWithRGBA(width, height, image.takePixels())) return false;
    // Set after initWithRGBA(), which clears it. With a file name present the pixels may be freed
    // after upload.
    m_sourceFile = fileName;
    return true;
}

void Texture::streamFrom(const std::string& fileName, int width, int height, bool opaque)
{
    releaseBackendHandle();
    m_width = width;
    m_height = height;
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_sourceFile = fileName;
    m_streamsFromFile = true;
    m_opaque = opaque;
    m_revision = nextRevision();
}

bool Texture::initWithLentMemory(TextureMemory& memory, const std::string& fileName, bool opaque)
{
    // Checked before anything changes, so a refusal leaves the old picture intact.
    if (memory.width() <= 0 || memory.height() <= 0 || !memory.rows()) return false;
    streamFrom(fileName, memory.width(), memory.height(), opaque);
    memory.attachTo(*this);
    return true;
}

bool Texture::initWithImage(const Image& image) { return initWithRGBA(image.width(), image.height(), image.pixels()); }

bool Texture::initWithRGBA(int width, int height, std::vector<unsigned char> pixels)
{
    // The cast comes first so the product is not computed in int: 50000 x 50000 would already
    // overflow it. A 2 x 2 picture needs exactly 16 bytes.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height * 4) return false;
    releaseBackendHandle();
    m_width = width;
    m_height = height;
    m_pixels = std::move(pixels);
    m_sourceFile.clear();
    m_streamsFromFile = false;
    m_opaque = allOpaque(m_pixels);
    m_revision = nextRevision();
    return true;
}

bool Texture::ensurePixels()
{
    if (!m_pixels.empty()) return true;
    if (m_sourceFile.empty()) return false;
    Image image;
    bool same = image.initWithImageFile(m_sourceFile);
    // Sprite frames hold rectangles in the old picture's pixels: another size would cut them wrong.
    if (same && (image.width() != m_width || image.height() != m_height)) {
        log("Texture: \"%s\" is now %d x %d instead of %d x %d", m_sourceFile.c_str(), image.width(), image.height(),
            m_width, m_height);
        same = false;
    }
    if (!same) {
        giveUpSourceFile();
        return false;
    }
    m_pixels = image.takePixels();
    return true;
}

void Texture::giveUpSourceFile()
{
    // Not retried on every frame: the texture stays undrawn from now on.
    log("Texture: \"%s\" cannot be decoded (any more); it is not drawn", m_sourceFile.c_str());
    // An empty name makes later calls fail at once when no pixels are held.
    m_sourceFile.clear();
}

bool Texture::decodeInto(unsigned char* rows, int pitch)
{
    // Streams straight into the caller's rows, without a copy in m_pixels.
    if (m_pixels.empty() && m_streamsFromFile && !m_sourceFile.empty()) {
        if (Image::decodeStreamable(m_sourceFile, m_width, m_height, rows, pitch)) return true;
        giveUpSourceFile();
        return false;
    }
    if (!ensurePixels()) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 4;
    // Copied row by row because pitch may exceed the row's bytes: at width 3 and pitch 16, row 2
    // goes from byte 24 to byte 32.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(rows + static_cast<std::size_t>(pitch) * y, m_pixels.data() + rowBytes * y, rowBytes);
    releasePixelsAfterUpload();
    return true;
}

void Texture::releasePixelsAfterUpload()
{
    // Without a file these pixels are the only copy and have to stay.
    if (m_sourceFile.empty()) return;
    m_pixels.clear();
    m_pixels.shrink_to_fit();
}

void Texture::setBackendHandle(void* handle, HandleRelease release)
{
    releaseBackendHandle();
    m_handle = handle;
    m_release = std::move(release);
}

void Texture::releaseBackendHandle()
{
    // The fields are emptied before the callback runs, so a nested call finds no handle and cannot
    // release it twice.
    void* handle = m_handle;
    HandleRelease release = std::move(m_release);
    m_handle = nullptr;
    m_release = nullptr;
    if (handle && release) release(handle);
}

}  // namespace engine
