#pragma once
// The table's chat panel: six ready-made phrases, one a row. Touching a phrase posts
// "MSG_UI_ANS_EXPRESSION" with its number (the game message handler sends it to the game
// server) and closes the panel; for five seconds after a pick the panel refuses the next one
// and says so with a short notice over the table.
//
// The panel sees every touch first while it is open (priority -200) and never swallows one:
// the table's own touch handler, which sees the same touch afterwards, closes the panel on
// any touch at all. One touch sends at most one phrase, however close the rows stand.
//
// Its position is the centre of the panel (its picture is centred on it).

#include <array>

#include "engine/Layer.h"
#include "tov/VoiceIcon.h"

namespace engine {
class Sprite;
}  // namespace engine

class ChatUI : public engine::Layer {
public:
    static constexpr int kPhrases = VoiceIcon::kPhrases;
    static constexpr int kTouchPriority = -200;
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr float kCooldownSeconds = 5;
    // Children of the panel's parent: the refusal's text and its dark box.
    static constexpr int kBusyTextTag = 501;
    static constexpr int kBusyBoxTag = 502;
    static constexpr int kBusyTextZOrder = 500;
    static constexpr int kBusyBoxZOrder = 400;

    static ChatUI* create();
    bool init() override;

    // Opens the panel: it unfolds downwards and hears touches.
    void actionIn();
    // Closes it: it folds up and is hidden once folded; touches go at once. Harmless twice.
    void actionOut();

    bool onTouchBegan(engine::Touch* touch) override;
    void onExit() override;

    // The end of the five seconds after a pick.
    void waitTimer(float elapsed);
    void timeToRemove(float elapsed);

    bool isCoolingDown() const { return m_bCooldown; }
    // The panel's rectangle in window points.
    engine::Rect panelBox() const;
    engine::Sprite* background() const { return m_pBackground; }
    // The label of row `row` (0 the bottom row, which carries phrase 5).
    VoiceIcon* rowLabel(int row) const { return m_pRows[row]; }

protected:
    ChatUI() = default;

private:
    // The phrase whose row the point lies on (the nearest row where hit boxes overlap); -1
    // for none.
    int phraseAt(const engine::Vec2& point) const;
    void showBusyNotice();
    void removeBusyNotice();

    bool m_bCooldown = false;
    engine::Sprite* m_pBackground = nullptr;
    std::array<VoiceIcon*, kPhrases> m_pRows{};
};
