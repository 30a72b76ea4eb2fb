// Card faces and backs. A small card carries the common numeral, a big card the formal one;
// two, seven and ten are red as every player expects, the rest black.
#include "Recipes.h"

#include <cmath>

namespace assetgen {

namespace {

const char* const kSmallNumerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
const char* const kBigNumerals[] = {"壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖", "拾"};

bool isRedValue(int value) { return value == 2 || value == 7 || value == 10; }

float cornerRadius(const Canvas& c) { return std::max(2.0f, std::min(c.width(), c.height()) * 0.12f); }

void drawStock(Canvas& c, bool big)
{
    float w = float(c.width()), h = float(c.height());
    float r = cornerRadius(c);
    Rect card{0.5f, 0.5f, w - 1.5f, h - 1.5f};
    c.glow(roundedRect({card.x + 0.5f, card.y + 1, card.w, card.h}, r), Color::rgb(0, 70), std::max(1.0f, w * 0.03f));
    Color top = big ? Color::rgb(0xFFF1CC) : palette::cream;
    Color bottom = big ? Color::rgb(0xE8CF98) : palette::creamShade;
    c.fill(roundedRect(card, r), verticalGradient(0, h, top, bottom));
    c.grain(roundedRect(card.inset(1), r), big ? 17u : 11u, 0.05f);
    c.fill(outline(roundedRect(card, r), std::max(1.0f, w * 0.03f)), Color::rgb(0x7B5A32));
    if (w >= 40) {
        // An inner ruled line, as printed on real cards.
        Rect rule = card.inset(w * 0.07f);
        c.fill(outline(roundedRect(rule, r * 0.6f), std::max(0.8f, w * 0.012f)),
               (big ? palette::cardRed : Color::rgb(0x7B5A32)).withAlpha(110));
    }
}

TextStyle numeralStyle(int size, Color ink)
{
    TextStyle s;
    s.size = size;
    s.bold = true;
    s.fill = solid(ink);
    return s;
}

// A small printed seal at the foot of larger cards: a diamond for small cards, a flower for big.
void drawFootMark(Canvas& c, float cx, float cy, float size, bool big, Color ink)
{
    if (big) {
        for (int i = 0; i < 4; ++i) {
            float a = float(M_PI) / 2 * i;
            c.fill(circle({cx + std::cos(a) * size * 0.45f, cy + std::sin(a) * size * 0.45f}, size * 0.32f),
                   ink.withAlpha(170));
        }
        c.fill(circle({cx, cy}, size * 0.22f), palette::cream);
    } else {
        c.fill(polygon({{cx, cy - size}, {cx + size * 0.7f, cy}, {cx, cy + size}, {cx - size * 0.7f, cy}}),
               ink.withAlpha(170));
        c.fill(
            polygon({{cx, cy - size * 0.45f}, {cx + size * 0.3f, cy}, {cx, cy + size * 0.45f}, {cx - size * 0.3f, cy}}),
            palette::cream);
    }
}

void drawFace(Canvas& c, TextRenderer& text, int value, bool big, const std::string& style)
{
    const char* numeral = big ? kBigNumerals[value - 1] : kSmallNumerals[value - 1];
    Color ink = isRedValue(value) ? palette::cardRed : palette::cardBlack;
    float w = float(c.width()), h = float(c.height());
    drawStock(c, big);
    if (style == "table") {
        // Table cards overlap upwards, so the numeral sits in the upper part that stays visible.
        text.drawCentered(c, numeral, w / 2, h * 0.40f, numeralStyle(int(w * 0.78f), ink), w - 2);
        return;
    }
    if (style == "hand") {
        // In the hand a card above is hidden below its upper two thirds, which carry the numeral.
        text.drawCentered(c, numeral, w / 2, h * 0.32f, numeralStyle(int(w * 0.66f), ink), w - 6);
        drawFootMark(c, w / 2, h * 0.78f, w * 0.1f, big, ink);
        return;
    }
    // The large card of the table centre: the numeral above, its mirror image below.
    text.drawCentered(c, numeral, w / 2, h * 0.30f, numeralStyle(int(w * 0.62f), ink), w - 8);
    Canvas lower(c.width(), c.height());
    text.drawCentered(lower, numeral, w / 2, h * 0.27f, numeralStyle(int(w * 0.34f), ink.withAlpha(200)), w - 8);
    c.draw(lower.rotatedClockwise().rotatedClockwise(), 0, 0);
    drawFootMark(c, w / 2, h * 0.58f, w * 0.07f, big, ink);
}

void drawBack(Canvas& c, TextRenderer& text)
{
    float w = float(c.width()), h = float(c.height());
    float r = cornerRadius(c);
    Rect card{0.5f, 0.5f, w - 1.5f, h - 1.5f};
    c.glow(roundedRect({card.x + 0.5f, card.y + 1, card.w, card.h}, r), Color::rgb(0, 70), std::max(1.0f, w * 0.03f));
    c.fill(roundedRect(card, r), verticalGradient(0, h, Color::rgb(0x2F8F57), Color::rgb(0x175A32)));
    // A lattice of thin diagonal lines, clipped to the inner panel.
    Rect panel = card.inset(std::max(2.0f, w * 0.1f));
    Shape inner = roundedRect(panel, r * 0.5f);
    float step = std::max(4.0f, w * 0.14f);
    for (float d = -h; d < w + h; d += step) {
        Shape a = capsule({d, 0}, {d + h, h}, 0.6f), b = capsule({d + h, 0}, {d, h}, 0.6f);
        auto clip = [&](const Shape& s) {
            auto ds = s.distance, di = inner.distance;
            return Shape{inner.bounds, [ds, di](float x, float y) { return std::max(ds(x, y), di(x, y)); }};
        };
        c.fill(clip(a), Color::rgb(0xA8E0B4, 120));
        c.fill(clip(b), Color::rgb(0xA8E0B4, 120));
    }
    c.fill(outline(inner, std::max(1.0f, w * 0.03f)), Color::rgb(0xF3D27A));
    c.fill(outline(roundedRect(card, r), std::max(1.0f, w * 0.03f)), Color::rgb(0x0E3B20));
    if (w >= 40) {
        float s = std::min(w, h) * 0.16f;
        c.fill(circle({w / 2, h / 2}, s * 1.3f), Color::rgb(0x175A32));
        c.fill(ring({w / 2, h / 2}, s * 1.3f, 1.5f), Color::rgb(0xF3D27A));
        TextStyle mark = numeralStyle(int(s * 1.6f), Color::rgb(0xF3D27A));
        text.drawCentered(c, "字", w / 2, h / 2, mark);
    }
}

void paintCard(const RecipeInput& in, Canvas& c)
{
    int value = in.number("value", 1, 10);
    bool big = in.number("big", 0, 1) == 1;
    std::string style = in.choice("style", {"hand", "table", "out"});
    if (in.error().empty()) drawFace(c, in.text(), value, big, style);
}

void paintCardBack(const RecipeInput& in, Canvas& c) { drawBack(c, in.text()); }

void paintBlank(const RecipeInput&, Canvas&) {}

}  // namespace

Canvas cardFace(TextRenderer& text, int value, bool big, int width, int height, const std::string& style)
{
    Canvas c(width, height);
    drawFace(c, text, value, big, style);
    return c;
}

Canvas cardBack(TextRenderer& text, int width, int height)
{
    Canvas c(width, height);
    drawBack(c, text);
    return c;
}

void addCardRecipes(std::map<std::string, Recipe>& into)
{
    into["card"] = paintCard;
    into["cardback"] = paintCardBack;
    into["blank"] = paintBlank;
}

}  // namespace assetgen
