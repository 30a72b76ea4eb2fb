// What the cards of a full table cost per frame, offscreen at 854 × 480: a 21-card hand, five
// weaves and twelve discards on every seat with their hu xi, the stock, the table background,
// and a card dragged across the table by a finger that moves every frame.
//
// "frame_cost_over_budget" is the mean cost of one frame (stepped, a touch move, drawn)
// divided by 1/30 s; 0.15 or less is the target. While the card is dragged nothing new may
// reach the renderer and no label may be laid out again: "uploads_per_frame" counts the
// textures drawn with pixels the renderer had not seen before, "label_layouts_per_frame" the
// labels laid out, both per frame of dragging (0 is the target).

#include <benchmark/benchmark.h>

#include <cmath>
#include <set>
#include <utility>

#include "core/EntityMgr.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LabelTTF.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture.h"
#include "tov/CardView.h"
#include "tov/SceneData.h"

namespace {

constexpr double kFrameBudget = 1.0 / 30;
constexpr int kWidth = 854;
constexpr int kHeight = 480;

// Passes every call on and counts the pixels it has not been handed before: a texture, or a
// texture whose pixels changed since, is what a renderer uploads.
class UploadCounter : public engine::Renderer {
public:
    explicit UploadCounter(engine::Renderer& target) : m_target(target) {}
    std::size_t uploads() const { return m_seen.size(); }

    void beginFrame(const engine::Color4B& colour) override { m_target.beginFrame(colour); }
    void endFrame() override { m_target.endFrame(); }
    void fillRect(const engine::Rect& rect, const engine::Color4B& colour,
                  const engine::AffineTransform& transform) override
    {
        m_target.fillRect(rect, colour, transform);
    }
    void drawQuad(const engine::TexturedQuad& quad) override
    {
        if (quad.texture) m_seen.insert({quad.texture, quad.texture->revision()});
        m_target.drawQuad(quad);
    }
    void pushClip(const engine::Rect& rect) override { m_target.pushClip(rect); }
    void popClip() override { m_target.popClip(); }
    void beginCanvas() override { m_target.beginCanvas(); }
    void endCanvas(const std::vector<engine::CanvasPiece>& pieces) override { m_target.endCanvas(pieces); }

private:
    engine::Renderer& m_target;
    std::set<std::pair<const engine::Texture*, std::uint64_t>> m_seen;
};

unsigned labelLayouts(const engine::Node& node)
{
    unsigned layouts = 0;
    if (auto* label = dynamic_cast<const engine::LabelTTF*>(&node)) layouts += label->layoutCount();
    for (const engine::Node* child : node.getChildren()) layouts += labelLayouts(*child);
    return layouts;
}

struct CardTable {
    SceneData data;
    CardView* view = nullptr;
    engine::Vec2 pickedAt;
};

bool buildTable(CardTable& table, benchmark::State& state)
{
    engine::Director& director = engine::Director::instance();
    director.reset();
    director.setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::ExactFit);
    director.setFrameSize(kWidth, kHeight);
    engine::FileUtils::instance().addSearchPath("particle");
    engine::SpriteFrameCache& sheets = engine::SpriteFrameCache::instance();
    if (!sheets.addSpriteFramesWithFile("tov_userAndCard.plist") ||
        !sheets.addSpriteFramesWithFile("tov_gameRun.plist")) {
        state.SkipWithError("the table's sheets are missing (build the zipai_assets target)");
        return false;
    }
    EntityMgr::instance()->m_bSoundOn = false;
    engine::Scene* scene = engine::Scene::create();
    if (engine::Sprite* back = engine::Sprite::create("back.jpg")) {
        back->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        scene->addChild(back);
    }
    table.view = CardView::create();
    table.view->setData(table.data);
    scene->addChild(table.view, 4);
    director.runWithScene(scene);

