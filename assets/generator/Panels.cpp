// Panels: the frames of dialogs and popups, the plates and bars the screens lay their pieces on.
// The colours of the texts a screen writes on a panel decide its surface: the level-change
// screen writes brown text, so its frames are paper; every other dialog writes pale, yellow or
// green text, so its frame is dark lacquer.
#include "Recipes.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace assetgen {

namespace {

const Color kGold = Color::rgb(0xF2C46A);
const Color kGoldDim = Color::rgb(0xD9A441, 150);

std::vector<std::string> splitList(const std::string& text, char separator)
{
    std::vector<std::string> out;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, separator)) out.push_back(item);
    return out;
}

void drawStud(Canvas& c, Point p, float r)
{
    c.fill(circle({p.x + 0.5f, p.y + 1}, r), Color::rgb(0, 100));
    c.fill(circle(p, r),
           radialGradient({p.x - r * 0.3f, p.y - r * 0.3f}, r * 1.3f, Color::rgb(0xFFF3B0), Color::rgb(0xC88A1E)));
}

// The carved wooden frame of the large dialogs, gilded at its edge and studded at its corners;
// returns the surface inside it.
Rect drawWoodFrame(Canvas& c, Rect frame, float radius, float border)
{
    c.glow(roundedRect({frame.x + 2, frame.y + 4, frame.w - 2, frame.h - 2}, radius), Color::rgb(0, 130), 4);
    c.fill(roundedRect(frame, radius),
           verticalGradient(frame.y, frame.y + frame.h, Color::rgb(0xA8632E), Color::rgb(0x5E3114)));
    c.grain(roundedRect(frame, radius), uint32_t(frame.w * 3 + frame.h), 0.06f);
    c.fill(outline(roundedRect(frame, radius), 1.5f), kGold);
    Rect inner = frame.inset(border);
    // The groove where the surface meets the wood.
    c.fill(outline(roundedRect(inner, radius * 0.7f), 2), Color::rgb(0x2A1206));
    float stud = border / 2;
    for (Point p :
         {Point{frame.x + stud, frame.y + stud}, Point{frame.x + frame.w - stud, frame.y + stud},
          Point{frame.x + stud, frame.y + frame.h - stud}, Point{frame.x + frame.w - stud, frame.y + frame.h - stud}})
        drawStud(c, p, std::max(2.5f, border * 0.3f));
    return inner;
}

// Cream paper, for dark text.
void drawPaper(Canvas& c, Rect r, float radius)
{
    c.fill(roundedRect(r, radius * 0.7f), verticalGradient(r.y, r.y + r.h, Color::rgb(0xFFF4DA), Color::rgb(0xF0D9A8)));
    c.grain(roundedRect(r, radius * 0.7f), uint32_t(r.w * 7 + r.h), 0.04f);
    c.fill(outline(roundedRect(r.inset(5), radius * 0.5f), 1.2f), Color::rgb(0xB98A4E, 150));
}

// Gilt brackets in the inner corners of a dark surface.
void drawCornerBrackets(Canvas& c, Rect r, float size)
{
    for (int corner = 0; corner < 4; ++corner) {
        float sx = corner % 2 ? -1.0f : 1.0f, sy = corner / 2 ? -1.0f : 1.0f;
        Point p{corner % 2 ? r.x + r.w : r.x, corner / 2 ? r.y + r.h : r.y};
        Point bend{p.x + sx * size * 0.35f, p.y + sy * size * 0.35f};
        c.fill(capsule(bend, {bend.x + sx * size, bend.y}, 1.1f), kGoldDim);
        c.fill(capsule(bend, {bend.x, bend.y + sy * size}, 1.1f), kGoldDim);
        c.fill(circle(bend, 2.2f), kGold);
    }
}

