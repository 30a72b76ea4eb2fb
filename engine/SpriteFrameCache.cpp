/*
 * Turns sheet descriptions into reference-counted frames kept in a map from name to frame, with a
 * second map remembering which names each description brought. Loading has two stages: the file is
 * read, the texture found and the frames built and checked without the lock, then all of them are
 * registered in one locked step. Removal takes entries out under the same mutex and releases them
 * once it is unlocked. The map owns one reference to each frame, and lookups hand out plain
 * pointers without adding one.
 */
#include "engine/SpriteFrameCache.h"

#include "engine/Log.h"
#include "engine/PlistReader.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

#include <limits>

namespace engine {
namespace {

// Holds one frame's raw integers until checkFits() has accepted them; only then are they turned
// into floats.
struct FrameFields {
    std::int64_t x, y, width, height, offsetX, offsetY, sourceWidth, sourceHeight;
    bool rotated;
};

// Fills `fields` from one frame's dict; the reason when it cannot.
std::string readFrame(const PlistValue& frame, FrameFields& fields)
{
    if (!frame.isDict()) return "is not a dict";
    // Pairs each key with the field it fills, so one loop checks and stores them all. A failure
    // part way leaves the earlier fields written, so the caller must not use them when a reason
    // comes back.
    const struct {
        const char* key;
        std::int64_t* target;
    } numbers[] = {{"x", &fields.x},
                   {"y", &fields.y},
                   {"width", &fields.width},
                   {"height", &fields.height},
                   {"offsetX", &fields.offsetX},
                   {"offsetY", &fields.offsetY},
                   {"sourceWidth", &fields.sourceWidth},
                   {"sourceHeight", &fields.sourceHeight}};
    for (const auto& number : numbers) {
        const PlistValue* value = frame.find(number.key);
        if (!value || !value->isNumber()) return std::string("has no number \"") + number.key + "\"";
        *number.target = value->integer();
    }
    const PlistValue* rotated = frame.find("rotated");
    if (!rotated || rotated->kind() != PlistValue::Kind::Boolean) return "has no boolean \"rotated\"";
    fields.rotated = rotated->boolean();
    return {};
}

// The reason completes the caller's log line, as in: frame "card.png" lies outside its texture. An
// empty string means the frame is accepted.
std::string checkFits(const FrameFields& f, const Texture& texture)
{
    // This is 1048576. A float holds whole numbers exactly up to 16777216, so sizes and offsets
    // that pass keep their value in the later conversion.
    constexpr std::int64_t limit = 1 << 20;
    if (f.width <= 0 || f.height <= 0 || f.sourceWidth <= 0 || f.sourceHeight <= 0) return "has an empty size";
    if (f.width > limit || f.height > limit || f.sourceWidth > limit || f.sourceHeight > limit || f.offsetX < -limit ||
        f.offsetX > limit || f.offsetY < -limit || f.offsetY > limit)
        return "has an absurd size or offset";
    // Width and height are as the frame lies in the sheet, so a rotated frame needs no swap here.
    // In a texture 256 wide, x 226 with width 30 just fits and x 227 is refused.
    if (f.x < 0 || f.y < 0 || f.x + f.width > texture.pixelsWide() || f.y + f.height > texture.pixelsHigh())
        return "lies outside its texture";
    return {};
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::instance()
{
    // The language builds this once, on first use, even when two threads arrive together.
    static SpriteFrameCache cache;
    return cache;
}

SpriteFrameCache::~SpriteFrameCache() { removeAll(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName)
{
    return addFromDescription(plistName, nullptr, {});
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName, Texture* texture)
{
    // Must be caught here: addFromDescription() takes a null texture as a request to find one by
    // name.
    if (!texture) {
        log("SpriteFrameCache: refused \"%s\": no texture given", plistName.c_str());
        return false;
    }
    return addFromDescription(plistName, texture, {});
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName, const std::string& textureFileName)
{
    // An empty textureFileName falls back to the name in the description's metadata.
    return addFromDescription(plistName, nullptr, textureFileName);
}

bool SpriteFrameCache::addFromDescription(const std::string& plistName, Texture* texture,
                                          const std::string& textureFileName)
{
    const PlistResult description = readPlistFile(plistName);
    if (!description.root) {
        log("SpriteFrameCache: refused \"%s\": %s", plistName.c_str(), description.error.c_str());
        return false;
    }
    const PlistValue* frames = description.root->find("frames");
    if (!frames || !frames->isDict()) {
        log("SpriteFrameCache: refused \"%s\": no \"frames\" dict", plistName.c_str());
        return false;
    }
    // A texture passed in wins, then the file name passed in, then the metadata; the metadata may
    // be absent in the first two cases.
    if (!texture) {
        std::string textureName = textureFileName;
        if (textureName.empty()) {
            const PlistValue* metadata = description.root->find("metadata");
            const PlistValue* name = metadata ? metadata->find("textureFileName") : nullptr;
            if (!name || name->kind() != PlistValue::Kind::String || name->string().empty()) {
                log("SpriteFrameCache: refused \"%s\": no metadata textureFileName", plistName.c_str());
                return false;
            }
            textureName = name->string();
        }
        texture = TextureCache::instance().addImage(textureName);
        if (!texture) {
            log("SpriteFrameCache: refused \"%s\": its texture \"%s\" cannot be loaded", plistName.c_str(),
                textureName.c_str());
            return false;
        }
    }

    // Owns one reference per finished frame until registration. Every early return after this
    // point has to call discard(), or those frames leak.
    std::vector<std::pair<std::string, SpriteFrame*>> made;
    auto discard = [&made] {
        for (auto& entry : made) entry.second->release();
    };
    for (const auto& [name, frame] : frames->dict()) {
        FrameFields fields{};
        std::string problem = readFrame(frame, fields);
        if (problem.empty()) problem = checkFits(fields, *texture);
        if (!problem.empty()) {
            log("SpriteFrameCache: refused \"%s\": frame \"%s\" %s", plistName.c_str(), name.c_str(), problem.c_str());
            discard();
            return false;
        }
        auto* spriteFrame = new SpriteFrame();
        spriteFrame->init(texture,
                          Rect(static_cast<float>(fields.x), static_cast<float>(fields.y),
                               static_cast<float>(fields.width), static_cast<float>(fields.height)),
                          fields.rotated, Vec2(static_cast<float>(fields.offsetX), static_cast<float>(fields.offsetY)),
                          Size(static_cast<float>(fields.sourceWidth), static_cast<float>(fields.sourceHeight)));
        made.emplace_back(name, spriteFrame);
    }

    std::vector<SpriteFrame*> replaced;
    {
        // One lock covers the whole sheet, so another thread's lookups find either none or all of
        // its new frames.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string>& names = m_framesOfFile[plistName];
        for (auto& [name, spriteFrame] : made) {
            // A new name starts as null. A name already present, perhaps from another sheet, has
            // its old frame set aside for release.
            SpriteFrame*& slot = m_frames[name];
            if (slot) replaced.push_back(slot);
            slot = spriteFrame;  // the cache keeps the reference `new` gave
            names.push_back(name);
        }
    }
    // Releasing may destroy a frame. Doing it unlocked keeps other threads from waiting, and a
    // destructor that calls the cache cannot block on its mutex.
    for (SpriteFrame* old : replaced) old->release();
    return true;
}

// Ignores a null frame or an empty name. The name is not recorded in m_framesOfFile, so removing a
// file drops this frame only if that file listed the same name.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (!frame || name.empty()) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    assignRetained(m_frames[name], frame);
}

// The pointer is borrowed: a caller that keeps it past a possible removal must retain it.
SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_frames.find(name);
    return found == m_frames.end() ? nullptr : found->second;
}

std::string SpriteFrameCache::nameOfFrame(const SpriteFrame* frame) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The map is sorted by name, so a frame cached under several names is reported under the first
    // in that order.
    for (const auto& entry : m_frames)
        if (frame && entry.second == frame) return entry.first;
    return {};
}

std::size_t SpriteFrameCache::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    SpriteFrame* dropped = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_frames.find(name);
        if (found == m_frames.end()) return;
        dropped = found->second;
        m_frames.erase(found);
    }
    dropped->release();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistName)
{
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_framesOfFile.find(plistName);
        if (found == m_framesOfFile.end()) return;
        // The names are moved out because removeSpriteFrameByName() locks the same non-recursive
        // mutex for each one. Other threads may therefore see the sheet partly removed.
        names.swap(found->second);
        m_framesOfFile.erase(found);
    }
    for (const std::string& name : names) removeSpriteFrameByName(name);
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    std::vector<SpriteFrame*> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_frames.begin(); it != m_frames.end();) {
            // A count of 1 is the cache's own reference. Counts are not atomic, so no other thread
            // may retain or release these frames meanwhile.
            if (it->second->referenceCount() == 1) {
                dropped.push_back(it->second);
                it = m_frames.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (SpriteFrame* frame : dropped) frame->release();
}

void SpriteFrameCache::removeAll()
{
    std::map<std::string, SpriteFrame*> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_frames);
        m_framesOfFile.clear();
    }
    for (auto& entry : dropped) entry.second->release();
}

}  // namespace engine
