/*
 * Checks the decoding of PNG files straight into memory supplied by the caller, row by row with a
 * given pitch, and the texture path that relies on it. The fixture writes small PNGs of several
 * layouts, an interlaced one and a truncated one into a temporary resource root. Results are
 * compared with the general image decoder, then with pixels read back from an offscreen renderer.
 * A texture made from a PNG holds no pixels of its own: they are decoded at upload and again after
 * a reload.
 */
#include "tests/support/TempDir.h"

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/SdlRenderer.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

#include <png.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;
using supporttest::TempDir;

namespace {

// Width and height differ, so mixing them up shows. 5 by 6 is also large enough for each of the
// seven Adam7 passes to hold at least one pixel, which a width or height of 4 would not give.
constexpr int kWidth = 5;
constexpr int kHeight = 6;

class PngDecodeIntoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedRoot = FileUtils::instance().resourceRoot();
        FileUtils::instance().setResourceRoot(assets.path());
        // The cache is shared by the process, so it starts empty here and no texture from an
        // earlier test is left in it.
        TextureCache::instance().removeAll();
    }
    void TearDown() override
    {
        TextureCache::instance().removeAll();
        FileUtils::instance().setResourceRoot(m_savedRoot);
    }

    // Every pixel different, alpha included, so a swapped channel, row or pitch shows.
    static std::vector<unsigned char> pattern()
    {
        // The factors keep each channel within a byte over the 5 by 6 grid, so nothing wraps: red
        // ends at 40 * 4 + 7 = 167, blue falls to 200 - 80 - 50 = 70 and alpha to 255 - 9 * 9 =
        // 174.
        std::vector<unsigned char> rgba;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                rgba.insert(
                    rgba.end(),
                    {static_cast<unsigned char>(40 * x + 7), static_cast<unsigned char>(30 * y + 3),
                     static_cast<unsigned char>(200 - 20 * x - 10 * y), static_cast<unsigned char>(255 - 9 * (x + y))});
        return rgba;
    }

    // Writes the pattern as a PNG of the given layout: the pattern is read back through
    // libpng as that layout first, so the file holds only those channels.
    void writePng(const std::string& name, png_uint_32 format)
    {
        const std::vector<unsigned char> rgba = pattern();
        png_image image = header(PNG_FORMAT_RGBA);
        std::vector<unsigned char> bytes(PNG_IMAGE_PNG_SIZE_MAX(image));
        // Holds the buffer's capacity going in and the length of the PNG coming out, which is what
        // the reader below is given.
        png_alloc_size_t size = bytes.size();
        ASSERT_NE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr), 0);
        png_image reread{};
        reread.version = PNG_IMAGE_VERSION;
        ASSERT_NE(png_image_begin_read_from_memory(&reread, bytes.data(), size), 0);
        // Set between the two read calls, because the finishing call converts to whatever format
        // the header names at that point.
        reread.format = format;
        png_image wanted = header(format);
        // The zeros matter for layouts without alpha: with a null background libpng blends the
        // picture onto what the buffer already holds, here black.
        std::vector<unsigned char> converted(PNG_IMAGE_SIZE(wanted));
        ASSERT_NE(png_image_finish_read(&reread, nullptr, converted.data(), 0, nullptr), 0);
        ASSERT_NE(png_image_write_to_file(&wanted, assets.file(name).c_str(), 0, converted.data(), 0, nullptr), 0);
    }

    static png_image header(png_uint_32 format)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kWidth;
        image.height = kHeight;
        image.format = format;
        return image;
    }

    // Header intact, picture data cut short: only the decode itself can find out.
    void writeCutPng(const std::string& name)
    {
        writePng(name, PNG_FORMAT_RGBA);
        std::ifstream in(assets.file(name), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Closed before the same file is written again below.
        in.close();
        // The closing chunk takes 12 bytes: length, type and checksum, 4 each. The other 8 reach
        // into the chunk before it, taking its checksum and the last 4 bytes of its data.
        constexpr std::size_t kEndChunkAndSomeData = 12 + 8;
        assets.write(name, bytes.substr(0, bytes.size() - kEndChunkAndSomeData));
    }

    // The simplified writer cannot interlace; the full one can.
    void writeInterlacedRgba(const std::string& name)
    {
        std::vector<unsigned char> rgba = pattern();
        FILE* out = std::fopen(assets.file(name).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, out);
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        std::vector<png_bytep> rows;
        // The row pointers point into rgba, row y starting at byte 20 * y, so the pattern must
        // stay alive and unmoved until the picture is written.
        for (int y = 0; y < kHeight; ++y) rows.push_back(rgba.data() + y * kWidth * 4);
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        png_destroy_write_struct(&png, &info);
        // libpng does not close a stream handed to it through png_init_io, so that is done here,
        // after the last write.
        std::fclose(out);
    }

    TempDir assets;
    std::string m_savedRoot;
};

