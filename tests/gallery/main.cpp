// zipai_gallery: the contact sheet of every screen and popup of the game. It takes the folder
// the screenshot tests wrote their pictures into, checks that every picture of the catalogue
// below is there and is a real picture (not one colour, not a black frame) at a grid of known
// points, and draws them all, small, each with its name under it, into one PNG.
//
//   zipai_gallery PICTURE_FOLDER SHEET.png
//
// Exit status 0 when the sheet is written, 1 with the reasons when a picture is missing or
// blank, 2 on a wrong command line.
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"
#include "engine/Sprite.h"

namespace {

// One expected screenshot. The file name is joined to the folder given on the command line, and
// the caption is drawn under the thumbnail.
struct Picture {
    const char* file;  // without .png
    const char* caption;
};

// In the order a player meets them.
const Picture kCatalogue[] = {
    {"loading", "loading"},
    {"start", "start screen"},
    {"start-full-notice", "start, long notice"},
    {"login-dialog", "login"},
    {"registration-dialog", "registration"},
    {"recovery-result", "password recovery result"},
    {"service-dialog", "customer service"},
    {"connection-prompt", "prompt: no connection"},
    {"lobby", "lobby"},
    {"new-player-chest", "new-player chest"},
    {"new-player-reward", "new-player reward"},
    {"charge-box", "shop"},
    {"exchange-phone", "exchange: phone card"},
    {"exchange-phone-input", "exchange: phone number"},
    {"exchange-qq", "exchange: QQ coins"},
    {"exchange-gold", "exchange: gold"},
    {"exchange-history", "exchange: history"},
    {"exchange-not-enough-coupons", "prompt: too few coupons"},
    {"free-reward", "free rewards"},
    {"phone-binding", "phone binding"},
    {"gift-box-chest", "gift box"},
    {"gift-box-gold", "gift box: gold"},
    {"gift-box-fragment", "gift box: fragment"},
    {"level-promotion", "level up"},
    {"level-demotion", "level down"},
    {"level-bankruptcy", "bankrupt"},
    {"level-relief", "daily relief gold"},
    {"table-after-deal", "table after the deal"},
    {"cards-after-deal", "the hand after the deal"},
    {"table-mid-hand", "mid-hand"},
    {"cards-weaves-discards", "weaves and discards"},
    {"table-most-weaves", "the most weaves on every seat"},
    {"cards-dragging", "dragging a card"},
    {"table-card-in-flight", "animation: a card played"},
    {"table-draw-mid-way", "animation: a card drawn"},
    {"table-peng-mid-way", "animation: peng"},
    {"table-chi-mid-way", "animation: chi"},
    {"table-wei-mid-way", "animation: wei"},
    {"table-ti-mid-way", "animation: ti"},
    {"table-pao-mid-way", "animation: pao"},
    {"table-operation-box", "operation box"},
    {"table-chi-chain", "operation box: chi options"},
    {"table-turn-timer", "turn timer"},
    {"table-before-lock", "before the auto-play lock"},
    {"table-auto-play-lock", "auto-play lock"},
    {"chat-panel", "chat phrases"},
    {"notice-face-phrase", "notice, face and phrase"},
    {"seat-panels", "seat panels"},
    {"settlement", "settlement"},
    {"big-winner", "big winner"},
};

constexpr int kShotWidth = 854;
constexpr int kShotHeight = 480;
// The cast drops the fraction: 854 * 0.25 is 213.5, so a thumbnail counts as 213 wide and 120
// high. With gap and caption a cell is 223 by 150.
constexpr float kScale = 0.25f;
constexpr int kColumns = 6;
constexpr int kGap = 10;
constexpr int kCaptionHeight = 20;
constexpr int kThumbWidth = static_cast<int>(kShotWidth * kScale);
constexpr int kThumbHeight = static_cast<int>(kShotHeight * kScale);
constexpr int kCellWidth = kThumbWidth + kGap;
constexpr int kCellHeight = kThumbHeight + kCaptionHeight + kGap;
const engine::Color4B kBackground(24, 28, 34, 255);

// Where a thumbnail's bottom left corner lies on the sheet (y up).
engine::Vec2 cornerOf(std::size_t index, int sheetHeight)
{
    // Cells fill from left to right and from the top row down. On a sheet 1350 high, index 7 is
    // column 1, row 1: x is 5 + 223 = 228 and y is 1350 - 300 + 20 + 5 = 1075. The 20 leaves the
    // caption strip below the picture.
    const int column = static_cast<int>(index % kColumns);
    const int row = static_cast<int>(index / kColumns);
    return engine::Vec2(static_cast<float>(kGap / 2 + column * kCellWidth),
                        static_cast<float>(sheetHeight - (row + 1) * kCellHeight + kCaptionHeight + kGap / 2));
}

// A real picture shows many colours across its grid and is not a black or empty frame.
bool looksReal(const engine::SdlRenderer& sheet, engine::Vec2 corner, int sheetHeight)
{
    // Samples the thumbnail as it was drawn on the sheet, not the picture file, so this needs the
    // scene to have been drawn into the renderer first.
    std::set<std::uint32_t> colours;
    int dark = 0;
    int samples = 0;
    // Both loops start at 1 and stop before the divisor, which gives 7 rows of 11 points, 77 in
    // all, and keeps them off the thumbnail's edges. Horizontally they run from 17 to 195 of 213.
    for (int gy = 1; gy < 8; ++gy)
        for (int gx = 1; gx < 12; ++gx) {
            const int x = static_cast<int>(corner.x) + gx * kThumbWidth / 12;
            // The corner is measured upwards from the bottom of the sheet, while the pixel row is
            // counted down from the top, hence the flip.
            const int y = sheetHeight - 1 - (static_cast<int>(corner.y) + gy * kThumbHeight / 8);
            const engine::Color4B pixel = sheet.readPixel(x, y);
            // Packs the three channels into one number so that the set counts distinct colours;
            // alpha is left out.
            colours.insert(static_cast<std::uint32_t>(pixel.r << 16 | pixel.g << 8 | pixel.b));
            // A pixel is dark when its channels add up to less than 30: 9, 9, 9 counts and 10, 10,
            // 10 does not. Bare sheet background adds up to 86, so it is the colour count that
            // rejects an area showing nothing else.
            dark += pixel.r + pixel.g + pixel.b < 30;
            ++samples;
        }
    // Of 77 points at most 38 may be dark, so a mostly black screen fails even when it has five
    // colours.
    return colours.size() >= 5 && dark * 2 < samples;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        // argc can be 0, and then argv[0] is null and must not be printed.
        std::cerr << "usage: " << (argc > 0 ? argv[0] : "zipai_gallery") << " PICTURE_FOLDER SHEET.png\n";
        return 2;
    }
    // The last argument 0 keeps a driver the caller has already chosen. It has to be set before
    // SDL starts its video part, so it comes ahead of the renderer.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    const std::string folder = std::string(argv[1]) + "/";
    const std::string sheetPath = argv[2];

