/*
 * Draws a red texture through a desktop surface and reads a pixel back, to show that a window
 * still draws after its renderer was replaced; the offscreen kind is checked for its size and its
 * refusal. One texture object serves both draws and outlives the first renderer, so the second
 * draw depends on a fresh upload.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/Renderer.h"
#include "engine/SdlRenderer.h"
#include "engine/Texture.h"
#include "host/desktop/DrawingSurface.h"

using desktop::DrawingSurface;

namespace {

// A red texture over the whole design frame.
engine::TexturedQuad fullFrame(const engine::Texture& texture)
{
    engine::TexturedQuad quad;
    // The quad stores only a pointer, so the texture must live until the quad is drawn.
    quad.texture = &texture;
    quad.sourceRect = engine::Rect(0, 0, 2, 2);
    quad.size = engine::Size(854, 480);
    return quad;
}

engine::Color4B centreAfterDrawing(DrawingSurface& surface, const engine::Texture& texture)
{
    // The cast is unchecked and relies on the surface holding an SdlRenderer.
    auto& renderer = static_cast<engine::SdlRenderer&>(surface.renderer());
    // Clearing to black means that red at the centre can only come from the quad.
    renderer.beginFrame(engine::Color4B(0, 0, 0, 255));
    renderer.drawQuad(fullFrame(texture));
    // Read before the frame is shown: a shown window's back buffer is undefined.
    const engine::Color4B centre = renderer.readPixel(renderer.getWidth() / 2, renderer.getHeight() / 2);
    renderer.endFrame();
    return centre;
}

}  // namespace

TEST(DrawingSurfaceTest, AWindowKeepsDrawingItsTexturesAfterItsRendererIsRecreated)
{
    std::string error;
    std::unique_ptr<DrawingSurface> surface = DrawingSurface::openWindow(854, 480, error);
    ASSERT_TRUE(surface) << error;
    EXPECT_TRUE(surface->isWindow());
    EXPECT_EQ(surface->windowSize().width, 854);
    EXPECT_EQ(surface->windowSize().height, 480);

    engine::Texture texture;
    // Four opaque red pixels of 4 bytes each, 16 in all. With one uniform colour, scaling 2 × 2 up
    // to the frame cannot blend the centre into another shade.
    const std::vector<unsigned char> red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    ASSERT_TRUE(texture.initWithRGBA(2, 2, red));
    EXPECT_EQ(centreAfterDrawing(*surface, texture), engine::Color4B(255, 0, 0, 255));

    ASSERT_TRUE(surface->recreateRenderer(error)) << error;
    EXPECT_EQ(centreAfterDrawing(*surface, texture), engine::Color4B(255, 0, 0, 255))
        << "the texture is uploaded to the new renderer, not drawn from the old one";
}

TEST(DrawingSurfaceTest, OffscreenHasTheAskedSizeAndRefusesNone)
{
    std::string error;
    std::unique_ptr<DrawingSurface> surface = DrawingSurface::openOffscreen(1708, 960, error);
    ASSERT_TRUE(surface) << error;
    EXPECT_FALSE(surface->isWindow());
    EXPECT_EQ(surface->windowSize().width, 1708);
    EXPECT_TRUE(surface->recreateRenderer(error)) << "an offscreen surface is never lost";

    // A zero width gives a null surface and a reason in the error text.
    EXPECT_FALSE(DrawingSurface::openOffscreen(0, 480, error));
    EXPECT_FALSE(error.empty());
}
