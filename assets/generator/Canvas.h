// A picture being drawn: straight-alpha RGBA pixels with anti-aliased shapes filled by paints.
// Everything is computed in software on plain SDL surfaces, so no video device is needed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace assetgen {

struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 255;

    static Color rgb(uint32_t hex, uint8_t alpha = 255)
    {
        return {uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), alpha};
    }
    Color withAlpha(uint8_t alpha) const { return {r, g, b, alpha}; }
    Color scaled(float factor) const;  // brighter above 1, darker below
    static Color mix(Color from, Color to, float t);
};

struct Point {
    float x = 0, y = 0;
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    Rect inset(float d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }
};

// The colour of a shape at a pixel centre.
using Paint = std::function<Color(float x, float y)>;

Paint solid(Color c);
Paint verticalGradient(float top, float bottom, Color topColor, Color bottomColor);
Paint horizontalGradient(float left, float right, Color leftColor, Color rightColor);
Paint radialGradient(Point centre, float radius, Color inner, Color outer);

// A shape is its signed distance field: negative inside, in pixels, plus a bounding box.
struct Shape {
    Rect bounds;
    std::function<float(float x, float y)> distance;
};

Shape roundedRect(Rect r, float radius);
Shape ellipse(Point centre, float rx, float ry);
Shape circle(Point centre, float radius);
Shape capsule(Point a, Point b, float radius);
Shape polygon(std::vector<Point> points);
Shape outline(const Shape& shape, float width);  // a band of the given width centred on the edge
Shape ring(Point centre, float radius, float width);
Shape star(Point centre, float outer, float inner, int points, float rotation = 0);
Shape unite(const Shape& a, const Shape& b);
Shape subtract(const Shape& a, const Shape& b);
Shape intersect(const Shape& a, const Shape& b);

class Canvas {
public:
    Canvas(int width, int height);
    Canvas(Canvas&&) noexcept = default;
    Canvas& operator=(Canvas&&) noexcept = default;

    int width() const { return width_; }
    int height() const { return height_; }

    Color pixel(int x, int y) const;
    void setPixel(int x, int y, Color c);
    // Source-over blending of one pixel, weighted by coverage 0..1.
    void blend(int x, int y, Color c, float coverage);

    void fill(const Shape& shape, const Paint& paint, float opacity = 1.0f);
    void fill(const Shape& shape, Color c, float opacity = 1.0f) { fill(shape, solid(c), opacity); }
    // A soft shadow or glow: the shape blurred by `softness` pixels.
    void glow(const Shape& shape, Color c, float softness, float opacity = 1.0f);

    // Draws another canvas with its top-left corner at (x, y).
    void draw(const Canvas& source, int x, int y, float opacity = 1.0f);
    // Draws another canvas turned by `degrees` (clockwise) about its centre, placed at `centre`.
    void drawRotated(const Canvas& source, Point centre, float degrees, float opacity = 1.0f);
    // Draws an alpha mask (one byte a pixel) coloured by a paint.
    void drawMask(const std::vector<uint8_t>& mask, int maskWidth, int maskHeight, int x, int y, const Paint& paint,
                  float opacity = 1.0f);
    // Speckles the covered pixels with deterministic noise, for paper and cloth grain.
    void grain(const Shape& shape, uint32_t seed, float strength);

    Canvas rotatedClockwise() const;
    Canvas cropped(int x, int y, int w, int h) const;

    // An SDL surface sharing nothing with the canvas (RGBA32, straight alpha).
    SDL_Surface* toSurface() const;

private:
    int width_;
    int height_;
    std::vector<Color> pixels_;
};

}  // namespace assetgen
