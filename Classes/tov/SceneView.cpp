/*
 * Runs the visible half of the card table. View messages come into onLogicUpdata, which either
 * draws at once from the shared SceneData record or queues an item with the action view; when an
 * item ends, onActionOver makes the matching change to hand, timer or decision box. The player's
 * answers go back through sendViewMessage to the parent SceneControl. Offers, timeouts and auto
 * play are tracked by a few flags and counters that both directions touch, so the order of the
 * steps matters. The view must be built by init and given its record by setData before messages
 * mean anything, and after stopListening it counts as handed over and ignores them.
 */
#include "tov/SceneView.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <utility>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "engine/ActionComposite.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/TransitionKind.h"
#include "msgDispatch/MsgDispatch.h"
#include "protocol/GameProtocol.h"
#include "tov/CardView.h"
#include "tov/ChatUI.h"
#include "tov/GameGFMessageDeal.h"
#include "tov/HintCounter.h"
#include "tov/LevelChange.h"
#include "tov/OprationBox.h"
#include "tov/SceneControl.h"
#include "tov/SceneData.h"
#include "tov/TOVsound.h"
#include "tov/TableMessages.h"
#include "tov/TablePictures.h"
#include "tov/TimerView.h"
#include "tov/TrusteeLayer.h"
#include "tov/WinHintLayer.h"

namespace {

using engine::Vec2;

// The level notices of the global state that decide where a table goes.
constexpr int kLevelPromotion = 6;
constexpr int kLevelDemotion = 7;

// An operate code bit that offers a chi as well as OPERATE_CHI does.
constexpr uint8_t kOfferChiToo = 0x10;

// The hooks to other screens live in a function-local static, built at first use, so setScreens
// can install them before any table exists. Each hook may be empty, and its caller tests it before
// the call.
SceneView::Screens& screens()
{
    static SceneView::Screens installed;
    return installed;
}

MsgDispatch* dispatch() { return EntityMgr::instance()->getMsgDispatch(); }

// Level 0 also stands for a missing player record or a missing dispatcher; playAgain and
// notificationQuitGame both treat 0 as a player who has to go by way of the lobby.
int playerLevel()
{
    const tagGlobalUserData* player = g_GlobalUnits.getGolbalUserData();
    MsgDispatch* network = dispatch();
    return player && network ? network->getLevelbyScore(player->lGold) : 0;
}

}  // namespace

void SceneView::setScreens(Screens installed) { screens() = std::move(installed); }

SceneView* SceneView::create() { return finishCreate(new SceneView()); }

// The hand hint observers are registered in init and are not removed by onExit, so a table that
// was never handed over still has them here. The prompt is released because LeaveGame keeps its
// own reference to it.
SceneView::~SceneView()
{
    engine::NotificationCenter::instance().removeAllObservers(this);
    if (m_pOpenPrompt) m_pOpenPrompt->release();
}

// The window size has to be read first, since buildScreen places its children by it, and the
// observers come last, so that no hint notice is taken by a table that failed to build.
bool SceneView::init()
{
    if (!engine::Layer::init()) return false;
    m_window = engine::Director::instance().getWinSize();
    // The hints follow the hands this device has finished, which outlive this table.
    HintCounter::startTable();
    if (!buildScreen()) return false;
    observeHandHints();
    return true;
}

bool SceneView::buildScreen()
{
    engine::Sprite* background = table_picture::sprite("back.jpg");
    m_pCardView = CardView::create();
    m_pActionView = ActionView::create();
    if (!background || !m_pCardView || !m_pActionView) return false;
    background->setPosition(m_window.width / 2, m_window.height / 2);
    if (m_window.width != 854) background->setScale(1.2f);
    addChild(background, kBackgroundZOrder, kBackgroundTag);
    addChild(m_pCardView, kCardViewZOrder);
    m_pActionView->setOwner(this);
    addChild(m_pActionView, kActionViewZOrder);
    m_pActionView->showPaiDuiAnimate();
    if (!buildDecisionViews()) return false;
    m_pLevelChangeView = LevelChange::create();
    // The level change view is the one optional view among those made here: without it the table
    // still builds, so each use of the pointer tests it.
    if (m_pLevelChangeView) {
        m_pLevelChangeView->setVisible(false);
        // Closing a promotion shown after a drawn hand goes on to the next hand.
        m_pLevelChangeView->setResetTable([this] { ResetScence(); });
        addChild(m_pLevelChangeView, kLevelChangeZOrder);
    }

    if (!m_SeatPanels.build(*this)) return false;
    m_pGameEndView = GameEndView::create();
    m_pChatUI = ChatUI::create();
    if (!m_pGameEndView || !m_pChatUI) return false;
    m_pGameEndView->setOwner(this);
    m_pGameEndView->setVisible(false);
    addChild(m_pGameEndView, kGameEndZOrder);
    m_pChatUI->setPosition(0.5f * m_window.width, 0.55f * m_window.height);
    m_pChatUI->setVisible(false);
    addChild(m_pChatUI, kChatZOrder);
    // The table sees every touch after the views, and closes the chat panel on any.
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(false);
    setTouchEnabled(true);

    // Two hints share this place. showPlayHints turns one on and the other off, depending on
    // whether the player is past the beginner hands.
    const Vec2 hintPlace(0.73f * m_window.width, 0.555f * m_window.height);
    addHint("huaguohongxian.png", hintPlace, kSlidePastLineHintTag);
    addHint("qinghuadong.png", hintPlace, kPleaseSlideHintTag);
    addHint("hongxian.png", Vec2(0.5f * m_window.width, 0.52f * m_window.height), kPlayLineTag);
    addFinger();
    return true;
}

