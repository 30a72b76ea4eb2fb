#pragma once
// The gift box the game server grants during play, over the table. The player opens it, or it
// opens itself after a countdown; the game server decides the reward (coupons, gold with a
// possible multiplier, a fragment of a top-up card) and the box shows it, then offers the
// exchange, another hand and, when a hand's result waits, that result.
//
// The table sits beside this module in the module graph, so its creator hands the box what
// the box asks of the table. One opening request is out at a time; a request that cannot go
// out shows the table's connection prompt instead of a waiting screen that would never end.
// The box hears the room's answer while it is on the screen, until it has shown a reward.

#include <cstdint>
#include <functional>

#include "engine/Layer.h"

namespace engine {
class LabelTTF;
class Sprite;
}  // namespace engine

class OpenGiftBox : public engine::Layer {
public:
    // What the box asks of the table it lies on.
    struct Table {
        // The table's prompt for a lost game connection.
        std::function<void()> showConnectionLost;
        // The box is done with: the table marks its gift box opened and shows the hand's result.
        std::function<void()> showResult;
        // The settlement's play-again step.
        std::function<void()> playAgain;
    };

    static constexpr std::int8_t kCountdownSeconds = 15;
    static constexpr int kTouchPriority = -128;
    static constexpr int kChestDepth = 2000;
    // Children of the reward page.
    static constexpr int kPageDepth = 20;
    static constexpr int kPageShadeDepth = 19;

    static OpenGiftBox* intWith(bool noResultWaiting, Table table);
    bool initOpenGiftBox(bool noResultWaiting, Table table);
    ~OpenGiftBox() override;

    // The closed chest's shimmer, which the new-player chest shows as well.
    static void animateChest(engine::Sprite* chest);

    void openTimer(float dt);
    void OpenBox(engine::Ref* sender);
    // A request without payload on the game connection; false (and the table's connection
    // prompt) when it could not go out.
    bool sendSeverData(std::uint16_t mainCmdId, std::uint16_t subCmdId);
    // "MSG_UI_OPEN_GIFTBOX_RET": null when opened, else the failure's text.
    void showGiftBoxPage(engine::Ref* result);
    void showGift();
    void OpenExchangeBox(engine::Ref* sender);
    void showResultView(engine::Ref* sender);

    int countdown() const { return m_cbCountdown; }
    bool isWaitingForReward() const { return m_bWaitingForReward; }
    // The page with the closed chest, until the reward is shown.
    engine::Node* chestPage() const { return m_pChestPage; }

    // Touch handling follows visibility.
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch) override;

protected:
    OpenGiftBox();

private:
    bool buildChestPage(const engine::Size& window);
    void showRewardPage();
    bool addPicture(const char* name, const engine::Vec2& position);
    void addLabel(const std::string& text, float fontSize, const engine::Color3B& colour, const engine::Vec2& position);
    void showMoney(bool gold);
    void showFragment();
    void addButtons();
    void observeAnswer(bool observe);

    engine::Size m_WindowSize;
    std::int8_t m_cbCountdown = kCountdownSeconds;
    engine::Node* m_pChestPage = nullptr;
    bool m_bNoResultWaiting = false;
    Table m_table;
    engine::LabelTTF* m_pCountdownLabel = nullptr;
    bool m_bWaitingForReward = false;
};
