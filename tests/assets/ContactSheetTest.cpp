// Lays every listed picture, as the game reads it back from its sheet or file, onto contact
// sheets under the build tree (asset-contact-sheets/<destination>.png), each picture on a
// checkerboard that shows its transparency, with its name and size beneath. The sheets are
// for looking at; the test itself refuses a picture that came out empty.
#include "AssetFiles.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace assettest {
namespace {

// An absolute path to an installed system font. Where it is absent, TTF_OpenFont returns null and
// the test stops before it reads a single sheet.
constexpr const char* kLabelFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kSheetWidth = 1800;
constexpr int kGap = 10;
// Height reserved under a picture when rows are spaced. The caption is drawn at its own rendered
// height from one pixel below the picture, so a taller text runs on into the kGap that follows.
constexpr int kLabelHeight = 16;

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Copies row by row because SDL may pad a row, which makes pitch larger than width * 4. RGBA32
// names the byte order in memory, so the bytes go over unconverted on either endianness. The
// result is null when SDL cannot create the surface, and the caller has to check for that.
SurfacePtr surfaceOf(const Picture& p)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) {
        for (int y = 0; y < p.height; ++y)
            std::copy_n(p.rgba.begin() + long(size_t(y) * p.width * 4), size_t(p.width) * 4,
                        static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch);
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    }
    return {s, SDL_FreeSurface};
}

struct Cell {
    std::string caption;
    Picture picture;
};

// Shelf layout: cells left to right, a new row when the width is used up.
bool writeContactSheet(const std::vector<Cell>& cells, TTF_Font* font, const fs::path& file)
{
    struct Placed {
        int x, y;
    };
    // places, captions and cells run in parallel: index i means the same cell in all three. The
    // first loop only measures and places, because the sheet cannot be created until its height is
    // known.
    std::vector<Placed> places;
    int x = kGap, y = kGap, rowHeight = 0;
    std::vector<SurfacePtr> captions;
    for (const Cell& c : cells) {
        captions.emplace_back(TTF_RenderUTF8_Blended(font, c.caption.c_str(), SDL_Color{235, 235, 235, 255}),
                              SDL_FreeSurface);
        if (!captions.back()) return false;
        int w = std::max(c.picture.width, captions.back()->w), h = c.picture.height + kLabelHeight;
        // The x > kGap condition keeps a cell wider than the whole sheet on the row it opens; it
        // is clipped at the edge instead of leaving an empty row behind. Example: at x = 1500 a
        // cell 300 wide would end at 1810 with its gap, past 1800, so it moves to x = 10 on the
        // next row.
        if (x + w + kGap > kSheetWidth && x > kGap) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        places.push_back({x, y});
        x += w + kGap;
        rowHeight = std::max(rowHeight, h);
    }
    SurfacePtr sheet(SDL_CreateRGBSurfaceWithFormat(0, kSheetWidth, y + rowHeight + kGap, 32, SDL_PIXELFORMAT_RGBA32),
                     SDL_FreeSurface);
    if (!sheet) return false;
    SDL_FillRect(sheet.get(), nullptr, SDL_MapRGBA(sheet->format, 48, 48, 56, 255));
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        // An 8-pixel checkerboard under the picture, so that transparent parts read as such.
        for (int cy = 0; cy < c.picture.height; cy += 8) {
            for (int cx = 0; cx < c.picture.width; cx += 8) {
                SDL_Rect square{places[i].x + cx, places[i].y + cy, std::min(8, c.picture.width - cx),
                                std::min(8, c.picture.height - cy)};
                // cx and cy are multiples of 8, so the sum over 8 is column plus row. Square (8,0)
                // gives 1 and the lighter shade, (8,8) gives 2 and the darker one.
                uint8_t shade = ((cx + cy) / 8) % 2 ? 150 : 110;
                SDL_FillRect(sheet.get(), &square, SDL_MapRGBA(sheet->format, shade, shade, shade, 255));
            }
        }
        SurfacePtr picture = surfaceOf(c.picture);
        // SDL_BlitSurface writes the clipped rectangle back into its destination argument, so the
        // label position below is worked out from places again and not from this rectangle.
        SDL_Rect at{places[i].x, places[i].y, c.picture.width, c.picture.height};
        if (!picture || SDL_BlitSurface(picture.get(), nullptr, sheet.get(), &at) != 0) return false;
        SDL_Rect label{places[i].x, places[i].y + c.picture.height + 1, captions[i]->w, captions[i]->h};
        SDL_BlitSurface(captions[i].get(), nullptr, sheet.get(), &label);
    }
    fs::create_directories(file.parent_path());
    return IMG_SavePNG(sheet.get(), file.c_str()) == 0;
}

