/*
 * Turns a transition kind, a progress and a frame size into scene layers, each cut into polygons
 * that say which part of a scene's canvas lands where on the frame. describeTransition clamps the
 * progress and picks the case; simple kinds are built there, the others by one helper per family
 * (flips, tiles, strips, page turns, moves). The helpers share small builders for rectangles,
 * pieces and layers. Nothing that changes is kept between calls, so the same arguments give the
 * same look and the progress may jump or run backwards. The origin is the bottom left corner, with
 * y growing upwards.
 */
#include "engine/TransitionLook.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {

namespace {

using Polygon = std::vector<Vec2>;

constexpr bool kOutgoing = false;
constexpr bool kIncoming = true;
// How much of the sweep one tile takes to vanish in the tiled fades.
constexpr double kTileBand = 0.25;
// How much taller the near edge of a turning scene looks than the far one.
constexpr double kPerspective = 0.12;
// With three strips the two outer ones move one way and the middle one the other.
constexpr int kSplitStrips = 3;

double clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

// Clamping first keeps the result within a byte; 0.5 gives 127.5, which rounds to 128.
std::uint8_t opacityOf(double fraction) { return static_cast<std::uint8_t>(std::lround(255 * clamp01(fraction))); }

// Runs bottom left, bottom right, top right, top left. A polygon meant as the counterpart of this
// one must list its points in the same order, because a piece pairs source and destination points
// by position.
Polygon corners(const Rect& rect)
{
    return {{rect.getMinX(), rect.getMinY()},
            {rect.getMaxX(), rect.getMinY()},
            {rect.getMaxX(), rect.getMaxY()},
            {rect.getMinX(), rect.getMaxY()}};
}

// Keeps the number and order of the points, so the result still pairs with the polygon it came
// from.
Polygon mapped(const Polygon& polygon, const AffineTransform& transform)
{
    Polygon result;
    for (const Vec2& point : polygon) result.push_back(transform.apply(point));
    return result;
}

CanvasPiece piece(Polygon source, Polygon destination, std::uint8_t opacity = 255, Color3B tint = Color3B::white())
{
    CanvasPiece result;
    result.source = std::move(source);
    result.destination = std::move(destination);
    result.opacity = opacity;
    result.tint = tint;
    return result;
}

// Source and destination are the same, so this part of the scene shows in place and unscaled, like
// a window onto it.
CanvasPiece region(const Rect& rect) { return piece(corners(rect), corners(rect)); }

Rect frameRect(const Size& frame) { return Rect(0, 0, frame.width, frame.height); }
Vec2 centreOf(const Size& frame) { return Vec2(frame.width / 2, frame.height / 2); }

// Scales and turns (clockwise) around `pivot`.
AffineTransform aroundPoint(const Vec2& pivot, double scaleX, double scaleY, double degrees = 0)
{
    // The steps apply in the order written: the pivot goes to the origin, where scaling and
    // turning leave it fixed, and then back. With pivot (100, 50) and a scale of 0.5, the point
    // (200, 50) becomes (100, 0), then (50, 0) and finally (150, 50).
    return AffineTransform::translation(-pivot.x, -pivot.y)
        .concat(AffineTransform::scaling(static_cast<float>(scaleX), static_cast<float>(scaleY)))
        .concat(AffineTransform::rotationClockwise(static_cast<float>(degrees)))
        .concat(AffineTransform::translation(pivot.x, pivot.y));
}

SceneLook scene(bool incoming, std::vector<CanvasPiece> pieces)
{
    SceneLook look;
    look.incoming = incoming;
    look.pieces = std::move(pieces);
    return look;
}

SceneLook wholeScene(bool incoming, const Size& frame, const AffineTransform& transform = AffineTransform::identity(),
                     std::uint8_t opacity = 255)
{
    const Polygon full = corners(frameRect(frame));
    return scene(incoming, {piece(full, mapped(full, transform), opacity)});
}

// The point where the ray from `centre` at `degrees` (counter-clockwise from +x) leaves the
// frame.
Vec2 rayExit(const Size& frame, const Vec2& centre, double degrees)
{
    const double radians = degrees * kPi / 180;
    const double dx = std::cos(radians);
    const double dy = std::sin(radians);
    // The nearest edge the ray heads for wins. On a 200 by 100 frame with the centre at (100, 50),
    // 90 degrees meets the top edge after 50 and returns (100, 100).
    double reach = 1e9;
    // The small thresholds leave out edges the ray runs parallel to. The cosine of 90 degrees
    // comes out as a tiny non-zero number, and dividing by it, or by a true zero, would give no
    // usable distance.
    if (dx > 1e-12) reach = std::min(reach, (frame.width - centre.x) / dx);
    if (dx < -1e-12) reach = std::min(reach, -centre.x / dx);
    if (dy > 1e-12) reach = std::min(reach, (frame.height - centre.y) / dy);
    if (dy < -1e-12) reach = std::min(reach, -centre.y / dy);
    return {static_cast<float>(centre.x + dx * reach), static_cast<float>(centre.y + dy * reach)};
}

// The part of the frame swept by a clock hand from 12 o'clock through `sweep` degrees
// (positive counter-clockwise), as a fan around the centre.
Polygon sector(const Size& frame, double sweep)
{
    // The fan must include the frame corners the hand has passed, or the straight line between two
    // exit points would cut them off. On a square frame a sweep of 180 gives the centre, the
    // middle of the top edge, the two left corners and the middle of the bottom edge.
    const Vec2 centre = centreOf(frame);
    const double start = 90;
    const double end = start + sweep;
    std::vector<double> passed;
    for (const Vec2& corner : corners(frameRect(frame))) {
        // atan2 gives -180..180, so the loop below adds or takes whole turns until the corner lies
        // beyond the start. On a square frame the bottom left corner's -135 becomes 225 for a
        // counter-clockwise sweep and stays -135 for a clockwise one.
        double angle = std::atan2(corner.y - centre.y, corner.x - centre.x) * 180 / kPi;
        // The corner's angle on the sweep's side of the start.
        while (sweep >= 0 ? angle <= start : angle >= start) angle += sweep >= 0 ? 360 : -360;
        // Strict, because a corner lying exactly at the end is already covered by the exit point
        // for `end`.
        if (sweep >= 0 ? angle < end : angle > end) passed.push_back(angle);
    }
    // The corners arrive in rectangle order; they have to follow the hand or the outline would
    // cross itself. A clockwise sweep runs through falling angles, hence the reversal.
    std::sort(passed.begin(), passed.end());
    if (sweep < 0) std::reverse(passed.begin(), passed.end());
    std::vector<double> angles{start};
    angles.insert(angles.end(), passed.begin(), passed.end());
    // After a full turn the end meets the start point again and the fan covers the whole frame.
    angles.push_back(end);
    Polygon fan{centre};
    for (double angle : angles) fan.push_back(rayExit(frame, centre, angle));
    return fan;
}

enum class Axis { Vertical, Horizontal, Diagonal };

// A scene turned `degrees` away (0 facing, 90 edge-on) about `axis` through the frame's
// centre; `nearFirst` picks which side swings towards the viewer and so looks taller.
Polygon turned(const Size& frame, double degrees, Axis axis, bool nearFirst, double zoom)
{
    const Vec2 centre = centreOf(frame);
    // `facing` is the share of the width or height still visible, `lean` the extra size of the
    // near edge. At 30 degrees they are 0.866 and 0.06, so with `nearFirst` and a vertical axis
    // the left edge is 6% taller and the right one 6% shorter. Callers stay within 0..90 degrees;
    // beyond that the cosine turns negative and would mirror the scene.
    const double facing = std::cos(degrees * kPi / 180);
    const double lean = kPerspective * std::sin(degrees * kPi / 180) * (nearFirst ? 1 : -1);
    const double halfWidth = frame.width / 2 * zoom;
    const double halfHeight = frame.height / 2 * zoom;
    auto at = [&](double x, double y) {
        return Vec2(static_cast<float>(centre.x + x), static_cast<float>(centre.y + y));
    };
    // The points are listed in the order corners() uses, so they pair with the full frame as
    // source.
    switch (axis) {
        case Axis::Vertical: {
            const double x = halfWidth * facing;
            return {at(-x, -halfHeight * (1 + lean)), at(x, -halfHeight * (1 - lean)), at(x, halfHeight * (1 - lean)),
                    at(-x, halfHeight * (1 + lean))};
        }
        case Axis::Horizontal: {
            // Here the first edge, the one `nearFirst` widens, is the bottom one.
            const double y = halfHeight * facing;
            return {at(-halfWidth * (1 + lean), -y), at(halfWidth * (1 + lean), -y), at(halfWidth * (1 - lean), y),
                    at(-halfWidth * (1 - lean), y)};
        }
        case Axis::Diagonal: break;
    }
    // Turns the frame until the tilted axis stands upright, squashes across it, turns back and
    // then zooms. This case has no taller edge: `lean` goes unused, and `nearFirst` selects which
    // way the 45-degree axis tilts.
    const double axisAngle = nearFirst ? 45 : -45;
    const AffineTransform squash =
        AffineTransform::translation(-centre.x, -centre.y)
            .concat(AffineTransform::rotationClockwise(static_cast<float>(axisAngle)))
            .concat(AffineTransform::scaling(static_cast<float>(facing), 1))
            .concat(AffineTransform::rotationClockwise(static_cast<float>(-axisAngle)))
            .concat(AffineTransform::scaling(static_cast<float>(zoom), static_cast<float>(zoom)))
            .concat(AffineTransform::translation(centre.x, centre.y));
    return mapped(corners(frameRect(frame)), squash);
}

// The outgoing scene turns away over the first half, the incoming one turns in over the
// second, from the other side.
TransitionLook flip(const Size& frame, double progress, Axis axis, bool nearFirst, bool zooms)
{
    // The size dips to half at the midpoint, when the scene is edge-on, and is back to full at
    // both ends.
    const double zoom = zooms ? 1 - 0.5 * std::sin(kPi * progress) : 1;
    const Polygon full = corners(frameRect(frame));
    TransitionLook look;
    // The angle climbs to 90 degrees and falls back, so progress 0.25 and 0.75 both give 45. The
    // scenes are exchanged at 0.5, where the turned scene has no visible area. About the vertical
    // and horizontal axes, inverting `nearFirst` keeps the same side swinging on past the middle;
    // otherwise the incoming scene would seem to turn back.
    if (progress < 0.5) {
        look.layers.push_back(scene(kOutgoing, {piece(full, turned(frame, 180 * progress, axis, nearFirst, zoom))}));
    } else {
        look.layers.push_back(
            scene(kIncoming, {piece(full, turned(frame, 180 * (1 - progress), axis, !nearFirst, zoom))}));
    }
    return look;
}

// Row 0 is the bottom row and column 0 the left one. Sizes stay fractional, so a frame that does
// not divide evenly is still covered.
Rect tileRect(const Size& frame, int column, int row, int columns, int rows)
{
    const float width = frame.width / columns;
    const float height = frame.height / rows;
    return Rect(column * width, row * height, width, height);
}

// How far a tile at sweep position `position` (0 first, 1 last) has vanished.
double vanished(double progress, double position)
{
    // Progress is stretched by the band so that the last tile can finish: at progress 1, position
    // 1 gives (1.25 - 1) / 0.25 = 1. At progress 0.5 a tile at position 0.5 is half gone, while
    // one at 0.7 comes out negative and is still whole.
    return clamp01((progress * (1 + kTileBand) - position) / kTileBand);
}

// Tiles of the outgoing scene shrinking to nothing in a sweep; `position` orders them.
template <class Position>
std::vector<CanvasPiece> shrinkingTiles(const Size& frame, double progress, int columns, int rows, bool shrinkWidth,
                                        Position position)
{
    // `position` must stay within 0..1: below 0 a tile would already be partly gone at progress 0,
    // above 1 it would not be finished at progress 1.
    std::vector<CanvasPiece> pieces;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const double gone = vanished(progress, position(column, row));
            // Tiles that are gone are left out instead of being added as pieces without area.
            if (gone >= 1) continue;
            const Rect tile = tileRect(frame, column, row, columns, rows);
            const Vec2 middle(tile.getMidX(), tile.getMidY());
            // Without `shrinkWidth` the tile keeps its width and closes towards its horizontal
            // middle line.
            const AffineTransform shrink = aroundPoint(middle, shrinkWidth ? 1 - gone : 1, 1 - gone);
            pieces.push_back(piece(corners(tile), mapped(corners(tile), shrink)));
        }
    }
    return pieces;
}