bool SceneView::buildDecisionViews()
{
    m_pTimerView = TimerView::TimerViewWith();
    m_pOprationBox = OprationBox::create();
    m_pTrusteeLayer = TrusteeLayer::intWith(Vec2(m_window.width / 2, m_window.height / 2));
    if (!m_pTimerView || !m_pOprationBox || !m_pTrusteeLayer) return false;
    m_pTimerView->setVisible(false);
    m_pTimerView->setEndCallback([this] { onTimerOver(); });
    addChild(m_pTimerView, kTimerZOrder);
    // Answers of the box pass through onBoxDecision and not straight to the logic, so that
    // m_bBoxOpened is cleared with them.
    m_pOprationBox->setDecisionSink([this](int logicMessage) { onBoxDecision(logicMessage); });
    m_pOprationBox->close(nullptr);
    addChild(m_pOprationBox, kOprationBoxZOrder);
    m_pTrusteeLayer->setVisible(false);
    m_pTrusteeLayer->setCancelCallback([this] { cannelAuto(); });
    addChild(m_pTrusteeLayer, kTrusteeZOrder);
    return true;
}

// A hint whose picture can't be loaded is simply left out; setHint looks hints up by tag and does
// nothing when the tag is missing.
void SceneView::addHint(const char* picture, const engine::Vec2& position, int tag)
{
    engine::Sprite* hint = table_picture::sprite(picture);
    if (!hint) return;
    hint->setPosition(position);
    hint->setVisible(false);
    addChild(hint, kHintZOrder, tag);
}

void SceneView::addFinger()
{
    engine::Sprite* finger = table_picture::sprite("outtips_finger.png");
    if (!finger) return;
    const float w = m_window.width, h = m_window.height;
    finger->setPosition(0.85f * w, 0.5f * h);
    finger->setVisible(false);
    addChild(finger, kHintZOrder, kFingerTag);
    // The finger moves for one second to (0.9w, 0.55h), jumps back to (0.85w, 0.4h), waits two
    // seconds and starts again. Only the first pass starts from 0.5h, where it was placed above.
    finger->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveTo::create(1, Vec2(0.9f * w, 0.55f * h)),
                                 engine::Place::create(Vec2(0.85f * w, 0.4f * h)), engine::DelayTime::create(2))));
    if (engine::ParticleSystem* trail = engine::ParticleSystem::create("tishi2.plist")) {
        const engine::Size size = finger->getContentSize();
        trail->setPosition(0.15f * size.width, 0.9f * size.height);
        finger->addChild(trail, -1);
    }
}

// The children are used without a test, so this may run only after init has succeeded. Until it
// has run, m_pSceneData is null and the message, timer and deal handlers return early.
void SceneView::setData(SceneData& data)
{
    m_pSceneData = &data;
    m_pCardView->setData(data);
    m_pActionView->setData(data);
    m_pOprationBox->setData(data);
}

// Null while the view has no parent or its parent is not a SceneControl; callers test for it.
SceneControl* SceneView::table() const { return dynamic_cast<SceneControl*>(getParent()); }

// --- listening -------------------------------------------------------------------------

void SceneView::observeHandHints()
{
    // These four last from init until stopListening or the destructor, unlike the two quit
    // notices, which come and go with onEnter and onExit.
    engine::NotificationCenter& centre = engine::NotificationCenter::instance();
    centre.addObserver(this, &SceneView::touchOutLine, notice::MSG_UI_OUT_CARD);
    centre.addObserver(this, &SceneView::touchInLine, notice::MSG_UI_OUT_CARD_DIS);
    centre.addObserver(this, &SceneView::touchOutLineCards, notice::MSG_UI_OUT_CARDS);
    centre.addObserver(this, &SceneView::touchInLineCards, notice::MSG_UI_OUT_CARDS_DIS);
}

// A table that was handed over must not hear quit notices again if it is entered once more, or it
// would answer for the table that replaced it.
void SceneView::onEnter()
{
    engine::Layer::onEnter();
    if (m_bHandedOver) return;
    engine::NotificationCenter& centre = engine::NotificationCenter::instance();
    centre.addObserver(this, &SceneView::notificationQuitGame, notice::MSG_UI_ANS_SIGOUT);
    centre.addObserver(this, &SceneView::notificationQuitGame, notice::MSG_UI_ANS_LEAVE_GAME);
}

