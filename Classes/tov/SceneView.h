#pragma once
// The view half of the game table: the layer that builds the table screen, owns every table
// view and turns the logic's view messages into calls on them. It runs the table's own rules
// too: the deal, the turn timer's length and the count of timers run out that starts
// auto-play, the hints that teach playing by dragging past the line, the back key with its
// leave prompt, leaving for the lobby and building the table of the next hand.
//
// The views never call the logic: they send logic messages through sendViewMessage, which the
// table's controller (the parent scene) hands to the logic.
//
// Every hand builds a new table. The moment this one hands over to the next (or to the lobby)
// it stops listening to everything, so a table on its way out during the scene transition
// neither reacts to anything nor starts another table.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "engine/Layer.h"
#include "tov/ActionView.h"
#include "tov/GameEndView.h"
#include "tov/ICardViewOwner.h"
#include "tov/ISceneView.h"
#include "tov/SeatPanels.h"

namespace engine {
class Scene;
class Sprite;
}  // namespace engine
class CardView;
class ChatUI;
class LevelChange;
class OprationBox;
class SceneControl;
class TimerView;
class TrusteeLayer;

class SceneView : public engine::Layer,
                  public ISceneView,
                  public IActionViewOwner,
                  public ICardViewOwner,
                  public IGameEndOwner {
public:
    // Table states.
    enum TableState : int { kStateBuilt = 0, kStateFree = 1, kStatePlaying = 2, kStateSettling = 3 };
    // Back-key modes: the table's own, and while the settlement shows the level change.
    enum BackKeyMode : int { kBackKeyTable = 30000, kBackKeyLevelChange = 30001 };
    // Prompt box kinds the table opens.
    enum PromptKind : int { kPromptConnectionLost = 17, kPromptLeaveGame = 20 };

    static constexpr int kBackgroundZOrder = 0;
    static constexpr int kHintZOrder = 0;
    static constexpr int kTimerZOrder = 1;
    static constexpr int kCardViewZOrder = 4;
    static constexpr int kActionViewZOrder = 5;
    static constexpr int kChatZOrder = 7;
    static constexpr int kGiftBoxZOrder = 8;
    static constexpr int kOprationBoxZOrder = 9;
    static constexpr int kGameEndZOrder = 10;
    static constexpr int kLevelChangeZOrder = 12;
    static constexpr int kPromptZOrder = 13;
    static constexpr int kTrusteeZOrder = 1000;
    enum Tag : int {
        kBackgroundTag = 1,
        kSlidePastLineHintTag = 2,  // "huaguohongxian.png"
        kPleaseSlideHintTag = 3,  // "qinghuadong.png"
        kPlayLineTag = 4,  // "hongxian.png"
        kFingerTag = 5,  // "outtips_finger.png"
        kConnectionPromptTag = 6,
        kLeavePromptTag = 7,
        kGiftBoxTag = 8,
    };

    static constexpr int kFirstTimerSeconds = 30;
    static constexpr int kLaterTimerSeconds = 20;
    // Turn timers run out in a row before auto-play takes over.
    static constexpr int kTimeoutsForAutoPlay = 2;
    static constexpr float kDealStepSeconds = 0.05f;
    static constexpr int kDealStockStart = 40;
    static constexpr int kStockAfterDeal = 20;
    static constexpr float kSettlementDelay = 1.5f;
    static constexpr float kTransitionSeconds = 0.8f;
    // A finished task's reward shows this long before the settlement.
    static constexpr float kTaskRewardSeconds = 7;
    // The table's own touches: after every view's, never swallowed.
    static constexpr int kTouchPriority = -1;

    // What the table opens of the screens beside it in the module graph (the lobby, the
    // prompt boxes, the gift box); the launch hands them in. Without one, the table logs a
    // line where it would open it.
    struct Screens {
        // A new lobby replaces the running scene at once; `fromSource` 1 lets it show the level
        // hint.
        std::function<void(int fromSource)> openLobby;
        // A prompt box of `kind` at `position`; null when it cannot be built.
        std::function<engine::Node*(const engine::Vec2& position, int kind)> makePrompt;
        // The gift box over `table`; null when it cannot be built.
        std::function<engine::Node*(bool noResultWaiting, SceneControl& table)> makeGiftBox;
    };
    static void setScreens(Screens screens);

    static SceneView* create();
    bool init() override;
    ~SceneView() override;

    // --- from the controller ---
    engine::Node* viewNode() override { return this; }
    void setData(SceneData& data) override;
    void onLogicUpdata(int message) override;
    void SetUserState(uint8_t status, uint16_t seat, const std::string& face, const tagUserData& user,
                      uint32_t userId) override;

    // --- from the action view ---
    void onActionOver(int kind, uint8_t card, uint16_t seat, uint8_t count) override;
    void actionOnhuxi(uint16_t seat, int weaveCount, const tagWeaveItem* weaves, int huXi) override;
    void actionOnCard(int kind, uint8_t card, uint16_t seat) override;
    void hideTimer() override;
    void showLevelChange() override;
    void ResetScence() override;
    void createANewGame() override;
    void startSendCard() override;
    void ShowChat() override;
    void LeaveGame() override;
    void refreshCardInfo() override;
    bool openGiftBox(bool noResultWaiting) override;
    bool takeGiftBoxOpened() override;

    // --- from the hand view and the other views ---
    void sendViewMessage(int logicMessage) override;
    void cannelAuto() override;
    // The turn timer ran out.
    void onTimerOver();
    // Closes the operation box and hides the timer, passing on a decision still open.
    void closeOprationBox();

    // One step of the deal animation.
    void sendCardAnimate(float elapsed);
    // The settlement: the big-winner view when a task was finished, else the settlement now.
    void isRunBigWinnerAction(float elapsed);
    void runTaskWishAction();
    void showGameEnd();
    // The player asks for another hand: the next hand's table, or the lobby with its level hint
    // when his gold reaches no room any more.
    void playAgain();
    // `scene` replaces the running one through transition `kind` (0..40).
    void sceneAnimate(int kind, float duration, engine::Scene* scene);
    void notificationQuitGame(engine::Ref* payload);

    void keyBackClicked() override;
    // Any touch on the table closes the chat panel.
    bool onTouchBegan(engine::Touch* touch) override;
    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;

    int getsourceScene() const { return m_nSourceScene; }
    void setsourceScene(int source) override { m_nSourceScene = source; }
    int getBackKeyMode() const { return m_nBackKeyMode; }
    void setBackKeyMode(int mode) override { m_nBackKeyMode = mode; }
    LevelChange* getLevelChangeView() const override { return m_pLevelChangeView; }
    void setLevelChangeView(LevelChange* view) { m_pLevelChangeView = view; }

    // --- what the other views and tests read ---
    int tableState() const { return m_nTableState; }
    int timeouts() const { return m_nTimeouts; }
    bool isAutoPlay() const { return m_bAutoPlay; }
    bool isBoxOpened() const { return m_bBoxOpened; }
    // Seconds of the turn timer last started.
    int turnTimerSeconds() const { return m_nTurnTimerSeconds; }
    int dealt() const { return m_nDealt; }
    bool isDealFinished() const { return m_bDealFinished; }
    bool isFirstCardWaiting() const { return m_bFirstCardWaiting; }
    bool hasHandedOver() const { return m_bHandedOver; }
    CardView* cardView() const { return m_pCardView; }
    ActionView* actionView() const { return m_pActionView; }
    OprationBox* oprationBox() const { return m_pOprationBox; }
    TimerView* timerView() const { return m_pTimerView; }
    // Null once the hand's end has removed it.
    TrusteeLayer* trusteeLayer() const { return m_pTrusteeLayer; }
    GameEndView* gameEndView() const { return m_pGameEndView; }
    ChatUI* chatView() const { return m_pChatUI; }
    const SeatPanels& seatPanels() const { return m_SeatPanels; }
    engine::Node* leavePrompt() const;

protected:
    SceneView() = default;

private:
    bool leftReplay();
    void countFinishedHand();
    bool buildScreen();
    bool buildDecisionViews();
    void addHint(const char* picture, const engine::Vec2& position, int tag);
    void addFinger();
    void setHint(int tag, bool shown);
    void showPlayHints(bool firstCard);

    void touchOutLine(engine::Ref*);
    void touchInLine(engine::Ref*);
    void touchOutLineCards(engine::Ref*);
    void touchInLineCards(engine::Ref*);
    void observeHandHints();
    // This table has handed over: nothing heard, nothing started any more.
    void stopListening();

    bool queue(int kind, bool shown = true);
    // The stock count item, and whether the card that changed it ends the timed turn.
    void queueStockCount(bool endsTurn);
    void showStockCount(uint8_t count);
    // The latest offer is queued, or it is over (the game has moved on since).
    void offerQueued();
    void offerOver();
    void showOffer();
    // The operation box has answered the offer.
    void onBoxDecision(int logicMessage);
    // The server still waits for a card of the local player.
    bool waitsForPlayersCard() const;
    void removeTrusteeLayer();
    void showRestoredHand();
    void showConnectionLost();
    engine::Node* openPrompt(int kind, int tag);
    void meldLeavesHand(int kind, uint8_t card, uint16_t seat);
    void startAutoPlayIfDue();
    // Leaves the table for a new lobby; `fromSource` as the lobby takes it.
    void goToLobby(int fromSource);
    void goToHall(int fromSource) override { goToLobby(fromSource); }
    void hideLevelChange();
    SceneControl* table() const;

    SceneData* m_pSceneData = nullptr;
    CardView* m_pCardView = nullptr;
    ActionView* m_pActionView = nullptr;
    LevelChange* m_pLevelChangeView = nullptr;
    OprationBox* m_pOprationBox = nullptr;
    TimerView* m_pTimerView = nullptr;
    TrusteeLayer* m_pTrusteeLayer = nullptr;
    SeatPanels m_SeatPanels;
    GameEndView* m_pGameEndView = nullptr;
    ChatUI* m_pChatUI = nullptr;
    engine::Size m_window;
    int m_nSourceScene = 0;
    int m_nTableState = kStateBuilt;
    int m_nBackKeyMode = kBackKeyTable;
    engine::Node* m_pOpenPrompt = nullptr;  // retained while remembered
    bool m_bFirstTimer = true;
    int m_nTurnTimerSeconds = 0;
    int m_nTimeouts = 0;
    bool m_bAutoPlay = false;
    bool m_bBoxOpened = false;
    // An offer is shown only while it stands: no other view message has come since it, and
    // no later offer waits in the action queue behind it.
    bool m_bOfferStands = false;
    int m_nOffersQueued = 0;
    int m_nOffersShown = 0;
    int m_nDealt = 0;
    // The deal shows as many cards as the hand held when it started: a first card added to
    // the banker's hand meanwhile waits for its own animation.
    int m_nDealCards = 0;
    bool m_bDealFinished = false;
    bool m_bFirstCardWaiting = false;
    // For each stock count item queued and not yet shown, in order: whether it hides the timer.
    std::deque<bool> m_stockCountsEndingTurns;
    bool m_bConnectionLostShown = false;
    bool m_bHandedOver = false;
};
