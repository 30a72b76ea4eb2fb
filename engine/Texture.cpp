#include "engine/Texture.h"

#include "engine/Image.h"
#include "engine/Log.h"

namespace engine {

Texture::~Texture() { releaseBackendHandle(); }

bool Texture::initWithImageFile(const std::string& fileName)
{
    Image image;
    if (!image.initWithImageFile(fileName)) return false;
    const int width = image.width();
    const int height = image.height();
    if (!initWithRGBA(width, height, image.takePixels())) return false;
    m_sourceFile = fileName;
    return true;
}

bool Texture::initWithImage(const Image& image)
{
    return initWithRGBA(image.width(), image.height(), image.pixels());
}

bool Texture::initWithRGBA(int width, int height, std::vector<unsigned char> pixels)
{
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height * 4) return false;
    releaseBackendHandle();
    m_width = width;
    m_height = height;
    m_pixels = std::move(pixels);
    m_sourceFile.clear();
    ++m_revision;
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
        // Not retried on every frame: the texture stays undrawn from now on.
        log("Texture: \"%s\" cannot be decoded again; it is no longer drawn", m_sourceFile.c_str());
        m_sourceFile.clear();
        return false;
    }
    m_pixels = image.takePixels();
    return true;
}

void Texture::releasePixelsAfterUpload()
{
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
    void* handle = m_handle;
    HandleRelease release = std::move(m_release);
    m_handle = nullptr;
    m_release = nullptr;
    if (handle && release) release(handle);
}

}  // namespace engine
