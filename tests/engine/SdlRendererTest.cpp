#include "DirectorFixture.h"
#include "tests/support/TempDir.h"

#include "engine/ActionCamera.h"
#include "engine/ActionInterval.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/SdlRenderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Transition.h"

#include <SDL.h>
#include <SDL_image.h>

using namespace engine;

namespace {

const Color4B kRed(255, 0, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlack(0, 0, 0, 255);

// A texture of `width` x `height` blocks of 2 x 2 pixels in the given colours (top row first),
// autoreleased. Blocks rather than single pixels: SDL's software renderer samples textures of
// two pixels or fewer across wrongly.
constexpr int kBlock = 2;

Texture* textureOf(int width, int height, const std::vector<Color4B>& blocks)
{
    std::vector<unsigned char> bytes;
    for (int y = 0; y < height * kBlock; ++y) {
        for (int x = 0; x < width * kBlock; ++x) {
            const Color4B& block = blocks[static_cast<std::size_t>((y / kBlock) * width + x / kBlock)];
            bytes.insert(bytes.end(), {block.r, block.g, block.b, block.a});
        }
    }
    auto* texture = new Texture();
    EXPECT_TRUE(texture->initWithRGBA(width * kBlock, height * kBlock, std::move(bytes)));
    texture->autorelease();
    return texture;
}

// A rectangle of blocks in texture pixels.
Rect blocks(float x, float y, float width, float height)
{
    return Rect(x * kBlock, y * kBlock, width * kBlock, height * kBlock);
}

// Within one step of rounding.
void expectColour(const Color4B& actual, const Color4B& expected, int tolerance = 2)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

class SdlRendererTest : public enginetest::DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        director().setFrameSize(1708, 960);
        renderer = SdlRenderer::createOffscreen(1708, 960);
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override
    {
        DirectorFixture::TearDown();
        renderer.reset();
    }

    // A scene holding one full-frame colour layer.
    static Scene* colourScene(const Color4B& colour)
    {
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(colour));
        return scene;
    }

    // The pixel under the design point (x, y).
    Color4B at(float x, float y) const
    {
        return renderer->readPixel(static_cast<int>(x * 2), static_cast<int>((480 - y) * 2));
    }

    // A frame with nothing but `quad` on black.
    void drawAlone(const TexturedQuad& quad)
    {
        renderer->beginFrame(kBlack);
        renderer->drawQuad(quad);
        renderer->endFrame();
    }

    TexturedQuad fullFrameQuad(const Texture* texture, const Rect& source) const
    {
        TexturedQuad quad;
        quad.texture = texture;
        quad.sourceRect = source;
        quad.size = Size(854, 480);
        return quad;
    }

    std::unique_ptr<SdlRenderer> renderer;
};

TEST_F(SdlRendererTest, ColourLayersFillTheirPlaceStretchedByExactFit)
{
    Scene* scene = colourScene(kRed);
    LayerColor* patch = LayerColor::create(kBlue, 50, 50);
    patch->setPosition(100, 100);
    scene->addChild(patch);
    LayerColor* veil = LayerColor::create(Color4B(0, 255, 0, 128), 100, 100);
    veil->setPosition(400, 300);
    scene->addChild(veil);
    // A square turned into a diamond: its middle is filled, the corners of its box are not.
    LayerColor* diamond = LayerColor::create(kGreen, 100, 100);
    diamond->setPosition(600, 100);
    diamond->setRotation(45);
    scene->addChild(diamond);
    director().runWithScene(scene);
    director().drawScene(*renderer);

    expectColour(at(650, 150), kGreen);
    expectColour(at(650, 205), kGreen);
    expectColour(at(595, 205), kRed);
    expectColour(at(5, 5), kRed);
    expectColour(at(125, 125), kBlue);
    expectColour(at(99, 125), kRed);
    expectColour(at(151, 125), kRed);
    expectColour(renderer->readPixel(200, 959 - 200), kBlue);
    expectColour(at(450, 350), Color4B(127, 128, 0, 255));
}