TransitionLook tiledFade(const Size& frame, double progress, bool fromBottomLeft)
{
    const int columns = kTransitionTileColumns;
    const int rows = kTransitionTileRows;
    // The largest column plus row, 15 + 8 = 23, so positions run from 0 to 1 along the diagonal.
    // As a double it also keeps the divisions below from being integer ones.
    const double span = columns + rows - 2;
    TransitionLook look;
    look.layers.push_back(wholeScene(kIncoming, frame));
    // The incoming scene lies beneath and shows through where tiles shrink. The tile in column 5,
    // row 3 has position 8 / 23, about 0.35, when the sweep starts at the bottom left and 15 / 23,
    // about 0.65, when it starts at the top right.
    look.layers.push_back(scene(kOutgoing, shrinkingTiles(frame, progress, columns, rows, true, [&](int c, int r) {
                                    return fromBottomLeft ? (c + r) / span
                                                          : ((columns - 1 - c) + (rows - 1 - r)) / span;
                                })));
    return look;
}

TransitionLook stripFade(const Size& frame, double progress, bool upwards)
{
    const int rows = kTransitionTileRows;
    TransitionLook look;
    look.layers.push_back(wholeScene(kIncoming, frame));
    // A single column makes the tiles full-width strips. Going upwards, row 0 has position 0 and
    // row 8 position 1; the cast comes before the division, which would otherwise drop the
    // fraction.
    look.layers.push_back(scene(kOutgoing, shrinkingTiles(frame, progress, 1, rows, false, [&](int, int r) {
                                    return static_cast<double>(upwards ? r : rows - 1 - r) / (rows - 1);
                                })));
    return look;
}

