#pragma once
// The animation layer of the table and the sequencer that keeps the table's display in step
// with the game. Every event the player should see happen (a card played, drawn or turned, a
// meld, a card going to the discards, a win, a drawn hand, a timer, a new stock count, a gift
// box) becomes an ActionItem in a queue; the items play one at a time, and when one is over
// the view reports it to its owner, the table's root view, which then updates the hand and
// the table. The game's data is never changed here.
//
// The view also shows the waiting pile before a hand, the start-of-hand banner (banker marker
// and the top bar with the base score, the chat and the leave button) and the big-winner
// notice.
//
// Every animation is an action of a node of this view, so a view removed from the table (the
// table left, the next hand built) stops them all and calls nobody back.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>

#include "engine/Layer.h"
#include "tov/ActionItem.h"

namespace engine {
class LabelTTF;
class Sprite;
}  // namespace engine
struct SceneData;

// What the action view asks of the table it belongs to.
class IActionViewOwner {
public:
    // An item's animation is over (`count` 0 for the items without an animation).
    virtual void onActionOver(int kind, uint8_t card, uint16_t seat, uint8_t count) = 0;
    // The weaves of a seat as an item shows them.
    virtual void actionOnhuxi(uint16_t seat, int weaveCount, const tagWeaveItem* weaves, int huXi) = 0;
    // A meld has reached its seat: its cards leave the local hand.
    virtual void actionOnCard(int kind, uint8_t card, uint16_t seat) = 0;
    virtual void hideTimer() = 0;
    // A view message raised by the view itself (LM_GIFT_BOX).
    virtual void onLogicUpdata(int message) = 0;
    // After a drawn hand: the level change, the next hand, or a new game from the lobby.
    virtual void showLevelChange() = 0;
    virtual void ResetScence() = 0;
    virtual void createANewGame() = 0;
    // The waiting pile has gone: the deal starts.
    virtual void startSendCard() = 0;
    // The buttons of the top bar.
    virtual void ShowChat() = 0;
    virtual void LeaveGame() = 0;
    // An item has started: the hand recounts its columns.
    virtual void refreshCardInfo() = 0;
    // Shows the gift box over the table; false when it could not be made.
    virtual bool openGiftBox(bool noResultWaiting) = 0;
    // Whether the gift box was opened and its win is to be shown; reading clears it.
    virtual bool takeGiftBoxOpened() = 0;

protected:
    ~IActionViewOwner() = default;
};

class ActionView : public engine::Layer {
public:
    static constexpr float kTickSeconds = 0.1f;
    // Between two items at least this long passes, besides the wait an item leaves behind.
    static constexpr double kItemMargin = 0.1;
    static constexpr float kDealStepSeconds = 0.05f;
    static constexpr int kFlipCardZOrder = 400;
    static constexpr int kMeldCardZOrder = 10;
    static constexpr int kOperationLabelZOrder = 250;
    static constexpr int kDrawnHandShadeZOrder = 499;
    static constexpr int kDrawnHandBannerZOrder = 500;
    enum Tag : int {
        kPileTag = 199,
        kPileAnimationTag = 200,
        kPileLabelTag = 300,
        kBankerMarkerTag = 401,
        kTopBarTag = 402,
        kNoticeBoxTag = 403,
        kNoticeNumberTag = 404,
        kWinCardTag = 405,
        kOperationLabelTag = 406,
        kWinMarkTag = 407,
        kDrawnHandTag = 408,
        kDiscardFlightTag = 409,
        kMeldCardTag = 410,
        kDrawnCardBackTag = 411,
    };

    static ActionView* create();
    bool init() override;
    ~ActionView() override;

    void setData(SceneData& data) { m_pSceneData = &data; }
    void setOwner(IActionViewOwner* owner) { m_pOwner = owner; }
    // A fixed seed for the voices' random choices, for a repeatable table.
    void setRandomSeed(uint32_t seed) { m_random.seed(seed); }

    // Queues the event of view message `kind` as the scene data now tells it; `shown` false
    // shows the card face down. False (nothing queued) for a kind this view does not play,
    // and for an event whose seat is not at the table.
    bool oprationAction(int kind, bool shown);
    // The waiting pile and the table music, before a hand.
    void showPaiDuiAnimate();
    // The start of a hand: the banker, the top bar, the notice box; the pile fades and the
    // deal starts, or (`atOnce`, a table restored) the pile goes at once and nothing is dealt.
    void stopPaiDuiAnimate(bool atOnce);
    // The sequencer's tick.
    void runActionControl(float elapsed);
    // The table has handed over to the next one: no notification and no new item any more.
    void stopListening();

    void onEnter() override;
    void onExit() override;
    void onExitTransitionDidStart() override;

    bool isIdle() const { return m_bIdle; }
    std::size_t queuedCount() const { return m_queue.size(); }
    // The item animating now, if any.
    const ActionItem* runningItem() const { return m_pRunning.get(); }
    const ActionItem* lastMeldItem() const { return m_pLastMeld ? &*m_pLastMeld : nullptr; }
    engine::Sprite* flipCard() const { return m_pFlipCard; }
    double elapsed() const { return m_dElapsed; }
    double wait() const { return m_dWait; }

protected:
    ActionView() = default;

private:
    ActionItem makeItem(int kind, bool shown) const;
    void runNextAction();
    void cardMoveOverAndRunNextAnimate();
    void weaveStep();
    void reportOver(const ActionItem& item);
    // Ends the running item that has no animation.
    void finishAtOnce();

    void showDrawnCard(const ActionItem& item, const std::string& picture);
    void showPlayedCard(const ActionItem& item, const std::string& picture);
    void flyToDiscards(const ActionItem& item, const std::string& picture);
    void showBeforeLabelOpration(const ActionItem& item);
    void showOprationAction(int kind, uint16_t seat);
    void showWinMark(uint16_t seat);
    void showWin(const ActionItem& item, const std::string& picture);
    void showHuangAnimatie();
    void moveOnAfterDrawnHand();
    void showGiftBox();

    // The flip card emptied and turned back to its plain state, shown or not.
    void resetFlipCard(bool visible);
    void addPulsingGlow(engine::Sprite& card);
    void addBurst(const engine::Vec2& at);
    void addTopBar();
    void buildNoticeBox();
    void onDropPoint(engine::Ref* payload);
    void onBigWinner(engine::Ref* payload);
    void startListening();
    engine::Vec2 playedCardStart(uint16_t seat);
    bool randomBit();

    SceneData* m_pSceneData = nullptr;
    IActionViewOwner* m_pOwner = nullptr;
    engine::Size m_window;
    std::deque<ActionItem> m_queue;
    std::unique_ptr<ActionItem> m_pRunning;
    std::optional<ActionItem> m_pLastMeld;
    // The win whose report waits for the gift box.
    std::optional<ActionItem> m_pWinBehindGiftBox;
    bool m_bIdle = true;
    // A gift box item is shown and waits for the player; the win queued by the box ends it.
    bool m_bAwaitingGiftBox = false;
    bool m_bListening = false;
    double m_dElapsed = 0;
    double m_dWait = 0;
    engine::Sprite* m_pFlipCard = nullptr;
    std::optional<engine::Vec2> m_dropPoint;
    engine::Sprite* m_pNoticeBox = nullptr;
    engine::LabelTTF* m_pNoticeNumber = nullptr;
    std::mt19937 m_random;
};