void SceneView::onExit()
{
    engine::NotificationCenter& centre = engine::NotificationCenter::instance();
    centre.removeObserver(this, notice::MSG_UI_ANS_SIGOUT);
    centre.removeObserver(this, notice::MSG_UI_ANS_LEAVE_GAME);
    setBackKeyEnabled(false);
    engine::Layer::onExit();
}

// The back key works only once the table has fully come in, so a press during the transition can't
// leave it halfway.
void SceneView::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    if (!m_bHandedOver) setBackKeyEnabled(true);
}

void SceneView::onExitTransitionDidStart()
{
    stopListening();
    engine::Layer::onExitTransitionDidStart();
}

// Can run twice for one table: ResetScence and goToLobby call it before they change the scene, and
// the exit transition calls it again. Each step therefore has to bear repeating. Nothing here
// clears m_bHandedOver afterwards.
void SceneView::stopListening()
{
    m_bHandedOver = true;
    engine::NotificationCenter::instance().removeAllObservers(this);
    setBackKeyEnabled(false);
    unschedule(&SceneView::sendCardAnimate);
    unschedule(&SceneView::isRunBigWinnerAction);
    m_pActionView->stopListening();
    // A decision taken on the way out would answer for the next table.
    hideTimer();
}

// --- view messages ---------------------------------------------------------------------

bool SceneView::queue(int kind, bool shown) { return m_pActionView->oprationAction(kind, shown); }

// Keeps one flag for each LM_LEFT_CARD item the action view accepted, in the order queued; a
// refused item adds none, or the flags would slip against the items. A restored hand followed by a
// drawn card leaves [false, true]: the first count spares the timer and the second hides it.
void SceneView::queueStockCount(bool endsTurn)
{
    if (queue(LM_LEFT_CARD)) m_stockCountsEndingTurns.push_back(endsTurn);
}

void SceneView::showStockCount(uint8_t count)
{
    m_pCardView->ShowLeftCard(count);
    // A card taken from the stock ends the turn that was timed. The count of a dealt or restored
    // hand ends nothing: the server may already have asked for a card during the deal, and that
    // turn's timer must stay.
    const bool endsTurn = m_stockCountsEndingTurns.empty() || m_stockCountsEndingTurns.front();
    // One flag is used up for each count shown. With no flag left, the count is taken as one that
    // ends the turn.
    if (!m_stockCountsEndingTurns.empty()) m_stockCountsEndingTurns.pop_front();
    if (endsTurn) m_pTimerView->setVisible(false);
}

void SceneView::startAutoPlayIfDue()
{
    // Once the hand's end has taken the lock away, there is nothing left to play for.
    if (m_nTimeouts < kTimeoutsForAutoPlay || !m_pTrusteeLayer) return;
    // onTimerOver only counts timeouts; the switch to auto play happens here, at the next view
    // message. The counter goes back to 0 so that the switch isn't made again at every message,
    // and cannelAuto is what ends auto play.
    m_pTrusteeLayer->setVisible(true);
    m_pTrusteeLayer->resert();
    m_nTimeouts = 0;
    m_bAutoPlay = true;
    sendViewMessage(LOGIC_HIDE_FRAME);
}

void SceneView::offerQueued()
{
    // Only items the action view accepted are counted, because showOffer compares this count with
    // the number of offer items that have ended.
    if (queue(LM_OPERATE_NOTIFY)) ++m_nOffersQueued;
    m_bOfferStands = true;
}

void SceneView::offerOver()
{
    // The game has moved on: the offer shown, or still waiting for its turn, is answered or
    // gone, and no touch may answer it any more.
    m_bOfferStands = false;
    if (m_pOprationBox->isOpen()) m_pOprationBox->close(nullptr);
}