// A fixed shuffle of the tiles, the same every time so the transition is reproducible.
std::vector<int> tileOrder(int count)
{
    // Shuffles in place from the last slot down, only ever swapping, so each tile number stays in
    // the list exactly once. The list is rebuilt for each look, and an order that differed between
    // calls would bring back tiles that had already gone.
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::uint32_t state = 0x2545F491u;
    for (int i = count - 1; i > 0; --i) {
        // Unsigned arithmetic wraps by definition, so the sequence does not depend on the
        // platform. The modulus is `i + 1` so that a slot may also keep its own tile.
        state = state * 1664525u + 1013904223u;
        std::swap(order[static_cast<std::size_t>(i)], order[state % static_cast<std::uint32_t>(i + 1)]);
    }
    return order;
}

TransitionLook turnOffTiles(const Size& frame, double progress)
{
    const int columns = kTransitionTileColumns;
    const int rows = kTransitionTileRows;
    const int count = columns * rows;
    // Tiles ranked below `off` are gone: of 144 tiles, progress 0.5 removes 72 and progress 1
    // removes them all. The tiny addend keeps a product that lands just under a whole number from
    // losing one.
    const int off = static_cast<int>(std::floor(progress * count + 1e-9));
    const std::vector<int> order = tileOrder(count);
    std::vector<CanvasPiece> pieces;
    for (int rank = off; rank < count; ++rank) {
        const int tile = order[static_cast<std::size_t>(rank)];
        // Tile 37 on a 16-column grid is column 5, row 2.
        pieces.push_back(region(tileRect(frame, tile % columns, tile / columns, columns, rows)));
    }
    TransitionLook look;
    look.layers.push_back(wholeScene(kIncoming, frame));
    look.layers.push_back(scene(kOutgoing, std::move(pieces)));
    return look;
}

