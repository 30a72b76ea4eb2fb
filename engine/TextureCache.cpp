#include "engine/TextureCache.h"

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/TextureMemory.h"

namespace engine {

TextureCache& TextureCache::instance()
{
    static TextureCache cache;
    return cache;
}

TextureCache::~TextureCache() { removeAll(); }

void TextureCache::storeLocked(Texture* texture, const std::string& key)
{
    Texture*& slot = m_textures[key];
    assignRetained(slot, texture);
}

Texture* TextureCache::addImage(const std::string& fileName)
{
    if (Texture* cached = textureForKey(fileName)) return cached;
    // Decoding happens outside the lock: another thread may read the cache meanwhile.
    auto* texture = new Texture();
    if (!texture->initWithImageFile(fileName)) {
        texture->release();
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    Texture*& slot = m_textures[fileName];
    // Another thread may have cached the same file meanwhile; the first one stays, so a
    // pointer already handed out remains valid.
    if (!slot)
        slot = texture;
    else
        texture->release();
    return slot;
}

Texture* TextureCache::addImage(const Image* image, const std::string& key)
{
    if (!image || image->pixels().empty() || key.empty()) {
        log("TextureCache: refused an empty picture for \"%s\"", key.c_str());
        return nullptr;
    }
    auto* texture = new Texture();
    texture->initWithImage(*image);
    rememberSourceFile(*texture, key);
    return store(texture, key);
}

Texture* TextureCache::adoptImage(Image& image, const std::string& key)
{
    const int width = image.width(), height = image.height();
    const bool opaque = image.isOpaque();
    const bool decoded = image.hasPicture();
    std::unique_ptr<TextureMemory> lent = image.takeLentMemory();
    auto* texture = new Texture();
    const bool adopted = !key.empty() &&
        (lent ? decoded && texture->initWithLentMemory(*lent, key, opaque)
              : texture->initWithRGBA(width, height, image.takePixels()));
    if (!adopted) {
        log("TextureCache: refused an empty picture for \"%s\"", key.c_str());
        texture->release();
        return nullptr;
    }
    if (!lent) rememberSourceFile(*texture, key);
    return store(texture, key);
}

std::unique_ptr<TextureMemory> TextureCache::lendMemory(int width, int height)
{
    return m_memorySource ? m_memorySource->lendTextureMemory(width, height) : nullptr;
}

void TextureCache::rememberSourceFile(Texture& texture, const std::string& key)
{
    // The loading screen decodes sheets elsewhere and registers them under their file names:
    // such pixels can come back from the file, so they need not stay after upload.
    if (FileUtils::instance().isFileExist(key)) texture.setSourceFile(key);
}

Texture* TextureCache::store(Texture* texture, const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    storeLocked(texture, key);
    texture->release();
    return texture;
}

void TextureCache::addTexture(Texture* texture, const std::string& key)
{
    if (!texture || key.empty()) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    storeLocked(texture, key);
}

Texture* TextureCache::textureForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_textures.find(key);
    return found == m_textures.end() ? nullptr : found->second;
}

std::string TextureCache::keyForTexture(const Texture* texture) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [key, cached] : m_textures)
        if (cached == texture) return key;
    return {};
}

void TextureCache::removeTexture(Texture* texture)
{
    std::vector<Texture*> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_textures.begin(); it != m_textures.end();) {
            if (it->second == texture) {
                dropped.push_back(it->second);
                it = m_textures.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Texture* t : dropped) t->release();
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    Texture* dropped = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_textures.find(key);
        if (found == m_textures.end()) return;
        dropped = found->second;
        m_textures.erase(found);
    }
    dropped->release();
}

void TextureCache::removeUnusedTextures()
{
    std::vector<Texture*> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_textures.begin(); it != m_textures.end();) {
            if (it->second->referenceCount() == 1) {
                dropped.push_back(it->second);
                it = m_textures.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Texture* t : dropped) t->release();
}

void TextureCache::removeAll()
{
    std::map<std::string, Texture*> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_textures);
    }
    for (auto& entry : dropped) entry.second->release();
}

std::size_t TextureCache::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_textures.size();
}

std::size_t TextureCache::decodedBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t bytes = 0;
    for (const auto& entry : m_textures) bytes += entry.second->decodedBytes();
    return bytes;
}

void TextureCache::reloadAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each handle's release knows whether its renderer is still there: a renderer that went
    // with the surface leaves only the record to free, one that survived frees its upload too,
    // so the next draw uploads once instead of beside the old copy.
    for (auto& entry : m_textures) entry.second->releaseBackendHandle();
}

}  // namespace engine
