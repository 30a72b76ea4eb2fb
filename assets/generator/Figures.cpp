// Faces, badges and the icons of the screens: coins, coupons, chests, phones and the like.
#include "Recipes.h"

#include <cmath>
#include <map>

namespace assetgen {

namespace {

// Paints portraits, level badges, prizes and icons, scaling nearly everything from the size of the
// canvas it is given. Painters that take parameters read and check them before drawing, then fill
// shapes from back to front, so the order of the fills decides what hides what. Coins, coupons,
// chests and card backs come from shared helpers, and prize cards are made on a canvas of their
// own so that they can be cut and turned. Icons take one step more: `paintIcon` looks up the kind
// in a table and hands its painter ready-made measurements. `addFigureRecipes` binds the painters
// to their recipe names.
const uint32_t kFaceBackdrops[8] = {0x4A90D9, 0x5CB85C, 0xE8A33D, 0x9B59B6, 0x1ABC9C, 0xE74C3C, 0x34495E, 0xD35400};
const uint32_t kHairColors[8] = {0x2B1B10, 0x5A3310, 0x111111, 0x8A4B1F, 0x3A2418, 0xC08A3E, 0x1C1C2C, 0x6B2E12};
// There are four tones for eight pictures, so pictures four apart share a skin colour, as they
// share a haircut.
const uint32_t kSkinTones[4] = {0xFFD9B8, 0xF5C8A0, 0xEDBB8E, 0xFFE2C8};

// `centre` and `r` describe the head, and each measure here is a fraction of `r`, so the eyes
// follow the head at any size.
void drawEyes(Canvas& c, Point centre, float r, int index, bool girl)
{
    float dx = r * 0.36f, y = centre.y - r * 0.05f;
    for (float side : {-1.0f, 1.0f}) {
        Point e{centre.x + side * dx, y};
        // Pictures 1 and 5 get closed eyes. The rectangle removes the lower half of a small ring,
        // and the arch that remains looks like a smiling lid.
        if (index % 4 == 1) {
            // Happy closed eyes.
            Shape arc = subtract(outline(circle({e.x, e.y + r * 0.08f}, r * 0.11f), r * 0.05f),
                                 roundedRect({e.x - r * 0.2f, e.y + r * 0.08f, r * 0.4f, r * 0.2f}, 0));
            c.fill(arc, Color::rgb(0x2A1A10));
        } else {
            c.fill(ellipse(e, r * 0.1f, r * (girl ? 0.14f : 0.12f)), Color::rgb(0x2A1A10));
            // The glint is moved to the same side in both eyes, not mirrored, so that the light
            // seems to come from one place.
            c.fill(circle({e.x + r * 0.03f, e.y - r * 0.04f}, r * 0.035f), Color::rgb(0xFFFFFF));
        }
        if (girl)
            c.fill(
                capsule({e.x + side * r * 0.08f, e.y - r * 0.14f}, {e.x + side * r * 0.16f, e.y - r * 0.2f}, r * 0.02f),
                Color::rgb(0x2A1A10));
    }
    // Spectacles belong to one picture, the boy with index 3. The bridge runs from the inner edge
    // of one ring to that of the other, which is why 0.17r, the ring's radius, is taken off both
    // ends.
    if (index == 3 && !girl) {
        for (float side : {-1.0f, 1.0f})
            c.fill(ring({centre.x + side * dx, y}, r * 0.17f, r * 0.045f), Color::rgb(0x202020));
        c.fill(capsule({centre.x - dx + r * 0.17f, y}, {centre.x + dx - r * 0.17f, y}, r * 0.02f),
               Color::rgb(0x202020));
    }
}

void paintFace(const RecipeInput& in, Canvas& c)
{
    bool girl = in.choice("gender", {"boy", "girl"}) == "girl";
    int index = in.number("index", 0, 7);
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    Rect tile{1, 1, w - 2, h - 2};
    // The shift by 3 gives a girl another backdrop than the boy of the same index. The remainder
    // keeps it inside the table: girl 6 takes entry 9 % 8 = 1.
    Color backdrop = Color::rgb(kFaceBackdrops[(index + (girl ? 3 : 0)) % 8]);
    c.fill(roundedRect(tile, w * 0.18f),
           radialGradient({w * 0.35f, h * 0.3f}, w, backdrop.scaled(1.35f), backdrop.scaled(0.7f)));
    Point head{w / 2, h * 0.54f};
    float r = w * 0.3f;
    Color skin = Color::rgb(kSkinTones[index % 4]);
    // As 3 and 8 share no factor, stepping by 3 visits all eight hair colours before repeating.
    // Boy 5 takes entry 7 and girl 5 takes entry 0.
    Color hair = Color::rgb(kHairColors[(index * 3 + (girl ? 1 : 0)) % 8]);
    // Shoulders and clothes.
    Color shirt = Color::rgb(girl ? 0xF06292 : 0x3F7FBF).scaled(0.8f + 0.06f * index);
    // The ellipse is centred below the bottom edge, so its top alone shows as shoulders, reaching
    // 0.65r above the edge.
    c.fill(ellipse({w / 2, h + r * 0.3f}, r * 1.45f, r * 0.95f), shirt);
    if (girl) {
        // Long hair falls behind the face.
        float len = index % 2 == 0 ? 1.35f : 1.0f;
        // The hair starts 1.05r above the head's centre and ends 1.35r below it for even pictures,
        // 1.0r for odd ones. It must be filled before the head, or it would cover the face.
        c.fill(roundedRect({head.x - r * 1.15f, head.y - r * 1.05f, r * 2.3f, r * (1.05f + len)}, r * 0.9f), hair);
    }
    // The ears are centred almost on the head's edge and drawn before it, so the head hides their
    // inner halves.
    c.fill(circle({head.x - r * 0.98f, head.y + r * 0.05f}, r * 0.18f), skin.scaled(0.95f));
    c.fill(circle({head.x + r * 0.98f, head.y + r * 0.05f}, r * 0.18f), skin.scaled(0.95f));
    c.fill(circle(head, r),
           radialGradient({head.x - r * 0.3f, head.y - r * 0.3f}, r * 1.4f, skin.scaled(1.1f), skin.scaled(0.9f)));
    // Hair on top: a different cut for each picture.
    int cut = index % 4;
    if (!girl) {
        if (cut == 0) {
            // Taking a lower circle from a higher one leaves a crescent of hair. On the middle
            // line it reaches from 1.17r to 0.6r above the head's centre, so the brow stays bare.
            c.fill(subtract(circle({head.x, head.y - r * 0.15f}, r * 1.02f),
                            circle({head.x, head.y + r * 0.4f}, r * 1.0f)),
                   hair);
        } else if (cut == 1) {
            // Five spikes stand 0.4r apart but are 0.65r wide, so they overlap at the foot without
            // gaps. The crescent after them joins them into one mass of hair.
            for (int i = 0; i < 5; ++i) {
                float x = head.x - r * 0.8f + i * r * 0.4f;
                c.fill(polygon({{x - r * 0.3f, head.y - r * 0.55f},
                                {x + r * 0.1f, head.y - r * 1.25f},
                                {x + r * 0.35f, head.y - r * 0.5f}}),
                       hair);
            }
            c.fill(subtract(circle({head.x, head.y - r * 0.2f}, r * 0.95f),
                            circle({head.x, head.y + r * 0.35f}, r * 1.0f)),
                   hair);
        } else if (cut == 2) {
            // A cap.
            Color cap = Color::rgb(index > 4 ? 0xE74C3C : 0x2E86C1);
            // Cut 2 falls on pictures 2 and 6, which wear the two cap colours. The wide rectangle
            // removes everything below 0.35r above the centre, leaving a dome; the peak then
            // sticks out to the right, as far as 1.3r.
            c.fill(subtract(circle({head.x, head.y - r * 0.1f}, r * 1.03f),
                            roundedRect({head.x - r * 2, head.y - r * 0.35f, r * 4, r * 3}, 0)),
                   cap);
            c.fill(roundedRect({head.x - r * 0.2f, head.y - r * 0.5f, r * 1.5f, r * 0.25f}, r * 0.12f),
                   cap.scaled(0.8f));
        } else {
            // The circle taken away sits to the right, so more hair is left on the left side, like
            // a side parting.
            c.fill(subtract(circle({head.x - r * 0.1f, head.y - r * 0.2f}, r * 1.0f),
                            circle({head.x + r * 0.5f, head.y + r * 0.45f}, r * 1.1f)),
                   hair);
        }
    } else {
        // The opening for the face is moved to the right for cut 1, which makes the fringe
        // lopsided; for the other cuts it is centred.
        c.fill(subtract(circle({head.x, head.y - r * 0.18f}, r * 1.03f),
                        ellipse({head.x + r * (cut == 1 ? 0.3f : 0), head.y + r * 0.45f}, r * 1.05f, r * 1.0f)),
               hair);
        if (cut == 0 || cut == 2) {
            // Twin buns or a bow.
            Color bow = Color::rgb(cut == 0 ? 0xFF4D6D : 0xFFD54A);
            // For cut 0 these are buns in the hair colour, with a small bow added on one of them;
            // for cut 2 the same two circles are the bow itself.
            c.fill(circle({head.x - r * 0.85f, head.y - r * 0.85f}, r * 0.3f), cut == 0 ? hair : bow);
            c.fill(circle({head.x + r * 0.85f, head.y - r * 0.85f}, r * 0.3f), cut == 0 ? hair : bow);
            if (cut == 0) c.fill(circle({head.x + r * 0.62f, head.y - r * 0.72f}, r * 0.14f), bow);
        } else {
            // Cuts 1 and 3 wear a star. It is pink on pictures 1 and 3 and white on 5 and 7, so
            // the pairs that share a cut still differ.
            c.fill(star({head.x + r * 0.7f, head.y - r * 0.72f}, r * 0.26f, r * 0.12f, 5),
                   Color::rgb(index > 4 ? 0xFFFFFF : 0xFF8FB1));
        }
    }
    // The eyes come after the hair, so a fringe can't hide them.
    drawEyes(c, head, r, index, girl);
    // Cheeks and mouth.
    c.fill(ellipse({head.x - r * 0.55f, head.y + r * 0.28f}, r * 0.14f, r * 0.08f), Color::rgb(0xFF7A7A, 110));
    c.fill(ellipse({head.x + r * 0.55f, head.y + r * 0.28f}, r * 0.14f, r * 0.08f), Color::rgb(0xFF7A7A, 110));
    // Pictures 2 and 5 have an open mouth. The others smile: a circle less a slightly larger,
    // higher one leaves a crescent 0.1r thick at its middle.
    if (index % 3 == 2) {
        c.fill(ellipse({head.x, head.y + r * 0.42f}, r * 0.16f, r * 0.12f), Color::rgb(0x9A2A2A));
    } else {
        Shape smile =
            subtract(circle({head.x, head.y + r * 0.22f}, r * 0.3f), circle({head.x, head.y + r * 0.1f}, r * 0.32f));
        c.fill(smile, Color::rgb(0x9A2A2A));
    }
    c.fill(outline(roundedRect(tile, w * 0.18f), 1.5f), Color::rgb(0xFFFFFF, 140));
}

// The gilded frame behind a face picture.
// A gilded frame round a face picture, open in the middle: the seat panels draw it behind the
// face (5 points lower), the settlement over it, so the window matches the face and the face's
// own edge hides under the frame's inner lip.
void paintAvatarFrame(const RecipeInput&, Canvas& c)
{
    float w = float(c.width()), h = float(c.height());
    Rect outer{1, 1, w - 2, h - 2};
    // The window is always 62 by 62 pixels, whatever the size of the canvas; only the metal round
    // it grows. On an 80 by 80 canvas the rim is 8 pixels wide, after the outer margin of 1.
    Rect window{w / 2 - 31, h / 2 - 31, 62, 62};
    Shape frame = subtract(roundedRect(outer, 14), roundedRect(window, 9));
    c.glow(subtract(roundedRect({outer.x + 1, outer.y + 2, outer.w, outer.h}, 14), roundedRect(window, 9)),
           Color::rgb(0, 120), 3);
    c.fill(frame, verticalGradient(0, h, Color::rgb(0xFFE89A), Color::rgb(0xB0701A)));
    c.fill(outline(roundedRect(outer.inset(1), 13), 1), Color::rgb(0xFFF6C8));
    // A negative inset enlarges the rectangle, so this dark line runs on the metal just outside
    // the window instead of inside the opening.
    c.fill(outline(roundedRect(window.inset(-1.5f), 10), 1.6f), Color::rgb(0x6A3A0A));
    // A jewel at the foot, where the level badge leaves the frame visible.
    c.fill(ellipse({w / 2, h - 4}, 6, 3.5f),
           radialGradient({w / 2 - 1.5f, h - 5}, 6, Color::rgb(0xFF8A6A), Color::rgb(0xA8140E)));
}

const char* const kLevelNames[8] = {"贫民", "平民", "秀才", "举人", "进士", "探花", "榜眼", "状元"};
// Names and colours are both indexed by level, so the two tables and the range 0..7 read in
// `paintLevelBadge` must be changed together.
const uint32_t kLevelColors[8] = {0x8A8A8A, 0x6D9B3A, 0x2F9E8F, 0x2F7FD0, 0x6A4FC8, 0xC0398A, 0xE0702A, 0xE0B020};

void paintLevelBadge(const RecipeInput& in, Canvas& c)
{
    int level = in.number("level", 0, 7);
    std::string style = in.choice("style", {"badge", "title", "bigtitle"});
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    Color base = Color::rgb(kLevelColors[level]);
    Rect r{1, 1, w - 2, h - 2};
    // The star count is rounded by integer division: level 0 has none, levels 1 and 2 have one,
    // and level 7 has four. They are placed from the right end inwards, away from the name.
    if (style == "badge") {
        c.fill(roundedRect(r, h / 2), Color::rgb(0x1A0E06, 220));
        Rect bar = r.inset(2);
        c.fill(roundedRect(bar, bar.h / 2),
               verticalGradient(bar.y, bar.y + bar.h, base.scaled(1.4f), base.scaled(0.8f)));
        // One star for every two levels keeps the name readable on the narrow badge.
        for (int i = 0; i < (level + 1) / 2; ++i)
            c.fill(star({bar.x + bar.w - 6 - i * (bar.h * 0.7f), bar.cy()}, bar.h * 0.32f, bar.h * 0.14f, 5),
                   Color::rgb(0xFFF1A0, 230));
        TextStyle s;
        s.size = int(h * 0.7f);
        s.outlineColor = base.scaled(0.35f);
        s.outlineWidth = 1;
        // The name is centred 1.4 bar heights from the left and limited to 2.6, so it stays
        // between 0.1 and 2.7 bar heights and leaves the right end to the stars.
        in.text().drawCentered(c, kLevelNames[level], bar.x + bar.h * 1.4f, bar.cy(), s, bar.h * 2.6f);
        return;
    }
    bool bigTitle = style == "bigtitle";
    c.glow(roundedRect(r, 6), Color::rgb(0, 100), 2);
    c.fill(roundedRect(r, 6), verticalGradient(r.y, r.y + r.h, base.scaled(bigTitle ? 1.5f : 1.2f), base.scaled(0.7f)));
    c.fill(outline(roundedRect(r.inset(1.5f), 5), bigTitle ? 2.0f : 1.2f),
           bigTitle ? Color::rgb(0xFFE58A) : Color::rgb(0xFFFFFF, 160));
    // Both title styles share the plate and the final text call. The plain one starts from a
    // default `TextStyle`, so its size and outline have to be filled in below.
    TextStyle s = bigTitle ? titleStyle(int(h * 0.62f), r.y, r.y + r.h) : TextStyle{};
    if (!bigTitle) {
        s.size = int(h * 0.6f);
        s.outlineColor = base.scaled(0.35f);
        s.outlineWidth = 1;
    }
    in.text().drawCentered(c, kLevelNames[level], w / 2, h / 2, s, w - 6);
}

void paintCoinIcon(const RecipeInput& in, Canvas& c)
{
    int count = in.number("count", 1, 9, 1);
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    // A single coin fills the canvas; from two upwards the coins become a heap with a much smaller
    // radius.
    if (count == 1) {
        drawCoin(c, {w / 2, h / 2}, std::min(w, h) / 2 - 2);
        return;
    }
    // A heap of coins, back rows first.
    float r = std::min(w, h) * 0.2f;
    for (int i = 0; i < count; ++i) {
        // The rows hold 4, 3 and 2 coins from the bottom up, which is where the limit of nine
        // comes from. Coin 5, with `i` = 4, is the first of the second row.
        int row = i < 4 ? 0 : (i < 7 ? 1 : 2);
        int inRow = row == 0 ? i : (row == 1 ? i - 4 : i - 7);
        int rowCount = row == 0 ? 4 : (row == 1 ? 3 : 2);
        // A row is centred by its full length even when it is not full, so coins keep their places
        // as the count grows. The first coin of the middle row stands 1.5r left of centre.
        float x = w / 2 + (inRow - (rowCount - 1) / 2.0f) * r * 1.5f;
        // Rows rise by 0.9r while a coin is 2r high, so each row overlaps the one below and is
        // painted over it.
        float y = h - r * 1.2f - row * r * 0.9f;
        drawCoin(c, {x, y}, r);
    }
}

void paintCouponIcon(const RecipeInput& in, Canvas& c)
{
    Color tint = in.color("color", "pink");
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    drawCoupon(c, in.text(), {2, 2, w - 5, h - 5}, tint);
}

void paintChest(const RecipeInput& in, Canvas& c)
{
    int lift = in.number("lift", 0, 40, 0);
    bool open = in.number("open", 0, 1, 0) == 1;
    // The recipe gives the glow as a whole percentage, which is divided down to 0..1 for the
    // chest: 40 becomes 0.4.
    int glow = in.number("glow", 0, 100, 0);
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    drawChest(c, {w * 0.1f, h * 0.22f, w * 0.8f, h * 0.72f}, float(lift), open, glow / 100.0f);
}

void paintPhone(const RecipeInput& in, Canvas& c)
{
    bool withCoin = in.number("coin", 0, 1, 0) == 1;
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    Rect body{w * 0.28f, h * 0.06f, w * 0.44f, h * 0.86f};
    c.glow(roundedRect({body.x + 1, body.y + 2, body.w, body.h}, 6), Color::rgb(0, 110), 3);
    c.fill(roundedRect(body, body.w * 0.18f), Color::rgb(0x2A2A33));
    Rect screen{body.x + body.w * 0.1f, body.y + body.h * 0.1f, body.w * 0.8f, body.h * 0.74f};
    c.fill(roundedRect(screen, 2),
           verticalGradient(screen.y, screen.y + screen.h, Color::rgb(0x7FD6F0), Color::rgb(0x2F7FD0)));
    c.fill(circle({body.cx(), body.y + body.h * 0.92f}, body.w * 0.07f), Color::rgb(0x888888));
    // The coin comes last because it overlaps the lower right corner of the phone.
    if (withCoin) drawCoin(c, {body.x + body.w * 0.95f, body.y + body.h * 0.8f}, w * 0.16f);
}

void paintStockPile(const RecipeInput& in, Canvas& c)
{
    float w = float(c.width()), h = float(c.height());
    // The cards are smaller than the canvas because the lowest is moved 4 pixels right and 8 down.
    // The spread fits when the canvas is at least 40 pixels each way.
    int cw = int(w * 0.8f), ch = int(h * 0.78f);
    Canvas back = cardBack(in.text(), cw, ch);
    // The loop counts down so that the card without any shift is drawn last and lies on top; those
    // beneath show as thin edges to the right and below.
    for (int i = 4; i >= 0; --i) c.draw(back, int(w * 0.1f) + i, int(h * 0.02f) + i * 2);
}

// A prize card: a phone top-up card (red, with its chip) or a card of QQ coins (blue, with a coin).
// Its words are centred on `middle` (a fraction of the width) and kept within `span` of it.
Canvas prizeCard(TextRenderer& text, int width, int height, bool qq, const std::string& value, float middle = 0.5f,
                 float span = 0.86f)
{
    Canvas c(width, height);
    float w = float(width), h = float(height);
    // The margins are 3 at the left and top but 4 at the right and 5 at the bottom, since the
    // shadow is moved that way.
    Rect card{3, 3, w - 7, h - 8};
    float radius = std::min(card.w, card.h) * 0.12f;
    Color base = Color::rgb(qq ? 0x2F7FD0 : 0xD8342C);
    c.glow(roundedRect({card.x + 1, card.y + 3, card.w, card.h}, radius), Color::rgb(0, 110), 3);
    c.fill(roundedRect(card, radius),
           verticalGradient(card.y, card.y + card.h, base.scaled(1.35f), base.scaled(0.65f)));
    // A sheen across the upper left, as on a glossy plastic card.
    c.fill(polygon({{card.x, card.y},
                    {card.x + card.w * 0.55f, card.y},
                    {card.x + card.w * 0.3f, card.y + card.h * 0.5f},
                    {card.x, card.y + card.h * 0.5f}}),
           Color::rgb(0xFFFFFF, 40));
    c.fill(outline(roundedRect(card.inset(3), radius * 0.7f), 1.2f), Color::rgb(0xFFFFFF, 150));
    // Coin and chip share this corner, whose right edge is at 0.29 of the card's width; the
    // caption has to stay clear of it.
    Rect corner{card.x + card.w * 0.09f, card.y + card.h * 0.14f, card.w * 0.2f, card.h * 0.28f};
    if (qq) {
        drawCoin(c, {corner.cx(), corner.cy()}, corner.h * 0.6f);
    } else {
        c.fill(roundedRect(corner, 2),
               verticalGradient(corner.y, corner.y + corner.h, Color::rgb(0xFFE58A), Color::rgb(0xC8901E)));
        for (float k : {0.33f, 0.66f})
            c.fill(capsule({corner.x + 1, corner.y + corner.h * k}, {corner.x + corner.w - 1, corner.y + corner.h * k},
                           0.5f),
                   Color::rgb(0x8A5A0A));
        // The caption can't always share the value's middle, as the chip is in the way. With the
        // defaults it moves from 0.5 to 0.34 + 0.215 = 0.555, so its half-width of 0.25 ends at
        // 0.305, just right of the chip. For a fragment it moves from 0.4 to 0.49.
        float captionMiddle = std::max(middle, 0.34f + span / 4);
        text.drawCentered(c, "充值卡", card.x + card.w * captionMiddle, corner.cy(),
                          captionStyle(int(card.h * 0.16f), Color::rgb(0xFFF1D0), base.scaled(0.4f)), card.w * 0.5f);
    }
    c.fill(roundedRect({card.x + card.w * 0.08f, card.y + card.h * 0.8f, card.w * 0.84f, card.h * 0.07f}, 1),
           Color::rgb(0xFFFFFF, 80));
    TextStyle s;
    s.size = int(card.h * 0.34f);
    s.outlineColor = Color::rgb(0x3A1A08);
    s.outlineWidth = 2;
    s.fill =
        verticalGradient(card.y + card.h * 0.4f, card.y + card.h * 0.75f, Color::rgb(0xFFFFFF), Color::rgb(0xFFE58A));
    text.drawCentered(c, value, card.x + card.w * middle, card.y + card.h * 0.58f, s, card.w * span);
    return c;
}

// The pixels of `source` on one side of a cut: left of the polyline when `left`, else right.
Canvas pieceOf(const Canvas& source, const std::vector<Point>& cut, bool left)
{
    // The cut is closed into a polygon by two corners beyond the left or right edge of the
    // picture. The cut has to run from above the top edge to below the bottom one, or the rows
    // beyond its ends would belong to neither piece.
    std::vector<Point> outlinePoints = cut;
    float edge = left ? -1.0f : float(source.width()) + 1;
    outlinePoints.push_back({edge, cut.back().y});
    outlinePoints.push_back({edge, cut.front().y});
    Shape side = polygon(outlinePoints);
    Canvas out(source.width(), source.height());
    // Each pixel is tested at its centre and copied whole or not at all, without smoothing. The
    // copy keeps its place, because the piece has the size of the source.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (side.distance(x + 0.5f, y + 0.5f) < 0) out.setPixel(x, y, source.pixel(x, y));
    return out;
}

// A prize picture; a fragment is a top-up card with its right end broken off and knocked
// askew, the value left whole on the larger piece.
void paintPrize(const RecipeInput& in, Canvas& c)
{
    std::string kind = in.choice("kind", {"phonecard", "qq", "fragment"});
    std::string label = in.text("text");
    if (!in.error().empty()) return;
    if (kind != "fragment") {
        // The card is made in the size of `c` and takes its place, so the recipe's dimensions are
        // kept.
        c = prizeCard(in.text(), c.width(), c.height(), kind == "qq", label);
        return;
    }
    float w = float(c.width()), h = float(c.height());
    // The card is smaller than the canvas to leave room for the broken end to move. Middle 0.4 and
    // span 0.6 keep the value within 0.1 to 0.7 of the card's width, left of the tear, which comes
    // no nearer than 0.72.
    Canvas card = prizeCard(in.text(), int(w * 0.86f), int(h * 0.88f), false, label, 0.4f, 0.6f);
    float cw = float(card.width()), ch = float(card.height());
    // The tear zigzags between 0.72 and 0.82 of the width. Its ends lie one pixel outside the
    // card, as `pieceOf` needs.
    std::vector<Point> tear = {{cw * 0.8f, -1},          {cw * 0.72f, ch * 0.22f}, {cw * 0.81f, ch * 0.42f},
                               {cw * 0.73f, ch * 0.62f}, {cw * 0.82f, ch * 0.82f}, {cw * 0.76f, ch + 1}};
    int top = int(h * 0.08f);
    c.draw(pieceOf(card, tear, true), 1, top);
    // Cropping makes the piece turn about its own middle instead of the whole card's. The crop
    // starts at 0.7, left of the tear's innermost point, so nothing of the piece is lost there.
    Canvas broken = pieceOf(card, tear, false).cropped(int(cw * 0.7f), 0, int(cw * 0.3f) + 1, int(ch));
    // The crop's middle was at 0.85 of the card's width. From there the piece is moved right by
    // 0.06 of the canvas width and up by 0.05 of its height, then turned 12 degrees.
    c.drawRotated(broken, {1 + cw * 0.85f + w * 0.06f, top + ch / 2 - h * 0.05f}, 12);
}

// The measurements that icon painters share, worked out once in `paintIcon`: the canvas size, half
// its shorter side, and its centre.
struct IconGeometry {
    float w, h, r;
    Point p;
};

void drawSpinner(Canvas& c, const IconGeometry& g, const RecipeInput&)
{
    float r = g.r;
    Point p = g.p;
    // Twelve dots growing brighter round the circle; rotation makes them chase.
    for (int i = 0; i < 12; ++i) {
        float a = float(M_PI) * 2 * i / 12;
        Point d{p.x + std::cos(a) * r * 0.72f, p.y + std::sin(a) * r * 0.72f};
        // From the first dot to the last the radius grows from 0.06r to 0.148r and the alpha from
        // 60 to 236. A few more dots at this step would take the alpha past what a byte holds.
        c.fill(circle(d, r * (0.06f + 0.008f * i)), Color::rgb(0xFFD54A, uint8_t(60 + 16 * i)));
    }
    c.fill(ring(p, r * 0.4f, r * 0.06f), Color::rgb(0xFFFFFF, 120));
}

void drawFinger(Canvas& c, const IconGeometry& g, const RecipeInput&)
{
    float w = g.w, h = g.h;
    Color skin = Color::rgb(0xFFE2C8);
    Color edge = Color::rgb(0x8A5A3A);
    Shape finger = capsule({w * 0.42f, h * 0.1f}, {w * 0.42f, h * 0.55f}, w * 0.11f);
    Shape palm = roundedRect({w * 0.3f, h * 0.45f, w * 0.52f, h * 0.45f}, w * 0.16f);
    // Finger, palm and knuckles are joined into one shape before painting, so shadow and outline
    // follow the whole hand and no lines appear where the parts overlap.
    Shape hand = unite(finger, palm);
    for (float k : {0.55f, 0.67f, 0.78f})
        hand = unite(hand, capsule({w * k, h * 0.45f}, {w * k, h * 0.55f}, w * 0.085f));
    c.glow(hand, Color::rgb(0, 90), 3);
    c.fill(hand, skin);
    c.fill(outline(hand, 1.6f), edge);
    c.fill(ring({w * 0.42f, h * 0.12f}, w * 0.2f, 2), Color::rgb(0xFFFFFF, 150));
}

void drawArrow(Canvas& c, const IconGeometry& g, const RecipeInput&)
{
    float w = g.w, h = g.h;
    // The last corner but one lies on the middle line at half the width and forms the notch, so
    // the shape is a chevron pointing right and not a solid triangle.
    Shape chevron = polygon({{w * 0.2f, h * 0.1f},
                             {w * 0.85f, h * 0.5f},
                             {w * 0.2f, h * 0.9f},
                             {w * 0.2f, h * 0.65f},
                             {w * 0.5f, h * 0.5f},
                             {w * 0.2f, h * 0.35f}});
    c.glow(chevron, Color::rgb(0xFFE45C), 3, 0.7f);
    c.fill(chevron, verticalGradient(0, h, Color::rgb(0xFFF3A0), Color::rgb(0xF0A91E)));
}

void drawLock(Canvas& c, const IconGeometry& g, const RecipeInput&)
{
    float r = g.r;
    Point p = g.p;
    c.glow(circle(p, r * 0.9f), Color::rgb(0xFFD54A), r * 0.15f, 0.5f);
    c.fill(circle(p, r * 0.88f),
           radialGradient({p.x - r * 0.3f, p.y - r * 0.3f}, r * 1.4f, Color::rgb(0xFFE58A), Color::rgb(0xB0701A)));
    // The shackle is a full ring; the body drawn after it hides the lower part and leaves the
    // arch.
    c.fill(ring({p.x, p.y - r * 0.15f}, r * 0.28f, r * 0.1f), Color::rgb(0x5A3010));
    c.fill(roundedRect({p.x - r * 0.42f, p.y - r * 0.1f, r * 0.84f, r * 0.6f}, r * 0.1f), Color::rgb(0x5A3010));
    c.fill(circle({p.x, p.y + r * 0.15f}, r * 0.08f), Color::rgb(0xFFE58A));
    c.fill(roundedRect({p.x - r * 0.03f, p.y + r * 0.15f, r * 0.06f, r * 0.2f}, 1), Color::rgb(0xFFE58A));
}

void drawHorn(Canvas& c, const IconGeometry& g, const RecipeInput&)
{
    float w = g.w, h = g.h;
    c.fill(polygon({{w * 0.12f, h * 0.38f},
                    {w * 0.38f, h * 0.38f},
                    {w * 0.82f, h * 0.12f},
                    {w * 0.82f, h * 0.88f},
                    {w * 0.38f, h * 0.62f},
                    {w * 0.12f, h * 0.62f}}),
           verticalGradient(0, h, Color::rgb(0xFFE58A), Color::rgb(0xE09A18)));
    // The ellipse has the same centre and half-height as the horn's wide end, so it closes the
    // bell exactly. The two must be changed together.
    c.fill(ellipse({w * 0.82f, h * 0.5f}, w * 0.06f, h * 0.38f), Color::rgb(0xB0701A));
}

// `in` is needed here for its text renderer alone, as in the other icons that carry a character;
// the parameters have already been checked by `paintIcon`.
void drawBanker(Canvas& c, const IconGeometry& g, const RecipeInput& in)
{
    float r = g.r;
    Point p = g.p;
    c.glow(circle(p, r * 0.9f), Color::rgb(0, 100), 2);
    c.fill(circle(p, r * 0.9f),
           radialGradient({p.x - r * 0.3f, p.y - r * 0.3f}, r * 1.4f, Color::rgb(0xFF6A50), Color::rgb(0x9A140E)));
    c.fill(ring(p, r * 0.78f, 1.5f), Color::rgb(0xFFE58A));
    in.text().drawCentered(c, "庄", p.x, p.y, titleStyle(int(r * 1.1f), p.y - r * 0.5f, p.y + r * 0.5f));
}

void drawQuestion(Canvas& c, const IconGeometry& g, const RecipeInput& in)
{
    float r = g.r;
    Point p = g.p;
    c.fill(circle(p, r * 0.9f),
           radialGradient({p.x - r * 0.3f, p.y - r * 0.3f}, r * 1.4f, Color::rgb(0xFFE58A), Color::rgb(0xE0702A)));
    c.fill(ring(p, r * 0.9f, 2), Color::rgb(0x7A3A08));
    in.text().drawCentered(c, "?", p.x, p.y, titleStyle(int(r * 1.3f), p.y - r * 0.6f, p.y + r * 0.6f));
}

void drawGlowFrame(Canvas& c, const IconGeometry& g, const RecipeInput&)
{
    float w = g.w, h = g.h, r = g.r;
    Rect frame{r * 0.08f, r * 0.06f, w - r * 0.16f, h - r * 0.12f};
    // Nothing fills the inside, so whatever the frame is laid over stays visible. The corner
    // radius is a fixed 8 pixels and does not scale with the canvas.
    c.glow(outline(roundedRect(frame, 8), 2), Color::rgb(0xFFF08A), std::min(w, h) * 0.06f);
    c.fill(outline(roundedRect(frame, 8), 2.5f), Color::rgb(0xFFF6C0));
}

// Beams from an origin: `count` of them, the first at `firstAngle`, `step` apart, each
// `spread` wide on either side and `length` long.
void drawBeams(Canvas& c, Point origin, int count, float firstAngle, float step, float spread, float length)
{
    for (int i = 0; i < count; ++i) {
        float a = firstAngle + step * i;
        // The far corners lie at `length` from the origin, where the paint has faded to alpha 0,
        // so the beam's straight end is not seen.
        Point tip1{origin.x + std::cos(a - spread) * length, origin.y + std::sin(a - spread) * length};
        Point tip2{origin.x + std::cos(a + spread) * length, origin.y + std::sin(a + spread) * length};
        c.fill(polygon({origin, tip1, tip2}),
               radialGradient(origin, length, Color::rgb(0xFFF6B0, 200), Color::rgb(0xFFD54A, 0)));
    }
    // Drawn after the beams, this glow softens the point where they all meet.
    c.glow(circle(origin, length * 0.25f), Color::rgb(0xFFFBE0), length * 0.3f, 0.8f);
}

// Rays all round a centre, for rewards.
void drawRays(Canvas& c, const IconGeometry& g, const RecipeInput&)
{
    // Sixteen rays stand 22.5 degrees apart and each is 11.25 wide, so rays and gaps are equal.
    drawBeams(c, g.p, 16, 0, 2 * float(M_PI) / 16, float(M_PI) / 32, g.r);
}

// Beams fanning up from the bottom edge, for the task banner.
void drawLight(Canvas& c, const IconGeometry& g, const RecipeInput&)
{
    // Nine beams have eight gaps between them, hence the division by 8. They run from 1.15π to
    // 1.85π, evenly about 1.5π, which points straight up because y grows downwards.
    drawBeams(c, {g.p.x, g.h}, 9, float(M_PI) * 1.15f, float(M_PI) * 0.7f / 8, 0.06f, g.h);
}

void drawSubsidy(Canvas& c, const IconGeometry& g, const RecipeInput& in)
{
    float w = g.w, h = g.h, r = g.r;
    drawCoin(c, {w * 0.35f, h * 0.55f}, r * 0.45f);
    drawCoin(c, {w * 0.6f, h * 0.45f}, r * 0.45f);
    c.fill(roundedRect({w * 0.62f, h * 0.62f, w * 0.3f, h * 0.3f}, 4), Color::rgb(0xE0402A));
    // The character stands at 0.77 of both sides, the middle of the red plate, which runs from
    // 0.62 to 0.92.
    in.text().drawCentered(c, "补", w * 0.77f, h * 0.77f, titleStyle(int(h * 0.26f), h * 0.62f, h * 0.92f));
}

void drawRewardGift(Canvas& c, const IconGeometry& g, const RecipeInput&)
{
    float r = g.r;
    Point p = g.p;
    // The lobby's reward button: a gift with a glow.
    c.glow(circle(p, r * 0.8f), Color::rgb(0xFFD54A), r * 0.2f, 0.6f);
    Rect box{p.x - r * 0.6f, p.y - r * 0.2f, r * 1.2f, r * 0.8f};
    c.fill(roundedRect(box, 4), verticalGradient(box.y, box.y + box.h, Color::rgb(0xFF6A50), Color::rgb(0xB0201A)));
    // The lid is wider than the box and overlaps its top by 0.05r, so no gap opens between them.
    // The ribbon after it runs from the top of the lid to the foot of the box.
    c.fill(roundedRect({p.x - r * 0.7f, p.y - r * 0.45f, r * 1.4f, r * 0.3f}, 4), Color::rgb(0xFF7A5A));
    c.fill(roundedRect({p.x - r * 0.1f, p.y - r * 0.45f, r * 0.2f, r * 1.05f}, 2), Color::rgb(0xFFD54A));
    c.fill(ellipse({p.x - r * 0.28f, p.y - r * 0.55f}, r * 0.26f, r * 0.14f), Color::rgb(0xFFD54A));
    c.fill(ellipse({p.x + r * 0.28f, p.y - r * 0.55f}, r * 0.26f, r * 0.14f), Color::rgb(0xFFD54A));
}

void paintIcon(const RecipeInput& in, Canvas& c)
{
    using Painter = void (*)(Canvas&, const IconGeometry&, const RecipeInput&);
    // The table is built on the first call and kept. Its keys also serve as the list of permitted
    // kinds, so a new icon needs a painter and one entry here, nothing else.
    static const std::map<std::string, Painter> painters = {
        {"spinner", drawSpinner}, {"finger", drawFinger}, {"arrow", drawArrow},       {"lock", drawLock},
        {"horn", drawHorn},       {"banker", drawBanker}, {"question", drawQuestion}, {"glowframe", drawGlowFrame},
        {"rays", drawRays},       {"light", drawLight},   {"subsidy", drawSubsidy},   {"reward", drawRewardGift}};
    std::vector<std::string> kinds;
    for (const auto& entry : painters) kinds.push_back(entry.first);
    std::string kind = in.choice("kind", kinds);
    // This return must come before the lookup, since `at` throws for a kind that is not in the
    // table.
    if (!in.error().empty()) return;
    float w = float(c.width()), h = float(c.height());
    painters.at(kind)(c, {w, h, std::min(w, h) / 2, {w / 2, h / 2}}, in);
}

}  // namespace

// All the icon kinds share the one name "icon" and are told apart by their `kind` parameter, so a
// new kind needs no line here, while a new painter does.
void addFigureRecipes(std::map<std::string, Recipe>& into)
{
    into["face"] = paintFace;
    into["avatarframe"] = paintAvatarFrame;
    into["level"] = paintLevelBadge;
    into["coin"] = paintCoinIcon;
    into["coupon"] = paintCouponIcon;
    into["chest"] = paintChest;
    into["phone"] = paintPhone;
    into["stock"] = paintStockPile;
    into["prize"] = paintPrize;
    into["icon"] = paintIcon;
}

}  // namespace assetgen