// Strips of the outgoing scene leave in alternate directions; the incoming one's come back.
TransitionLook split(const Size& frame, double progress, bool rows)
{
    const bool leaving = progress < 0.5;
    // 0 means in place and 1 a full frame away, so progress 0.25 and 0.75 both give 0.5. At 0.5
    // the incoming strips start where the outgoing ones ended, out of sight.
    const double away = leaving ? progress * 2 : 1 - (progress - 0.5) * 2;
    std::vector<CanvasPiece> pieces;
    for (int strip = 0; strip < kSplitStrips; ++strip) {
        const Rect rect =
            rows ? tileRect(frame, 0, strip, 1, kSplitStrips) : tileRect(frame, strip, 0, kSplitStrips, 1);
        // The sign depends on the strip alone, so an incoming strip returns from the side its
        // outgoing counterpart left by.
        const double direction = strip % 2 == 0 ? -1 : 1;
        const AffineTransform shift = rows
            ? AffineTransform::translation(static_cast<float>(direction * away * frame.width), 0)
            : AffineTransform::translation(0, static_cast<float>(direction * away * frame.height));
        pieces.push_back(piece(corners(rect), mapped(corners(rect), shift)));
    }
    TransitionLook look;
    look.layers.push_back(scene(leaving ? kOutgoing : kIncoming, std::move(pieces)));
    return look;
}