// The steps before the switch apply to every message. Auto play is switched on first, so that this
// message already meets it; then the mark of an open box is dropped, so that a later timeout
// doesn't pass on an old offer; then any message but a new offer withdraws the standing one. A
// message number out of range goes no further than that.
void SceneView::onLogicUpdata(int message)
{
    if (m_bHandedOver || !m_pSceneData) return;
    startAutoPlayIfDue();
    m_bBoxOpened = false;
    if (message != LM_OPERATE_NOTIFY) offerOver();
    if (message < 0 || message > LM_SCENE_END) return;
    if (WinHintLayer* hint = m_pCardView ? m_pCardView->winHint() : nullptr) hint->onViewMessage(message);
    SceneData& d = *m_pSceneData;
    switch (message) {
        case LM_GAME_START:
            TOVsound::gameBegain();
            m_pActionView->stopPaiDuiAnimate(false);
            m_pCardView->ShowPoolCard(true);
            m_nTableState = kStatePlaying;
            break;
        case LM_SCENE_END: m_nTableState = kStatePlaying; break;
        case LM_SCENE_FREE: m_nTableState = kStateFree; break;
        case LM_SCENE_HAND: showRestoredHand(); break;
        case LM_FIRST_CARD:
            // The first card can arrive while the hand is still being dealt. It is then only
            // noted, and the last step of sendCardAnimate queues it, so it never overtakes the
            // deal.
            if (m_bDealFinished) {
                queue(LM_FIRST_CARD);
            } else {
                m_bFirstCardWaiting = true;
            }
            break;
        case LM_SEND_CARD:
            queueStockCount(true);
            queue(LM_SEND_CARD, d.cbShowCard != 0);
            break;
        case LM_SUPPLE_CARD:
            queueStockCount(true);
            queue(LM_SUPPLE_CARD);
            // The supplied card is dealt with at once, since onActionOver does nothing for this
            // kind. The chi below works the same way, while peng, wei, ti and pao change the hand
            // only when their item ends.
            m_pCardView->suppleCardDeal(d.cbCurrentCard, d.wCurrentView);
            break;
        case LM_CHI:
        case LM_CHI_BI:
            queue(message);
            m_pCardView->chiCardDeal(d.ChiCardMessage, d.wCurrentView);
            break;
        case LM_DISCARD:
            // A clear flag means the card was taken, so there is no discard to show. With the flag
            // set, the row is redrawn when the item ends.
            if (d.cbDiscardFlag) queue(LM_DISCARD);
            break;
        case LM_SCENE_DISCARDS:
            // A restored table is drawn straight from the record for each seat, without queued
            // items; the weaves below are handled alike.
            for (uint16_t seat = 0; seat < VIEW_SEATS; ++seat) m_pCardView->refreshDisCard(seat, d.nDiscardCount[seat]);
            break;
        case LM_SCENE_WEAVES:
            for (uint16_t seat = 0; seat < VIEW_SEATS; ++seat)
                m_pCardView->reFreshWeave(seat, d.nWeaveCount[seat], d.WeaveItemArray[seat], d.nHuXi[seat]);
            break;
        case LM_GAME_END_DRAW:
        case LM_GAME_END:
            if (message == LM_GAME_END_DRAW && m_pTrusteeLayer) m_pTrusteeLayer->setVisible(false);
            if (m_pLevelChangeView) m_pLevelChangeView->setHuangOver(message == LM_GAME_END_DRAW);
            // A drawn hand has no settlement, but it is a hand finished all the same.
            if (message == LM_GAME_END_DRAW) countFinishedHand();
            queue(message);
            break;
        case LM_SCENE_START:
            m_pActionView->stopPaiDuiAnimate(true);
            m_pCardView->ShowPoolCard(true);
            break;
        case LM_LEFT_CARD: m_pCardView->ShowLeftCard(d.nLeftCardCount); break;
        case LM_NET_ERROR: showConnectionLost(); break;
        case LM_FIRST_GAME:
        case 3: break;
        case LM_OUT_CARD:
            // The server played for the local player (his time ran out): no second play.
            if (d.wCurrentView == VIEW_SEAT_ME) m_pCardView->setIsMyTurn(false);
            queue(message);
            break;
        case LM_OPERATE_NOTIFY: offerQueued(); break;
        // Other messages, such as the turn, the timer and the melds, only queue an item here;
        // their effect on the table comes in onActionOver.
        default: queue(message); break;
    }
}

// Serves a hand restored on reconnection and also the end of a normal deal. The cards are sorted
// before they are shown, and the stock count is queued as one that ends no turn.
void SceneView::showRestoredHand()
{
    SceneData& d = *m_pSceneData;
    queueStockCount(false);
    m_pCardView->sortHandCard(d.cbHandCardData, d.localHandLength());
    m_pCardView->showHandCard();
    sendViewMessage(LOGIC_SHOW_FRAME);
}

void SceneView::showConnectionLost()
{
    if (MsgDispatch* network = dispatch()) network->setGameStatus(false);
    // One prompt is enough, however often the check or a refused request tells it again.
    if (m_bConnectionLostShown) return;
    // The flag is set only if the prompt really opened, so after a failure the next report tries
    // again.
    m_bConnectionLostShown = openPrompt(kPromptConnectionLost, kConnectionPromptTag) != nullptr;
}

// Returns null, with a log line, when no hook is installed or the hook makes nothing. Otherwise
// the prompt becomes a child of the table; a caller that keeps the pointer beyond that needs its
// own reference, as LeaveGame takes.
engine::Node* SceneView::openPrompt(int kind, int tag)
{
    engine::Node* prompt =
        screens().makePrompt ? screens().makePrompt(Vec2(m_window.width / 2, m_window.height / 2), kind) : nullptr;
    if (!prompt) {
        engine::log("SceneView: prompt %d could not be shown", kind);
        return nullptr;
    }
    addChild(prompt, kPromptZOrder, tag);
    return prompt;
}

// --- the end of an item ----------------------------------------------------------------

