#pragma once
// The small helpers nearly every screen uses: pictures by name, numbers with thousands
// separators, the face picture of a user and the click of a button. Main thread only.

#include <cstdint>
#include <string>

namespace engine {
class SpriteFrame;
}

// Shown for a picture name that has no frame, so a missing picture is visible on screen
// instead of crashing the screen that asked for it.
inline constexpr char kFallbackFrameName[] = "ui_guanb0.png";

// The frame registered under `name`, else the fallback frame; null only when even the
// fallback is not registered (before the sheets are loaded).
engine::SpriteFrame* spriteFrame(const std::string& name);

// Decimal text with a comma between groups of three digits: 1234567 gives "1,234,567". A
// negative value keeps its minus sign in front of the grouped digits: -1234 gives "-1,234".
std::string addCommaToNumber(std::int32_t value);

class CGlobalMath {
public:
    // The face picture of a user record's face number and gender (1 = male). Faces up to 8
    // follow the gender; faces 9 to 28 are always girls' pictures; above 28 there is no
    // picture and the name is empty (spriteFrame then shows the fallback).
    static std::string getUserFace(std::int32_t faceId, std::uint32_t gender);
};

// The click of a button, only while the stored sound switch is on (off when never set).
void playButtonSound();