TransitionLook fadeThrough(const Size& frame, double progress, const Color3B& colour)
{
    TransitionLook look;
    // The overlay is fully opaque at 0.5, just when the scene beneath is exchanged, so the cut
    // does not show. Progress 0.25 and 0.75 both give opacity 128.
    const bool leaving = progress < 0.5;
    look.layers.push_back(wholeScene(leaving ? kOutgoing : kIncoming, frame));
    look.overlay = Color4B(colour, opacityOf(leaving ? progress * 2 : 1 - (progress - 0.5) * 2));
    return look;
}

// The outgoing page is folded back from the right edge: what lies past the fold shows, greyed,
// mirrored over the page.
TransitionLook pageTurn(const Size& frame, double progress, bool forward)
{
    const Color3B backOfPage(170, 170, 170);
    const float width = frame.width;
    const float height = frame.height;
    TransitionLook look;
    if (forward) {
        // At width 1000 and progress 0.4 the fold is at 600 and the flap is 200 wide: the strip
        // from 600 to 800 is drawn mirrored from 600 back to 400. Late in the turn half the turned
        // width would pass the left edge, so the flap is capped at the fold; at progress 0.8 both
        // are 200.
        const float fold = static_cast<float>((1 - progress) * width);
        const float flap = std::min(fold, static_cast<float>(progress * width / 2));
        look.layers.push_back(wholeScene(kIncoming, frame));
        std::vector<CanvasPiece> pieces{region(Rect(0, 0, fold, height))};
        if (flap > 0) {
            pieces.push_back(piece(corners(Rect(fold, 0, flap, height)),
                                   {{fold, 0}, {fold - flap, 0}, {fold - flap, height}, {fold, height}}, 255,
                                   backOfPage));
        }
        look.layers.push_back(scene(kOutgoing, std::move(pieces)));
    } else {
        // The same picture in reverse, with the incoming page uncovered from the left on top. At
        // width 1000 and progress 0.4 the fold is at 400 and the flap 300 wide: the strip from 100
        // to 400 is mirrored onto 700 to 400.
        const float fold = static_cast<float>(progress * width);
        const float flap = std::min(width - fold, static_cast<float>((1 - progress) * width / 2));
        look.layers.push_back(wholeScene(kOutgoing, frame));
        std::vector<CanvasPiece> pieces{region(Rect(0, 0, fold, height))};
        if (flap > 0 && fold > 0) {
            // Early on the flap is wider than the page uncovered so far, and its source would
            // start left of the canvas. At width 1000 and progress 0.2 the flap is 400 but only
            // 200 are shown.
            const float shown = std::min(flap, fold);
            pieces.push_back(piece(corners(Rect(fold - shown, 0, shown, height)),
                                   {{fold + shown, 0}, {fold, 0}, {fold, height}, {fold + shown, height}}, 255,
                                   backOfPage));
        }
        look.layers.push_back(scene(kIncoming, std::move(pieces)));
    }
    return look;
}

TransitionLook moveIn(const Size& frame, double progress, const Vec2& from, bool pushesOut)
{
    // `from` is the side the incoming scene starts on, in frame sizes. With (-1, 0), width 800 and
    // progress 0.25 the incoming scene stands at -600 and a pushed outgoing one at 200, so their
    // edges meet without a gap.
    const float rest = static_cast<float>(1 - progress);
    const float done = static_cast<float>(progress);
    TransitionLook look;
    look.layers.push_back(
        wholeScene(kOutgoing, frame,
                   pushesOut ? AffineTransform::translation(-from.x * frame.width * done, -from.y * frame.height * done)
                             : AffineTransform::identity()));
    look.layers.push_back(wholeScene(
        kIncoming, frame, AffineTransform::translation(from.x * frame.width * rest, from.y * frame.height * rest)));
    return look;
}

}  // namespace

