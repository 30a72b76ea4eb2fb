#pragma once
// How varied a screenshot is: a drawn screen has many colours, a plain frame a few.

#include <cstddef>
#include <cstdint>
#include <set>

#include "engine/Image.h"

namespace desktoptest {

// Distinct colours in the picture, counted on a coarse grid.
inline std::size_t distinctColours(const engine::Image& image)
{
    std::set<std::uint32_t> colours;
    const auto& pixels = image.pixels();
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8) {
            const std::size_t at = (static_cast<std::size_t>(y) * image.width() + x) * 4;
            colours.insert(pixels[at] | pixels[at + 1] << 8 | pixels[at + 2] << 16);
        }
    return colours.size();
}

}  // namespace desktoptest