    static const uint8_t hand[] = {0x01, 0x02, 0x03, 0x12, 0x17, 0x1A, 0x05, 0x05, 0x15, 0x08, 0x08,
                                   0x08, 0x14, 0x16, 0x09, 0x0A, 0x19, 0x04, 0x06, 0x11, 0x13};
    std::copy(std::begin(hand), std::end(hand), table.data.cbHandCardData);
    table.data.nCardCount[VIEW_SEAT_ME] = 21;
    table.view->sortHandCard(table.data.cbHandCardData, 21);
    table.view->showHandCard();
    table.view->ShowPoolCard(true);
    table.view->ShowLeftCard(23);
    const tagWeaveItem weaves[] = {{WEAVE_CHI, 3, 0x05, {0x05, 0x04, 0x06, 0}},
                                   {WEAVE_TI, 4, 0x18, {0x18, 0x18, 0x18, 0x18}},
                                   {WEAVE_PENG, 3, 0x02, {0x02, 0x02, 0x02, 0}},
                                   {WEAVE_WEI, 3, 0x0A, {0x0A, 0x0A, 0x0A, 0}},
                                   {WEAVE_CHI, 3, 0x12, {0x12, 0x17, 0x1A, 0}}};
    for (uint16_t seat = 0; seat < VIEW_SEATS; ++seat) {
        for (int i = 0; i < 12; ++i)
            table.data.cbDiscardCard[seat][i] = static_cast<uint8_t>(i % 2 ? 0x11 + i % 10 : 0x01 + i % 10);
        table.data.nDiscardCount[seat] = 12;
        table.view->refreshDisCard(seat, 12);
        table.view->reFreshWeave(seat, 5, weaves, 15 + seat);
    }
    for (int i = 0; i < 30; ++i) director.step(static_cast<float>(kFrameBudget));

    // A finger down on the first card that can be moved.
    for (int slot = 0; slot < HAND_SLOTS; ++slot) {
        const uint8_t card = table.view->columns().cardAt(slot);
        if (!card || table.view->columns().visibleCopies(card) == 3) continue;
        const engine::Rect box = table.view->slotSprite(slot)->getBoundingBox();
        table.pickedAt = {box.getMidX(), box.getMaxY() - 8};
        const engine::Vec2 at = director.convertToUI(table.pickedAt);
        director.getTouchDispatcher().touchBegan(at.x, at.y);
        return true;
    }
    state.SkipWithError("no card of the hand can be picked");
    return false;
}

// The finger's place in frame `frame`: round and round over the table.
engine::Vec2 fingerAt(long frame)
{
    const double angle = static_cast<double>(frame) * 0.2;
    return {static_cast<float>(427 + 200 * std::cos(angle)), static_cast<float>(240 + 120 * std::sin(angle))};
}

void BM_DragACardOverAFullTable(benchmark::State& state)
{
    auto screen = engine::SdlRenderer::createOffscreen(kWidth, kHeight);
    CardTable table;
    if (!screen || !buildTable(table, state)) return;
    engine::Director& director = engine::Director::instance();
    UploadCounter renderer(*screen);
    // The first frames of the drag: the drag card and its sparkle are new.
    long frame = 0;
    for (; frame < 10; ++frame) {
        const engine::Vec2 at = director.convertToUI(fingerAt(frame));
        director.getTouchDispatcher().touchMoved(at.x, at.y);
        director.step(static_cast<float>(kFrameBudget));
        director.drawScene(renderer);
    }
    const std::size_t uploadsBefore = renderer.uploads();
    const unsigned layoutsBefore = labelLayouts(*director.getRunningScene());
    for (auto _ : state) {
        const engine::Vec2 at = director.convertToUI(fingerAt(frame++));
        director.getTouchDispatcher().touchMoved(at.x, at.y);
        director.step(static_cast<float>(kFrameBudget));
        director.drawScene(renderer);
    }
    if (!table.view->dragCard()) state.SkipWithError("the drag ended before the measurement did");
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_cost_over_budget"] =
        benchmark::Counter(frames * kFrameBudget, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["uploads_per_frame"] = static_cast<double>(renderer.uploads() - uploadsBefore) / frames;
    state.counters["label_layouts_per_frame"] =
        static_cast<double>(labelLayouts(*director.getRunningScene()) - layoutsBefore) / frames;
    director.reset();
}
BENCHMARK(BM_DragACardOverAFullTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