    const std::size_t count = std::size(kCatalogue);
    // Rounds up so that a partly filled last row still gets its space: 50 pictures in 6 columns
    // make 55 / 6 = 9 rows.
    const int rows = static_cast<int>((count + kColumns - 1) / kColumns);
    const int width = kColumns * kCellWidth;
    const int height = rows * kCellHeight;
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::createOffscreen(width, height);
    if (!renderer) {
        std::cerr << "zipai_gallery: no offscreen surface\n";
        return 1;
    }
    // Design size, frame size and surface size are all equal, so one scene unit is one sheet
    // pixel. cornerOf and looksReal rely on this to mean the same places.
    renderer->setDesignSize(engine::Size(static_cast<float>(width), static_cast<float>(height)));
    engine::FileUtils::instance().addSearchPath(ZIPAI_ASSET_DIR);
    engine::Director& director = engine::Director::instance();
    director.setFrameSize(static_cast<float>(width), static_cast<float>(height));
    director.setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                     engine::ResolutionPolicy::ExactFit);

    engine::Scene* sheet = engine::Scene::create();
    sheet->addChild(engine::LayerColor::create(kBackground, static_cast<float>(width), static_cast<float>(height)));
    std::vector<std::string> problems;
    // Remembers which pictures reached the sheet, so that a missing one is reported once and not
    // again as blank.
    std::vector<bool> present(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string path = folder + kCatalogue[i].file + ".png";
        engine::Sprite* shot = engine::FileUtils::instance().isFileExist(path) ? engine::Sprite::create(path) : nullptr;
        if (!shot) {
            // A missing picture leaves its cell empty and the loop goes on, so one run lists all
            // the problems.
            problems.push_back(path + ": missing");
            continue;
        }
        present[i] = true;
        const engine::Vec2 corner = cornerOf(i, height);
        // With the anchor at the bottom left, the position is the corner that cornerOf returns,
        // and scaling leaves that corner in place.
        shot->setAnchorPoint(engine::Vec2(0, 0));
        shot->setScale(kScale);
        shot->setPosition(corner);
        sheet->addChild(shot);
        engine::LabelTTF* caption = engine::LabelTTF::create(kCatalogue[i].caption, "HelveticaNeue-Bold", 13);
        caption->setColor(engine::Color3B(225, 228, 232));
        // Half a thumbnail to the right and 11 below its bottom edge, near the middle of the 20
        // high caption strip.
        caption->setPosition(engine::Vec2(corner.x + kThumbWidth / 2.0f, corner.y - kCaptionHeight / 2.0f - 1));
        sheet->addChild(caption);
    }
    director.runWithScene(sheet);
    // A step of zero time runs one frame without moving any animation on. Pixels are there to save
    // and sample only after the draw that follows.
    director.step(0);
    director.drawScene(*renderer);

    // Written either way: the sheet shows what a failed check found.
    const bool written = renderer->saveScreenshot(sheetPath);
    // A failed write is one more problem in the list; the pictures are still checked, since the
    // pixels are read from the renderer and not from the saved file.
    if (!written) problems.push_back("cannot write " + sheetPath);
    for (std::size_t i = 0; i < count; ++i)
        if (present[i] && !looksReal(*renderer, cornerOf(i, height), height))
            problems.push_back(folder + kCatalogue[i].file + ".png: blank, or one colour");
    // The director is a shared instance, so it is reset here while the local renderer still
    // exists.
    director.reset();
    if (!problems.empty()) {
        for (const std::string& problem : problems) std::cerr << "zipai_gallery: " << problem << "\n";
        return 1;
    }
    std::cout << "gallery: " << count << " pictures checked; contact sheet " << sheetPath << " (" << width << " x "
              << height << ")\n";
    return 0;
}
