#pragma once
// Sprite frames by name, registered from sheet descriptions.
//
// A sheet description is an XML property list:
//   <plist version="1.0"><dict>
//     <key>frames</key><dict>
//       <key>card.png</key><dict>
//         <key>x</key><integer>2</integer>          frame rectangle in the sheet, pixels,
//         <key>y</key><integer>4</integer>          origin at the top left; width and height
//         <key>width</key><integer>30</integer>     as the frame lies in the sheet (swapped
//         <key>height</key><integer>40</integer>    when rotated)
//         <key>rotated</key><false/>                true: turned 90° clockwise in the sheet
//         <key>offsetX</key><integer>0</integer>    trimmed centre minus untrimmed centre,
//         <key>offsetY</key><integer>0</integer>    y up
//         <key>sourceWidth</key><integer>30</integer>   the untrimmed size
//         <key>sourceHeight</key><integer>40</integer>
//       </dict>
//       ...
//     </dict>
//     <key>metadata</key><dict>
//       <key>textureFileName</key><string>sheet.png</string>
//     </dict>
//   </dict></plist>
// A description that is malformed, misses a key, or puts a frame outside its texture is
// refused whole with a log line: nothing of it is registered.
//
// Registration may run on a worker thread (the loading screen does it) while the main thread
// looks frames up: the maps are guarded. The texture should then already be in the texture
// cache, and the main thread must leave that texture alone meanwhile (reference counts are
// not atomic; the new frames retain it). Lookups return null for unknown names.

#include "engine/EngineTypes.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class SpriteFrame;
class Texture;

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();
    ~SpriteFrameCache();

    // Uses the texture cached under the sheet's textureFileName, loading it when absent.
    bool addSpriteFramesWithFile(const std::string& plistName);
    bool addSpriteFramesWithFile(const std::string& plistName, Texture* texture);
    bool addSpriteFramesWithFile(const std::string& plistName, const std::string& textureFileName);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    SpriteFrame* spriteFrameByName(const std::string& name) const;
    bool hasFrame(const std::string& name) const { return spriteFrameByName(name) != nullptr; }
    // The name a frame is cached under; empty for a frame the cache does not hold. A look
    // through every frame: for reading a screen, not for drawing one.
    std::string nameOfFrame(const SpriteFrame* frame) const;
    std::size_t size() const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plistName);
    // Drops frames nobody else holds.
    void removeUnusedSpriteFrames();
    void removeAll();

private:
    SpriteFrameCache() = default;
    bool addFromDescription(const std::string& plistName, Texture* texture, const std::string& textureFileName);

    mutable std::mutex m_mutex;
    std::map<std::string, SpriteFrame*> m_frames;
    std::map<std::string, std::vector<std::string>> m_framesOfFile;
};

}  // namespace engine
