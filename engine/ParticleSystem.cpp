/*
 * Loads a particle effect from a plist, then emits, moves and draws its particles as a scene node.
 * create() reads and checks the description, settles the picture's name and hands over to
 * createWithDescription(), which also takes a description built in code. From then on the
 * scheduled update() does the work: it emits what the elapsed time calls for, ages and moves the
 * live particles, and may take the node out of its parent. draw() only reads the result, and must
 * pick the same coordinate space as emitOne() did.
 */
#include "engine/ParticleSystem.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PlistReader.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Returns an empty string on success, otherwise the end of a sentence that create() logs after the
// file name. The target is written only on success. NaN is refused here, which checkRange() relies
// on: NaN would pass both of its comparisons.
std::string readNumber(const PlistValue& root, const char* key, float& target)
{
    const PlistValue* value = root.find(key);
    if (!value || !value->isNumber()) return std::string("has no number \"") + key + "\"";
    const double number = value->real();
    if (!std::isfinite(number) || std::fabs(number) > 1e7) return std::string("has an absurd \"") + key + "\"";
    target = static_cast<float>(number);
    return {};
}

std::string checkRange(const char* key, float value, float low, float high)
{
    if (value < low || value > high) return std::string("has \"") + key + "\" out of range";
    return {};
}

}  // namespace

// Fills d as it goes, so after a failure d may mix new and old values and should be discarded, as
// create() does. Every number in the table is required, and the first problem found is the one
// returned.
std::string ParticleDescription::read(const PlistValue& root, ParticleDescription& d)
{
    float maxParticles = 0;
    const struct {
        const char* key;
        float* target;
    } numbers[] = {
        {"maxParticles", &maxParticles},
        {"duration", &d.duration},
        {"emissionRate", &d.emissionRate},
        {"particleLifespan", &d.lifespan},
        {"particleLifespanVariance", &d.lifespanVariance},
        {"angle", &d.angle},
        {"angleVariance", &d.angleVariance},
        {"speed", &d.speed},
        {"speedVariance", &d.speedVariance},
        {"gravityx", &d.gravity.x},
        {"gravityy", &d.gravity.y},
        {"sourcePositionVariancex", &d.sourcePositionVariance.x},
        {"sourcePositionVariancey", &d.sourcePositionVariance.y},
        {"startParticleSize", &d.startSize},
        {"startParticleSizeVariance", &d.startSizeVariance},
        {"finishParticleSize", &d.finishSize},
        {"startColorRed", &d.startColor[0]},
        {"startColorGreen", &d.startColor[1]},
        {"startColorBlue", &d.startColor[2]},
        {"startColorAlpha", &d.startColor[3]},
        {"finishColorRed", &d.finishColor[0]},
        {"finishColorGreen", &d.finishColor[1]},
        {"finishColorBlue", &d.finishColor[2]},
        {"finishColorAlpha", &d.finishColor[3]},
    };
    for (const auto& number : numbers)
        if (std::string problem = readNumber(root, number.key, *number.target); !problem.empty()) return problem;

    std::string problem = checkRange("maxParticles", maxParticles, 1, ParticleSystem::kMaxParticlesLimit);
    // A duration of -1 means no time limit, see update(), so it skips the range check.
    if (problem.empty() && d.duration != -1) problem = checkRange("duration", d.duration, 0, 1e7f);
    if (problem.empty()) problem = checkRange("emissionRate", d.emissionRate, 0, 1e6f);
    if (problem.empty()) problem = checkRange("particleLifespan", d.lifespan, 0, 1e7f);
    for (int i = 0; i < 4 && problem.empty(); ++i) {
        problem = checkRange("startColor", d.startColor[i], 0, 1);
        if (problem.empty()) problem = checkRange("finishColor", d.finishColor[i], 0, 1);
    }
    if (!problem.empty()) return problem;
    // The fraction is cut off, so 12.9 becomes 12; the lower bound of 1 keeps the result from
    // being 0.
    d.maxParticles = static_cast<unsigned>(maxParticles);

    const PlistValue* texture = root.find("textureFileName");
    if (!texture || texture->kind() != PlistValue::Kind::String || texture->string().empty())
        return "has no \"textureFileName\"";
    d.textureFileName = texture->string();
    return {};
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile)
{
    const PlistResult result = readPlistFile(plistFile);
    ParticleDescription description;
    std::string problem = result.root ? ParticleDescription::read(*result.root, description) : result.error;
    if (!problem.empty()) {
        log("ParticleSystem: refused \"%s\": %s", plistFile.c_str(), problem.c_str());
        return nullptr;
    }
    // Effects are made with their picture beside them; only when there is none there does the
    // name go through the search paths and the sprite frames.
    const std::string beside = FileUtils::besideFile(plistFile, description.textureFileName);
    if (beside != description.textureFileName && FileUtils::instance().isFileExist(beside))
        description.textureFileName = beside;
    return createWithDescription(description);
}