// Deep red-brown lacquer lit from above, for pale text; gilt brackets in its corners unless the
// corners hold pieces of their own.
void drawLacquer(Canvas& c, Rect r, float radius, bool brackets = true)
{
    c.fill(roundedRect(r, radius * 0.7f), verticalGradient(r.y, r.y + r.h, Color::rgb(0x6A2616), Color::rgb(0x2C0C07)));
    // Light falls from above: an oval glow that fades out before the oval's edge.
    Point top{r.cx(), r.y};
    float rx = r.w * 0.55f, ry = r.h * 0.45f;
    c.fill(ellipse(top, rx, ry), [=](float x, float y) {
        float d = std::sqrt((x - top.x) * (x - top.x) / (rx * rx) + (y - top.y) * (y - top.y) / (ry * ry));
        return Color::rgb(0xFF9A5A, uint8_t(40 * std::max(0.0f, 1 - d)));
    });
    c.grain(roundedRect(r, radius * 0.7f), uint32_t(r.w * 5 + r.h), 0.05f);
    Rect hairline = r.inset(std::max(4.0f, std::min(r.w, r.h) * 0.02f));
    c.fill(outline(roundedRect(hairline, radius * 0.5f), 1.2f), kGoldDim);
    if (brackets && std::min(r.w, r.h) > 120) drawCornerBrackets(c, hairline.inset(4), std::min(r.w, r.h) * 0.06f);
}

// A sunken well of a dark surface, where one group of pieces sits.
void drawWell(Canvas& c, Rect r)
{
    c.fill(roundedRect(r, 9), Color::rgb(0x000000, 70));
    c.fill(roundedRect({r.x, r.y, r.w, 2}, 1), Color::rgb(0, 60));
    c.fill(outline(roundedRect(r, 9), 1.1f), Color::rgb(0xD9A441, 110));
}

void drawTitleBand(const RecipeInput& in, Canvas& c, Rect frame, const std::string& title, float bandH)
{
    Rect band{frame.x + frame.w * 0.22f, frame.y - bandH * 0.35f, frame.w * 0.56f, bandH};
    c.glow(roundedRect({band.x, band.y + 2, band.w, band.h}, bandH / 2), Color::rgb(0, 110), 3);
    c.fill(roundedRect(band, bandH / 2),
           verticalGradient(band.y, band.y + band.h, Color::rgb(0xE2543A), Color::rgb(0x8E1B12)));
    c.fill(outline(roundedRect(band, bandH / 2), 2), Color::rgb(0xF6CF6A));
    in.text().drawCentered(c, title, band.cx(), band.cy(), titleStyle(int(bandH * 0.58f), band.y, band.y + band.h),
                           band.w - bandH);
}

// The settlement: the wells follow its layout in the 820 x 440 picture (measured from the top
// left): the stock, the two other players, the winner with his score, the fan list, the weaves
// with their hu xi, the tun column, and the foot where the once-more button stands.
void drawSettlement(Canvas& c, Rect frame, float radius)
{
    Rect surface = drawWoodFrame(c, frame, radius, 7);
    drawLacquer(c, surface, radius, false);
    float kx = c.width() / 820.0f, ky = c.height() / 440.0f;
    const Rect wells[] = {{12, 20, 296, 94},    {338, 12, 470, 104},  {12, 124, 202, 208},
                          {220, 124, 126, 250}, {352, 124, 280, 196}, {638, 140, 170, 224}};
    for (const Rect& well : wells) drawWell(c, {well.x * kx, well.y * ky, well.w * kx, well.h * ky});
    Rect foot{surface.x + surface.w * 0.3f, surface.y + surface.h - 40 * ky, surface.w * 0.4f, 30 * ky};
    c.fill(roundedRect(foot, foot.h / 2), Color::rgb(0x000000, 60));
}