void SceneView::onActionOver(int kind, uint8_t card, uint16_t seat, uint8_t count)
{
    // Runs when a queued item has ended. The values come with the item and not from the record,
    // which may have moved on since it was queued. For LM_LEFT_CARD, card holds the stock count
    // and not a card.
    if (!m_pSceneData) return;
    switch (kind) {
        case LM_TIMER:
            // Only the first timer of this table runs for kFirstTimerSeconds; later ones get
            // kLaterTimerSeconds.
            m_nTurnTimerSeconds = m_bFirstTimer ? kFirstTimerSeconds : kLaterTimerSeconds;
            m_bFirstTimer = false;
            m_pTimerView->resertTimer(static_cast<uint32_t>(m_nTurnTimerSeconds), seat);
            m_pTimerView->setVisible(true);
            break;
        case LM_FIRST_CARD:
            if (seat == VIEW_SEAT_ME) {
                showPlayHints(true);
            } else {
                setHint(kSlidePastLineHintTag, false);
                setHint(kPlayLineTag, false);
            }
            m_pCardView->addFirstCard(card, seat);
            break;
        case LM_OUT_CARD:
            setHint(kSlidePastLineHintTag, false);
            setHint(kPlayLineTag, false);
            setHint(kPleaseSlideHintTag, false);
            // Only a player still in the beginner hands loses the timer here; for others it stays
            // until something else hides it.
            if (!HintCounter::isPastBeginnerHands()) m_pTimerView->setVisible(false);
            if (seat == VIEW_SEAT_ME) m_pCardView->setIsMyTurn(false);
            m_pCardView->outCardDeal(card, seat);
            break;
        case LM_OPERATE_NOTIFY: showOffer(); break;
        case LM_MY_TURN:
            showPlayHints(false);
            // Under auto play the local turn is answered without waiting for a touch, but a card
            // is played only if the record still shows the server waiting for one from this seat.
            if (m_bAutoPlay && seat == VIEW_SEAT_ME) {
                m_pTimerView->setVisible(false);
                if (waitsForPlayersCard()) m_pCardView->atocmaticOutCard();
            } else if (m_pSceneData->cbWaitOutCard) {
                // A turn the server has already played for the player is not his any more.
                m_pCardView->setIsMyTurn(true);
            }
            break;
        case LM_PENG:
        case LM_WEI:
        case LM_CHOUWEI:
        case LM_TI:
        case LM_PAO:
            m_pOprationBox->close(nullptr);
            meldLeavesHand(kind, card, seat);
            break;
        case LM_CHI:
        // The cards of a chi were already handled when the message came in, so only the box is
        // left to close.
        case LM_CHI_BI: m_pOprationBox->close(nullptr); break;
        case LM_DISCARD: m_pCardView->refreshDisCard(seat, count); break;
        case LM_GAME_END:
            // Taking the layer away also stops startAutoPlayIfDue from switching auto play on
            // after the hand. The settlement follows after a delay, and the settling state means
            // the back key no longer asks before leaving.
            removeTrusteeLayer();
            hideTimer();
            scheduleOnce(&SceneView::isRunBigWinnerAction, kSettlementDelay);
            m_nTableState = kStateSettling;
            break;
        case LM_LEFT_CARD: showStockCount(card); break;
        default: break;
    }
}

// Every offer item that ends is counted, shown or not. With two offers queued, the first to end
// gives 1 >= 2 and is dropped; the second gives 2 >= 2 and is shown, provided no other message has
// withdrawn it in the meantime.
void SceneView::showOffer()
{
    // Only the latest offer, and only while the game waits for its answer.
    const bool current = ++m_nOffersShown >= m_nOffersQueued && m_bOfferStands;
    if (!current) return;
    // Under auto play the box stays shut and the offer is passed at once.
    if (m_bAutoPlay) {
        m_nTimeouts = 0;
        sendViewMessage(LOGIC_PASS);
        return;
    }
    // Set before the buttons are known, so an offer that lights none of them is still answered
    // with a pass when the timer runs out.
    m_bBoxOpened = true;
    const uint8_t code = m_pSceneData->cbOperateCode;
    // Either bit is enough: a code of 0x10 alone offers a chi although the OPERATE_CHI bit is
    // clear.
    const bool chi = code & (protocol::OPERATE_CHI | kOfferChiToo);
    const bool peng = code & protocol::OPERATE_PENG;
    const bool hu = code & protocol::OPERATE_HU;
    m_pOprationBox->setButtonStatus(chi, peng, hu);
    if (chi || peng || hu) m_pOprationBox->actionIn();
}

void SceneView::onBoxDecision(int logicMessage)
{
    // Cleared before the answer is sent; otherwise the timer running out afterwards would send a
    // pass on top of the player's own decision.
    m_bBoxOpened = false;
    sendViewMessage(logicMessage);
}

bool SceneView::waitsForPlayersCard() const
{
    // A turn the server has already played for the player (his time ran out there first) is
    // not his any more: a card played now would be shown but never be on the table.
    return m_pSceneData->cbWaitOutCard && m_pSceneData->wCurrentView == VIEW_SEAT_ME;
}

void SceneView::removeTrusteeLayer()
{
    if (!m_pTrusteeLayer) return;
    m_pTrusteeLayer->removeFromParent();
    // The pointer must be nulled, since the layer may be gone once it leaves its parent. Later
    // uses test it.
    m_pTrusteeLayer = nullptr;
}