// The picture of every frame of every sheet, by sheet and frame name.
std::map<std::string, std::map<std::string, Picture>> readAllSheets()
{
    std::map<std::string, std::map<std::string, Picture>> out;
    for (const char* name : {"tov_userAndCard", "tov_uiAndTask", "tov_gameRun", "tov_gameOver", "OpenGiftBox",
                             "HallPic", "reward", "bangdingshouji"}) {
        SheetDescription description;
        std::string why;
        Picture image;
        // A sheet that cannot be read is left out without a message here; the test then fails at
        // the first listed picture that should have been in it.
        if (!readSheet(generatedFolder() / (std::string(name) + ".plist"), description, why) ||
            !loadPicture(generatedFolder() / (std::string(name) + ".png"), image))
            continue;
        for (const auto& [frameName, frame] : description.frames) out[name][frameName] = extractFrame(image, frame);
    }
    return out;
}

bool showsSomething(const Picture& p)
{
    // Starts at 3 and steps by 4 to visit just the alpha bytes. Alpha of 16 or less counts as
    // empty, so a barely visible haze does not pass for a picture.
    for (size_t i = 3; i < p.rgba.size(); i += 4)
        if (p.rgba[i] > 16) return true;
    return false;
}

TEST(ContactSheets, EveryListedPictureIsDrawnAndLaidOutForInspection)
{
    ASSERT_EQ(TTF_Init(), 0);
    std::unique_ptr<TTF_Font, decltype(&TTF_CloseFont)> font(TTF_OpenFont(kLabelFont, 12), TTF_CloseFont);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    auto sheets = readAllSheets();
    std::map<std::string, std::vector<Cell>> byDestination;
    for (const ListedPicture& p : readPictureList()) {
        for (const std::string& destination : p.destinations) {
            SCOPED_TRACE(p.name + " in " + destination);
            Picture picture;
            if (destination.rfind("file", 0) == 0) {
                // "file" alone means the top of the generated folder, while "file:numbers" loses
                // its first five characters and leaves the subfolder "numbers".
                fs::path folder = destination == "file" ? fs::path() : fs::path(destination.substr(5));
                ASSERT_TRUE(loadPicture(generatedFolder() / folder / p.name, picture));
            } else {
                // For a sheet that was not read, operator[] inserts an empty map, so the lookup
                // yields end() and the assertion below reports the picture.
                auto frame = sheets[destination].find(p.name);
                ASSERT_NE(frame, sheets[destination].end());
                picture = frame->second;
            }
            // Placeholders are transparent on purpose; everything else must show.
            if (p.recipe != "blank") { EXPECT_TRUE(showsSomething(picture)) << "empty picture"; }
            // The size in the caption is the listed one, not the size of the decoded picture, so a
            // mismatch can be seen on the sheet.
            std::string caption = p.name + " " + std::to_string(p.width) + "x" + std::to_string(p.height);
            byDestination[destination].push_back({caption, std::move(picture)});
        }
    }
    fs::path folder = generatedFolder().parent_path() / "asset-contact-sheets";
    for (const auto& [destination, cells] : byDestination) {
        std::string file = destination;
        // A destination such as "file:numbers" becomes "file-numbers.png", which avoids a colon in
        // a file name.
        std::replace(file.begin(), file.end(), ':', '-');
        EXPECT_TRUE(writeContactSheet(cells, font.get(), folder / (file + ".png"))) << destination;
    }
    // The font has to be closed while SDL_ttf is still running; left to the end of the scope,
    // TTF_CloseFont would run after TTF_Quit.
    font.reset();
    TTF_Quit();
}

}  // namespace
}  // namespace assettest
