// Full-screen backgrounds of the loading, start, lobby and table screens (854 x 480 design frame).
// Screen elements drawn later sit on places these pictures leave calm for them.
#include "Recipes.h"

#include <cmath>

namespace assetgen {

namespace {

// Darkens the picture towards its corners. Distance is measured against half the diagonal, so d is
// 0 in the centre and 1 in a corner, and nothing changes below 0.55. At 854 x 480 with strength
// 0.8, the middle of the left edge has d = 427 / 490 = 0.87, so t is about 0.72 and the black gets
// alpha 104, while the middle of the top edge (d = 0.49) stays untouched. The scenes call it last
// so that it shades everything they have painted.
void vignette(Canvas& c, float strength)
{
    float w = float(c.width()), h = float(c.height());
    Shape all = roundedRect({0, 0, w, h}, 0);
    float reach = std::sqrt(w * w + h * h) / 2;
    c.fill(all, [=](float x, float y) {
        float d = std::sqrt((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2)) / reach;
        float t = std::max(0.0f, d - 0.55f) / 0.45f;
        return Color::rgb(0, uint8_t(std::min(255.0f, t * t * 255 * strength)));
    });
}

// Repeating auspicious-cloud curls, faint, as wallpaper.
void cloudPattern(Canvas& c, Color ink, float spacing)
{
    float w = float(c.width()), h = float(c.height());
    int row = 0;
    // Odd rows shift by half a spacing, like bricks. Both loops run one spacing beyond the canvas,
    // so curls cut by the right and bottom edges are still drawn. With spacing 90 the rows lie at
    // 45, 117, 189 and so on.
    for (float y = spacing / 2; y < h + spacing; y += spacing * 0.8f, ++row) {
        for (float x = (row % 2) * spacing / 2; x < w + spacing; x += spacing) {
            float r = spacing * 0.16f;
            c.fill(outline(circle({x, y}, r), 1.6f), ink);
            c.fill(outline(circle({x + r * 1.7f, y + r * 0.2f}, r * 0.7f), 1.4f), ink);
            c.fill(outline(circle({x - r * 1.6f, y + r * 0.3f}, r * 0.6f), 1.4f), ink);
            c.fill(capsule({x - r * 2.4f, y + r * 0.95f}, {x + r * 2.5f, y + r * 0.95f}, 0.8f), ink);
        }
    }
}

// A warm pool of light fading smoothly from its centre.
void softLight(Canvas& c, Point centre, float rx, float ry, Color color, float strength)
{
    Shape area = ellipse(centre, rx, ry);
    c.fill(area, [=](float x, float y) {
        float dx = (x - centre.x) / rx, dy = (y - centre.y) / ry;
        // Squaring t makes the light fall off quickly and reach zero at the ellipse's rim without
        // a visible edge. With strength 0.45 the centre has alpha 114 and a point halfway out only
        // 28. The product is cast without clamping, so strength has to stay within 0..1.
        float t = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy));
        return color.withAlpha(uint8_t(255 * strength * t * t));
    });
}

void lattice(Canvas& c, Rect r, Color ink)
{
    c.fill(roundedRect(r, 4), Color::rgb(0x2A0E06, 120));
    for (float x = r.x + 12; x < r.x + r.w; x += 24) c.fill(capsule({x, r.y + 4}, {x, r.y + r.h - 4}, 1.5f), ink);
    for (float y = r.y + 12; y < r.y + r.h; y += 24) c.fill(capsule({r.x + 4, y}, {r.x + r.w - 4, y}, 1.5f), ink);
    // The frame comes after the bars so that it lies over them where they meet.
    c.fill(outline(roundedRect(r, 4), 4), Color::rgb(0x5A2A10));
}