// A player past the beginner hands gets the short sliding hint, with the finger only on the first
// card; a beginner gets the play line and the hint to slide past it.
void SceneView::showPlayHints(bool firstCard)
{
    const bool learnt = HintCounter::isPastBeginnerHands();
    if (firstCard && learnt) setHint(kFingerTag, true);
    setHint(kPleaseSlideHintTag, learnt);
    setHint(kSlidePastLineHintTag, !learnt);
    setHint(kPlayLineTag, !learnt);
}

void SceneView::setHint(int tag, bool shown)
{
    if (engine::Node* hint = getChildByTag(tag)) hint->setVisible(shown);
}

void SceneView::actionOnhuxi(uint16_t seat, int weaveCount, const tagWeaveItem* weaves, int huXi)
{
    if (isViewSeat(seat)) m_pCardView->reFreshWeave(seat, weaveCount, weaves, huXi);
}

void SceneView::actionOnCard(int kind, uint8_t card, uint16_t seat)
{
    m_pOprationBox->close(nullptr);
    meldLeavesHand(kind, card, seat);
}

// The hand change for a meld, shared by items that end and by direct calls of actionOnCard. LM_WEI
// and LM_CHOUWEI are handled alike, and a kind that isn't listed changes nothing.
void SceneView::meldLeavesHand(int kind, uint8_t card, uint16_t seat)
{
    switch (kind) {
        case LM_PENG: m_pCardView->penCardDeal(card, seat); break;
        case LM_WEI:
        case LM_CHOUWEI: m_pCardView->weiCardDeal(card, seat); break;
        case LM_TI: m_pCardView->tiCardDeal(card, seat); break;
        case LM_PAO: m_pCardView->paoCardDeal(card, seat); break;
        default: break;
    }
}

// Closes the decision box as well as hiding the timer, but leaves m_bBoxOpened as it is;
// closeOprationBox relies on that when it reads the flag afterwards.
void SceneView::hideTimer()
{
    m_pOprationBox->close(nullptr);
    m_pTimerView->setVisible(false);
}

// Sends a pass only if an offer was still open, so calling it without one just clears the screen.
void SceneView::closeOprationBox()
{
    hideTimer();
    if (!m_bBoxOpened) return;
    m_bBoxOpened = false;
    sendViewMessage(LOGIC_PASS);
}

void SceneView::refreshCardInfo() { m_pCardView->refreshCardInfo(); }

// --- the hand view's hints -------------------------------------------------------------

void SceneView::touchOutLine(engine::Ref*)
{
    setHint(kSlidePastLineHintTag, false);
    setHint(kFingerTag, false);
    setHint(kPlayLineTag, false);
}

void SceneView::touchInLine(engine::Ref*)
{
    setHint(kSlidePastLineHintTag, true);
    setHint(kFingerTag, true);
    setHint(kPlayLineTag, true);
}

void SceneView::touchOutLineCards(engine::Ref*)
{
    // Unlike touchOutLine, this pair of handlers works on the sliding hint and leaves the play
    // line as it is.
    setHint(kPleaseSlideHintTag, false);
    setHint(kFingerTag, false);
}

void SceneView::touchInLineCards(engine::Ref*)
{
    setHint(kPleaseSlideHintTag, true);
    setHint(kFingerTag, true);
}

// --- requests of the views -------------------------------------------------------------

void SceneView::sendViewMessage(int logicMessage)
{
    // Without a SceneControl as parent the message is silently dropped.
    if (SceneControl* control = table()) control->sendLogicMessage(logicMessage);
}

void SceneView::cannelAuto()
{
    // Starting again from 0 means the player has to miss the full number of turns before auto play
    // returns.
    m_nTimeouts = 0;
    m_bAutoPlay = false;
    if (m_pTrusteeLayer) m_pTrusteeLayer->setVisible(false);
    sendViewMessage(LOGIC_SHOW_FRAME);
}

void SceneView::onTimerOver()
{
    if (m_bHandedOver || !m_pSceneData) return;
    // A card the server still waits for comes before an open offer. Both cases count towards auto
    // play; a timer that ends with nothing to decide, such as one for another seat, only goes away
    // and counts for nothing.
    if (m_pCardView->getIsMyTurn() && waitsForPlayersCard()) {
        hideTimer();
        m_pCardView->atocmaticOutCard();
        ++m_nTimeouts;
    } else if (m_bBoxOpened) {
        closeOprationBox();
        ++m_nTimeouts;
    } else {
        hideTimer();
    }
}

// --- the deal --------------------------------------------------------------------------

void SceneView::startSendCard()
{
    if (m_bHandedOver || !m_pSceneData) return;
    m_nDealt = 0;
    m_bDealFinished = false;
    m_nDealCards = m_pSceneData->localHandLength();
    // As many steps as cards: the last one ends the deal. A deal started again starts afresh
    // (scheduling it anew would keep the old count of steps).
    const unsigned steps = static_cast<unsigned>(std::max(m_nDealCards, 1));
    unschedule(&SceneView::sendCardAnimate);
    // The last argument is the number of repeats after the first call. A hand of 20 gives 20
    // steps, so 19 repeats; an empty hand is raised to 1 step, which goes straight to the end of
    // the deal.
    schedule(&SceneView::sendCardAnimate, kDealStepSeconds, steps - 1);
}

