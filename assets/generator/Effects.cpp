// Animated and decorative pictures: action words, digit strips, expression faces and the frames
// of the table's little animations. A frame number parameter selects one step of a loop.
#include "Recipes.h"

#include <cmath>

namespace assetgen {

namespace {

// Turns recipe parameters into decorative pictures and single animation frames on a canvas whose
// size is already set. Each painter reads its parameters first, returns without drawing if
// `in.error()` is set, then takes its measurements from the canvas and lays shapes and text over
// one another from back to front. The painters keep no state between calls, so an animation is
// made by painting the same recipe once for each frame number. `burst` and `face` are shared
// drawing steps, and the pile borrows its cards from `cardBack`. `addEffectRecipes` is the way in:
// it binds the painters to their recipe names.
constexpr float kPi = float(M_PI);

// Cuts a string into characters by looking at the lead byte alone, so the input must be
// well-formed UTF-8. Every step moves at least one byte forward, which ends the loop, and an empty
// string gives an empty list.
std::vector<std::string> utf8Characters(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the length: 110 means two bytes, 1110 three, and what
        // remains is taken as four. For "一" the lead byte is 0xE4, and 0xE4 >> 4 is 14, so three
        // bytes are taken together.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// A strip of equally wide glyphs, in the order given, for digit-strip labels.
void paintDigits(const RecipeInput& in, Canvas& c)
{
    std::string chars = in.text("chars");
    Color top = in.color("color", "yellow");
    Color bottom = in.color("color2", "orange");
    Color edge = in.color("edge", "dark");
    if (!in.error().empty()) return;
    std::vector<std::string> glyphs = utf8Characters(chars);
    // The empty test must come first, since the remainder would otherwise divide by zero. Glyphs
    // are counted as characters, not bytes: a width of 100 passes with ten glyphs and fails with
    // twelve, which would leave 4 pixels over.
    if (glyphs.empty() || c.width() % int(glyphs.size()) != 0) {
        in.fail("the width must be a whole multiple of the " + std::to_string(glyphs.size()) + " glyphs");
        return;
    }
    float cell = float(c.width() / int(glyphs.size())), h = float(c.height());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        TextStyle s;
        s.size = int(h * 0.95f);
        // The gradient is in the coordinates of the glyph's own small canvas, so it runs alike in
        // every cell.
        s.fill = verticalGradient(h * 0.15f, h * 0.85f, top, bottom);
        s.outlineColor = edge;
        // The outline grows with the height but never vanishes: a height of 40 gives 2 pixels, and
        // one below 14 still gives 1.
        s.outlineWidth = std::max(1, int(h / 14));
        // Each glyph is drawn in its own cell so that none bleeds into its neighbour.
        Canvas glyph{int(cell), int(h)};
        in.text().drawCentered(glyph, glyphs[i], cell / 2, h / 2, s, cell);
        c.draw(glyph, int(cell * i), 0);
    }
}

// A star in one flat colour. The ratio of the radii sets its character: 0.7 to 0.98 with 14 points
// makes a scalloped medal, 0.12 to 0.95 with 4 points a thin glint.
void burst(Canvas& c, Point p, float outer, float inner, int points, Color color, float rotation = 0)
{
    c.fill(star(p, outer, inner, points, rotation), color);
}

void paintWord(const RecipeInput& in, Canvas& c)
{
    std::string word = in.text("text");
    std::string style = in.choice("style", {"burst", "badge", "seal"});
    Color base = in.color("color", "red");
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    Point p{w / 2, h / 2};
    float r = std::min(w, h) / 2;
    // The burst works within a circle of half the shorter side, so it stays round on an oblong
    // canvas, while the other two styles stretch to the whole rectangle. In all three the word is
    // drawn last, so that nothing covers it.
    if (style == "burst") {
        c.glow(circle(p, r * 0.7f), base.scaled(1.3f), r * 0.3f, 0.7f);
        burst(c, p, r * 0.98f, r * 0.7f, 14, Color::rgb(0xFFD54A));
        // Fourteen points stand 2π/14 apart, so a turn of π/14 is half a step. The points of this
        // star fall between those of the yellow one behind it, and both rows show.
        burst(c, p, r * 0.86f, r * 0.64f, 14, base.scaled(1.1f), kPi / 14);
        // The disc's radius of 0.6r is smaller than the inner radius of both stars, so their rims
        // stay visible round it. The gradient's centre is moved up and left to make the disc look
        // domed.
        c.fill(circle(p, r * 0.6f),
               radialGradient({p.x - r * 0.2f, p.y - r * 0.25f}, r * 0.8f, base.scaled(1.4f), base.scaled(0.6f)));
        c.fill(ring(p, r * 0.6f, 2.5f), Color::rgb(0xFFE58A));
        TextStyle s = titleStyle(int(r * 0.86f), p.y - r * 0.4f, p.y + r * 0.4f);
        s.outlineWidth = std::max(2, int(r / 12));
        in.text().drawCentered(c, word, p.x, p.y, s, r * 1.15f);
    } else if (style == "seal") {
        Rect box{2, 2, w - 4, h - 4};
        c.glow(roundedRect(box, 10), Color::rgb(0, 120), 4);
        c.fill(roundedRect(box, 10), verticalGradient(box.y, box.y + box.h, base.scaled(1.3f), base.scaled(0.55f)));
        c.fill(outline(roundedRect(box.inset(4), 8), 2), Color::rgb(0xFFE58A));
        TextStyle s = titleStyle(int(h * 0.56f), h * 0.2f, h * 0.8f);
        in.text().drawCentered(c, word, p.x, p.y, s, w - 16);
    } else {
        // The one-pixel margin holds the outline below: its band is 1.2 wide and centred on the
        // edge, so 0.6 of it falls outside the box.
        Rect box{1, 1, w - 2, h - 2};
        c.fill(roundedRect(box, h * 0.3f), verticalGradient(0, h, base.scaled(1.3f), base.scaled(0.7f)));
        c.fill(outline(roundedRect(box, h * 0.3f), 1.2f), Color::rgb(0xFFF1C0));
        TextStyle s;
        s.size = int(h * 0.7f);
        s.outlineColor = base.scaled(0.35f);
        s.outlineWidth = 1;
        in.text().drawCentered(c, word, p.x, p.y, s, w - 4);
    }
}

// The win mark: the word inside a ring, and a wheel of rays that spins behind it.
void paintHuMark(const RecipeInput& in, Canvas& c)
{
    std::string layer = in.choice("layer", {"word", "rays"});
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    Point p{w / 2, h / 2};
    float r = std::min(w, h) / 2;
    // Each call paints one layer on its own, so the rays can be turned while the word above them
    // stays upright.
    if (layer == "rays") {
        for (int i = 0; i < 12; ++i) {
            // The rays stand 30 degrees apart and reach 0.12 radians, about 7 degrees, to either
            // side, which leaves gaps slightly wider than the rays. Their paint fades to alpha 0
            // at radius r, so the straight outer ends of the triangles don't show.
            float a = 2 * kPi * i / 12;
            Point t1{p.x + std::cos(a - 0.12f) * r, p.y + std::sin(a - 0.12f) * r};
            Point t2{p.x + std::cos(a + 0.12f) * r, p.y + std::sin(a + 0.12f) * r};
            c.fill(polygon({p, t1, t2}), radialGradient(p, r, Color::rgb(0xFFF6B0, 230), Color::rgb(0xFF9A2A, 0)));
        }
        // This ring lies outside the word layer's disc of 0.56r, so it stays in sight when both
        // layers are laid over each other at the same size.
        c.fill(ring(p, r * 0.62f, 3), Color::rgb(0xFFE58A, 200));
        for (int i = 0; i < 8; ++i) {
            float a = 2 * kPi * i / 8 + 0.2f;
            burst(c, {p.x + std::cos(a) * r * 0.78f, p.y + std::sin(a) * r * 0.78f}, r * 0.07f, r * 0.025f, 4,
                  Color::rgb(0xFFFFFF, 220));
        }
        return;
    }
    c.glow(circle(p, r * 0.56f), Color::rgb(0xFF4020), r * 0.2f, 0.8f);
    c.fill(circle(p, r * 0.56f),
           radialGradient({p.x - r * 0.15f, p.y - r * 0.2f}, r * 0.7f, Color::rgb(0xFF6A40), Color::rgb(0x8E140C)));
    c.fill(ring(p, r * 0.56f, 4), Color::rgb(0xFFE58A));
    c.fill(ring(p, r * 0.48f, 1.5f), Color::rgb(0xFFE58A, 180));
    TextStyle s = titleStyle(int(r * 0.78f), p.y - r * 0.4f, p.y + r * 0.4f);
    s.outlineWidth = 4;
    in.text().drawCentered(c, "胡", p.x, p.y, s);
}

// A wide banner word; frames above 0 are veiled by drifting cloud, for the drawn-hand fade.
void paintBanner(const RecipeInput& in, Canvas& c)
{
    std::string word = in.text("text");
    int frame = in.number("frame", 0, 2, 0);
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    Rect band{w * 0.06f, h * 0.2f, w * 0.88f, h * 0.6f};
    c.glow(roundedRect(band, band.h / 2), Color::rgb(0, 150), 8);
    // Both ends of the gradient have the same colour, so this is a flat translucent pill. The
    // opaque pill drawn next is inset by 4 and leaves it showing as a rim.
    c.fill(roundedRect(band, band.h / 2),
           horizontalGradient(band.x, band.x + band.w, Color::rgb(0x3A2A5A, 120), Color::rgb(0x3A2A5A, 120)));
    c.fill(roundedRect(band.inset(4), band.h / 2),
           verticalGradient(band.y, band.y + band.h, Color::rgb(0x6A5A8A), Color::rgb(0x2A1E40)));
    c.fill(outline(roundedRect(band.inset(4), band.h / 2), 2), Color::rgb(0xC8B8F0));
    TextStyle s = titleStyle(int(band.h * 0.7f), band.y, band.y + band.h);
    s.fill = verticalGradient(band.y, band.y + band.h, Color::rgb(0xFFFFFF), Color::rgb(0xB8C8E8));
    s.outlineColor = Color::rgb(0x1A1030);
    // Taking the band's height off its width keeps the word clear of the two rounded ends. On a
    // 300 by 100 canvas the band is 264 by 60, which leaves 204 for the word.
    in.text().drawCentered(c, word, w / 2, h / 2, s, band.w - band.h);
    if (frame > 0) {
        // Soft puffs of mist drift across the word, thicker in the later frame.
        for (int i = 0; i < 9; ++i) {
            // The nine puffs spread from 0.18 to 0.82 of the width, alternate between two heights
            // and move 6 pixels to the right a frame. Place and size come from `i` alone, so the
            // same puffs are seen to drift instead of jumping about.
            float x = w * (0.18f + 0.08f * i) + frame * 6.0f, y = h * (i % 2 ? 0.66f : 0.36f) + (i % 3) * 3.0f;
            float r = h * (0.1f + 0.03f * (i % 3));
            // The opacity is 0.45 in frame 1 and 0.6 in frame 2. The mist must come after the
            // word, or it would lie behind it.
            c.glow(ellipse({x, y}, r * 0.9f, r * 0.3f), Color::rgb(0xEEF0FA), r * 1.3f, 0.3f + 0.15f * frame);
        }
    }
}

// The waiting pile: card backs being shuffled, one step of eight.
void paintPile(const RecipeInput& in, Canvas& c)
{
    int frame = in.number("frame", 0, 7);
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    int cw = int(h * 0.55f), ch = int(h * 0.78f);
    // The back is painted once and then stamped five times, since only its place and angle differ.
    Canvas back = cardBack(in.text(), cw, ch);
    // Each frame advances the phase by 45 degrees, so a ninth frame would equal frame 0 and the
    // loop closes without a jump.
    float phase = 2 * kPi * frame / 8;
    for (int i = 0; i < 5; ++i) {
        // Offset, lift and tilt share one angle, shifted by 1.3 radians from card to card. A card
        // leans up to 12 degrees towards the side it has swung to and is highest as it passes the
        // middle, where the sine is 0 and the cosine is 1 or -1.
        float offset = std::sin(phase + i * 1.3f) * w * 0.22f;
        float lift = std::fabs(std::cos(phase + i * 1.3f)) * h * 0.08f;
        float angle = std::sin(phase + i * 1.3f) * 12;
        c.drawRotated(back, {w / 2 + offset, h / 2 - lift}, angle);
    }
}

void paintHighlight(const RecipeInput& in, Canvas& c)
{
    int frame = in.number("frame", 0, 3);
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    Rect r{6, 6, w - 12, h - 12};
    // The glow rises from 0.55 in frame 0 to 1.0 in frame 3, and the ring's alpha from 150 to 225,
    // which still fits a byte. More frames would need smaller steps.
    float pulse = 0.55f + 0.15f * frame;
    c.glow(outline(roundedRect(r, w * 0.2f), 3), Color::rgb(0xFFE45C), 6, pulse);
    c.fill(outline(roundedRect(r, w * 0.2f), 3), Color::rgb(0xFFF3A0, uint8_t(150 + 25 * frame)));
    // A sparkle runs round the ring.
    float t = frame / 4.0f;
    // Each quarter of `t` walks one side of the box, clockwise from the top left. With four frames
    // `t` is 0, 0.25, 0.5 or 0.75, so the sparkle stands at top left, top right, bottom right and
    // bottom left in turn.
    Point s = t < 0.25f ? Point{r.x + r.w * t * 4, r.y}
        : t < 0.5f      ? Point{r.x + r.w, r.y + r.h * (t - 0.25f) * 4}
        : t < 0.75f     ? Point{r.x + r.w * (1 - (t - 0.5f) * 4), r.y + r.h}
                        : Point{r.x, r.y + r.h * (1 - (t - 0.75f) * 4)};
    burst(c, s, 7, 2, 4, Color::rgb(0xFFFFFF));
}

void paintTrusteeRing(const RecipeInput& in, Canvas& c)
{
    int frame = in.number("frame", 0, 4);
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    float r = std::min(w, h) / 2;
    // The ring widens as it fades: from frame 0 to 4 its radius goes from 0.55r to 0.95r, its
    // alpha from 230 to 70 and its glow from 0.6 to 0.2. The frame limit keeps the alpha and the
    // glow above zero.
    float k = 0.55f + 0.1f * frame;
    c.fill(ring({w / 2, h / 2}, r * k, 3 + frame * 0.5f), Color::rgb(0xFFE45C, uint8_t(230 - 40 * frame)));
    c.glow(ring({w / 2, h / 2}, r * k, 2), Color::rgb(0xFFD54A), 5, 0.6f - 0.1f * frame);
}

// The lobby's glow under the start button: sparkles circling an oval, one step of six.
void paintLobbyGlow(const RecipeInput& in, Canvas& c)
{
    int frame = in.number("frame", 1, 6);
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    Point p{w / 2, h / 2};
    c.fill(outline(ellipse(p, w * 0.42f, h * 0.32f), 2), Color::rgb(0xFFB030, 150));
    c.glow(outline(ellipse(p, w * 0.42f, h * 0.32f), 2), Color::rgb(0xFF9A20), 6, 0.5f);
    for (int i = 0; i < 6; ++i) {
        // Six sparkles stand 60 degrees apart and move 10 degrees a frame, so after six frames
        // each reaches the place its neighbour had. Their size depends on the angle alone, so the
        // loop closes exactly. The frames here count from 1.
        float a = 2 * kPi * (i / 6.0f + frame / 36.0f);
        Point s{p.x + std::cos(a) * w * 0.42f, p.y + std::sin(a) * h * 0.32f};
        float size = 6 + 4 * std::fabs(std::sin(a * 2));
        c.glow(circle(s, size * 0.3f), Color::rgb(0xFFC040), size, 0.8f);
        burst(c, s, size, size * 0.28f, 4, Color::rgb(0xFFFFFF));
    }
}

// The blank head under every expression: a shadow 2 pixels lower, the ball and a darker rim. It
// must be drawn before the features, which it would otherwise cover.
void face(Canvas& c, Point p, float r, Color tint)
{
    c.fill(circle({p.x, p.y + 2}, r), Color::rgb(0, 70));
    c.fill(circle(p, r),
           radialGradient({p.x - r * 0.3f, p.y - r * 0.35f}, r * 1.4f, tint.scaled(1.35f), tint.scaled(0.8f)));
    c.fill(ring(p, r, 1.5f), tint.scaled(0.5f));
}

// Eight expressions, each a short loop: laugh, cry, anger, love, dizzy, cool, surprise, sleep.
void paintExpression(const RecipeInput& in, Canvas& c)
{
    int index = in.number("index", 0, 7);
    int frame = in.number("frame", 0, 11);
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    float r = std::min(w, h) * 0.36f;
    Color yellow = Color::rgb(0xFFCC33), dark = Color::rgb(0x5A3410);
    // The laugh's bounce repeats every six frames, so it runs twice in the loop of twelve. It goes
    // into `p`, from which the head and all its features are placed, so they move as one.
    float bounce = index == 0 ? std::sin(frame * kPi / 3) * 3 : 0;
    Point p{w / 2, h / 2 + bounce};
    // Anger reddens in four steps, mixing in 0.4 to 0.85 of the red, and then starts again.
    Color tint = index == 2 ? Color::mix(yellow, Color::rgb(0xFF4A2A), 0.4f + 0.15f * (frame % 4)) : yellow;
    face(c, p, r, tint);
    float ex = r * 0.38f, ey = p.y - r * 0.18f;
    auto eyeDots = [&](float size) {
        c.fill(ellipse({p.x - ex, ey}, size * 0.8f, size), dark);
        c.fill(ellipse({p.x + ex, ey}, size * 0.8f, size), dark);
    };
    switch (index) {
        case 0:  // laugh
            // The rectangle starts at the centre of the small ring and cuts its lower half away,
            // leaving an arch like an eye squeezed shut. The mouth below is a disc with its upper
            // half cut away in the same manner.
            for (float side : {-1.0f, 1.0f})
                c.fill(subtract(outline(circle({p.x + side * ex, ey + r * 0.08f}, r * 0.14f), r * 0.06f),
                                roundedRect({p.x + side * ex - r * 0.3f, ey + r * 0.08f, r * 0.6f, r * 0.3f}, 0)),
                       dark);
            c.fill(
                subtract(circle({p.x, p.y + r * 0.1f}, r * 0.5f), roundedRect({p.x - r, p.y - r, 2 * r, r * 1.1f}, 0)),
                Color::rgb(0x9A2A1A));
            break;
        case 1: {  // cry
            eyeDots(r * 0.1f);
            c.fill(subtract(outline(circle({p.x, p.y + r * 0.65f}, r * 0.3f), r * 0.07f),
                            roundedRect({p.x - r, p.y + r * 0.62f, 2 * r, r}, 0)),
                   dark);
            // The tears switch between two heights on even and odd frames, which reads as falling.
            float drop = frame % 2 ? r * 0.35f : r * 0.1f;
            for (float side : {-1.0f, 1.0f}) {
                Point t{p.x + side * ex, ey + r * 0.2f + drop};
                c.fill(unite(circle(t, r * 0.1f),
                             polygon({{t.x - r * 0.09f, t.y}, {t.x + r * 0.09f, t.y}, {t.x, t.y - r * 0.22f}})),
                       Color::rgb(0x4FB3F0));
            }
            break;
        }
        case 2:  // anger, with steam puffs
            for (float side : {-1.0f, 1.0f}) {
                // The outer end of each brow is higher than the inner one, so the pair slants down
                // towards the nose. `side` mirrors the left half into the right.
                c.fill(capsule({p.x + side * ex * 0.4f, ey - r * 0.12f}, {p.x + side * ex * 1.4f, ey - r * 0.28f},
                               r * 0.05f),
                       dark);
                c.fill(circle({p.x + side * ex, ey}, r * 0.09f), dark);
            }
            c.fill(capsule({p.x - r * 0.25f, p.y + r * 0.45f}, {p.x + r * 0.25f, p.y + r * 0.45f}, r * 0.05f), dark);
            // The steam puffs rise and grow over the same four steps as the reddening, their
            // radius going from 0.12r to 0.21r.
            for (int i = 0; i < 2; ++i)
                c.fill(circle({p.x + (i ? r * 0.9f : -r * 0.9f), p.y - r * (0.8f + 0.12f * (frame % 4))},
                              r * (0.12f + 0.03f * (frame % 4))),
                       Color::rgb(0xFFFFFF, 200));
            break;
        case 3:  // love
            for (float side : {-1.0f, 1.0f}) {
                Point e{p.x + side * ex, ey};
                float s = r * (0.14f + 0.02f * (frame % 2));
                c.fill(unite(unite(circle({e.x - s * 0.5f, e.y - s * 0.2f}, s * 0.55f),
                                   circle({e.x + s * 0.5f, e.y - s * 0.2f}, s * 0.55f)),
                             polygon({{e.x - s, e.y}, {e.x + s, e.y}, {e.x, e.y + s * 1.1f}})),
                       Color::rgb(0xE8283A));
            }
            c.fill(subtract(circle({p.x, p.y + r * 0.2f}, r * 0.32f), circle({p.x, p.y + r * 0.05f}, r * 0.34f)),
                   Color::rgb(0x9A2A1A));
            // The little bubble drifts up and to the left by 0.1r a frame. On a square canvas its
            // centre passes the top edge at frame 5, as 1.4 times 0.36 is just over half the side.
            c.fill(circle({p.x + r * (0.9f - 0.1f * frame), p.y - r * (0.9f + 0.1f * frame)}, r * 0.12f),
                   Color::rgb(0xFF6A8A, 200));
            break;
        case 4: {  // dizzy: spiral eyes and circling stars
            for (float side : {-1.0f, 1.0f}) {
                c.fill(ring({p.x + side * ex, ey}, r * 0.13f, r * 0.04f), dark);
                c.fill(circle({p.x + side * ex, ey}, r * 0.04f), dark);
            }
            c.fill(ellipse({p.x, p.y + r * 0.45f}, r * 0.14f, r * 0.1f), dark);
            for (int i = 0; i < 3; ++i) {
                // Three stars stand 120 degrees apart and turn 30 degrees a frame, making one full
                // round in twelve frames. The vertical radius is a quarter of the horizontal one,
                // so the circle seems tilted above the head.
                float a = 2 * kPi * (i / 3.0f + frame / 12.0f);
                burst(c, {p.x + std::cos(a) * r * 0.8f, p.y - r * 0.95f + std::sin(a) * r * 0.2f}, r * 0.16f, r * 0.07f,
                      5, Color::rgb(0xFFF06A));
            }
            break;
        }
        case 5:  // cool: sunglasses with a glint that travels
            c.fill(roundedRect({p.x - r * 0.75f, ey - r * 0.14f, r * 0.62f, r * 0.3f}, r * 0.1f), Color::rgb(0x1A1A1A));
            c.fill(roundedRect({p.x + r * 0.13f, ey - r * 0.14f, r * 0.62f, r * 0.3f}, r * 0.1f), Color::rgb(0x1A1A1A));
            c.fill(capsule({p.x - r * 0.15f, ey - r * 0.05f}, {p.x + r * 0.15f, ey - r * 0.05f}, r * 0.04f),
                   Color::rgb(0x1A1A1A));
            c.fill(capsule({p.x - r * 0.7f + r * 0.18f * frame, ey - r * 0.1f},
                           {p.x - r * 0.6f + r * 0.18f * frame, ey + r * 0.08f}, r * 0.03f),
                   Color::rgb(0xFFFFFF, 200));
            c.fill(subtract(circle({p.x + r * 0.1f, p.y + r * 0.25f}, r * 0.3f),
                            circle({p.x + r * 0.1f, p.y + r * 0.1f}, r * 0.32f)),
                   dark);
            break;
        case 6:  // surprise
            // Eyes and mouth widen with each frame; the eyes' half-height goes from 0.12r to
            // 0.34r.
            eyeDots(r * (0.12f + 0.02f * frame));
            c.fill(ellipse({p.x, p.y + r * 0.45f}, r * (0.14f + 0.03f * frame), r * (0.18f + 0.03f * frame)),
                   Color::rgb(0x7A2010));
            break;
        // `index` is limited to 0..7 above, so this branch is reached by 7 alone.
        default:  // sleep
            for (float side : {-1.0f, 1.0f})
                c.fill(capsule({p.x + side * ex - r * 0.12f, ey}, {p.x + side * ex + r * 0.12f, ey}, r * 0.04f), dark);
            c.fill(ellipse({p.x, p.y + r * 0.45f}, r * 0.1f, r * 0.07f), dark);
            {
                TextStyle z;
                // The Z has two poses: small and low in frame 0, larger and higher in all the
                // others.
                z.size = int(r * (frame ? 0.7f : 0.5f));
                z.fill = solid(Color::rgb(0x2F7FD0));
                z.outlineColor = Color::rgb(0xFFFFFF);
                z.outlineWidth = 1;
                in.text().drawCentered(c, "Z", p.x + r * 0.85f, p.y - r * (frame ? 1.0f : 0.8f), z);
            }
    }
}

void paintMultiplier(const RecipeInput& in, Canvas& c)
{
    int value = in.number("value", 2, 10);
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    Point p{w / 2, h / 2};
    // The star is drawn first so that just its points show round the panel. The panel's rectangle
    // is written out twice below and its gradient uses the same top and bottom, so the three must
    // be changed together.
    burst(c, p, std::min(w, h) * 0.5f, std::min(w, h) * 0.36f, 16, Color::rgb(0xFFD54A));
    c.fill(roundedRect({w * 0.08f, h * 0.28f, w * 0.84f, h * 0.44f}, h * 0.2f),
           verticalGradient(h * 0.28f, h * 0.72f, Color::rgb(0xFF5A3A), Color::rgb(0xA8140E)));
    c.fill(outline(roundedRect({w * 0.08f, h * 0.28f, w * 0.84f, h * 0.44f}, h * 0.2f), 2), Color::rgb(0xFFE58A));
    TextStyle s = titleStyle(int(h * 0.34f), h * 0.3f, h * 0.7f);
    in.text().drawCentered(c, std::to_string(value) + "倍暴击", p.x, p.y, s, w * 0.8f);
}

// Particle textures: a soft dot, a four-pointed glint or a five-pointed star, white so that
// the emitter's colours tint them.
void paintParticle(const RecipeInput& in, Canvas& c)
{
    std::string kind = in.choice("kind", {"dot", "glint", "star"});
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    Point p{w / 2, h / 2};
    float r = std::min(w, h) / 2;
    // Core and softness add up to r, so the glow spreads towards the canvas edge. For a dot it is
    // the whole picture; the other kinds use it weaker, as a halo behind the star.
    c.glow(circle(p, r * 0.15f), Color::rgb(0xFFFFFF), r * 0.85f, kind == "dot" ? 1.0f : 0.6f);
    if (kind == "glint") burst(c, p, r * 0.95f, r * 0.12f, 4, Color::rgb(0xFFFFFF));
    if (kind == "star") burst(c, p, r * 0.9f, r * 0.38f, 5, Color::rgb(0xFFFFFF));
}

}  // namespace

// Assigning through `[]` replaces a recipe already held under the same name, so names must be
// unique across all the functions that fill this map.
void addEffectRecipes(std::map<std::string, Recipe>& into)
{
    into["digits"] = paintDigits;
    into["word"] = paintWord;
    into["humark"] = paintHuMark;
    into["banner"] = paintBanner;
    into["pile"] = paintPile;
    into["highlight"] = paintHighlight;
    into["trusteering"] = paintTrusteeRing;
    into["lobbyglow"] = paintLobbyGlow;
    into["expression"] = paintExpression;
    into["multiplier"] = paintMultiplier;
    into["particle"] = paintParticle;
}

}  // namespace assetgen