TEST_F(SdlRendererTest, TexturedQuadsMapTheirSourceFlippedTurnedTintedAndFaded)
{
    // Top row red, green; bottom row blue, white.
    Texture* texture = textureOf(2, 2, {kRed, kGreen, kBlue, Color4B(255, 255, 255, 255)});
    drawAlone(fullFrameQuad(texture, blocks(0, 0, 2, 2)));
    expectColour(at(200, 400), kRed);
    expectColour(at(600, 400), kGreen);
    expectColour(at(200, 100), kBlue);

    TexturedQuad flipped = fullFrameQuad(texture, blocks(0, 0, 2, 2));
    flipped.flipX = true;
    drawAlone(flipped);
    expectColour(at(200, 400), kGreen);

    // Turned half a turn about the centre: the bottom-right block comes to the top left.
    TexturedQuad upsideDown = fullFrameQuad(texture, blocks(0, 0, 2, 2));
    upsideDown.transform = AffineTransform::translation(-427, -240)
                               .concat(AffineTransform::rotationClockwise(180))
                               .concat(AffineTransform::translation(427, 240));
    drawAlone(upsideDown);
    expectColour(at(200, 400), Color4B(255, 255, 255, 255));
    expectColour(at(600, 100), kRed);

    // Mirrored by a negative scale and flipped as well: back to the picture as it is.
    TexturedQuad doubled = flipped;
    doubled.transform = AffineTransform::scaling(-1, 1).concat(AffineTransform::translation(854, 0));
    drawAlone(doubled);
    expectColour(at(200, 400), kRed);

    // A 2 x 1 picture red | green stored a quarter turned clockwise: red above green.
    Texture* turned = textureOf(1, 2, {kRed, kGreen});
    TexturedQuad quad = fullFrameQuad(turned, blocks(0, 0, 1, 2));
    quad.sourceRotated = true;
    drawAlone(quad);
    expectColour(at(200, 240), kRed);
    expectColour(at(650, 240), kGreen);

    // The white texel tinted red at half opacity over black.
    TexturedQuad tinted = fullFrameQuad(texture, blocks(1, 1, 1, 1));
    tinted.tint = Color3B(255, 0, 0);
    tinted.opacity = 128;
    drawAlone(tinted);
    expectColour(at(427, 240), Color4B(128, 0, 0, 255));
}

TEST_F(SdlRendererTest, SpritesDrawThroughTheirFrameAndUploadsAreKeptUntilThePixelsChange)
{
    Texture* texture = textureOf(1, 1, {kGreen});
    const std::vector<unsigned char> blue{0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    Sprite* sprite = Sprite::createWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    sprite->setScale(50);
    sprite->setPosition(427, 240);
    Scene* scene = Scene::create();
    scene->addChild(sprite);
    director().runWithScene(scene);
    director().drawScene(*renderer);
    expectColour(at(427, 240), kGreen);
    expectColour(at(427, 300), kBlack);
    void* upload = texture->backendHandle();
    ASSERT_NE(upload, nullptr);
    director().drawScene(*renderer);
    EXPECT_EQ(texture->backendHandle(), upload);

    ASSERT_TRUE(texture->initWithRGBA(2, 2, blue));
    director().drawScene(*renderer);
    expectColour(at(427, 240), kBlue);

    // A renderer made later uploads again instead of using the first one's texture.
    renderer.reset();
    renderer = SdlRenderer::createOffscreen(854, 480);
    director().drawScene(*renderer);
    expectColour(renderer->readPixel(427, 240), kBlue);
}

TEST_F(SdlRendererTest, ClipsLimitDrawingAndNestedClipsIntersect)
{
    renderer->beginFrame(kBlack);
    renderer->pushClip(Rect(0, 0, 427, 480));
    renderer->pushClip(Rect(200, 0, 654, 240));
    renderer->fillRect(Rect(0, 0, 854, 480), kGreen, AffineTransform::identity());
    renderer->popClip();
    renderer->fillRect(Rect(0, 240, 854, 240), kRed, AffineTransform::identity());
    renderer->popClip();
    renderer->endFrame();
    expectColour(at(300, 100), kGreen);
    expectColour(at(100, 100), kBlack);
    expectColour(at(500, 100), kBlack);
    expectColour(at(100, 400), kRed);
    expectColour(at(600, 400), kBlack);
}

TEST_F(SdlRendererTest, AScreenshotIsAPngOfTheFrame)
{
    director().runWithScene(colourScene(kBlue));
    director().drawScene(*renderer);
    supporttest::TempDir folder;
    const std::string path = folder.path() + "/shot.png";
    ASSERT_TRUE(renderer->saveScreenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 1708);
    EXPECT_EQ(loaded->h, 960);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* pixels = static_cast<const Uint8*>(rgba->pixels);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[2], 255);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    EXPECT_FALSE(renderer->saveScreenshot(folder.path() + "/missing/shot.png"));
}