ParticleSystem* ParticleSystem::createWithDescription(const ParticleDescription& description)
{
    // A refused system is already autoreleased and goes with the pool.
    ParticleSystem* system = finishCreate(new ParticleSystem());
    return system && system->initWithDescription(description) ? system : nullptr;
}

ParticleSystem::~ParticleSystem()
{
    if (m_frame) m_frame->release();
}

bool ParticleSystem::initWithDescription(const ParticleDescription& description)
{
    // Checked again because a description passed straight to createWithDescription() has not been
    // through read().
    if (description.maxParticles == 0 || description.maxParticles > kMaxParticlesLimit) return false;
    m_description = description;
    m_particles.reserve(description.maxParticles);
    SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(description.textureFileName);
    if (!frame) frame = SpriteFrame::createWithPicture(description.textureFileName);
    if (!frame)
        log("ParticleSystem: no picture \"%s\"; particles are drawn as squares", description.textureFileName.c_str());
    assignRetained(m_frame, frame);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    scheduleUpdate();
    return true;
}

void ParticleSystem::onEnter()
{
    Node::onEnter();
    // Removal with cleanup stops the schedule made in initWithDescription(), so a system that is
    // added to a scene again needs it renewed here.
    scheduleUpdate();
}

float ParticleSystem::randomMinusOneToOne()
{
    // A draw of 0 gives -1 and one of 4294967295, the largest 32-bit value, gives 1. The
    // arithmetic is in double because float cannot hold that divisor exactly.
    return static_cast<float>(static_cast<double>(m_random()) / 4294967295.0 * 2.0 - 1.0);
}

void ParticleSystem::emitOne()
{
    const ParticleDescription& d = m_description;
    Particle p{};
    p.timeToLive = std::max(0.0f, d.lifespan + d.lifespanVariance * randomMinusOneToOne());
    // A particle with no life is dropped before the divisions by timeToLive below.
    if (p.timeToLive <= 0) return;
    const Vec2 local(d.sourcePositionVariance.x * randomMinusOneToOne(),
                     d.sourcePositionVariance.y * randomMinusOneToOne());
    // The emitter's own point is the centre of its content.
    const Vec2 source = getAnchorPointInPoints() + local;
    // Free particles are stored in world space and stay behind when the emitter moves; the others
    // move with the node. Only the position is converted, so a free particle's velocity and
    // gravity follow the world axes whatever the node's rotation.
    p.position = m_positionType == ParticlePositionType::Free ? convertToWorldSpace(source) : source;

    for (int i = 0; i < 4; ++i) {
        p.color[i] = d.startColor[i];
        // Change per second: going from 1 to 0 over a life of 2 seconds gives -0.5.
        p.colorDelta[i] = (d.finishColor[i] - d.startColor[i]) / p.timeToLive;
    }
    p.size = std::max(0.0f, d.startSize + d.startSizeVariance * randomMinusOneToOne());
    // A finish size of -1 keeps the particle at its start size; other negative values count as 0.
    const float finish = d.finishSize == -1 ? p.size : std::max(0.0f, d.finishSize);
    p.sizeDelta = (finish - p.size) / p.timeToLive;

    const float radians = static_cast<float>((d.angle + d.angleVariance * randomMinusOneToOne()) * kPi / 180);
    const float speed = d.speed + d.speedVariance * randomMinusOneToOne();
    p.velocity = Vec2(std::cos(radians) * speed, std::sin(radians) * speed);
    m_particles.push_back(p);
}

