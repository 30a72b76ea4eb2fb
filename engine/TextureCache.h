#pragma once
// Textures by key (normally the picture's file name as the game names it).
//
// `addImage(name)` decodes on first use; `addImage(image, key)` caches a picture decoded
// elsewhere (the loading screen decodes on workers and hands the images over on the main
// thread). Lookups are guarded, so a worker registering sprite frames may read the cache.

#include "engine/Ref.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Image;
class Texture;
class TextureMemory;
class TextureMemorySource;

class TextureCache {
public:
    static TextureCache& instance();
    ~TextureCache();

    // The cached texture for `fileName`, decoding the file first when absent; null (logged)
    // when it cannot be decoded.
    Texture* addImage(const std::string& fileName);
    // Caches `image` under `key` (replacing what was there); null when the image is empty.
    Texture* addImage(const Image* image, const std::string& key);
    // The same, taking the image's pixels instead of copying them (the image is empty
    // afterwards): a decoded sheet is never held twice, and handing it over costs no copy. An
    // image decoded into lent memory hands that over as the texture's upload; `key` must then
    // name its PNG file, from which it comes back after a surface loss.
    Texture* adoptImage(Image& image, const std::string& key);
    // Caches a ready texture under `key`.
    void addTexture(Texture* texture, const std::string& key);

    Texture* textureForKey(const std::string& key) const;
    std::string keyForTexture(const Texture* texture) const;
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& key);
    // Drops textures nobody else holds.
    void removeUnusedTextures();
    void removeAll();
    std::size_t size() const;
    // The RGBA bytes of every cached picture, decoded or not.
    std::size_t decodedBytes() const;

    // Where pictures about to be decoded can get memory to be drawn from (the renderer in use),
    // or null. Main thread; the source must outlive its setting.
    void setMemorySource(TextureMemorySource* source) { m_memorySource = source; }
    // Memory of the renderer for a `width` × `height` picture, or null when it lends none.
    // Main thread.
    std::unique_ptr<TextureMemory> lendMemory(int width, int height);

    // The drawing surface was lost: every cached texture's upload is released, and textures
    // whose pixels were dropped are decoded again from their files when next drawn.
    void reloadAll();

private:
    TextureCache() = default;
    void storeLocked(Texture* texture, const std::string& key);
    static void rememberSourceFile(Texture& texture, const std::string& key);
    // Caches a new texture (its creation reference is handed over) under `key`.
    Texture* store(Texture* texture, const std::string& key);

    mutable std::mutex m_mutex;
    std::map<std::string, Texture*> m_textures;
    TextureMemorySource* m_memorySource = nullptr;
};

}  // namespace engine
