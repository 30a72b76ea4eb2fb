/*
 * Rasterises antialiased shapes into an RGBA pixel buffer on the CPU and copies the result to an
 * SDL surface. A shape pairs bounds with a function giving the distance from a point to its edge,
 * negative inside; combining shapes wraps those functions, and a paint gives the colour at a
 * point. Filling and glowing turn distance into coverage within the bounds and pass it to blend,
 * which the picture and mask drawing also use. Grain alters the pixels already there, so it
 * belongs after the fill it should texture. Rotating and cropping return new canvases.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 255.0f))); }
float length(float x, float y) { return std::sqrt(x * x + y * y); }

Rect unionOf(const Rect& a, const Rect& b)
{
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    // Works from the far edges, since the widths alone say nothing about where the rectangles end.
    float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Small deterministic hash for grain; the same pixel and seed always give the same value.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

}  // namespace

Color Color::scaled(float factor) const
{
    // From 1 upwards the colour moves towards white, below 1 towards black, and alpha is kept. A
    // channel of 100 becomes 178 at factor 1.5 (100 + 155 * 0.5, rounded) and 50 at factor 0.5.
    if (factor >= 1) {
        float t = factor - 1;
        return {toByte(r + (255 - r) * t), toByte(g + (255 - g) * t), toByte(b + (255 - b) * t), a};
    }
    return {toByte(r * factor), toByte(g * factor), toByte(b * factor), a};
}

Color Color::mix(Color from, Color to, float t)
{
    // Thanks to this clamp the gradients hold their end colours beyond their ends.
    t = clamp01(t);
    return {toByte(from.r + (to.r - from.r) * t), toByte(from.g + (to.g - from.g) * t),
            toByte(from.b + (to.b - from.b) * t), toByte(from.a + (to.a - from.a) * t)};
}

Paint solid(Color c)
{
    return [c](float, float) { return c; };
}

Paint verticalGradient(float top, float bottom, Color topColor, Color bottomColor)
{
    // A zero span would divide by zero. A negative one works: both differences change sign, so the
    // ratio still runs from 0 to 1.
    float span = bottom - top == 0 ? 1 : bottom - top;
    return [=](float, float y) { return Color::mix(topColor, bottomColor, (y - top) / span); };
}

Paint horizontalGradient(float left, float right, Color leftColor, Color rightColor)
{
    float span = right - left == 0 ? 1 : right - left;
    return [=](float x, float) { return Color::mix(leftColor, rightColor, (x - left) / span); };
}

Paint radialGradient(Point centre, float radius, Color inner, Color outer)
{
    float r = radius <= 0 ? 1 : radius;
    return [=](float x, float y) { return Color::mix(inner, outer, length(x - centre.x, y - centre.y) / r); };
}

Shape roundedRect(Rect r, float radius)
{
    float hw = r.w / 2, hh = r.h / 2;
    // A radius above half the shorter side would make the straight parts negative, so it stops
    // there and the ends become round.
    radius = std::min({radius, hw, hh});
    float cx = r.cx(), cy = r.cy();
    return {r, [=](float x, float y) {
                // qx and qy measure how far the point lies beyond the core rectangle left after
                // taking the radius off each side. For a 20 by 10 rectangle with radius 4, a point
                // 12 right of the centre has qx = 12 - 6 = 6 and qy = -1, giving 6 - 4 = 2 outside
                // the edge.
                float qx = std::fabs(x - cx) - (hw - radius);
                float qy = std::fabs(y - cy) - (hh - radius);
                return length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
            }};
}

Shape ellipse(Point c, float rx, float ry)
{
    return {{c.x - rx, c.y - ry, 2 * rx, 2 * ry}, [=](float x, float y) {
                float px = x - c.x, py = y - c.y;
                // k0 is 1 on the edge, and dividing by k1 scales it to an approximate distance in
                // pixels. With radii 10 and 5, a point 20 along the x axis gives k0 = 2, k1 = 0.2
                // and a distance of 10.
                float k0 = length(px / rx, py / ry);
                float k1 = length(px / (rx * rx), py / (ry * ry));
                // At the centre the quotient would be 0 / 0; the nearest edge is the smaller
                // radius away.
                if (k1 == 0) return -std::min(rx, ry);
                return k0 * (k0 - 1) / k1;
            }};
}

Shape circle(Point c, float radius)
{
    return {{c.x - radius, c.y - radius, 2 * radius, 2 * radius},
            [=](float x, float y) { return length(x - c.x, y - c.y) - radius; }};
}

Shape capsule(Point a, Point b, float radius)
{
    Rect bounds{std::min(a.x, b.x) - radius, std::min(a.y, b.y) - radius, std::fabs(a.x - b.x) + 2 * radius,
                std::fabs(a.y - b.y) + 2 * radius};
    return {bounds, [=](float x, float y) {
                float pax = x - a.x, pay = y - a.y, bax = b.x - a.x, bay = b.y - a.y;
                float denom = bax * bax + bay * bay;
                // Position of the nearest point along the segment, 0 at a and 1 at b. Clamping
                // gives the round ends, and equal end points give a circle.
                float h = denom == 0 ? 0 : clamp01((pax * bax + pay * bay) / denom);
                return length(pax - bax * h, pay - bay * h) - radius;
            }};
}

// Needs at least one point, because the first is read unconditionally. The outline closes itself
// from the last point to the first.
Shape polygon(std::vector<Point> v)
{
    Rect bounds{v[0].x, v[0].y, 0, 0};
    for (const Point& p : v) bounds = unionOf(bounds, {p.x, p.y, 0, 0});
    return {bounds, [v = std::move(v)](float x, float y) {
                size_t n = v.size();
                // Kept as a squared distance through the loop, so a single square root at the end
                // is enough.
                float d = (x - v[0].x) * (x - v[0].x) + (y - v[0].y) * (y - v[0].y);
                float s = 1;
                for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
                    float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
                    float wx = x - v[i].x, wy = y - v[i].y;
                    float denom = ex * ex + ey * ey;
                    float t = denom == 0 ? 0 : clamp01((wx * ex + wy * ey) / denom);
                    float bx = wx - ex * t, by = wy - ey * t;
                    d = std::min(d, bx * bx + by * by);
                    bool c1 = y >= v[i].y, c2 = y<v[j].y, c3 = ex * wy> ey * wx;
                    // Flips the sign each time a horizontal ray from the point crosses an edge: an
                    // odd number of crossings means inside. Testing one end with >= and the other
                    // with < keeps a shared vertex from being counted twice.
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
                }
                return s * std::sqrt(d);
            }};
}

Shape outline(const Shape& shape, float width)
{
    Rect b = shape.bounds.inset(-width);
    auto inner = shape.distance;
    // The band is centred on the old edge: a width of 4 covers distances from -2 to 2.
    return {b, [inner, width](float x, float y) { return std::fabs(inner(x, y)) - width / 2; }};
}

Shape ring(Point centre, float radius, float width) { return outline(circle(centre, radius), width); }

Shape star(Point c, float outer, float inner, int points, float rotation)
{
    std::vector<Point> v;
    for (int i = 0; i < points * 2; ++i) {
        // Starts at the top, as y grows downwards, and alternates outer and inner corners. Five
        // points give ten corners, 36 degrees apart.
        float angle = rotation + float(M_PI) * i / points - float(M_PI) / 2;
        float r = i % 2 == 0 ? outer : inner;
        v.push_back({c.x + r * std::cos(angle), c.y + r * std::sin(angle)});
    }
    return polygon(std::move(v));
}

Shape unite(const Shape& a, const Shape& b)
{
    auto da = a.distance, db = b.distance;
    // A point is inside the union if it is inside either shape, so the smaller distance decides.
    return {unionOf(a.bounds, b.bounds), [da, db](float x, float y) { return std::min(da(x, y), db(x, y)); }};
}

Shape subtract(const Shape& a, const Shape& b)
{
    auto da = a.distance, db = b.distance;
    // Negating b swaps its inside and outside. Cutting never reaches beyond a, so a's bounds still
    // hold.
    return {a.bounds, [da, db](float x, float y) { return std::max(da(x, y), -db(x, y)); }};
}

Shape intersect(const Shape& a, const Shape& b)
{
    auto da = a.distance, db = b.distance;
    return {a.bounds, [da, db](float x, float y) { return std::max(da(x, y), db(x, y)); }};
}

Canvas::Canvas(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(size_t(width_) * size_t(height_), Color{0, 0, 0, 0})
{
}

Color Canvas::pixel(int x, int y) const
{
    // Reading outside gives transparent instead of failing; the rotated sampling and cropping rely
    // on it at the borders.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    return pixels_[size_t(y) * width_ + x];
}

void Canvas::setPixel(int x, int y, Color c)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[size_t(y) * width_ + x] = c;
}

void Canvas::blend(int x, int y, Color c, float coverage)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    float sa = c.a / 255.0f * clamp01(coverage);
    if (sa <= 0) return;
    Color& d = pixels_[size_t(y) * width_ + x];
    float da = d.a / 255.0f;
    // Source-over with colours stored unmultiplied, which is why each channel is divided by the
    // resulting alpha. Opaque red at coverage 0.5 over opaque black gives red 128, alpha 255; over
    // an empty pixel it stays red 255 with alpha 128.
    float oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    auto channel = [&](uint8_t s, uint8_t dst) { return toByte((s * sa + dst * da * (1 - sa)) / oa); };
    d = {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), toByte(oa * 255)};
}

void Canvas::fill(const Shape& shape, const Paint& paint, float opacity)
{
    // The extra pixel on each side leaves room for the soft edge.
    int x0 = std::max(0, int(std::floor(shape.bounds.x)) - 1);
    int y0 = std::max(0, int(std::floor(shape.bounds.y)) - 1);
    int x1 = std::min(width_, int(std::ceil(shape.bounds.x + shape.bounds.w)) + 1);
    int y1 = std::min(height_, int(std::ceil(shape.bounds.y + shape.bounds.h)) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // Sampled at the pixel centre: a distance of -0.5 or less is full coverage, 0 is half
            // and 0.5 or more is none, a ramp one pixel wide.
            float coverage = clamp01(0.5f - shape.distance(px, py));
            if (coverage > 0) blend(x, y, paint(px, py), coverage * opacity);
        }
    }
}

void Canvas::glow(const Shape& shape, Color c, float softness, float opacity)
{
    Rect b = shape.bounds.inset(-softness);
    int x0 = std::max(0, int(std::floor(b.x))), y0 = std::max(0, int(std::floor(b.y)));
    int x1 = std::min(width_, int(std::ceil(b.x + b.w))), y1 = std::min(height_, int(std::ceil(b.y + b.h)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float t = clamp01(1 - shape.distance(x + 0.5f, y + 0.5f) / softness);
            // Smoothstep flattens both ends of the fade. With softness 10, distance 5 gives 0.5
            // and distance 7.5 gives about 0.16; inside the shape it is 1.
            float coverage = t * t * (3 - 2 * t);
            if (coverage > 0) blend(x, y, c, coverage * opacity);
        }
    }
}

void Canvas::draw(const Canvas& source, int x, int y, float opacity)
{
    for (int sy = 0; sy < source.height_; ++sy) {
        for (int sx = 0; sx < source.width_; ++sx) {
            Color c = source.pixels_[size_t(sy) * source.width_ + sx];
            // Blend clips to this canvas, so the offset may be negative or the source may
            // overhang.
            if (c.a) blend(x + sx, y + sy, c, opacity);
        }
    }
}

void Canvas::drawRotated(const Canvas& source, Point centre, float degrees, float opacity)
{
    float a = degrees * float(M_PI) / 180, ca = std::cos(a), sa = std::sin(a);
    float hw = source.width_ / 2.0f, hh = source.height_ / 2.0f;
    // Half the source's diagonal plus a pixel, which covers it at any angle.
    float reach = std::sqrt(hw * hw + hh * hh) + 1;
    int x0 = std::max(0, int(centre.x - reach)), y0 = std::max(0, int(centre.y - reach));
    int x1 = std::min(width_, int(centre.x + reach) + 1), y1 = std::min(height_, int(centre.y + reach) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Inverse rotation into the source, then a bilinear sample with premultiplied colour.
            float dx = x + 0.5f - centre.x, dy = y + 0.5f - centre.y;
            // The final half pixel turns a position into an index: unrotated, with a source 4
            // wide, dx = 0.5 gives exactly column 2.
            float sx = dx * ca + dy * sa + hw - 0.5f, sy = -dx * sa + dy * ca + hh - 0.5f;
            int ix = int(std::floor(sx)), iy = int(std::floor(sy));
            float fx = sx - ix, fy = sy - iy;
            float r = 0, g = 0, b = 0, al = 0;
            for (int k = 0; k < 4; ++k) {
                // Bit 0 of k picks the column and bit 1 the row; the four weights add up to 1.
                int px = ix + (k & 1), py = iy + (k >> 1);
                float wgt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
                Color c = source.pixel(px, py);
                float ca2 = c.a / 255.0f * wgt;
                r += c.r * ca2, g += c.g * ca2, b += c.b * ca2, al += ca2;
            }
            // Skips nearly empty samples, which also keeps the divisions below away from zero.
            if (al <= 0.001f) continue;
            // The sampled alpha goes in as coverage, so the colour is passed opaque to avoid
            // applying it twice.
            blend(x, y, {toByte(r / al), toByte(g / al), toByte(b / al), 255}, al * opacity);
        }
    }
}

void Canvas::drawMask(const std::vector<uint8_t>& mask, int maskWidth, int maskHeight, int x, int y, const Paint& paint,
                      float opacity)
{
    for (int my = 0; my < maskHeight; ++my) {
        for (int mx = 0; mx < maskWidth; ++mx) {
            // The mask is read row by row and must hold maskWidth * maskHeight bytes. The paint is
            // evaluated in canvas coordinates, not mask ones.
            uint8_t m = mask[size_t(my) * maskWidth + mx];
            if (m) blend(x + mx, y + my, paint(x + mx + 0.5f, y + my + 0.5f), m / 255.0f * opacity);
        }
    }
}

void Canvas::grain(const Shape& shape, uint32_t seed, float strength)
{
    int x0 = std::max(0, int(shape.bounds.x)), y0 = std::max(0, int(shape.bounds.y));
    int x1 = std::min(width_, int(std::ceil(shape.bounds.x + shape.bounds.w)));
    int y1 = std::min(height_, int(std::ceil(shape.bounds.y + shape.bounds.h)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Leaves out the partly covered edge pixels, so the antialiased outline keeps its
            // colour.
            if (shape.distance(x + 0.5f, y + 0.5f) > -0.5f) continue;
            Color& p = pixels_[size_t(y) * width_ + x];
            // The low byte becomes -0.5 to 0.5, so a strength of 0.2 scales the colour by 0.9 to
            // 1.1.
            float n = (hash(x, y, seed) & 0xFF) / 255.0f - 0.5f;
            p = p.scaled(1 + n * strength);
        }
    }
}

Canvas Canvas::rotatedClockwise() const
{
    // Width and height swap. In a 3 by 2 canvas the top left pixel (0, 0) moves to (1, 0), the new
    // top right, and (2, 1) moves to (0, 2).
    Canvas out(height_, width_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.setPixel(height_ - 1 - y, x, pixel(x, y));
    return out;
}

Canvas Canvas::cropped(int x, int y, int w, int h) const
{
    // Parts of the area beyond this canvas come out transparent, and a size below 1 still yields
    // one pixel.
    Canvas out(w, h);
    for (int cy = 0; cy < h; ++cy)
        for (int cx = 0; cx < w; ++cx) out.setPixel(cx, cy, pixel(x + cx, y + cy));
    return out;
}

// The caller owns the surface and frees it with SDL_FreeSurface; null means SDL could not create
// it.
SDL_Surface* Canvas::toSurface() const
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    for (int y = 0; y < height_; ++y) {
        // Rows are found through the pitch, as SDL may pad them beyond four bytes a pixel.
        auto* row = static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch;
        for (int x = 0; x < width_; ++x) {
            const Color& c = pixels_[size_t(y) * width_ + x];
            // Fully transparent pixels carry no colour, so identical pictures give identical bytes.
            row[4 * x + 0] = c.a ? c.r : 0;
            row[4 * x + 1] = c.a ? c.g : 0;
            row[4 * x + 2] = c.a ? c.b : 0;
            row[4 * x + 3] = c.a;
        }
    }
    return surface;
}

}  // namespace assetgen