// `top` is where the cord meets the upper cap, not the highest point drawn: the cord rises 2 x
// size above it and the tassels end 2.1 x size below. All measures scale with size. The body spans
// 0.1 to 1.5 x size, so the two gold caps, drawn after it, cover its ends.
void lantern(Canvas& c, Point top, float size)
{
    c.fill(capsule({top.x, top.y - size * 2}, {top.x, top.y}, 1), Color::rgb(0x3A1A08));
    c.glow(ellipse({top.x, top.y + size * 0.8f}, size * 0.9f, size * 0.75f), Color::rgb(0xFF9A3A), size * 0.6f, 0.6f);
    c.fill(
        ellipse({top.x, top.y + size * 0.8f}, size * 0.85f, size * 0.7f),
        radialGradient({top.x - size * 0.2f, top.y + size * 0.6f}, size, Color::rgb(0xFF6A40), Color::rgb(0xA8140E)));
    // |k| sets the half-width of a rib; the added 0.5 keeps the middle one, where k is 0, from
    // having no width at all.
    for (float k : {-0.45f, 0.0f, 0.45f})
        c.fill(outline(ellipse({top.x, top.y + size * 0.8f}, size * 0.85f * std::fabs(k) + 0.5f, size * 0.7f), 1),
               Color::rgb(0x7A0E08, 160));
    c.fill(roundedRect({top.x - size * 0.4f, top.y, size * 0.8f, size * 0.16f}, 2), Color::rgb(0xE8B040));
    c.fill(roundedRect({top.x - size * 0.4f, top.y + size * 1.45f, size * 0.8f, size * 0.16f}, 2),
           Color::rgb(0xE8B040));
    // The limit is 0.21 rather than 0.2 because repeated float additions of 0.1 may land just
    // above 0.2 and drop the fifth strand.
    for (float k = -0.2f; k <= 0.21f; k += 0.1f)
        c.fill(capsule({top.x + size * k, top.y + size * 1.6f}, {top.x + size * k, top.y + size * 2.1f}, 0.8f),
               Color::rgb(0xE8B040));
}

// A fan of cards, as in a player's hand, for the title screens.
void cardFan(Canvas& c, TextRenderer& text, Point pivot, float cardW, float cardH,
             const std::vector<std::pair<int, bool>>& cards, float spread)
{
    int n = int(cards.size());
    for (int i = 0; i < n; ++i) {
        // Angles are in degrees and symmetric about upright: five cards with spread 15 get -30,
        // -15, 0, 15 and 30, while an even number leaves no upright card. Later cards overlap
        // earlier ones.
        float angle = (i - (n - 1) / 2.0f) * spread;
        Canvas face = cardFace(text, cards[i].first, cards[i].second, int(cardW), int(cardH), "out");
        // Cards turn about a point below their feet, as when held in a hand.
        float rad = angle * float(M_PI) / 180;
        // The turning point lies 0.55 x cardH below `pivot` and each card's centre 1.1 x cardH
        // from it, so an upright card is centred 0.55 x cardH above `pivot`. On the 480-high
        // loading screen, with pivot y 240 and cardH 88, the turning point is at 288.4, an upright
        // card's centre at 191.6 and a card at 30 degrees sits lower, at about 204.6.
        Point centre{pivot.x + std::sin(rad) * cardH * 1.1f, pivot.y + cardH * 0.55f - std::cos(rad) * cardH * 1.1f};
        c.drawRotated(face, centre, angle);
    }
}

void paintLoading(const RecipeInput& in, Canvas& c)
{
    float w = float(c.width()), h = float(c.height());
    Shape all = roundedRect({0, 0, w, h}, 0);
    c.fill(all, radialGradient({w / 2, h * 0.4f}, w * 0.7f, Color::rgb(0xB3261E), Color::rgb(0x3A0806)));
    cloudPattern(c, Color::rgb(0xFFD27A, 26), 90);
    softLight(c, {w / 2, h * 0.32f}, w * 0.42f, h * 0.36f, Color::rgb(0xFFC060), 0.45f);
    cardFan(c, in.text(), {w / 2, h * 0.5f}, 62, 88, {{1, false}, {2, true}, {7, false}, {10, true}, {5, false}}, 15);
    // The title follows the fan so that no card can cover it. The last two arguments of titleStyle
    // are canvas heights around the text's centre, here 57.6 and 134.4 about 96 at height 480;
    // they have to move along with the text.
    in.text().drawCentered(c, "字牌", w / 2, h * 0.2f, titleStyle(int(h * 0.16f), h * 0.12f, h * 0.28f));
    TextStyle sub = titleStyle(22, h * 0.86f, h * 0.92f);
    in.text().drawCentered(c, "三人字牌 · 欢乐对局", w / 2, h * 0.88f, sub);
    vignette(c, 0.8f);
}

