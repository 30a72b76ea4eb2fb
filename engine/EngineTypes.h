/*
 * Does the plain arithmetic behind placing, hit testing and drawing. Vec2 and Size make up Rect,
 * and AffineTransform carries points and boxes between spaces; transforms are chained with
 * concat() and undone with inverted(). These are small values with no shared state, compared field
 * by field and exactly, which is what lets DrawList tell whether a frame changed.
 */
#pragma once
// The small value types every engine object speaks in: points, sizes, rectangles, colours and
// the 2D affine transform that maps one node's space into another's.
//
// Coordinates are design points with y pointing up and the origin at the bottom left, as
// the screens place things; only window (frame) coordinates point down.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

constexpr double kPi = 3.14159265358979323846;

struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

    constexpr Vec2 operator+(const Vec2& other) const { return {x + other.x, y + other.y}; }
    constexpr Vec2 operator-(const Vec2& other) const { return {x - other.x, y - other.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float factor) const { return {x * factor, y * factor}; }
    constexpr Vec2 operator/(float divisor) const { return {x / divisor, y / divisor}; }
    Vec2& operator+=(const Vec2& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& other)
    {
        x -= other.x;
        y -= other.y;
        return *this;
    }
    // Exact, with no tolerance: results that differ only by rounding are unequal, and a NaN makes
    // a point unequal even to itself.
    constexpr bool operator==(const Vec2& other) const { return x == other.x && y == other.y; }
    constexpr bool operator!=(const Vec2& other) const { return !(*this == other); }

    // hypot avoids the overflow that squaring large coordinates could cause; (3, 4) gives 5.
    float length() const { return std::hypot(x, y); }
    float distance(const Vec2& other) const { return (*this - other).length(); }
};

using Point = Vec2;

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float widthValue, float heightValue) : width(widthValue), height(heightValue) {}

    constexpr Size operator*(float factor) const { return {width * factor, height * factor}; }
    constexpr bool operator==(const Size& other) const { return width == other.width && height == other.height; }
    constexpr bool operator!=(const Size& other) const { return !(*this == other); }
};

// The size is expected to be zero or more. With a negative width the maximum lies left of the
// minimum, and containsPoint() is false for every point.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    constexpr Rect(const Vec2& originValue, const Size& sizeValue) : origin(originValue), size(sizeValue) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMidX() const { return origin.x + size.width / 2; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMidY() const { return origin.y + size.height / 2; }
    constexpr float getMaxY() const { return origin.y + size.height; }

    // Edges count as inside, so a touch on the border of a button still hits it.
    constexpr bool containsPoint(const Vec2& point) const
    {
        // Rects sharing an edge both contain a point on it: x = 100 lies in 0..100 and in
        // 100..200, so the caller has to choose between them.
        return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& other) const
    {
        // Two rects are apart when one ends before the other starts on either axis. Touching
        // counts as meeting: 0..10 and 10..20 intersect, 0..10 and 11..20 do not.
        return !(getMaxX() < other.getMinX() || other.getMaxX() < getMinX() || getMaxY() < other.getMinY() ||
                 other.getMaxY() < getMinY());
    }
    constexpr bool operator==(const Rect& other) const { return origin == other.origin && size == other.size; }
    constexpr bool operator!=(const Rect& other) const { return !(*this == other); }
};

struct Color3B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(std::uint8_t red, std::uint8_t green, std::uint8_t blue) : r(red), g(green), b(blue) {}
    constexpr bool operator==(const Color3B& other) const { return r == other.r && g == other.g && b == other.b; }
    constexpr bool operator!=(const Color3B& other) const { return !(*this == other); }

    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

// Starts as opaque white, not as transparent black.
struct Color4B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha)
    {
    }
    constexpr Color4B(const Color3B& rgb, std::uint8_t alpha) : r(rgb.r), g(rgb.g), b(rgb.b), a(alpha) {}
    constexpr Color3B rgb() const { return {r, g, b}; }
    constexpr bool operator==(const Color4B& other) const
    {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
    constexpr bool operator!=(const Color4B& other) const { return !(*this == other); }
};

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct AffineTransform {
    // (a, b) is where the unit x axis goes and (c, d) where the unit y axis goes, before the
    // shift. The brace initialisers below rely on this field order.
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise by `degrees` in a y-up space, the way node rotation turns.
    static AffineTransform rotationClockwise(float degrees);

    Vec2 apply(const Vec2& point) const { return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty}; }
    // The axis-aligned box around the transformed corners of `rect`.
    Rect apply(const Rect& rect) const;

    // `this` first, then `then`: then.apply(this->apply(p)).
    AffineTransform concat(const AffineTransform& then) const;
    float determinant() const { return a * d - b * c; }
    // The sign is ignored, so a mirrored transform counts as invertible. The limit is on area: a
    // uniform scale of 0.001 gives 0.000001 and passes, while a NaN fails.
    bool isInvertible() const { return std::fabs(determinant()) > 1e-12f; }
    // The inverse; a degenerate transform (a node scaled to 0) has none, and the identity is
    // returned so that callers converting touch points get a harmless answer instead of NaN.
    AffineTransform inverted() const;

    bool operator==(const AffineTransform& o) const
    {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
};

inline AffineTransform AffineTransform::rotationClockwise(float degrees)
{
    const double radians = degrees * kPi / 180.0;
    const float cosine = static_cast<float>(std::cos(radians));
    const float sine = static_cast<float>(std::sin(radians));
    // At 90 degrees this is about {0, -1, 1, 0}: (1, 0) goes to (0, -1), so right turns to down.
    // Negative degrees turn the other way.
    return {cosine, -sine, sine, cosine, 0, 0};
}

inline Rect AffineTransform::apply(const Rect& rect) const
{
    // All four corners are needed, as a turn can make any of them the outermost: a 10 × 20 rect at
    // the origin turned by 90 degrees covers x 0..20 and y -10..0.
    const Vec2 corners[4] = {apply(Vec2(rect.getMinX(), rect.getMinY())), apply(Vec2(rect.getMaxX(), rect.getMinY())),
                             apply(Vec2(rect.getMinX(), rect.getMaxY())), apply(Vec2(rect.getMaxX(), rect.getMaxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

inline AffineTransform AffineTransform::concat(const AffineTransform& t) const
{
    // Order matters: translation by 10 and then scaling by 2 gives tx = 20 and takes x = 1 to 22;
    // the other way round, tx is 10 and x = 1 goes to 12.
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

inline AffineTransform AffineTransform::inverted() const
{
    // A caller that must tell this case from a real identity has to ask isInvertible() first.
    if (!isInvertible()) return identity();
    const float inverse = 1.0f / determinant();
    // For scale 2 with tx = 20 the determinant is 4, the new a is 0.5 and the new tx is 0.25 * (0
    // - 2 * 20) = -10, so x = 22 goes back to 1.
    return {
        inverse * d, -inverse * b, -inverse * c, inverse * a, inverse * (c * ty - d * tx), inverse * (b * tx - a * ty)};
}

}  // namespace engine
