#pragma once
// A particle emitter described by a property list.
//
// Keys (all required; reals as <real>, counts as <integer>): maxParticles, duration (seconds,
// -1 for ever), emissionRate (particles a second), particleLifespan(+Variance), angle(+Variance)
// (degrees, 0 = right, counter-clockwise), speed(+Variance), gravityx, gravityy,
// sourcePositionVariancex/y, startParticleSize(+Variance), finishParticleSize (-1: the start
// size), startColorRed/Green/Blue/Alpha and finishColorRed/Green/Blue/Alpha (0..1), and
// textureFileName (a picture beside the property list, else a sprite frame name or a picture
// file found through the search paths). A description that misses a key or
// holds an impossible value is refused whole with a log line.
//
// The system steps with the scheduler (so with the director's explicit clock) and draws its
// randomness from its own seeded generator: the same seed and the same frames give the same
// particles. Particles emitted in free mode stay where they were emitted when the emitter moves.
// A system that has finished (duration over, or stopped) and has no particle left removes itself
// from its parent when auto-remove is on.

#include "engine/Node.h"
#include "engine/Renderer.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace engine {

class PlistValue;
class SpriteFrame;

enum class ParticlePositionType { Free, Relative };

struct ParticleDescription {
    unsigned maxParticles = 0;
    float duration = -1;
    float emissionRate = 0;
    float lifespan = 0, lifespanVariance = 0;
    float angle = 0, angleVariance = 0;
    float speed = 0, speedVariance = 0;
    Vec2 gravity;
    Vec2 sourcePositionVariance;
    float startSize = 0, startSizeVariance = 0, finishSize = -1;
    float startColor[4] = {1, 1, 1, 1};
    float finishColor[4] = {1, 1, 1, 1};
    std::string textureFileName;

    // Fills the description from a property list; the reason when it cannot.
    static std::string read(const PlistValue& root, ParticleDescription& description);
};

class ParticleSystem : public Node {
public:
    static constexpr unsigned kMaxParticlesLimit = 10000;
    static constexpr std::uint32_t kDefaultSeed = 20140623;

    // Null (logged) when the file is missing or its description is refused.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithDescription(const ParticleDescription& description);
    ~ParticleSystem() override;

    void onEnter() override;
    void update(float delta) override;

    // Stops emitting; live particles run out their lives.
    void stopSystem();
    // Clears every particle and starts emitting from the beginning.
    void resetSystem();
    bool isActive() const { return m_active; }
    std::size_t getParticleCount() const { return m_particles.size(); }
    // Emission over and no particle left.
    bool isFinished() const { return !m_active && m_particles.empty(); }

    void setAutoRemoveOnFinish(bool autoRemove) { m_autoRemove = autoRemove; }
    bool isAutoRemoveOnFinish() const { return m_autoRemove; }
    void setPositionType(ParticlePositionType type) { m_positionType = type; }
    ParticlePositionType getPositionType() const { return m_positionType; }
    void setSeed(std::uint32_t seed) { m_random.seed(seed); }

    const ParticleDescription& description() const { return m_description; }
    SpriteFrame* getFrame() const { return m_frame; }

    struct Particle {
        Vec2 position;  // design space (free) or the system's space (relative)
        Vec2 velocity;
        float color[4];
        float colorDelta[4];
        float size;
        float sizeDelta;
        float timeToLive;
    };
    const std::vector<Particle>& particles() const { return m_particles; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ParticleSystem() = default;

private:
    bool initWithDescription(const ParticleDescription& description);
    // Uniform in [-1, 1], the same on every platform for a seed.
    float randomMinusOneToOne();
    void emitOne();

    ParticleDescription m_description;
    SpriteFrame* m_frame = nullptr;
    std::vector<Particle> m_particles;
    std::mt19937 m_random{kDefaultSeed};
    bool m_active = true;
    bool m_autoRemove = false;
    ParticlePositionType m_positionType = ParticlePositionType::Free;
    double m_elapsed = 0;
    double m_emitCounter = 0;
};

}  // namespace engine