// A dark plate for one exchange offer: the prize picture sits in the well at its left, its
// name, price and button on the right. The well hugs the picture (placed a little below the
// plate's middle) so that the fragment count has a line of its own under it.
void drawPlate(Canvas& c, Rect r, float radius)
{
    c.glow(roundedRect({r.x + 1, r.y + 3, r.w - 2, r.h - 2}, radius), Color::rgb(0, 120), 3);
    c.fill(roundedRect(r, radius), verticalGradient(r.y, r.y + r.h, Color::rgb(0x52200F), Color::rgb(0x2A0D07)));
    c.fill(outline(roundedRect(r, radius), 1.5f), kGold);
    c.fill(outline(roundedRect(r.inset(4), radius * 0.7f), 1), kGoldDim);
    drawWell(c, {r.x + r.w * 0.03f, r.y + r.h * 0.253f, r.w * 0.33f, r.h * 0.554f});
}

// The big-winner notice: parchment, with a dark band where the amount is written.
void drawNotice(Canvas& c, Rect r, float radius)
{
    c.glow(roundedRect({r.x + 1, r.y + 2, r.w - 2, r.h - 2}, radius), Color::rgb(0, 120), 3);
    c.fill(roundedRect(r, radius), verticalGradient(r.y, r.y + r.h, Color::rgb(0xFFF1CF), Color::rgb(0xE9CF98)));
    c.fill(outline(roundedRect(r, radius), 1.5f), Color::rgb(0x8A5A2A));
    Rect band{r.x + 3, c.height() * 0.405f, r.w - 6, c.height() * 0.24f};
    c.fill(roundedRect(band, band.h / 2),
           verticalGradient(band.y, band.y + band.h, Color::rgb(0x9E2418), Color::rgb(0x5E0F08)));
    c.fill(outline(roundedRect(band, band.h / 2), 1), Color::rgb(0xF6CF6A));
}

// The bar along the top of the table: wood, with a sunken slot in the middle for the base score.
void drawBar(Canvas& c, Rect r, float radius)
{
    c.glow(roundedRect({r.x + 1, r.y + 3, r.w - 2, r.h - 2}, radius), Color::rgb(0, 140), 4);
    c.fill(roundedRect(r, radius), verticalGradient(r.y, r.y + r.h, Color::rgb(0x9A5F32), Color::rgb(0x4A2610)));
    c.grain(roundedRect(r, radius), uint32_t(r.w + r.h * 3), 0.08f);
    c.fill(roundedRect({r.x + 4, r.y + 2, r.w - 8, 2}, 1), Color::rgb(0xFFD89A, 90));
    c.fill(outline(roundedRect(r.inset(3), radius * 0.8f), 1.2f), Color::rgb(0xE0A94A, 200));
    Rect slot{r.cx() - r.w * 0.1f, r.cy() - r.h * 0.28f, r.w * 0.2f, r.h * 0.56f};
    c.fill(roundedRect(slot, slot.h / 2), Color::rgb(0x1A0A04, 210));
    c.fill(outline(roundedRect(slot, slot.h / 2), 1.2f), kGold);
    for (float side : {-1.0f, 1.0f}) drawStud(c, {r.cx() + side * (slot.w / 2 + 9), r.cy()}, 3);
}

void drawColumns(const RecipeInput& in, Canvas& c, Rect frame, const std::string& columns, const std::string& centres)
{
    std::vector<std::string> names = splitList(columns, ',');
    std::vector<float> xs;
    for (const std::string& x : splitList(centres, ',')) {
        char* end = nullptr;
        xs.push_back(std::strtof(x.c_str(), &end));
        if (x.empty() || *end || xs.back() < 0 || xs.back() > c.width()) {
            in.fail("centres= must be x positions within the picture, joined by commas");
            return;
        }
    }
    if (xs.empty()) {
        for (size_t i = 0; i < names.size(); ++i) xs.push_back(frame.x + frame.w * (i + 0.5f) / names.size());
    } else if (xs.size() != names.size()) {
        in.fail("centres= must give one x for each of the " + std::to_string(names.size()) + " columns");
        return;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        float left = i == 0 ? frame.x : (xs[i - 1] + xs[i]) / 2;
        float right = i + 1 == names.size() ? frame.x + frame.w : (xs[i] + xs[i + 1]) / 2;
        in.text().drawCentered(c, names[i], xs[i], frame.cy(),
                               captionStyle(int(frame.h * 0.45f), Color::rgb(0xFFE7B0), palette::ink),
                               2 * std::min(xs[i] - left, right - xs[i]) - 6);
        if (i > 0) c.fill(capsule({left, frame.y + 6}, {left, frame.y + frame.h - 6}, 0.6f), Color::rgb(0xE0A94A, 160));
    }
}