void paintStart(const RecipeInput& in, Canvas& c)
{
    float w = float(c.width()), h = float(c.height());
    Shape all = roundedRect({0, 0, w, h}, 0);
    c.fill(all, verticalGradient(0, h, Color::rgb(0x7A1A12), Color::rgb(0x2A0604)));
    cloudPattern(c, Color::rgb(0xFFD27A, 22), 80);
    // The right side is a calm panel for the three buttons.
    Rect side{w * 0.58f, h * 0.1f, w * 0.33f, h * 0.66f};
    // The dark glow goes down before the panel and so remains only as a soft shadow around it.
    c.glow(roundedRect(side, 20), Color::rgb(0, 120), 10);
    c.fill(roundedRect(side, 20), Color::rgb(0x1A0604, 150));
    c.fill(outline(roundedRect(side, 20), 2), Color::rgb(0xE8B040, 160));
    in.text().drawCentered(c, "欢迎来到字牌", side.cx(), side.y + 28, titleStyle(22, side.y + 18, side.y + 38));
    c.fill(capsule({side.x + 30, side.y + 50}, {side.x + side.w - 30, side.y + 50}, 0.8f), Color::rgb(0xE8B040, 140));
    lattice(c, {w * 0.03f, h * 0.2f, w * 0.08f, h * 0.55f}, Color::rgb(0x8A3A18, 200));
    // At height 480 `top` is y = 24 and the cord starts 56 higher, outside the canvas, so the
    // lantern seems to hang from beyond the screen.
    lantern(c, {w * 0.47f, h * 0.05f}, 28);
    // The light is laid before the cards, which keep their own colours on top of it.
    softLight(c, {w * 0.3f, h * 0.55f}, w * 0.3f, h * 0.4f, Color::rgb(0xFFC060), 0.4f);
    cardFan(c, in.text(), {w * 0.3f, h * 0.72f}, 70, 100,
            {{3, false}, {2, true}, {7, true}, {10, false}, {4, true}, {8, false}}, 14);
    in.text().drawCentered(c, "字牌", w * 0.3f, h * 0.2f, titleStyle(84, h * 0.12f, h * 0.3f));
    // The notice board at the upper left, where the server's notice is written: centred on the
    // notice's box (170 x 60 about (w x 0.127, h x 0.93)), 10 wider on each side.
    const float noticeTop = 4;
    // The notice's height counts from the bottom of the screen, so h x 0.93 there is h x 0.07 from
    // the top here. Doubling the distance from noticeTop to that line keeps the board centred on
    // it: at height 480 the board is 59.2 high and 4 + 29.6 = 33.6 = 480 x 0.07.
    Rect notice{w * 0.127f - 95, noticeTop, 190, 2 * (h * 0.07f - noticeTop)};
    c.fill(roundedRect(notice, 8), Color::rgb(0x1A0604, 170));
    c.fill(outline(roundedRect(notice, 8), 1.5f), Color::rgb(0xE8B040, 200));
    vignette(c, 0.7f);
}

// The radius of half the height rounds the ends fully into a pill shape.
void infoSlot(Canvas& c, Rect r)
{
    c.fill(roundedRect(r, r.h / 2), Color::rgb(0x140603, 190));
    c.fill(outline(roundedRect(r, r.h / 2), 1.2f), Color::rgb(0xD9A441, 200));
}