TEST_F(PngDecodeIntoTest, EveryPngLayoutDecodesIntoPaddedRowsAsTheWholeDecoderSeesIt)
{
    const struct {
        const char* what;
        png_uint_32 format;
        bool interlaced;
        bool opaque;  // no alpha channel: drawn without blending
    } cases[] = {
        {"rgba", PNG_FORMAT_RGBA, false, false}, {"rgb", PNG_FORMAT_RGB, false, true},
        {"grey", PNG_FORMAT_GRAY, false, true},  {"grey and alpha", PNG_FORMAT_GA, false, false},
        {"bgra", PNG_FORMAT_BGRA, false, false}, {"interlaced", PNG_FORMAT_RGBA, true, false},
    };
    // 20 bytes of pixels and 12 of padding make a pitch of 32. Row 1 thus starts at byte 32, and a
    // decoder that packed its rows would put it at byte 20.
    constexpr int kPitch = kWidth * 4 + 12;
    constexpr unsigned char kUntouched = 0xAB;
    for (const auto& c : cases) {
        const std::string name = std::string(c.what) + ".png";
        if (c.interlaced)
            writeInterlacedRgba(name);
        else
            writePng(name, c.format);
        Image whole;
        // The reference is the general decoder (through SDL_image), not the PNG path under test.
        const auto bytes = FileUtils::instance().readBytes(name);
        ASSERT_TRUE(bytes && whole.initWithImageData(bytes->data(), bytes->size())) << c.what;
        Image direct;
        ASSERT_TRUE(direct.initWithImageFile(name)) << c.what;
        EXPECT_EQ(direct.pixels(), whole.pixels()) << c.what << ": a file decodes as its bytes do";

        int width = 0, height = 0;
        // Starts as the opposite of the expected answer, so a call that leaves it unset fails the
        // check.
        bool opaque = !c.opaque;
        ASSERT_TRUE(Image::readStreamableSize(name, width, height, opaque)) << c.what;
        EXPECT_EQ(opaque, c.opaque) << c.what;
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        std::vector<unsigned char> rows(kPitch * kHeight, kUntouched);
        ASSERT_TRUE(Image::decodeStreamable(name, kWidth, kHeight, rows.data(), kPitch)) << c.what;
        for (int y = 0; y < kHeight; ++y) {
            const unsigned char* row = rows.data() + y * kPitch;
            const std::vector<unsigned char> decoded(row, row + kWidth * 4);
            const std::vector<unsigned char> expected(whole.pixels().begin() + y * kWidth * 4,
                                                      whole.pixels().begin() + (y + 1) * kWidth * 4);
            EXPECT_EQ(decoded, expected) << c.what << ", row " << y;
            for (int pad = kWidth * 4; pad < kPitch; ++pad)
                EXPECT_EQ(row[pad], kUntouched) << c.what << ": the row's padding is not written";
        }
    }
}

