// Buttons, title texts, input frames and the other small pieces of the screens' chrome.
#include "Recipes.h"

#include <cmath>

namespace assetgen {

namespace {

Rect fullRect(const Canvas& c, float margin)
{
    return {margin, margin, c.width() - 2 * margin, c.height() - 2 * margin};
}

void paintButton(const RecipeInput& in, Canvas& c)
{
    std::string caption = in.text("text");
    Color base = in.color("color", "red");
    std::string state = in.choice("state", {"normal", "pressed", "disabled"});
    std::string shape = in.choice("shape", {"pill", "rect"});
    int size = in.number("size", 8, 96, int(c.height() * 0.46f));
    bool coins = in.choice("icon", {"none", "coins"}) == "coins";
    // The parameters are all read before this test, so a refused one leaves the canvas unpainted.
    if (!in.error().empty()) return;
    Rect r = fullRect(c, 2);
    r.h -= 2;
    float radius = shape == "pill" ? r.h / 2 : r.h * 0.22f;
    drawButtonBody(c, r, radius, base, state);
    bool pressed = state == "pressed";
    if (coins) {
        // A shop offer shows the coins it buys on its left; the words move over to make room.
        float coin = r.h * 0.2f, x = r.x + r.h * 0.62f, y = r.cy() + coin * 0.6f;
        // Left, right, middle, then the one on top: later coins cover earlier ones, so the order
        // makes the pile.
        for (Point p : {Point{x - coin * 1.1f, y}, Point{x + coin * 1.1f, y}, Point{x, y - coin * 0.1f},
                        Point{x, y - coin * 1.3f}})
            drawCoin(c, p, coin);
        // From here on r is only the caption's area. It loses 1.1 heights on the left, so with a
        // height of 54 the caption's centre moves about 30 pixels to the right.
        r = {r.x + r.h * 1.1f, r.y, r.w - r.h * 1.1f, r.h};
    }
    TextStyle s = captionStyle(size, Color::rgb(0xFFFFFF), base.scaled(0.35f));
    // Replaces the whole style, so the shadow has to be set after it.
    if (state == "disabled") s = captionStyle(size, Color::rgb(0xE4E4E4), Color::rgb(0x555555));
    s.shadowColor = Color::rgb(0, 90);
    s.shadowOffset = 1;
    // A pressed button's caption sinks by one pixel. The width is cut by one radius to keep the
    // words off the rounded ends.
    in.text().drawCentered(c, caption, r.cx(), r.cy() + (pressed ? 1 : 0), s, r.w - radius);
}

// Round buttons whose face is a symbol rather than a word.
void paintIconButton(const RecipeInput& in, Canvas& c)
{
    std::string icon = in.choice("icon", {"close", "speaker_on", "speaker_off", "chat", "back", "replay", "gift"});
    // Read after the icon, as the fallback colour depends on it.
    Color base = in.color("color", icon == "close" ? "red" : "blue");
    std::string state = in.choice("state", {"normal", "pressed", "disabled"});
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    float radius = std::min(w, h) / 2 - 2;
    // The disc sits one pixel high to leave room for the shadow: on a 60 by 60 canvas the radius
    // is 28 and the disc spans y 1 to 57.
    Point p{w / 2, h / 2 - 1};
    bool pressed = state == "pressed";
    c.glow(circle({p.x + 1, p.y + 2}, radius), Color::rgb(0, 100), 3);
    c.fill(circle(p, radius), Color::rgb(0xFFF1C4));
    c.fill(circle(p, radius - 2),
           verticalGradient(p.y - radius, p.y + radius, base.scaled(pressed ? 0.9f : 1.35f),
                            base.scaled(pressed ? 0.55f : 0.8f)));
    c.fill(ellipse({p.x, p.y - radius * 0.45f}, radius * 0.6f, radius * 0.3f), Color::rgb(0xFFFFFF, pressed ? 30 : 80));
    Color mark = Color::rgb(0xFFFFFF);
    // The symbols are laid out in units of u around p, with strokes based on t, so they grow with
    // the button; at radius 28, u is 12.6 and t about 4.5. The floor of 1.5 keeps strokes visible
    // on small buttons.
    float u = radius * 0.45f, t = std::max(1.5f, radius * 0.16f);
    if (icon == "close") {
        c.fill(capsule({p.x - u, p.y - u}, {p.x + u, p.y + u}, t / 2), mark);
        c.fill(capsule({p.x - u, p.y + u}, {p.x + u, p.y - u}, t / 2), mark);
    } else if (icon == "speaker_on" || icon == "speaker_off") {
        c.fill(polygon({{p.x - u * 1.1f, p.y - u * 0.4f},
                        {p.x - u * 0.5f, p.y - u * 0.4f},
                        {p.x + u * 0.2f, p.y - u},
                        {p.x + u * 0.2f, p.y + u},
                        {p.x - u * 0.5f, p.y + u * 0.4f},
                        {p.x - u * 1.1f, p.y + u * 0.4f}}),
               mark);
        if (icon == "speaker_on") {
            for (float k : {0.55f, 0.95f}) {
                Shape arc = outline(circle({p.x + u * 0.1f, p.y}, u * k + u * 0.3f), t * 0.7f);
                Shape right = polygon({{p.x + u * 0.45f, p.y - u * 1.6f},
                                       {p.x + u * 2, p.y - u * 1.6f},
                                       {p.x + u * 2, p.y + u * 1.6f},
                                       {p.x + u * 0.45f, p.y + u * 1.6f}});
                auto da = arc.distance, dr = right.distance;
                // Distances are negative inside a shape, so the larger of the two is negative only
                // where both shapes hold the point. That cuts the ring down to the part inside the
                // polygon, to the right of the loudspeaker.
                c.fill(Shape{arc.bounds, [da, dr](float x, float y) { return std::max(da(x, y), dr(x, y)); }}, mark);
            }
        } else {
            c.fill(capsule({p.x + u * 0.5f, p.y - u * 0.5f}, {p.x + u * 1.2f, p.y + u * 0.5f}, t / 2), mark);
            c.fill(capsule({p.x + u * 0.5f, p.y + u * 0.5f}, {p.x + u * 1.2f, p.y - u * 0.5f}, t / 2), mark);
        }
    } else if (icon == "chat") {
        c.fill(roundedRect({p.x - u * 1.2f, p.y - u * 0.9f, u * 2.4f, u * 1.6f}, u * 0.5f), mark);
        c.fill(polygon({{p.x - u * 0.5f, p.y + u * 0.6f}, {p.x - u * 0.9f, p.y + u * 1.2f}, {p.x, p.y + u * 0.6f}}),
               mark);
        for (int i = -1; i <= 1; ++i)
            c.fill(circle({p.x + i * u * 0.6f, p.y - u * 0.1f}, t * 0.55f), base.scaled(0.7f));
    } else if (icon == "back") {
        c.fill(polygon({{p.x - u * 1.1f, p.y},
                        {p.x - u * 0.1f, p.y - u},
                        {p.x - u * 0.1f, p.y - u * 0.4f},
                        {p.x + u, p.y - u * 0.4f},
                        {p.x + u, p.y + u * 0.4f},
                        {p.x - u * 0.1f, p.y + u * 0.4f},
                        {p.x - u * 0.1f, p.y + u}}),
               mark);
    } else if (icon == "replay") {
        // A play mark inside a ring that turns back on itself: watch it again.
        c.fill(outline(circle(p, u * 1.25f), t * 0.8f), mark);
        c.fill(polygon({{p.x - u * 1.55f, p.y - u * 0.25f},
                        {p.x - u * 0.95f, p.y - u * 0.25f},
                        {p.x - u * 1.25f, p.y + u * 0.35f}}),
               mark);
        c.fill(polygon({{p.x - u * 0.35f, p.y - u * 0.6f}, {p.x + u * 0.65f, p.y}, {p.x - u * 0.35f, p.y + u * 0.6f}}),
               mark);
    } else {
        // The last branch takes whatever name is left, now only "gift". A name added to the choice
        // list without a branch of its own would be painted as this box.
        Rect box{p.x - u, p.y - u * 0.3f, 2 * u, u * 1.3f};
        c.fill(roundedRect(box, 2), Color::rgb(0xFFE27A));
        c.fill(roundedRect({p.x - u * 1.15f, p.y - u * 0.75f, u * 2.3f, u * 0.5f}, 2), Color::rgb(0xFFF1B0));
        c.fill(roundedRect({p.x - t / 2, p.y - u * 0.75f, t, u * 1.8f}, 1), Color::rgb(0xE0342C));
        c.fill(ellipse({p.x - u * 0.45f, p.y - u * 0.95f}, u * 0.45f, u * 0.25f), Color::rgb(0xE0342C));
        c.fill(ellipse({p.x + u * 0.45f, p.y - u * 0.95f}, u * 0.45f, u * 0.25f), Color::rgb(0xE0342C));
    }
    // The grey veil goes over face and symbol alike, so a disabled button needs no colours of its
    // own.
    if (state == "disabled") c.fill(circle(p, radius), Color::rgb(0x808080, 140));
}

// A gender choice: a round tick box and the word beside it.
void paintRadio(const RecipeInput& in, Canvas& c)
{
    std::string caption = in.text("text");
    bool selected = in.number("selected", 0, 1) == 1;
    if (!in.error().empty()) return;
    float h = float(c.height());
    // The tick box takes a square as wide as the canvas is high, the word the rest: on 160 by 40
    // the dot is at x 20 and the word is centred at 100 within 120. The canvas must be wider than
    // high, since drawCentered takes a width of zero as no limit.
    Point dot{h / 2, h / 2};
    float r = h * 0.32f;
    c.fill(circle(dot, r), Color::rgb(0xFFF8E6));
    c.fill(ring(dot, r, 2), Color::rgb(0xE0A94A));
    if (selected) c.fill(circle(dot, r * 0.55f), Color::rgb(0x2E9E3E));
    // The choice sits on the dark dialog, so the word is pale; the chosen one is gold.
    TextStyle s =
        captionStyle(int(h * 0.55f), selected ? Color::rgb(0xFFE45C) : Color::rgb(0xD8C8A8), Color::rgb(0x2A1206));
    in.text().drawCentered(c, caption, h + (c.width() - h) / 2, h / 2, s, c.width() - h);
}

void paintTitle(const RecipeInput& in, Canvas& c)
{
    std::string caption = in.text("text");
    std::string style = in.choice("style", {"plain", "ribbon", "seal"});
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    if (style == "ribbon") {
        Rect band{h * 0.35f, h * 0.12f, w - h * 0.7f, h * 0.76f};
        // The two ends are painted before the band, which hides the 6 pixels they reach under it.
        for (float side : {0.0f, 1.0f}) {
            // Side 0 is the left end and 1 the right. The fifth corner of the polygon notches the
            // outer edge inwards by 0.2 h, 10 pixels at a height of 50, for the swallow-tail.
            float x = side == 0 ? 1 : w - 1, inner = side == 0 ? band.x + 6 : band.x + band.w - 6;
            c.fill(polygon({{x, band.y + band.h * 0.25f},
                            {inner, band.y + band.h * 0.25f},
                            {inner, band.y + band.h * 1.05f},
                            {x, band.y + band.h * 1.05f},
                            {x + (side == 0 ? h * 0.2f : -h * 0.2f), band.y + band.h * 0.65f}}),
                   Color::rgb(0x8E1B12));
        }
        c.fill(roundedRect(band, 4),
               verticalGradient(band.y, band.y + band.h, Color::rgb(0xE8503A), Color::rgb(0xA41F15)));
        c.fill(outline(roundedRect(band, 4), 1.5f), Color::rgb(0xF6CF6A));
        in.text().drawCentered(c, caption, w / 2, band.cy(), titleStyle(int(band.h * 0.66f), band.y, band.y + band.h),
                               band.w - 10);
        return;
    }
    if (style == "seal") {
        Rect seal = fullRect(c, 2);
        c.fill(roundedRect(seal, 5),
               verticalGradient(seal.y, seal.y + seal.h, Color::rgb(0xD8342C), Color::rgb(0x8E1B12)));
        c.fill(outline(roundedRect(seal.inset(2), 4), 1.2f), Color::rgb(0xFFE1A0));
        in.text().drawCentered(c, caption, w / 2, h / 2,
                               captionStyle(int(h * 0.6f), Color::rgb(0xFFF3D0), Color::rgb(0x5A0E08)), w - 8);
        return;
    }
    TextStyle s = titleStyle(int(h * 0.72f), h * 0.15f, h * 0.85f);
    in.text().drawCentered(c, caption, w / 2, h / 2, s, w - 4);
}

void paintCaption(const RecipeInput& in, Canvas& c)
{
    std::string caption = in.text("text");
    Color fill = in.color("color", "yellow");
    Color edge = in.color("edge", "dark");
    if (!in.error().empty()) return;
    TextStyle s = captionStyle(int(c.height() * 0.72f), fill, edge);
    s.shadowColor = Color::rgb(0, 90);
    s.shadowOffset = 1;
    in.text().drawCentered(c, caption, c.width() / 2.0f, c.height() / 2.0f, s, c.width() - 2.0f);
}

void paintField(const RecipeInput& in, Canvas& c)
{
    std::string label = in.text("text", "");
    Rect r = fullRect(c, 1.5f);
    float radius = r.h * 0.3f;
    // A gilt rim, so that the field stands out on the dark dialogs.
    c.fill(roundedRect(r, radius), verticalGradient(r.y, r.y + r.h, Color::rgb(0xE8B860), Color::rgb(0x9A6424)));
    // Two pixels smaller all round, so the first fill stays visible as the rim. The gradient still
    // runs over the full height of r.
    c.fill(roundedRect(r.inset(2), radius - 1),
           verticalGradient(r.y, r.y + r.h, Color::rgb(0x2B1A0E), Color::rgb(0x4A2E18)));
    c.fill(roundedRect({r.x + 3, r.y + 3, r.w - 6, 3}, 1.5f), Color::rgb(0, 90));
    if (!label.empty()) {
        TextStyle s = captionStyle(int(r.h * 0.45f), Color::rgb(0xB89A78), Color::rgb(0x1A0F08));
        // The label is centred 1.2 heights from the left with a room of 2 heights, from 0.2 to
        // 2.2, and the rest of the field stays empty. At a height of 40 that is 8 to 88 pixels
        // from the rim's left edge.
        in.text().drawCentered(c, label, r.x + r.h * 1.2f, r.cy(), s, r.h * 2);
    }
}

void paintTab(const RecipeInput& in, Canvas& c)
{
    std::string caption = in.text("text", "");
    bool selected = in.choice("state", {"normal", "selected"}) == "selected";
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    Rect r{1, 1, w - 2, h - 1};
    // Made 10 pixels taller than the tab, as much as the corner radius, so that the rounded lower
    // corners fall below the edge and are cut off: on a canvas 40 high the shape ends at 50 and
    // the cut is at 40.
    Shape tab = roundedRect({r.x, r.y, r.w, r.h + 10}, 10);
    // Cuts a shape at the tab's lower edge: y - bottom is negative above it, and the larger
    // distance is negative only where both are.
    auto clipped = [&](const Shape& s) {
        auto ds = s.distance;
        float bottom = r.y + r.h;
        return Shape{s.bounds, [ds, bottom](float x, float y) { return std::max(ds(x, y), y - bottom); }};
    };
    Color top = selected ? Color::rgb(0xFFE08A) : Color::rgb(0xA8703C);
    Color bottom = selected ? Color::rgb(0xE59A22) : Color::rgb(0x6E4220);
    c.fill(clipped(tab), verticalGradient(r.y, r.y + r.h, top, bottom));
    // The outline is taken first and cut afterwards. The other way round it would draw a line
    // along the bottom, where the tab is open.
    c.fill(clipped(outline(tab, 1.5f)), selected ? Color::rgb(0xFFF4C0) : Color::rgb(0x3E2210));
    if (!caption.empty()) {
        TextStyle s = captionStyle(int(h * 0.5f), selected ? Color::rgb(0x6A2A00) : Color::rgb(0xFFE7B8),
                                   selected ? Color::rgb(0xFFF4C0) : Color::rgb(0x3E2210));
        in.text().drawCentered(c, caption, w / 2, h / 2 + 1, s, w - 10);
    }
}

// The play line: a glowing red dashed line across the table.
void paintLine(const RecipeInput&, Canvas& c)
{
    float w = float(c.width()), h = float(c.height());
    c.glow(roundedRect({4, h / 2 - 0.5f, w - 8, 1}, 0.5f), Color::rgb(0xFF3020), h / 2, 0.7f);
    // Dashes of 13 pixels start every 22, and one that would run too far is shortened to end 6
    // pixels before the edge: at a width of 80 they start at 6, 28, 50 and 72, the last reaching
    // 74.
    for (float x = 6; x < w - 6; x += 22)
        c.fill(capsule({x, h / 2}, {std::min(x + 13, w - 6), h / 2}, 1.4f), Color::rgb(0xFF5A40));
}

void paintHint(const RecipeInput& in, Canvas& c)
{
    std::string caption = in.text("text");
    if (!in.error().empty()) return;
    Rect r = fullRect(c, 2);
    c.fill(roundedRect(r, r.h / 2), Color::rgb(0x000000, 150));
    c.fill(outline(roundedRect(r, r.h / 2), 1.2f), Color::rgb(0xFFD54A, 200));
    TextStyle s = captionStyle(int(r.h * 0.55f), Color::rgb(0xFFE45C), Color::rgb(0x3A1A00));
    // One height less than the width keeps the words between the two round ends.
    in.text().drawCentered(c, caption, r.cx(), r.cy(), s, r.w - r.h);
}

// A speech bubble whose tail points at the speaker: down or up, its tip at tip= percent of the width.
void paintBubble(const RecipeInput& in, Canvas& c)
{
    bool up = in.choice("tail", {"down", "up"}) == "up";
    int tipPercent = in.number("tip", 5, 95);
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    // The tail's length comes off the body's height: at a height of 100 it is 22 and the body 74.
    // With a width of 200 and tip=20 the tip is at x 40 and the tail's root is centred at 62, one
    // tail length nearer the middle.
    float tail = h * 0.22f, tipX = w * tipPercent / 100.0f;
    Rect body{2, up ? 2 + tail : 2, w - 4, h - 4 - tail};
    // The corner radius of 0.35 heights is below the 0.4 by which the root is kept from the sides,
    // so the tail's middle never starts on a corner. The body must be at least 0.8 times as wide
    // as high, or the limits given to std::clamp would cross, which it does not allow.
    Shape bubble = roundedRect(body, body.h * 0.35f);
    // The tail leaves the body a little inside the tip, so that it leans towards the speaker.
    float root =
        std::clamp(tipX + (tipX < w / 2 ? tail : -tail), body.x + body.h * 0.4f, body.x + body.w - body.h * 0.4f);
    // Two pixels inside the body, so the two shapes overlap and join without a gap.
    float edge = up ? body.y + 2 : body.y + body.h - 2;
    Shape tip = polygon({{root - tail * 0.6f, edge}, {root + tail * 0.6f, edge}, {tipX, up ? 2.0f : h - 2}});
    // Glow, fill and outline work on the union; outlining the two shapes apart would draw a line
    // across the root of the tail.
    Shape all = unite(bubble, tip);
    c.glow(all, Color::rgb(0, 80), 3);
    c.fill(all, verticalGradient(0, h, Color::rgb(0xFFFFFF), Color::rgb(0xF2E6C8)));
    c.fill(outline(all, 2), Color::rgb(0xB07A3A));
}

// The glowing frame round the chosen chi option; the cards must still read through it.
void paintMarker(const RecipeInput&, Canvas& c)
{
    Rect r = fullRect(c, 3);
    c.glow(outline(roundedRect(r, 6), 2), Color::rgb(0xFFE45C), 3, 0.8f);
    c.fill(roundedRect(r, 6), verticalGradient(r.y, r.y + r.h, Color::rgb(0xFFF3A0, 20), Color::rgb(0xFFC020, 50)));
    c.fill(outline(roundedRect(r, 6), 2), Color::rgb(0xFFE45C));
}

void paintSeparator(const RecipeInput&, Canvas& c)
{
    float w = float(c.width()), h = float(c.height());
    c.fill(capsule({4, h / 2}, {w - 4, h / 2}, std::max(0.6f, h / 4)),
           horizontalGradient(0, w, Color::rgb(0xE0B060, 0), Color::rgb(0xE0B060, 220)));
    c.fill(capsule({w / 2, h / 2}, {w - 4, h / 2}, std::max(0.6f, h / 4)),
           horizontalGradient(w / 2, w, Color::rgb(0xE0B060, 220), Color::rgb(0xE0B060, 0)));
}

// The rail along the bottom edge in front of the hand.
void paintRack(const RecipeInput&, Canvas& c)
{
    float w = float(c.width()), h = float(c.height());
    c.fill(roundedRect({0, 2, w, h - 2}, 3), verticalGradient(2, h, Color::rgb(0x9A6234), Color::rgb(0x4A2710)));
    c.grain(roundedRect({0, 2, w, h - 2}, 3), 77u, 0.12f);
    c.fill(roundedRect({0, 2, w, 2}, 1), Color::rgb(0xE8B56A));
    // The wood starts at y 2; the two rows above it carry only this translucent shadow.
    c.fill(roundedRect({0, 0, w, 2}, 1), Color::rgb(0, 80));
}

}  // namespace

// The painters are local to this source file, so this table is the way to reach them: a new
// painter works only once it has a line here. The key is the recipe's name, and an entry already
// under that name is replaced.
void addWidgetRecipes(std::map<std::string, Recipe>& into)
{
    into["button"] = paintButton;
    into["iconbutton"] = paintIconButton;
    into["radio"] = paintRadio;
    into["title"] = paintTitle;
    into["caption"] = paintCaption;
    into["field"] = paintField;
    into["tab"] = paintTab;
    into["line"] = paintLine;
    into["hint"] = paintHint;
    into["bubble"] = paintBubble;
    into["marker"] = paintMarker;
    into["separator"] = paintSeparator;
    into["rack"] = paintRack;
}

}  // namespace assetgen
