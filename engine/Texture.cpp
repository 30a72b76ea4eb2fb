#include "engine/Texture.h"

#include "engine/Image.h"

namespace engine {

Texture::~Texture() { releaseBackendHandle(); }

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
    ++m_revision;
    return true;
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