void ParticleSystem::update(float delta)
{
    const ParticleDescription& d = m_description;
    if (m_active && d.emissionRate > 0) {
        const double interval = 1.0 / d.emissionRate;
        if (m_particles.size() < d.maxParticles) m_emitCounter += delta;
        // The remainder carries over: at 10 per second the interval is 0.1, so a delta of 0.25
        // emits two and leaves 0.05 for the next update.
        while (m_particles.size() < d.maxParticles && m_emitCounter >= interval) {
            emitOne();
            m_emitCounter -= interval;
        }
        // A full system does not save up emissions for later.
        if (m_particles.size() >= d.maxParticles) m_emitCounter = 0;
    }
    if (m_active) {
        m_elapsed += delta;
        // Checked after emission, so even a duration of 0 gets the emissions of one update.
        if (d.duration != -1 && m_elapsed >= d.duration) stopSystem();
    }

    for (std::size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= delta;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which avoids shifting the rest but changes their
            // order. The index stays put so that the moved particle is updated in this pass too.
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        p.velocity += d.gravity * delta;
        p.position += p.velocity * delta;
        for (int k = 0; k < 4; ++k) p.color[k] = std::clamp(p.color[k] + p.colorDelta[k] * delta, 0.0f, 1.0f);
        p.size = std::max(0.0f, p.size + p.sizeDelta * delta);
        ++i;
    }

    if (m_autoRemove && isFinished() && getParent()) removeFromParent(true);
}

// Ends emission only; update() keeps moving and ageing the particles already out until they
// expire.
void ParticleSystem::stopSystem()
{
    m_active = false;
    m_emitCounter = 0;
}

void ParticleSystem::resetSystem()
{
    m_particles.clear();
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    const AffineTransform toWorld =
        m_positionType == ParticlePositionType::Free ? AffineTransform::identity() : nodeToWorld;
    // The node's opacity scales alpha alone; the node's own colour plays no part in the tint.
    const float opacity = getDisplayedOpacity() / 255.0f;
    for (const Particle& p : m_particles) {
        if (p.size <= 0) continue;
        const auto channel = [](float value) { return static_cast<std::uint8_t>(std::lround(value * 255)); };
        // Shifting by half the size centres the square on the particle: size 10 at (50, 50) starts
        // at (45, 45), before toWorld applies.
        const AffineTransform placed =
            AffineTransform::translation(p.position.x - p.size / 2, p.position.y - p.size / 2).concat(toWorld);
        if (!m_frame) {
            renderer.fillRect(
                Rect(0, 0, p.size, p.size),
                Color4B(channel(p.color[0]), channel(p.color[1]), channel(p.color[2]), channel(p.color[3] * opacity)),
                placed);
            continue;
        }
        TexturedQuad quad;
        quad.texture = m_frame->texture();
        quad.sourceRect = m_frame->rect();
        quad.sourceRotated = m_frame->isRotated();
        quad.size = Size(p.size, p.size);
        quad.tint = Color3B(channel(p.color[0]), channel(p.color[1]), channel(p.color[2]));
        quad.opacity = channel(p.color[3] * opacity);
        quad.blend = BlendMode::Additive;
        quad.transform = placed;
        renderer.drawQuad(quad);
    }
}

}  // namespace engine
