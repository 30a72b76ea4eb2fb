/*
 * Looks up the fixed numbers of a named particle style and lays them out as a property-list
 * dictionary. particlePlist asks emitterOf to fill an Emitter, then copies its fields under the
 * engine's key names and adds the texture file name given by the caller.
 */
#include "Particles.h"

namespace assetgen {

namespace {

struct Rgba {
    double r, g, b, a;
};

// emitterOf fills this by position, so adding or reordering a field shifts the numbers of the four
// styles.
struct Emitter {
    int maxParticles;
    double duration;  // -1: forever
    double emissionRate;
    double lifespan, lifespanVariance;
    double angle, angleVariance;
    double speed, speedVariance;
    double gravityX, gravityY;
    double spreadX, spreadY;
    double startSize, startSizeVariance, finishSize;
    Rgba start, finish;
};

// sparkle: the stars that run along a level badge; glow: the halo round a dragged or winning
// card; burst: the flash when a meld lands; trail: the shimmer under the hint finger.
bool emitterOf(const std::string& style, Emitter& e)
{
    if (style == "sparkle") {
        // Read in field order: 60 is maxParticles, -1 duration, 40 emissionRate, 0.6 and 0.2 the
        // lifespan and its variance, and so on to the two colours. As in the other styles, the
        // finish alpha is 0, so particles fade out.
        e = {60, -1, 40, 0.6, 0.2, 90, 180, 30, 15, 0, -20, 4, 4, 10, 4, 2, {1, 0.9, 0.45, 1}, {1, 0.6, 0.1, 0}};
    } else if (style == "glow") {
        // Finite, so that the views which let it remove itself once finished see it finish.
        e = {80, 3.0, 60, 0.5, 0.15, 90, 360, 20, 10, 0, 0, 20, 28, 14, 6, 4, {1, 0.95, 0.7, 0.9}, {1, 0.55, 0.1, 0}};
    } else if (style == "burst") {
        e = {60, 0.3, 200, 0.5, 0.15, 90, 180, 120, 40, 0, -150, 6, 6, 12, 4, 2, {1, 0.85, 0.3, 1}, {0.9, 0.2, 0.1, 0}};
    } else if (style == "trail") {
        e = {40, -1, 20, 0.8, 0.2, 90, 40, 10, 5, 0, 30, 6, 2, 16, 4, 4, {0.6, 0.95, 1, 0.9}, {1, 1, 1, 0}};
    } else {
        // `e` is left as it was.
        return false;
    }
    return true;
}

// Wraps the number so that it is written as a real even when whole: -1 becomes -1.000000, whereas
// maxParticles stays an integer.
PlistValue real(double v) { return {PlistReal{v}}; }

}  // namespace

// Replaces the whole content of `out` on success and leaves it untouched when the style is
// unknown.
bool particlePlist(const std::string& style, const std::string& textureFileName, PlistDict& out, std::string& error)
{
    Emitter e{};
    if (!emitterOf(style, e)) {
        error = "unknown particle style \"" + style + "\" (sparkle, glow, burst or trail)";
        return false;
    }
    // PlistDict is a vector, so this order is also the order of the keys in the written text.
    out = {
        {"maxParticles", {e.maxParticles}},
        {"duration", real(e.duration)},
        {"emissionRate", real(e.emissionRate)},
        {"particleLifespan", real(e.lifespan)},
        {"particleLifespanVariance", real(e.lifespanVariance)},
        {"angle", real(e.angle)},
        {"angleVariance", real(e.angleVariance)},
        {"speed", real(e.speed)},
        {"speedVariance", real(e.speedVariance)},
        {"gravityx", real(e.gravityX)},
        {"gravityy", real(e.gravityY)},
        {"sourcePositionVariancex", real(e.spreadX)},
        {"sourcePositionVariancey", real(e.spreadY)},
        {"startParticleSize", real(e.startSize)},
        {"startParticleSizeVariance", real(e.startSizeVariance)},
        {"finishParticleSize", real(e.finishSize)},
        {"startColorRed", real(e.start.r)},
        {"startColorGreen", real(e.start.g)},
        {"startColorBlue", real(e.start.b)},
        {"startColorAlpha", real(e.start.a)},
        {"finishColorRed", real(e.finish.r)},
        {"finishColorGreen", real(e.finish.g)},
        {"finishColorBlue", real(e.finish.b)},
        {"finishColorAlpha", real(e.finish.a)},
        {"textureFileName", {textureFileName}},
    };
    return true;
}

}  // namespace assetgen
