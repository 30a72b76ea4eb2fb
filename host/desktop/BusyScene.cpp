/*
 * Builds a fixed, crowded table picture as a drawing load. The card sheet is loaded first, since
 * the card helpers look their sprites up by frame name. Layers then stack by z-order: background
 * 0, sliding table cards 1, hand 2, labels 3, particles 4. A missing sheet or background yields
 * null, while a missing card, label or particle file just leaves that piece out.
 */
#include "host/desktop/BusyScene.h"

#include <string>

#include "engine/ActionComposite.h"
#include "engine/ActionInterval.h"
#include "engine/LabelTTF.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace desktop {

namespace {

constexpr const char* kBackground = "back.jpg";
constexpr const char* kCardSheet = "tov_userAndCard.plist";
constexpr const char* kParticles = "particle/huapai.plist";
constexpr const char* kFont = "HelveticaNeue-Bold";
constexpr int kHandCards = 20;
constexpr int kCardValues = 10;

// Prefix and number both follow i's parity, so 20 cards show ten pictures twice: 0 and 10 give
// ui_zipx1, 13 gives ui_zipd4.
std::string handCardName(int i)
{
    return std::string(i % 2 ? "ui_zipd" : "ui_zipx") + std::to_string(i % kCardValues + 1) + ".png";
}

std::string tableCardName(int i) { return "acount_zipxx" + std::to_string(i % kCardValues + 1) + ".png"; }

void addHandFan(engine::Scene& scene)
{
    for (int i = 0; i < kHandCards; ++i) {
        engine::Sprite* card = engine::Sprite::createWithSpriteFrameName(handCardName(i));
        if (!card) continue;
        // Anchored at the bottom centre, the cards turn about their lower edge and spread like a
        // fan: x runs from 187 to 643, rotation from -30 to 27.
        card->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        card->setPosition(427 + (i - kHandCards / 2) * 24.0f, 20);
        card->setRotation((i - kHandCards / 2) * 3.0f);
        scene.addChild(card, 2);
    }
}

void addTableCards(engine::Scene& scene, int count)
{
    for (int i = 0; i < count; ++i) {
        engine::Sprite* card = engine::Sprite::createWithSpriteFrameName(tableCardName(i));
        if (!card) continue;
        // x wraps at 800 while y steps up every 27 cards: card 28 lands at (42, 184).
        card->setPosition(30.0f + (i * 29) % 800, 150.0f + (i / 27) * 34.0f);
        auto* slide = engine::MoveBy::create(1.0f, engine::Vec2(12, 0));
        // The reverse brings each card back to its start, so endless repeats don't drift.
        card->runAction(engine::RepeatForever::create(engine::Sequence::create(slide, slide->reverse())));
        scene.addChild(card, 1);
    }
}

void addLabels(engine::Scene& scene, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::string text = "玩家" + std::to_string(i + 1) + " 金币 " + std::to_string(12000 + i * 345);
        engine::LabelTTF* label = engine::LabelTTF::create(text, kFont, 16);
        if (!label) continue;
        label->setPosition(110.0f + (i % 4) * 210.0f, 460.0f - (i / 4) * 22.0f);
        scene.addChild(label, 3);
    }
}

}  // namespace

engine::Scene* BusyScene::create()
{
    if (!engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kCardSheet)) {
        engine::log("busy scene: the card sheet %s is missing", kCardSheet);
        return nullptr;
    }
    engine::Scene* scene = engine::Scene::create();
    engine::Sprite* background = engine::Sprite::create(kBackground);
    if (!scene || !background) {
        engine::log("busy scene: the table background %s is missing", kBackground);
        return nullptr;
    }
    background->setAnchorPoint(engine::Vec2(0, 0));
    scene->addChild(background, 0);
    addHandFan(*scene);
    // The background counts as a sprite too: 200 - 20 - 1 leaves 179 table cards.
    addTableCards(*scene, kCounts.sprites - kHandCards - 1);
    addLabels(*scene, kCounts.labels);
    if (engine::ParticleSystem* particles = engine::ParticleSystem::create(kParticles)) {
        particles->setPosition(427, 260);
        scene->addChild(particles, 4);
    }
    return scene;
}

}  // namespace desktop