TEST_F(PngDecodeIntoTest, FilesThatAreNoPngOrNoLongerFitAreRefused)
{
    writePng("good.png", PNG_FORMAT_RGBA);
    writeCutPng("cut.png");
    assets.write("text.png", "not a picture at all");
    assets.write("empty.png", "");

    int width = 0, height = 0;
    bool opaque = false;
    EXPECT_FALSE(Image::readStreamableSize("text.png", width, height, opaque));
    EXPECT_FALSE(Image::readStreamableSize("empty.png", width, height, opaque));
    EXPECT_FALSE(Image::readStreamableSize("missing.png", width, height, opaque));
    // Succeeds although the file is cut, since the size comes from the intact header; the damage
    // shows in the decode below.
    ASSERT_TRUE(Image::readStreamableSize("cut.png", width, height, opaque));

    std::vector<unsigned char> rows(kWidth * kHeight * 4);
    EXPECT_FALSE(Image::decodeStreamable("cut.png", kWidth, kHeight, rows.data(), kWidth * 4));
    EXPECT_FALSE(Image::decodeStreamable("good.png", kWidth + 1, kHeight, rows.data(), kWidth * 4))
        << "another size would overrun the caller's rows";
    EXPECT_FALSE(Image::decodeStreamable("text.png", kWidth, kHeight, rows.data(), kWidth * 4));
    // The same buffer and pitch work with an intact file and its true size, so the refusals above
    // come from the files and the size asked for.
    EXPECT_TRUE(Image::decodeStreamable("good.png", kWidth, kHeight, rows.data(), kWidth * 4));
}

TEST_F(PngDecodeIntoTest, APngTextureIsDecodedOnlyIntoItsUploadAndDrawsRowsInOrder)
{
    auto renderer = SdlRenderer::createOffscreen(64, 36);
    ASSERT_NE(renderer, nullptr);
    // Top half red, bottom half blue: an upload with its rows swapped or shifted shows.
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.insert(
                pixels.end(),
                {static_cast<unsigned char>(y < 4 ? 220 : 0), 0, static_cast<unsigned char>(y < 4 ? 0 : 220), 255});
    Image halves;
    ASSERT_TRUE(halves.initWithRGBA(8, 8, pixels));
    ASSERT_TRUE(halves.saveToPNG(assets.file("halves.png")));
    writeCutPng("cut.png");

    Texture* texture = TextureCache::instance().addImage("halves.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->pixels().empty()) << "nothing decoded before the upload";
    EXPECT_EQ(texture->pixelsWide(), 8);
    EXPECT_EQ(texture->decodedBytes(), 8u * 8u * 4u);

    // The quad is meant to cover the whole 64 by 36 target, so the red half should fill rows 0 to
    // 17 and the blue half rows 18 to 35. The rows sampled below, 4 and 31, lie well away from the
    // border where scaling could mix the colours.
    auto draw = [&](const Texture* drawnTexture) {
        TexturedQuad quad;
        quad.texture = drawnTexture;
        quad.sourceRect = Rect(0, 0, 8, 8);
        quad.size = Size(854, 480);
        quad.transform = AffineTransform::identity();
        renderer->beginFrame(Color4B(0, 0, 0, 255));
        renderer->drawQuad(quad);
        renderer->endFrame();
    };
    for (int pass = 0; pass < 2; ++pass) {
        draw(texture);
        const Color4B top = renderer->readPixel(32, 4);
        const Color4B bottom = renderer->readPixel(32, 31);
        EXPECT_NEAR(top.r, 220, 2) << "pass " << pass;
        EXPECT_NEAR(top.b, 0, 2) << "pass " << pass;
        EXPECT_NEAR(bottom.r, 0, 2) << "pass " << pass;
        EXPECT_NEAR(bottom.b, 220, 2) << "pass " << pass;
        EXPECT_TRUE(texture->pixels().empty());
        TextureCache::instance().reloadAll();  // the second pass decodes again after a loss
    }

    // A cut file is found out at its first upload: nothing drawn, nothing kept, no retries.
    Texture* cut = TextureCache::instance().addImage("cut.png");
    ASSERT_NE(cut, nullptr);
    // The count must stay the same over both frames, so neither a failed decode nor a repeated
    // attempt may register as an upload.
    const std::size_t uploadsBefore = renderer->uploadCount();
    for (int frame = 0; frame < 2; ++frame) {
        draw(cut);
        const Color4B middle = renderer->readPixel(32, 18);
        // Black is the colour the frame was cleared to, so a sum of 0 means that the quad left no
        // trace.
        EXPECT_EQ(middle.r + middle.g + middle.b, 0) << "frame " << frame;
    }
    EXPECT_EQ(renderer->uploadCount(), uploadsBefore);
    EXPECT_FALSE(cut->hasPixelSource());
    // Empties the cache while the renderer still exists; TearDown does so only after this body has
    // ended and the renderer is gone.
    TextureCache::instance().removeAll();
}

}  // namespace