void SceneView::sendCardAnimate(float)
{
    // With 20 cards, steps 1 to 19 each show that many cards from the record; step 20 fails the
    // test below and shows the whole hand, sorted, through showRestoredHand.
    SceneData& d = *m_pSceneData;
    ++m_nDealt;
    if (m_nDealt < m_nDealCards) {
        m_pCardView->sendOneCardAction();
        // A figure counted down for show, not the record's count. The deal ends on
        // kStockAfterDeal, and showRestoredHand then queues the stock count item.
        m_pCardView->ShowLeftCard(kDealStockStart - m_nDealt);
        m_pCardView->setHandCardDate(d.cbHandCardData, m_nDealt);
        m_pCardView->showHandCard();
        TOVsound::SendCardMusic();
        m_bDealFinished = false;
        return;
    }
    // Set before the logic hears that the deal is over, so a first card that arrives from now on
    // is queued directly.
    m_bDealFinished = true;
    unschedule(&SceneView::sendCardAnimate);
    sendViewMessage(LOGIC_DEAL_OVER);
    m_pCardView->ShowLeftCard(kStockAfterDeal);
    showRestoredHand();
    m_nDealt = 0;
    // Queued after showRestoredHand, so the stock count of the dealt hand comes ahead of the first
    // card.
    if (m_bFirstCardWaiting) {
        m_bFirstCardWaiting = false;
        queue(LM_FIRST_CARD);
    }
}

// --- seats -----------------------------------------------------------------------------

void SceneView::SetUserState(uint8_t status, uint16_t seat, const std::string& face, const tagUserData& user,
                             uint32_t userId)
{
    if (m_pSceneData) m_SeatPanels.SetUserState(status, seat, face, user, userId, *m_pSceneData);
}

// --- leaving ---------------------------------------------------------------------------

engine::Node* SceneView::leavePrompt() const
{
    // A prompt closed by its own buttons leaves its parent.
    return m_pOpenPrompt && m_pOpenPrompt->getParent() ? m_pOpenPrompt : nullptr;
}

void SceneView::LeaveGame()
{
    // The leave button and the back key share one prompt.
    if (leavePrompt()) return;
    // The extra reference keeps the pointer valid after the prompt has left its parent, which
    // leavePrompt needs in order to ask for that parent. If no prompt could be opened the pointer
    // is null, and the next press tries again.
    engine::assignRetained(m_pOpenPrompt, openPrompt(kPromptLeaveGame, kLeavePromptTag));
}

void SceneView::keyBackClicked()
{
    // leftReplay doesn't just test, it leaves the replay, so it has to stay last in this
    // condition.
    if (m_bHandedOver || leavePrompt() || leftReplay()) return;
    if (m_nTableState == kStatePlaying) {
        LeaveGame();
        return;
    }
    if (m_nBackKeyMode == kBackKeyTable) {
        if (MsgDispatch* network = dispatch()) {
            network->closeGameSocket();
            network->closeLoginSocket();
        }
        tagSigOutObj quit;
        quit.cbConfirm = 1;
        // The table answers its own notice: notificationQuitGame hears it as a confirmed quit and
        // goes to the lobby. The payload lives on the stack and is good only during this call.
        engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_SIGOUT, &quit);
        hideLevelChange();
    } else if (m_nBackKeyMode == kBackKeyLevelChange) {
        // The first press only closes the level notice and puts the key back in table mode; the
        // next one leaves.
        hideLevelChange();
        m_nBackKeyMode = kBackKeyTable;
    }
}

void SceneView::notificationQuitGame(engine::Ref* payload)
{
    // The prompt is let go whatever the answer was. A null payload or a cbConfirm of 0 means the
    // player stays.
    engine::assignRetained(m_pOpenPrompt, static_cast<engine::Node*>(nullptr));
    engine::log("notificationQuitGame");
    const auto* answer = static_cast<const tagSigOutObj*>(payload);
    if (!answer || answer->cbConfirm == 0) return;
    const int notice = g_GlobalUnits.m_nLevelNoticeKind;
    // A demotion gives source 1 and a promotion 0, whatever the level is. With any other notice
    // the level decides: 0 gives 1, and a higher level gives 0.
    const bool levelHint = notice == kLevelDemotion || (notice != kLevelPromotion && playerLevel() == 0);
    goToLobby(levelHint ? 1 : 0);
}

// A replay's table goes back to where the replay was opened from, instead of to the lobby or to
// another hand.
bool SceneView::leftReplay()
{
    // True means the table has already been left and the caller must stop there. Listening ends
    // before leaveReplay, so nothing reaches this table while the scene changes.
    SceneControl* control = table();
    if (!control || !control->isReplay()) return false;
    stopListening();
    control->leaveReplay();
    return true;
}

