#pragma once
// The auto-play lock: while the table plays by itself for the local player this layer dims the
// whole table, takes every touch before anything below it, and shows a lock that breathes in
// the middle with arrows running outwards on both sides. The player leaves auto-play by sliding
// the lock far enough sideways (the cancel callback); let go sooner, it springs back.

#include <cstdint>
#include <functional>

#include "engine/Layer.h"

namespace engine {
class Sprite;
}  // namespace engine

class TrusteeLayer : public engine::Layer {
public:
    // The lock slid further than this from the window's centre leaves auto-play.
    static constexpr float kCancelDistance = 185;
    static constexpr int kArrowsPerSide = 3;
    static constexpr int kLockZOrder = 3;
    static constexpr std::uint8_t kDimOpacity = 150;
    // The idle loop's cycle, in seconds, shared by the lock, the ring and the arrows.
    static constexpr float kIdleCycle = 1.6f;

    // `point` is not used.
    static TrusteeLayer* intWith(const engine::Vec2& point);
    bool init() override;

    // Called once the lock was slid far enough.
    void setCancelCallback(std::function<void()> onCancelAuto) { m_OnCancelAuto = std::move(onCancelAuto); }
    // Shown, it takes every touch; hidden, none (and a slide under way ends).
    void setVisible(bool visible) override;
    // The lock back in the middle at its full size.
    void resert();

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

    // --- what tests read ---
    engine::Sprite* lock() const { return m_pLock; }
    engine::Sprite* ring() const { return m_pRing; }
    // Right arrows first, inner to outer, then the left ones.
    engine::Sprite* arrow(int index) const { return m_pArrows[index]; }
    bool isDragging() const { return m_bDragging; }

protected:
    TrusteeLayer() = default;

private:
    bool addArrows();
    // The lock, the ring and the arrows at rest, breathing.
    void basicAction();
    void endDrag();
    void onCancelAuto();

    engine::Sprite* m_pLock = nullptr;
    engine::Sprite* m_pRing = nullptr;
    bool m_bDragging = false;
    engine::Vec2 m_StartPoint;
    engine::Size m_WinSize;
    engine::Sprite* m_pArrows[2 * kArrowsPerSide] = {};
    std::function<void()> m_OnCancelAuto;
};
