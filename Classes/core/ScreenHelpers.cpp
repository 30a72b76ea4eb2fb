/*
 * Supplies small stateless helpers to the screens. Picture lookups go to the sprite frame cache,
 * and the click sound asks the stored settings before it reaches the audio engine. A name built by
 * getUserFace is meant to be passed on to spriteFrame, which covers an empty or unregistered name
 * with the fallback.
 */
#include "core/ScreenHelpers.h"

#include <cstdio>
#include <cstdlib>

#include "core/StoredSettings.h"
#include "engine/AudioEngine.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"

engine::SpriteFrame* spriteFrame(const std::string& name)
{
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
    if (engine::SpriteFrame* frame = cache.spriteFrameByName(name)) return frame;
    return cache.spriteFrameByName(kFallbackFrameName);
}

std::string addCommaToNumber(std::int32_t value)
{
    if (value == 0) return "0";
    // Widened so that the magnitude of the smallest value still fits.
    const long long magnitude = std::llabs(static_cast<long long>(value));
    const std::string digits = std::to_string(magnitude);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3 + 1);
    // A comma goes in wherever the digits still to come make whole groups of three. For 1234567
    // that is before index 1 (6 left) and index 4 (3 left).
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return value < 0 ? "-" + grouped : grouped;
}

std::string CGlobalMath::getUserFace(std::int32_t faceId, std::uint32_t gender)
{
    const long long face = faceId;
    char name[32] = {};
    if (face <= 8) {
        // Face 1 gives picture 0, face 8 gives 7, and face 0 gives 1 through the absolute value.
        // The 64-bit type keeps face - 1 from overflowing.
        const long long picture = std::llabs(face - 1) % 8;
        std::snprintf(name, sizeof name, gender == 1 ? "tx_boy%lld.png" : "tx_girl%lld.png", picture);
    } else if (face <= 28) {
        // Face 9 gives 9 % 8 = 1, face 21 wraps to 0 and face 28 gives 7.
        std::snprintf(name, sizeof name, "tx_girl%lld.png", (face % 21) % 8);
    }
    engine::log("%s", name);
    return name;
}

void playButtonSound()
{
    if (stored_settings::soundOn(false)) engine::AudioEngine::instance().playEffect("button.mp3", false);
}