void paintPanel(const RecipeInput& in, Canvas& c)
{
    std::string style = in.choice(
        "style",
        {"dialog", "lacquer", "settlement", "plate", "notice", "dark", "glass", "light", "option", "wood", "bar"});
    std::string title = in.text("title", "");
    std::string columns = in.text("columns", "");
    std::string centres = in.text("centres", "");
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    float bandH = title.empty() ? 0 : std::min(44.0f, h * 0.16f);
    Rect frame{3, 3 + bandH * 0.65f, w - 6, h - 6 - bandH * 0.65f};
    float radius = std::min(18.0f, std::min(w, h) * 0.08f);
    float border = std::max(6.0f, std::min(w, h) * 0.03f);
    if (style == "dialog") {
        drawPaper(c, drawWoodFrame(c, frame, radius, border), radius);
    } else if (style == "lacquer") {
        drawLacquer(c, drawWoodFrame(c, frame, radius, border), radius);
    } else if (style == "settlement") {
        drawSettlement(c, frame, radius);
    } else if (style == "plate") {
        drawPlate(c, frame, radius);
    } else if (style == "notice") {
        drawNotice(c, frame, radius * 0.6f);
    } else if (style == "bar") {
        drawBar(c, frame, radius);
    } else if (style == "dark" || style == "glass" || style == "light") {
        Color fill = style == "dark" ? Color::rgb(0x1A0F08, 200)
            : style == "glass"       ? Color::rgb(0x0B2B3A, 170)
                                     : Color::rgb(0xFFF6E2, 235);
        Color edge = style == "dark" ? Color::rgb(0xD9A441, 220)
            : style == "glass"       ? Color::rgb(0x7FD6F0, 200)
                                     : Color::rgb(0xC8943A);
        if (style == "light")
            c.glow(roundedRect({frame.x + 1, frame.y + 3, frame.w - 2, frame.h - 2}, radius), Color::rgb(0, 110), 4);
        c.fill(roundedRect(frame, radius), fill);
        c.fill(outline(roundedRect(frame.inset(1), radius), 1.5f), edge);
        if (style == "light") c.fill(outline(roundedRect(frame.inset(5), radius * 0.7f), 1), Color::rgb(0xC8943A, 110));
    } else if (style == "option") {
        // Stretched as nine slices: plain edges, the top band reserved for the title.
        c.fill(roundedRect(frame, 4),
               verticalGradient(frame.y, frame.y + frame.h, Color::rgb(0x4A2C16), Color::rgb(0x2E1A0C)));
        c.fill(outline(roundedRect(frame.inset(1), 4), 2), Color::rgb(0xE8B649));
        c.fill(roundedRect({frame.x + 2, frame.y + 2, frame.w - 4, 20}, 3), Color::rgb(0x7A421C));
    } else {
        c.glow(roundedRect({frame.x + 1, frame.y + 3, frame.w - 2, frame.h - 2}, radius), Color::rgb(0, 120), 3);
        c.fill(roundedRect(frame, radius),
               verticalGradient(frame.y, frame.y + frame.h, Color::rgb(0x8A5530), Color::rgb(0x4E2A12)));
        c.grain(roundedRect(frame, radius), uint32_t(w + h * 3), 0.08f);
        c.fill(outline(roundedRect(frame.inset(3), radius * 0.8f), 1.2f), Color::rgb(0xE0A94A, 200));
    }
    if (!columns.empty()) drawColumns(in, c, frame, columns, centres);
    if (!title.empty()) drawTitleBand(in, c, frame, title, bandH);
}

}  // namespace

void addPanelRecipes(std::map<std::string, Recipe>& into) { into["panel"] = paintPanel; }

}  // namespace assetgen