void paintLobby(const RecipeInput& in, Canvas& c)
{
    float w = float(c.width()), h = float(c.height());
    Shape all = roundedRect({0, 0, w, h}, 0);
    c.fill(all, verticalGradient(0, h, Color::rgb(0x8C2A16), Color::rgb(0x3A0E06)));
    cloudPattern(c, Color::rgb(0xFFD27A, 20), 100);
    lattice(c, {w * 0.02f, h * 0.25f, w * 0.1f, h * 0.45f}, Color::rgb(0x8A3A18, 200));
    lattice(c, {w * 0.88f, h * 0.3f, w * 0.1f, h * 0.4f}, Color::rgb(0x8A3A18, 200));
    lantern(c, {w * 0.24f, h * 0.13f}, 24);
    lantern(c, {w * 0.76f, h * 0.13f}, 24);
    // The round table in the middle, on which the start button stands.
    Point table{w / 2, h * 0.66f};
    c.glow(ellipse({table.x, table.y + 16}, w * 0.3f, h * 0.17f), Color::rgb(0, 160), 18);
    c.fill(ellipse(table, w * 0.3f, h * 0.17f), Color::rgb(0x5A2E12));
    // The felt is smaller than the wooden top and raised by 4, so more wood shows in front than
    // behind, as if seen from slightly above. At height 480 the rim is 5.6 wide at the back and
    // 13.6 at the front.
    c.fill(ellipse({table.x, table.y - 4}, w * 0.28f, h * 0.15f),
           radialGradient({table.x, table.y - 20}, w * 0.3f, Color::rgb(0x2F9A58), Color::rgb(0x125030)));
    c.grain(ellipse({table.x, table.y - 4}, w * 0.28f, h * 0.15f), 5u, 0.08f);
    c.fill(outline(ellipse({table.x, table.y - 4}, w * 0.28f, h * 0.15f), 2), Color::rgb(0xE8B040, 180));
    in.text().drawCentered(c, "字牌大厅", w / 2, h * 0.3f, titleStyle(46, h * 0.25f, h * 0.35f));
    // The information bar along the top: name, gold and coupons.
    c.fill(roundedRect({0, 0, w, 40}, 0),
           verticalGradient(0, 40, Color::rgb(0x2A0E06, 230), Color::rgb(0x4A1A0A, 200)));
    c.fill(roundedRect({0, 39, w, 2}, 0), Color::rgb(0xE8B040, 220));
    infoSlot(c, {w * 0.15f - 55, 6, 110, 26});  // centred on the name, clear of the face at the left edge
    infoSlot(c, {w * 0.35f - 62, 6, 134, 26});
    infoSlot(c, {w * 0.68f - 62, 6, 134, 26});
    // Coin and coupon are drawn after their slots because each overlaps the slot's left end: the
    // coin's centre is 4 inside it, and half of the 28-wide coupon sticks out. Both are centred on
    // y = 19, the middle of a slot (6 + 26 / 2), so moving a slot means moving its icon too.
    drawCoin(c, {w * 0.35f - 58, 19}, 11);
    drawCoupon(c, in.text(), {w * 0.68f - 76, 10, 28, 18}, Color::rgb(0xE0559A));
    // The bottom stage on which the shop and exchange buttons stand.
    c.fill(roundedRect({0, h - 36, w, 36}, 0),
           verticalGradient(h - 36, h, Color::rgb(0x4A1A0A, 200), Color::rgb(0x1A0604, 240)));
    c.fill(roundedRect({0, h - 37, w, 2}, 0), Color::rgb(0xE8B040, 200));
    vignette(c, 0.6f);
}

void paintTable(const RecipeInput& in, Canvas& c)
{
    float w = float(c.width()), h = float(c.height());
    Shape all = roundedRect({0, 0, w, h}, 0);
    c.fill(all, radialGradient({w / 2, h * 0.42f}, w * 0.62f, Color::rgb(0x2E8A4E), Color::rgb(0x0C3A20)));
    // The grain comes before the rim lines and the emblem, leaving those smooth.
    c.grain(all, 3u, 0.09f);
    // The felt is stitched with a rim and a faint emblem where the stock and the pile sit.
    c.fill(outline(roundedRect({14, 14, w - 28, h - 28}, 40), 2), Color::rgb(0xD9C27A, 70));
    c.fill(outline(roundedRect({22, 22, w - 44, h - 44}, 34), 1), Color::rgb(0xD9C27A, 45));
    c.fill(ring({w / 2, h * 0.45f}, 110, 2), Color::rgb(0xD9C27A, 40));
    c.fill(ring({w / 2, h * 0.45f}, 96, 1), Color::rgb(0xD9C27A, 35));
    TextStyle emblem;
    emblem.size = 96;
    // Alpha 16 of 255 leaves the characters barely visible, so that cards laid over them stay
    // readable.
    emblem.fill = solid(Color::rgb(0xD9E8C0, 16));
    in.text().drawCentered(c, "字牌", w / 2, h * 0.45f, emblem);
    vignette(c, 0.9f);
}

void paintBackground(const RecipeInput& in, Canvas& c)
{
    // A failed choice is remembered in `in`; returning here leaves the canvas unpainted and lets
    // the caller report the error.
    std::string scene = in.choice("scene", {"loading", "start", "lobby", "table"});
    if (!in.error().empty()) return;
    if (scene == "loading") paintLoading(in, c);
    if (scene == "start") paintStart(in, c);
    if (scene == "lobby") paintLobby(in, c);
    if (scene == "table") paintTable(in, c);
    // A photograph-like background carries no transparency.
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) c.setPixel(x, y, c.pixel(x, y).withAlpha(255));
}

}  // namespace

// All four screens share the one recipe name "background" and are told apart by the `scene`
// parameter. Assignment replaces an earlier recipe of the same name.
void addSceneRecipes(std::map<std::string, Recipe>& into) { into["background"] = paintBackground; }

}  // namespace assetgen