// Only a hand played here counts towards the hints' hand count; a replayed one does not.
void SceneView::countFinishedHand()
{
    SceneControl* control = table();
    if (!control || !control->isReplay()) HintCounter::countFinishedHand();
}

void SceneView::goToLobby(int fromSource)
{
    if (m_bHandedOver || leftReplay()) return;
    if (MsgDispatch* network = dispatch()) network->closeGameSocket();
    // Checked before stopListening, so a table with nowhere to go stays on screen and keeps
    // listening.
    if (!screens().openLobby) {
        engine::log("SceneView: no lobby to go back to");
        return;
    }
    stopListening();
    screens().openLobby(fromSource);
}

void SceneView::createANewGame() { goToLobby(1); }

void SceneView::ResetScence()
{
    if (m_bHandedOver || leftReplay()) return;
    if (m_nSourceScene == 1) {
        // The mark is used once: it sends the player to the lobby instead of to another hand.
        m_nSourceScene = 0;
        goToLobby(0);
        return;
    }
    // The next table is built before this one stops listening, so if that fails the current table
    // stays in use.
    SceneControl* next = SceneControl::create();
    if (!next) {
        engine::log("SceneView: the next hand's table could not be built");
        return;
    }
    stopListening();
    std::mt19937 random(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    sceneAnimate(static_cast<int>(random() % engine::kTransitionKindCount), kTransitionSeconds, next);
    // A connection that is down shows its prompt on the new table, the one that stays.
    next->requestNextHand();
}

void SceneView::playAgain()
{
    const int notice = g_GlobalUnits.m_nLevelNoticeKind;
    // A promotion always goes on to the next hand and a demotion always to the lobby. With any
    // other notice, a level other than 0 plays on.
    if (notice == kLevelPromotion || (notice != kLevelDemotion && playerLevel() != 0)) {
        ResetScence();
    } else {
        createANewGame();
    }
}

// An index that names no transition still changes the scene, only without an effect.
void SceneView::sceneAnimate(int kind, float duration, engine::Scene* scene)
{
    engine::TransitionKind transition;
    if (transitionKindFromIndex(kind, transition)) {
        engine::Director::instance().replaceScene(scene, transition, duration);
    } else {
        engine::Director::instance().replaceScene(scene);
    }
}

// --- the settlement --------------------------------------------------------------------

void SceneView::isRunBigWinnerAction(float)
{
    GameGFMessageDeal* frameMessages = GameGFMessageDeal::game;
    // A completed task has its reward shown first; the settlement then follows by way of
    // runTaskWishAction. Without a frame message handler the settlement comes at once.
    if (frameMessages && frameMessages->getTaskComplete()) {
        runTaskWishAction();
    } else {
        showGameEnd();
    }
}

void SceneView::runTaskWishAction()
{
    // The handler is used without a test because isRunBigWinnerAction, the caller, has just found
    // it non-null.
    GameGFMessageDeal::game->showBigWinnerView();
    runAction(engine::Sequence::create(engine::DelayTime::create(kTaskRewardSeconds),
                                       engine::CallFunc::create(this, &SceneView::showGameEnd)));
}

void SceneView::showGameEnd()
{
    // This may come from a delayed action, by which time the table may have been handed over; the
    // hand must then be neither counted nor shown.
    if (m_bHandedOver) return;
    if (GameGFMessageDeal* frameMessages = GameGFMessageDeal::game) frameMessages->hideBigWinnerView();
    countFinishedHand();
    m_pGameEndView->setData(m_pSceneData);
    m_pGameEndView->setVisible(true);
    m_pGameEndView->actionOut();
}

// --- the views over the table ----------------------------------------------------------

void SceneView::showLevelChange()
{
    if (!m_pLevelChangeView) return;
    LevelChange::m_fromView = 0;
    m_pLevelChangeView->ShowChangeLevel();
}

void SceneView::hideLevelChange()
{
    if (m_pLevelChangeView) m_pLevelChangeView->setVisible(false);
}

void SceneView::ShowChat()
{
    if (m_pChatUI->isVisible())
        m_pChatUI->actionOut();
    else
        m_pChatUI->actionIn();
}

bool SceneView::onTouchBegan(engine::Touch*)
{
    if (m_pChatUI->isVisible()) m_pChatUI->actionOut();
    // Returning false leaves the touch unclaimed, so it is free for others and this table gets no
    // moves or end for it.
    return false;
}

bool SceneView::openGiftBox(bool noResultWaiting)
{
    SceneControl* control = table();
    // Needs both a SceneControl and an installed hook. The caller learns from false that no box
    // was opened.
    engine::Node* box = control && screens().makeGiftBox ? screens().makeGiftBox(noResultWaiting, *control) : nullptr;
    if (!box) return false;
    addChild(box, kGiftBoxZOrder, kGiftBoxTag);
    return true;
}

bool SceneView::takeGiftBoxOpened()
{
    SceneControl* control = table();
    if (!control || !control->getGiftBoxOpened()) return false;
    // Reading the flag also clears it, so one opening of the box is reported only once.
    control->setGiftBoxOpened(false);
    return true;
}