bool isSequentialTransition(TransitionKind kind)
{
    // Must agree with describeTransition: the kinds listed are those for which it returns a single
    // layer. A new kind falls into the default, so one that shows its scenes in turn has to be
    // added here.
    switch (kind) {
        case TransitionKind::JumpZoom:
        case TransitionKind::RotoZoom:
        case TransitionKind::FadeBlack:
        case TransitionKind::FadeWhite:
        case TransitionKind::SplitRows:
        case TransitionKind::SplitColumns:
        case TransitionKind::FlipXLeftOver:
        case TransitionKind::FlipXRightOver:
        case TransitionKind::FlipYUpOver:
        case TransitionKind::FlipYDownOver:
        case TransitionKind::FlipAngularLeftOver:
        case TransitionKind::FlipAngularRightOver:
        case TransitionKind::ZoomFlipXLeftOver:
        case TransitionKind::ZoomFlipXRightOver:
        case TransitionKind::ZoomFlipYUpOver:
        case TransitionKind::ZoomFlipYDownOver:
        case TransitionKind::ZoomFlipAngularLeftOver:
        case TransitionKind::ZoomFlipAngularRightOver: return true;
        default: return false;
    }
}

TransitionLook describeTransition(TransitionKind kind, double progress, const Size& frame)
{
    // Progress outside 0..1 holds the first or last look; the helpers rely on this range.
    const double p = clamp01(progress);
    const Vec2 centre = centreOf(frame);
    TransitionLook look;
    switch (kind) {
        case TransitionKind::JumpZoom: {
            // The old scene shrinks to half and then hops away to the left; the new one hops in
            // from the right at half size and then grows.
            const bool leaving = p < 0.5;
            // `q` runs 0 to 1 as the old scene leaves and back to 0 as the new one arrives. Its
            // lower half drives the shrinking, its upper half the jump. At progress 0.375 it is
            // 0.75: the scene is at half size, half a frame to the left and at the top of its hop,
            // a quarter of the height up.
            const double q = leaving ? p * 2 : 1 - (p - 0.5) * 2;
            const double shrink = std::min(1.0, q * 2);
            const double jump = std::max(0.0, q * 2 - 1);
            const double hop = std::sin(kPi * jump) * frame.height / 4;
            const AffineTransform motion =
                aroundPoint(centre, 1 - 0.5 * shrink, 1 - 0.5 * shrink)
                    .concat(AffineTransform::translation(static_cast<float>((leaving ? -1 : 1) * jump * frame.width),
                                                         static_cast<float>(hop)));
            look.layers.push_back(wholeScene(leaving ? kOutgoing : kIncoming, frame, motion));
            break;
        }
        case TransitionKind::RadialCounterClockwise:
        case TransitionKind::RadialClockwise: {
            const double sweep = 360 * p * (kind == TransitionKind::RadialCounterClockwise ? 1 : -1);
            look.layers.push_back(wholeScene(kOutgoing, frame));
            const Polygon fan = sector(frame, sweep);
            // With no sweep the fan has no area, so the layer stays but gets no piece.
            look.layers.push_back(
                scene(kIncoming, p > 0 ? std::vector<CanvasPiece>{piece(fan, fan)} : std::vector<CanvasPiece>{}));
            break;
        }
        case TransitionKind::WipeHorizontal:
            look.layers.push_back(wholeScene(kOutgoing, frame));
            look.layers.push_back(
                scene(kIncoming, {region(Rect(0, 0, static_cast<float>(frame.width * p), frame.height))}));
            break;
        case TransitionKind::WipeVertical:
            look.layers.push_back(wholeScene(kOutgoing, frame));
            look.layers.push_back(
                scene(kIncoming, {region(Rect(0, 0, frame.width, static_cast<float>(frame.height * p)))}));
            break;
        case TransitionKind::WipeInOut:
        case TransitionKind::WipeOutIn: {
            const bool grows = kind == TransitionKind::WipeInOut;
            // `open` is the centred rectangle's share of each side: 0.5 on an 800 by 600 frame
            // gives 400 by 300 at (200, 150). Going inwards the outgoing scene is the shrinking
            // rectangle on top, so the layers swap roles.
            const double open = grows ? p : 1 - p;
            const Rect middle(static_cast<float>(centre.x * (1 - open)), static_cast<float>(centre.y * (1 - open)),
                              static_cast<float>(frame.width * open), static_cast<float>(frame.height * open));
            look.layers.push_back(wholeScene(grows ? kOutgoing : kIncoming, frame));
            look.layers.push_back(scene(grows ? kIncoming : kOutgoing, {region(middle)}));
            break;
        }
        case TransitionKind::CrossFade:
            look.layers.push_back(wholeScene(kOutgoing, frame));
            // The outgoing scene stays opaque beneath; fading both would let whatever is behind
            // them show through.
            look.layers.push_back(wholeScene(kIncoming, frame, AffineTransform::identity(), opacityOf(p)));
            break;
        case TransitionKind::PageTurnForward:
        case TransitionKind::PageTurnBackward: return pageTurn(frame, p, kind == TransitionKind::PageTurnForward);
        case TransitionKind::FadeTilesTopRight:
        case TransitionKind::FadeTilesBottomLeft: return tiledFade(frame, p, kind == TransitionKind::FadeTilesTopRight);
        case TransitionKind::FadeUp:
        case TransitionKind::FadeDown: return stripFade(frame, p, kind == TransitionKind::FadeUp);
        case TransitionKind::TurnOffTiles: return turnOffTiles(frame, p);
        case TransitionKind::SplitRows:
        case TransitionKind::SplitColumns: return split(frame, p, kind == TransitionKind::SplitRows);
        case TransitionKind::FadeBlack: return fadeThrough(frame, p, Color3B::black());
        case TransitionKind::FadeWhite: return fadeThrough(frame, p, Color3B::white());
        case TransitionKind::FlipXLeftOver:
        case TransitionKind::FlipXRightOver:
            return flip(frame, p, Axis::Vertical, kind == TransitionKind::FlipXLeftOver, false);
        case TransitionKind::FlipYUpOver:
        case TransitionKind::FlipYDownOver:
            return flip(frame, p, Axis::Horizontal, kind == TransitionKind::FlipYUpOver, false);
        case TransitionKind::FlipAngularLeftOver:
        case TransitionKind::FlipAngularRightOver:
            return flip(frame, p, Axis::Diagonal, kind == TransitionKind::FlipAngularLeftOver, false);
        case TransitionKind::ZoomFlipXLeftOver:
        case TransitionKind::ZoomFlipXRightOver:
            return flip(frame, p, Axis::Vertical, kind == TransitionKind::ZoomFlipXLeftOver, true);
        case TransitionKind::ZoomFlipYUpOver:
        case TransitionKind::ZoomFlipYDownOver:
            return flip(frame, p, Axis::Horizontal, kind == TransitionKind::ZoomFlipYUpOver, true);
        case TransitionKind::ZoomFlipAngularLeftOver:
        case TransitionKind::ZoomFlipAngularRightOver:
            return flip(frame, p, Axis::Diagonal, kind == TransitionKind::ZoomFlipAngularLeftOver, true);
        case TransitionKind::ShrinkGrow:
            // Both scenes are visible at once, shrinking towards a point two thirds across and
            // growing out of one a third across.
            look.layers.push_back(
                wholeScene(kOutgoing, frame, aroundPoint(Vec2(frame.width * 2 / 3, centre.y), 1 - p, 1 - p)));
            look.layers.push_back(wholeScene(kIncoming, frame, aroundPoint(Vec2(frame.width / 3, centre.y), p, p)));
            break;
        case TransitionKind::RotoZoom: {
            const bool leaving = p < 0.5;
            // The scene reaches size zero at 0.5, which hides the exchange. At progress 0.25 it is
            // half size and turned by 180 degrees; the incoming scene unwinds the same turn back
            // to 0.
            const double away = leaving ? p * 2 : 1 - (p - 0.5) * 2;
            look.layers.push_back(wholeScene(leaving ? kOutgoing : kIncoming, frame,
                                             aroundPoint(centre, 1 - away, 1 - away, 360 * away)));
            break;
        }
        case TransitionKind::MoveInLeft: return moveIn(frame, p, Vec2(-1, 0), false);
        case TransitionKind::MoveInRight: return moveIn(frame, p, Vec2(1, 0), false);
        case TransitionKind::MoveInTop: return moveIn(frame, p, Vec2(0, 1), false);
        case TransitionKind::MoveInBottom: return moveIn(frame, p, Vec2(0, -1), false);
        case TransitionKind::SlideInLeft: return moveIn(frame, p, Vec2(-1, 0), true);
        case TransitionKind::SlideInRight: return moveIn(frame, p, Vec2(1, 0), true);
        case TransitionKind::SlideInTop: return moveIn(frame, p, Vec2(0, 1), true);
        case TransitionKind::SlideInBottom: return moveIn(frame, p, Vec2(0, -1), true);
    }
    // A value matching no case also ends here, with no layers and a transparent overlay.
    return look;
}

}  // namespace engine