// A picture whose every pixel tells where it lies: red grows to the right, green downwards.
Texture* gradientTexture(int width, int height)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bytes.insert(bytes.end(),
                         {static_cast<unsigned char>(x * 255 / (width - 1)),
                          static_cast<unsigned char>(y * 255 / (height - 1)), 128, 255});
        }
    }
    auto* texture = new Texture();
    EXPECT_TRUE(texture->initWithRGBA(width, height, std::move(bytes)));
    texture->autorelease();
    return texture;
}

// Large pictures drawn through triangles (turned frames, canvases) on a target twice the design
// frame, their texture coordinates running to the far edges: every pixel shows the texel its
// place maps to, right to the last row and column. (SDL's software triangle filler once lost
// precision on such triangles, sampling far from its place and past the end of the picture.)
TEST_F(SdlRendererTest, LargeTrianglesSampleTheirOwnPlaceRightToTheEdges)
{
    // The design point (x, y) of a full-frame gradient shows red x / 854 and green (480 - y) / 480.
    auto expectGradient = [&](float shiftX) {
        for (float y : {0.5f, 120.0f, 240.0f, 360.0f, 479.5f}) {
            for (float x : {0.5f, 200.0f, 427.0f, 640.0f, 853.5f}) {
                if (x - shiftX < 0) continue;
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
                const auto red = static_cast<std::uint8_t>((x - shiftX) / 854 * 255);
                const auto green = static_cast<std::uint8_t>((480 - y) / 480 * 255);
                expectColour(at(x, y), Color4B(red, green, 128, 255), 4);
            }
        }
    };
    {
        SCOPED_TRACE("a frame stored turned in its sheet");
        // Stored a quarter turned clockwise: the picture's rows run down the sheet's columns.
        Texture* upright = gradientTexture(854, 480);
        std::vector<unsigned char> turnedBytes(upright->pixels().size());
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 854; ++x)
                std::copy_n(&upright->pixels()[(static_cast<std::size_t>(y) * 854 + x) * 4], 4,
                            &turnedBytes[(static_cast<std::size_t>(x) * 480 + (479 - y)) * 4]);
        auto* turned = new Texture();
        ASSERT_TRUE(turned->initWithRGBA(480, 854, std::move(turnedBytes)));
        turned->autorelease();
        TexturedQuad quad = fullFrameQuad(turned, Rect(0, 0, 480, 854));
        quad.sourceRotated = true;
        drawAlone(quad);
        expectGradient(0);
    }
    {
        SCOPED_TRACE("a canvas moved half a frame to the right");
        renderer->beginFrame(kBlack);
        renderer->beginCanvas();
        renderer->drawQuad(fullFrameQuad(gradientTexture(854, 480), Rect(0, 0, 854, 480)));
        CanvasPiece piece;
        piece.source = {{0, 0}, {854, 0}, {854, 480}, {0, 480}};
        piece.destination = {{427, 0}, {1281, 0}, {1281, 480}, {427, 480}};
        renderer->endCanvas({piece});
        renderer->endFrame();
        expectGradient(427);
        expectColour(at(200, 240), kBlack);
    }
}

struct TransitionPixelCase {
    TransitionKind kind;
    int framesIn;  // of a 1 s transition at 30 frames a second
    std::vector<std::pair<Vec2, Color4B>> expected;
};

