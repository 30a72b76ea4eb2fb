// Packs trimmed pictures into one texture sheet with a skyline packer and describes every
// frame for the engine's sprite-frame cache.
#pragma once

#include "Canvas.h"
#include "Plist.h"

#include <string>
#include <vector>

namespace assetgen {

constexpr int kMaxSheetSide = 2048;
constexpr int kFramePadding = 2;

struct FrameInSheet {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;  // as it lies in the sheet (swapped when rotated)
    bool rotated = false;  // turned 90 degrees clockwise in the sheet
    int offsetX = 0, offsetY = 0;  // trimmed centre minus source centre, y up
    int sourceWidth = 0, sourceHeight = 0;
};

struct PackedSheet {
    Canvas image{1, 1};
    std::vector<FrameInSheet> frames;
};

struct TrimmedPicture {
    int x = 0, y = 0, width = 0, height = 0;  // the kept rectangle of the source
    int offsetX = 0, offsetY = 0;
};

// The smallest rectangle holding every visible pixel, widened so the offsets are whole pixels.
TrimmedPicture trim(const Canvas& picture);

struct NamedCanvas {
    std::string name;
    const Canvas* canvas = nullptr;
};

// False (with `error`) when the pictures cannot fit a sheet of kMaxSheetSide squared.
bool packSheet(const std::vector<NamedCanvas>& pictures, PackedSheet& out, std::string& error);

PlistDict sheetPlist(const PackedSheet& sheet, const std::string& textureFileName);

}  // namespace assetgen
