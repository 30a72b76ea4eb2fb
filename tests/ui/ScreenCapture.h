#pragma once
// The running scene drawn offscreen at the design size and written as PNG files into the
// build tree (screenshots/), with what a test needs to tell a real picture from an empty frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/SdlRenderer.h"
#include "tests/support/ScreenshotFolder.h"

namespace uitest {

class ScreenCapture {
public:
    static constexpr int kWidth = 854;
    static constexpr int kHeight = 480;

    ScreenCapture() : m_renderer(engine::SdlRenderer::createOffscreen(kWidth, kHeight))
    {
        EXPECT_NE(m_renderer, nullptr);
        EXPECT_TRUE(engine::FileUtils::createDirectories(folder()));
    }

    static std::string folder() { return supporttest::screenshotFolder(); }

    // Draws the running scene and writes it as `name`.png.
    void shoot(const std::string& name)
    {
        engine::Director::instance().drawScene(*m_renderer);
        EXPECT_TRUE(m_renderer->saveScreenshot(folder() + "/" + name + ".png"));
    }
    // The distinct colours of the last shot inside `area` (design points, y up).
    std::size_t colours(const engine::Rect& area) const
    {
        std::set<std::uint32_t> found;
        const int top = kHeight - static_cast<int>(area.origin.y + area.size.height);
        for (int y = top; y < top + static_cast<int>(area.size.height); ++y)
            for (int x = static_cast<int>(area.origin.x); x < static_cast<int>(area.origin.x + area.size.width); ++x) {
                const engine::Color4B pixel = m_renderer->readPixel(x, y);
                found.insert(pixel.r << 16 | pixel.g << 8 | pixel.b);
            }
        return found.size();
    }
    // The last shot's pixel at a design point (y up).
    engine::Color4B pixel(float x, float y) const
    {
        return m_renderer->readPixel(static_cast<int>(x), kHeight - 1 - static_cast<int>(y));
    }

private:
    std::unique_ptr<engine::SdlRenderer> m_renderer;
};

}  // namespace uitest