TEST_F(SdlRendererTest, ALabelPaintsInsideItsBoxAndNowhereElse)
{
    Scene* scene = colourScene(kBlack);
    LabelTTF* label = LabelTTF::create("快速开始 Quick", "HelveticaNeue-Bold", 32, Size(300, 80),
                                       TextHAlignment::Center, TextVAlignment::Center);
    ASSERT_NE(label, nullptr);
    label->setColor(Color3B(255, 255, 255));
    label->setPosition(427, 240);
    scene->addChild(label);
    director().runWithScene(scene);
    director().drawScene(*renderer);

    int inside = 0;
    int outside = 0;
    for (int y = 150; y < 330; y += 2) {
        for (int x = 227; x < 627; x += 2) {
            const bool inBox = x >= 277 && x < 577 && y >= 200 && y < 280;
            const Color4B pixel = at(static_cast<float>(x), static_cast<float>(y));
            if (pixel.r > 128) ++(inBox ? inside : outside);
        }
    }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

TEST_F(SdlRendererTest, AnOrbitingCardTurnsEdgeOnAndBack)
{
    Scene* scene = colourScene(kBlack);
    LayerColor* card = LayerColor::create(kRed, 100, 140);
    card->ignoreAnchorPointForPosition(false);
    card->setAnchorPoint(Vec2(0.5f, 0.5f));
    card->setPosition(427, 240);
    scene->addChild(card);
    director().runWithScene(scene);
    // A half turn around the vertical axis over one second.
    card->runAction(OrbitCamera::create(1.0f, 1, 0, 0, 180, 0, 0));

    auto widthOnScreen = [&] {
        director().drawScene(*renderer);
        int width = 0;
        for (int x = 370; x < 484; ++x) width += at(static_cast<float>(x), 240).r > 128 ? 1 : 0;
        return width;
    };
    EXPECT_NEAR(widthOnScreen(), 100, 3);
    stepFrames(15);
    EXPECT_LE(widthOnScreen(), 4);
    stepFrames(15);
    EXPECT_NEAR(widthOnScreen(), 100, 3);
}

TEST_F(SdlRendererTest, TransitionsDrawBothScenesAsTheirLookSays)
{
    const std::vector<TransitionPixelCase> cases = {
        {TransitionKind::MoveInLeft, 15, {{{200, 240}, kBlue}, {{650, 240}, kRed}}},
        {TransitionKind::SlideInTop, 15, {{{427, 360}, kBlue}, {{427, 100}, kRed}}},
        {TransitionKind::CrossFade, 15, {{{427, 240}, Color4B(127, 0, 128, 255)}}},
        {TransitionKind::FadeBlack, 8, {{{427, 240}, Color4B(119, 0, 0, 255)}}},
        {TransitionKind::FadeWhite, 23, {{{427, 240}, Color4B(119, 119, 255, 255)}}},
        {TransitionKind::RadialCounterClockwise, 8, {{{200, 400}, kBlue}, {{650, 400}, kRed}, {{200, 100}, kRed}}},
        {TransitionKind::WipeVertical, 15, {{{427, 100}, kBlue}, {{427, 400}, kRed}}},
        {TransitionKind::FlipXLeftOver, 10, {{{427, 240}, kRed}, {{20, 240}, kBlack}}},
        {TransitionKind::TurnOffTiles, 30, {{{427, 240}, kBlue}}},
    };
    for (const TransitionPixelCase& c : cases) {
        SCOPED_TRACE(transitionKindName(c.kind));
        director().reset();
        director().setFrameSize(1708, 960);
        director().runWithScene(colourScene(kRed));
        director().replaceScene(colourScene(kBlue), c.kind, 1.0f);
        stepFrames(1 + c.framesIn);
        director().drawScene(*renderer);
        for (const auto& [point, colour] : c.expected) {
            SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
            expectColour(at(point.x, point.y), colour, 4);
        }
    }
}

}  // namespace

namespace {

TEST(SdlWindowRenderer, DrawsIntoAWindowStretchedToItsSize)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 427, 240, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        auto renderer = SdlRenderer::createForWindow(window);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->getWidth(), 427);
        renderer->beginFrame(kBlack);
        renderer->fillRect(Rect(0, 0, 427, 480), kGreen, AffineTransform::identity());
        expectColour(renderer->readPixel(100, 100), kGreen);
        expectColour(renderer->readPixel(300, 100), kBlack);
        renderer->endFrame();
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
