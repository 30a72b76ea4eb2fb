/*
 * Paints a listed picture by finding its recipe by name and running it on a new canvas, and holds
 * drawing helpers for buttons, text styles, coins, coupons and chests. Recipes read their
 * parameters through RecipeInput, whose accessors report a bad value with fail() and still return
 * something usable, so a recipe need not stop at once. paintPicture looks at the collected error
 * after the recipe returns and turns it into a message with the line and picture name.
 */
#include "Recipes.h"

#include <algorithm>

namespace assetgen {

namespace palette {

const Color cardRed = Color::rgb(0xC41E24);
const Color cardBlack = Color::rgb(0x1C1A17);
// The same value as "cream" in named() below; change both to keep them alike.
const Color cream = Color::rgb(0xFBF4DE);
const Color creamShade = Color::rgb(0xE9D7AE);
const Color ink = Color::rgb(0x3B2412);

// `ok` is only turned false, so the caller sets it to true first. An unknown name gives mid grey,
// which lets painting continue until the error is noticed.
Color named(const std::string& name, bool& ok)
{
    static const std::map<std::string, uint32_t> colors = {
        {"red", 0xD8342C},   {"green", 0x2E9E3E},  {"blue", 0x2F7FD0},   {"orange", 0xF08A1C},
        {"gold", 0xE9B82E},  {"grey", 0x8A8A8A},   {"purple", 0x8E44AD}, {"teal", 0x159C9A},
        {"brown", 0x8B5A2B}, {"pink", 0xE0559A},   {"dark", 0x2A2320},   {"white", 0xFFFFFF},
        {"cream", 0xFBF4DE}, {"yellow", 0xFFE45C}, {"cyan", 0x5FD3F0},   {"black", 0x101010}};
    auto found = colors.find(name);
    if (found == colors.end()) {
        ok = false;
        return Color::rgb(0x808080);
    }
    return Color::rgb(found->second);
}

}  // namespace palette

// When the key is missing the error is recorded and "" is returned.
std::string RecipeInput::text(const std::string& key) const
{
    if (!entry_.params.has(key)) fail("parameter " + key + "= is required");
    return entry_.params.text(key);
}

std::string RecipeInput::text(const std::string& key, const std::string& fallback) const
{
    return entry_.params.text(key, fallback);
}

int RecipeInput::number(const std::string& key, int low, int high) const
{
    if (!entry_.params.has(key)) fail("parameter " + key + "= is required");
    // `low` serves as the fallback because it lies within the range, so a missing key is not
    // reported a second time as out of range.
    return number(key, low, high, low);
}

int RecipeInput::number(const std::string& key, int low, int high, int fallback) const
{
    bool ok = true;
    int v = entry_.params.number(key, fallback, ok);
    // The fallback passes through the same range test, so a recipe that gives one outside
    // low..high fails whenever the key is absent.
    if (!ok || v < low || v > high) {
        fail("parameter " + key + "= must be a whole number from " + std::to_string(low) + " to " +
             std::to_string(high));
        return fallback;
    }
    return v;
}

// The fallback is a colour name, looked up like a given one, so a misspelt fallback is reported
// too.
Color RecipeInput::color(const std::string& key, const std::string& fallback) const
{
    bool ok = true;
    std::string name = entry_.params.text(key, fallback);
    Color c = palette::named(name, ok);
    if (!ok) fail("parameter " + key + "=" + name + " is not a known colour");
    return c;
}

// The first allowed value is the default, so the list must not be empty and its order matters:
// paintPanel lists "dialog" first, and a panel without style= becomes a dialog.
std::string RecipeInput::choice(const std::string& key, const std::vector<std::string>& allowed) const
{
    std::string v = entry_.params.text(key, allowed.front());
    if (std::find(allowed.begin(), allowed.end(), v) == allowed.end()) {
        std::string list;
        for (const std::string& a : allowed) list += (list.empty() ? "" : ", ") + a;
        fail("parameter " + key + "=" + v + " must be one of: " + list);
        return allowed.front();
    }
    return v;
}

// The table is filled on the first call and then shared. A new group of recipes is reachable only
// once its add function is called here. Names must differ between groups: addPanelRecipes, for
// one, assigns by key and would replace an earlier recipe of the same name.
const std::map<std::string, Recipe>& recipes()
{
    static const std::map<std::string, Recipe> all = [] {
        std::map<std::string, Recipe> m;
        addCardRecipes(m);
        addWidgetRecipes(m);
        addPanelRecipes(m);
        addSceneRecipes(m);
        addFigureRecipes(m);
        addEffectRecipes(m);
        return m;
    }();
    return all;
}

// With an unknown recipe `out` is untouched; after a parameter error it already holds a new,
// possibly half-painted canvas. Use it only when true is returned.
bool paintPicture(const PictureEntry& entry, TextRenderer& text, Canvas& out, std::string& error)
{
    std::string at = "pictures.txt:" + std::to_string(entry.lineNumber) + ": " + entry.name + ": ";
    auto found = recipes().find(entry.recipe);
    if (found == recipes().end()) {
        error = at + "unknown recipe \"" + entry.recipe + "\"";
        return false;
    }
    RecipeInput in(entry, text);
    out = Canvas(entry.width, entry.height);
    found->second(in, out);
    if (!in.error().empty()) {
        error = at + in.error();
        return false;
    }
    return true;
}

// Any state other than "disabled" and "pressed" gives the normal look. The layers go from back to
// front: shadow, dark rim, face, highlight.
void drawButtonBody(Canvas& c, Rect r, float radius, Color base, const std::string& state)
{
    if (state == "disabled") base = Color::rgb(0x9A9A9A);
    bool pressed = state == "pressed";
    Color top = base.scaled(pressed ? 0.85f : 1.35f);
    Color bottom = base.scaled(pressed ? 0.6f : 0.8f);
    // A pressed body sits lower and is slightly smaller, so it seems pushed in: 100 x 40 at the
    // origin becomes 98 x 37 at (1, 2), its bottom edge one pixel higher than before.
    Rect body = pressed ? Rect{r.x + 1, r.y + 2, r.w - 2, r.h - 3} : r;
    c.glow(roundedRect({body.x + 1, body.y + 3, body.w - 2, body.h - 2}, radius), Color::rgb(0, 110), 3);
    // The whole body is filled dark first; the inset face then leaves a strip of it visible as the
    // rim.
    c.fill(roundedRect(body, radius), base.scaled(0.45f));
    Rect inner = body.inset(2);
    c.fill(roundedRect(inner, radius - 2), verticalGradient(inner.y, inner.y + inner.h, top, bottom));
    // A soft highlight across the upper half gives the glossy look.
    Rect shine{inner.x + 4, inner.y + 2, inner.w - 8, inner.h * 0.42f};
    // The lower limit keeps the corner radius positive on buttons with small corners.
    c.fill(roundedRect(shine, std::max(2.0f, radius - 4)),
           verticalGradient(shine.y, shine.y + shine.h, Color::rgb(0xFFFFFF, pressed ? 40 : 110),
                            Color::rgb(0xFFFFFF, 10)));
}

TextStyle captionStyle(int size, Color fill, Color edge)
{
    TextStyle s;
    s.size = size;
    s.fill = solid(fill);
    s.outlineColor = edge;
    // Whole-number division: size 24 gives a width of 2, and sizes below 10 would give 0 without
    // the minimum.
    s.outlineWidth = std::max(1, size / 10);
    return s;
}

// `top` and `bottom` are canvas heights, not offsets in the text: drawTitleBand passes the edges
// of its band, so the letters show the middle part of the gradient. Size 48 gives an outline of 4
// and a shadow offset of 3.
TextStyle titleStyle(int size, float top, float bottom)
{
    TextStyle s;
    s.size = size;
    s.fill = verticalGradient(top, bottom, Color::rgb(0xFFF6B0), Color::rgb(0xF0A91E));
    s.outlineColor = Color::rgb(0x5A2A08);
    s.outlineWidth = std::max(1, size / 12);
    s.shadowColor = Color::rgb(0, 120);
    s.shadowOffset = std::max(1, size / 16);
    return s;
}

void drawCoin(Canvas& c, Point p, float radius)
{
    c.glow(circle({p.x + 1, p.y + 2}, radius), Color::rgb(0, 90), 2);
    // A dark disc under a face of 0.9 radius leaves a rim of one tenth of the radius.
    c.fill(circle(p, radius), Color::rgb(0x9A5B0C));
    c.fill(circle(p, radius * 0.9f),
           radialGradient({p.x - radius * 0.3f, p.y - radius * 0.35f}, radius * 1.3f, Color::rgb(0xFFF3A6),
                          Color::rgb(0xE09A18)));
    c.fill(ring(p, radius * 0.68f, std::max(1.0f, radius * 0.08f)), Color::rgb(0xB8720E));
    // Half the side of the square hole. At radius 50 it is 13, so a dark square 26 wide holds a
    // bright one 15.6 wide, which leaves a dark edge round the middle.
    float hole = radius * 0.26f;
    c.fill(roundedRect({p.x - hole, p.y - hole, 2 * hole, 2 * hole}, hole * 0.2f), Color::rgb(0x8A4E08));
    c.fill(roundedRect({p.x - hole * 0.6f, p.y - hole * 0.6f, 1.2f * hole, 1.2f * hole}, 1), Color::rgb(0xF5C542));
}

void drawCoupon(Canvas& c, TextRenderer& text, Rect r, Color tint)
{
    // An upright ticket has its stub on top and the word written downwards; a lying one has
    // the stub on the left.
    bool upright = r.h > r.w * 1.1f;
    // The length of the tear line, from which notch, corners, border and star are scaled. A nearly
    // square 100 x 105 ticket still counts as lying, so there it is 105.
    float across = upright ? r.w : r.h;
    float notch = across * 0.16f, stub = upright ? 0.3f : 0.36f;
    // An upright ticket is notched where its stub tears off, a lying one in the middle of its ends.
    auto ticketAt = [&](Rect t) {
        Point a = upright ? Point{t.x, t.y + t.h * stub} : Point{t.x, t.cy()};
        Point b = upright ? Point{t.x + t.w, t.y + t.h * stub} : Point{t.x + t.w, t.cy()};
        return subtract(subtract(roundedRect(t, across * 0.12f), circle(a, notch)), circle(b, notch));
    };
    Shape ticket = ticketAt(r);
    // The shadow is built by the same lambda from a shifted rectangle, so it has the same notches
    // as the ticket.
    c.glow(ticketAt({r.x + 1, r.y + 2, r.w, r.h}), Color::rgb(0, 90), 2);
    c.fill(ticket, verticalGradient(r.y, r.y + r.h, tint.scaled(1.4f), tint.scaled(0.85f)));
    c.fill(outline(ticket, 1.2f), tint.scaled(0.5f));
    if (across >= 40) {
        // The printed border keeps clear of the notches.
        Shape clear{r, [d = ticket.distance, margin = across * 0.05f](float x, float y) { return d(x, y) + margin; }};
        // Adding the margin to the distance draws the ticket's edge inwards, so the intersection
        // cuts the border where it would come near a notch. At 60 across the margin is 3.
        c.fill(intersect(outline(roundedRect(r.inset(across * 0.07f), across * 0.08f), 1), clear),
               Color::rgb(0xFFFFFF, 150));
    }
    // The tear line: dashes 1.5 long every 4 pixels, starting 3 from the edge. At 40 across they
    // start at 3, 7 and so on up to 35, nine in all.
    for (float t = 3; t < across - 3; t += 4) {
        Point a = upright ? Point{r.x + t, r.y + r.h * stub} : Point{r.x + r.w * stub, r.y + t};
        Point b = upright ? Point{a.x + 1.5f, a.y} : Point{a.x, a.y + 1.5f};
        c.fill(capsule(a, b, 0.6f), tint.scaled(0.55f));
    }
    // The star sits in the stub, clear of the notch beside it.
    float room = upright ? r.h * stub : r.w * stub - notch;
    // In a lying ticket the left notch takes part of the stub. For 100 x 60 the stub is 36 and the
    // notch 9.6, leaving 26.4, so the star's centre is 22.8 from the left edge.
    Point starAt = upright ? Point{r.cx(), r.y + room / 2} : Point{r.x + notch + room / 2, r.cy()};
    float starSize = std::min(across * 0.22f, room / 2 - 1);
    c.fill(star(starAt, starSize, starSize * 0.4f, 5), Color::rgb(0xFFF6C8, 240));
    Rect field = upright ? Rect{r.x, r.y + r.h * stub, r.w, r.h * (1 - stub)}
                         : Rect{r.x + r.w * stub, r.y, r.w * (1 - stub), r.h};
    // The size is set further down, but the outline width is fixed here: size 0 gives the minimum
    // of 1, whatever size follows.
    TextStyle word = captionStyle(0, Color::rgb(0xFFFFFF), tint.scaled(0.4f));
    if (!upright) {
        // A small ticket says only the one character that names it.
        bool small = across < 40;
        word.size = int(small ? across * 0.5f : std::min(across * 0.42f, field.w * 0.4f));
        // The right end has a notch and the tear line does not, so the word moves left by half a
        // notch to look centred.
        text.drawCentered(c, small ? "券" : "奖券", field.cx() - notch / 2, field.cy(), word, field.w - 2 * notch);
        return;
    }
    // The two characters are centred 0.4 of the field height apart, so a size of at most 0.36 of
    // it keeps them from touching. For 60 x 100 the field is 70 high, the size 25 and the distance
    // 28.
    word.size = int(std::min(field.w * 0.5f, field.h * 0.36f));
    text.drawCentered(c, "奖", field.cx(), field.y + field.h * 0.3f, word);
    text.drawCentered(c, "券", field.cx(), field.y + field.h * 0.7f, word);
}

// `r` holds the closed chest, the lid taking the upper 38 percent. Raising the lid can carry it
// above r.y: closed once `lift` exceeds a tenth of the lid height, open once it exceeds 2. The
// caller leaves room for that.
void drawChest(Canvas& c, Rect r, float lift, bool open, float glow)
{
    float lidH = r.h * 0.38f;
    Rect box{r.x, r.y + lidH, r.w, r.h - lidH};
    Color woodTop = Color::rgb(0xB5651D), woodBottom = Color::rgb(0x6E3510);
    Color band = Color::rgb(0xF2C14E);
    // Drawn before the box, which then covers the lower part of the light. An open chest shines at
    // full strength whatever `glow` says.
    if (open || glow > 0) {
        c.glow(ellipse({r.cx(), box.y}, r.w * 0.45f, r.h * 0.2f), Color::rgb(0xFFF2A0), r.h * 0.25f,
               open ? 1.0f : glow);
    }
    c.glow(roundedRect({box.x + 2, box.y + 4, box.w - 2, box.h - 2}, 6), Color::rgb(0, 100), 4);
    c.fill(roundedRect(box, r.w * 0.06f), verticalGradient(box.y, box.y + box.h, woodTop, woodBottom));
    c.fill(outline(roundedRect(box, r.w * 0.06f), 2), Color::rgb(0x4A2208));
    for (float fx : {0.18f, 0.82f})
        c.fill(roundedRect({box.x + box.w * fx - box.w * 0.05f, box.y, box.w * 0.1f, box.h}, 2), band);
    c.fill(roundedRect({box.x, box.y + box.h * 0.08f, box.w, box.h * 0.12f}, 2), band.scaled(0.9f));
    if (open) {
        // The lid stands open, leaning back from the rear edge, with treasure heaped inside.
        float rim = box.y + 2;
        // A trapezium, 96 percent of the width at the rim and 80 percent at its far edge, which
        // makes the lid seem to lean away. Here `lift` makes it taller instead of moving it.
        std::vector<Point> lid = {{r.x + r.w * 0.02f, rim},
                                  {r.x + r.w * 0.98f, rim},
                                  {r.x + r.w * 0.9f, rim - lidH - lift},
                                  {r.x + r.w * 0.1f, rim - lidH - lift}};
        c.fill(polygon(lid), verticalGradient(rim - lidH - lift, rim, woodTop.scaled(0.8f), woodBottom.scaled(0.7f)));
        c.fill(outline(polygon(lid), 2), Color::rgb(0x4A2208));
        c.fill(polygon({{r.x + r.w * 0.1f, rim - 4},
                        {r.x + r.w * 0.9f, rim - 4},
                        {r.x + r.w * 0.84f, rim - lidH - lift + 6},
                        {r.x + r.w * 0.16f, rim - lidH - lift + 6}}),
               Color::rgb(0x5A2A0C));
        c.fill(ellipse({r.cx(), rim}, r.w * 0.46f, lidH * 0.3f), Color::rgb(0x2A1004));
        // Six coins along the rim, then five half a step to the right and higher, overlapping the
        // first row. At width 100 the first row runs from 22 to 78, the second from 27.6 to 72.4
        // and 7 higher.
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 6 - row; ++i)
                drawCoin(c, {r.x + r.w * (0.22f + 0.112f * i + 0.056f * row), rim - row * r.w * 0.07f}, r.w * 0.075f);
        c.fill(star({r.cx() + r.w * 0.2f, rim - lidH * 0.6f}, r.w * 0.08f, r.w * 0.025f, 4), Color::rgb(0xFFFFFF, 230));
    } else {
        // With no lift the lid overlaps the box by a tenth of its height, so no gap shows between
        // them.
        Rect lid{r.x, r.y + lidH * 0.1f - lift, r.w, lidH};
        c.fill(roundedRect(lid, r.w * 0.14f), verticalGradient(lid.y, lid.y + lid.h, woodTop.scaled(1.2f), woodTop));
        c.fill(outline(roundedRect(lid, r.w * 0.14f), 2), Color::rgb(0x4A2208));
        // The same fractions as the straps on the box, so the bands line up across the seam.
        for (float fx : {0.18f, 0.82f})
            c.fill(roundedRect({lid.x + lid.w * fx - lid.w * 0.05f, lid.y, lid.w * 0.1f, lid.h}, 2), band);
        if (lift > 0) c.glow(roundedRect({r.x + 6, box.y - 2, r.w - 12, 3}, 1), Color::rgb(0xFFF6B0), 5, 0.9f);
    }
    // Drawn last, so the lock lies over both box and lid. At width 100 it is 18 wide and begins
    // 5.4 above the box's upper edge.
    float lock = r.w * 0.09f;
    c.fill(roundedRect({r.cx() - lock, box.y - lock * 0.6f, 2 * lock, 2.2f * lock}, lock * 0.3f), band.scaled(1.1f));
    c.fill(circle({r.cx(), box.y + lock * 0.4f}, lock * 0.35f), Color::rgb(0x4A2208));
}

}  // namespace assetgen
