/*
 * Plays the events of a hand one after another as animations with sound. oprationAction copies
 * what an event needs from the scene data into an ActionItem and queues it; the timer tick
 * runActionControl takes the front item once nothing is running and the wait is over, and
 * runNextAction starts the animation for its kind. The last callback of that animation clears
 * m_pRunning, sets m_bIdle and reports to the owner. These two members change together: an item
 * that is started but not released blocks the queue. A pending gift box interrupts this path,
 * holding back the report of a win or the step after a drawn hand.
 */
#include "tov/ActionView.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/ScreenHelpers.h"
#include "engine/ActionCamera.h"
#include "engine/ActionComposite.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "msgDispatch/MsgDispatch.h"
#include "protocol/GameProtocol.h"
#include "tov/ActionPlaces.h"
#include "tov/SceneData.h"
#include "tov/TOVsound.h"
#include "tov/TableMessages.h"
#include "tov/TablePictures.h"

namespace {

using engine::Vec2;
namespace places = action_places;

// The level notices that decide where a table goes after a drawn hand.
constexpr int kLevelPromotion = 6;
constexpr int kLevelDemotion = 7;
// GameEndMessage: the winner's chair, and the word whose bit 0 marks a win on a card the
// winner drew himself.
constexpr size_t kWinnerChairOffset = 2;
constexpr size_t kWinKindOffset = 94;

// Scales shared by the animations: a drawn card grows from 0.2 to 0.8, and meld cards and flying
// discards shrink from 0.8 or full size to 0.3.
constexpr float kDrawScale = 0.2f;
constexpr float kShownScale = 0.8f;
constexpr float kMeldShrink = 0.3f;
constexpr float kFirstCardHold = 2.0f;
constexpr float kWinMarkSeconds = 2.5f;
constexpr float kMeldHold = 0.8f;
constexpr float kMeldMove = 0.05f;

constexpr engine::Color3B kPileTextColour(2, 133, 158);
constexpr engine::Color3B kCellScoreColour(164, 213, 230);
constexpr engine::Color3B kNoticeTextColour(167, 103, 39);
constexpr engine::Color3B kNoticeNumberColour(255, 242, 0);

// Counts on the meld messages lying together between LM_PENG and LM_PAO. A message given a value
// inside that range would be queued and animated as a meld.
bool isMeld(int kind) { return kind >= LM_PENG && kind <= LM_PAO; }
bool isChi(int kind) { return kind == LM_CHI || kind == LM_CHI_BI; }

// The kinds whose item belongs to a seat at the table.
bool needsSeat(int kind)
{
    switch (kind) {
        case LM_MY_TURN:
        case LM_GAME_END_DRAW:
        case LM_LEFT_CARD:
        case LM_GIFT_BOX: return false;
        default: return true;
    }
}

bool isQueuedKind(int kind)
{
    // A kind added here also needs a case in runNextAction, whose default branch treats what it
    // gets as a meld.
    switch (kind) {
        case LM_TIMER:
        case LM_FIRST_CARD:
        case LM_OUT_CARD:
        case LM_SEND_CARD:
        case LM_OPERATE_NOTIFY:
        case LM_SUPPLE_CARD:
        case LM_MY_TURN:
        case LM_DISCARD:
        case LM_GAME_END_DRAW:
        case LM_GAME_END:
        case LM_LEFT_CARD:
        case LM_GIFT_BOX: return true;
        default: return isMeld(kind);
    }
}

uint16_t readWord(const uint8_t* bytes, size_t offset)
{
    // Low byte first: the bytes 0x34, 0x12 give 0x1234. There is no length to check against, so
    // offset + 1 must lie inside the buffer.
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// The number a card's name is spoken by: its value for a small card, ten more for a big one.
int voiceOf(uint8_t card)
{
    // A small seven gives 7 and a big seven 17; a code that is no card gives 0.
    if (!isValidCard(card)) return 0;
    return isBigCard(card) ? 10 + cardValue(card) : cardValue(card);
}

engine::FiniteTimeAction* call(std::function<void()> callback) { return engine::CallFunc::create(std::move(callback)); }

// A particle effect of the table's assets; null (logged by the engine) when it is missing.
engine::ParticleSystem* effect(const char* file)
{
    engine::ParticleSystem* system = engine::ParticleSystem::create(file);
    // The effect leaves its parent when its particles are done, so callers add it and keep no
    // pointer.
    if (system) system->setAutoRemoveOnFinish(true);
    return system;
}

// The cards a meld shows, first to last: face pictures, or the face-down one.
std::vector<std::string> meldPictures(const ActionItem& item)
{
    const std::string face = table_picture::outCard(item.cbCard);
    const std::string back = table_picture::kOutCardBack;
    // The kinds with fixed pictures return here; a chi falls through, as its pictures come from
    // the groups in cbChiCards.
    switch (item.nKind) {
        case LM_PENG: return {face, face, face};
        case LM_WEI: return {back, back, back};
        case LM_CHOUWEI: return {face, back, back};
        case LM_TI: return {face, back, back, back};
        case LM_PAO: return {face, face, face, face};
        default: break;
    }
    std::vector<std::string> pictures;
    // cbCount comes from a message, and cbChiCards has room for only three groups.
    const int groups = std::min<int>(item.cbCount, ActionItem::kChiGroups);
    for (int g = 0; g < groups; ++g) {
        uint8_t group[3] = {item.cbChiCards[3 * g], item.cbChiCards[3 * g + 1], item.cbChiCards[3 * g + 2]};
        // The card taken leads its group.
        uint8_t* taken = std::find(group, group + 3, item.cbCard);
        // With 5 taken, the group 3, 4, 5 is shown as 5, 4, 3. A group without the taken card
        // keeps its order.
        if (taken != group + 3) std::swap(group[0], *taken);
        for (uint8_t card : group) pictures.push_back(table_picture::outCard(card));
    }
    return pictures;
}

// How a meld's cards travel: for b >= 2 (and a meld of at most four cards) through a stop
// near the seat, first taking the cards out of the local hand.
int meldTravel(const ActionItem& item, int cardsShown)
{
    // A chi of one group shows 3 cards and gives 2, so it goes by way of the stop. Two groups give
    // 5, but their six cards exceed the four-card limit and go straight to their columns.
    switch (item.nKind) {
        case LM_WEI:
        case LM_CHOUWEI: return 2;
        case LM_CHI:
        case LM_CHI_BI: return cardsShown - 1;
        default: return item.cbCount;
    }
}

}  // namespace

ActionView* ActionView::create() { return finishCreate(new ActionView()); }

// Drops registrations that are still held, so no notice is delivered to a view that is gone.
ActionView::~ActionView() { engine::NotificationCenter::instance().removeAllObservers(this); }

bool ActionView::init()
{
    if (!engine::Layer::init()) return false;
    m_window = engine::Director::instance().getWinSize();
    m_pFlipCard = table_picture::sprite(table_picture::kOutCardBack);
    // The view cannot exist without this sprite: the drawing methods use m_pFlipCard without
    // testing it.
    if (!m_pFlipCard) return false;
    m_pFlipCard->setPosition(m_window.width / 2, m_window.height / 2);
    m_pFlipCard->setVisible(false);
    addChild(m_pFlipCard, kFlipCardZOrder);
    // This tick is the only thing that takes items out of the queue.
    schedule(&ActionView::runActionControl, kTickSeconds);
    m_random.seed(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    buildNoticeBox();
    // Set last, so onEnter registers observers only for a view whose setup succeeded.
    m_bListening = true;
    return true;
}

// --- notifications ---------------------------------------------------------------------

void ActionView::onEnter()
{
    engine::Layer::onEnter();
    // Observers are removed in onExit and put back here, as long as stopListening has not cleared
    // the flag.
    if (m_bListening) startListening();
}

void ActionView::onExit()
{
    // The flag m_bListening is left alone, so a view that enters again picks up its notices again.
    engine::NotificationCenter::instance().removeAllObservers(this);
    engine::Layer::onExit();
}

void ActionView::onExitTransitionDidStart()
{
    // From the start of the transition out, no further item begins and a later onEnter does not
    // register again.
    stopListening();
    engine::Layer::onExitTransitionDidStart();
}

void ActionView::startListening()
{
    engine::NotificationCenter& centre = engine::NotificationCenter::instance();
    centre.addObserver(this, &ActionView::onDropPoint, notice::MSG_UI_ANS_OUT_POS);
    centre.addObserver(this, &ActionView::onBigWinner, notice::MS_UI_BIGWINNER);
}

void ActionView::stopListening()
{
    m_bListening = false;
    engine::NotificationCenter::instance().removeAllObservers(this);
    // Without the tick, items already queued stay where they are. An animation in progress is not
    // stopped by this.
    unschedule(&ActionView::runActionControl);
}

void ActionView::onDropPoint(engine::Ref* payload)
{
    // The hand view reuses its one payload for every play: the point is copied, not kept.
    if (const auto* position = static_cast<const tagCardPos*>(payload)) m_dropPoint = position->dropPoint;
}

void ActionView::onBigWinner(engine::Ref* payload)
{
    const auto* winner = static_cast<const tagBigWinnerNotice*>(payload);
    // The number label is missing when the notice box or the label itself could not be built.
    if (!winner || !m_pNoticeNumber) return;
    // The notice may fill its field without a terminator.
    const auto* text = winner->cbNotice;
    // Bounding the length by the field size keeps the scan inside cbNotice when it is filled to
    // the end.
    const size_t length = strnlen(reinterpret_cast<const char*>(text), sizeof winner->cbNotice);
    std::string digits;
    // Only the digits survive: "No. 12" becomes "12", and a text without digits empties the label.
    for (size_t i = 0; i < length; ++i)
        if (text[i] >= '0' && text[i] <= '9') digits.push_back(static_cast<char>(text[i]));
    m_pNoticeNumber->setString(digits);
}

// --- queueing --------------------------------------------------------------------------

bool ActionView::oprationAction(int kind, bool shown)
{
    // The result tells the caller whether the event was queued; false means no animation and no
    // report will follow for it.
    if (!m_pSceneData || !isQueuedKind(kind)) return false;
    ActionItem item = makeItem(kind, shown);
    // The seat later picks positions and array entries, so a seat kind without a view seat is
    // turned away. Kinds such as LM_LEFT_CARD pass without one.
    if (needsSeat(kind) && !isViewSeat(item.wSeat)) {
        engine::log("ActionView: view message %d for seat %d not shown", kind, item.wSeat);
        return false;
    }
    // Kept when queued, not when played. runNextAction takes the card from here for a win that
    // arrives without one.
    if (kind == LM_WEI || kind == LM_CHOUWEI || kind == LM_TI || kind == LM_PAO) m_pLastMeld = item;
    // The win a gift box queues once the player has opened it: the box's item is over.
    if (kind == LM_GAME_END && m_bAwaitingGiftBox) {
        // An opened gift box has no animation whose end would release its item. Without this
        // release the win would wait behind it and never start.
        m_bAwaitingGiftBox = false;
        m_pRunning.reset();
        m_bIdle = true;
    }
    m_queue.push_back(item);
    return true;
}

ActionItem ActionView::makeItem(int kind, bool shown) const
{
    // The values are copied now because the scene data may describe a later moment by the time the
    // item is played.
    const SceneData& d = *m_pSceneData;
    ActionItem item;
    item.nKind = kind;
    // The first card is the banker's. It may be queued only once the deal has ended, when the
    // turn has moved on already.
    item.wSeat = kind == LM_DISCARD ? d.wLastDiscardView : kind == LM_FIRST_CARD ? d.wBankerView : d.wCurrentView;
    item.wOriginSeat = d.wCardOwnerView;
    item.wGender = d.wCurrentGender;
    // A default that a chi replaces with its number of groups and a discard with the seat's
    // discard count.
    item.cbCount = static_cast<uint8_t>(d.nActionCardCount);
    // In ChiCardMessage byte 2 is the card taken, byte 3 the number of groups, and the groups
    // follow from byte 4, three cards each. The nine bytes are copied for other kinds too, but
    // only a chi reads them.
    std::copy(d.ChiCardMessage + 4, d.ChiCardMessage + 4 + sizeof item.cbChiCards, item.cbChiCards);
    switch (kind) {
        // cbCard also carries numbers that are no cards: the countdown here, the operate code and
        // the stock count below.
        case LM_TIMER: item.cbCard = static_cast<uint8_t>(d.nCountdown); break;
        case LM_FIRST_CARD: item.cbCard = d.cbFirstCard; break;
        case LM_OUT_CARD:
        case LM_SEND_CARD:
        case LM_SUPPLE_CARD: item.cbCard = d.cbCurrentCard; break;
        case LM_OPERATE_NOTIFY: item.cbCard = d.cbOperateCode; break;
        case LM_PENG: item.cbCard = d.cbPengCard; break;
        case LM_CHI:
        case LM_CHI_BI:
            item.cbCard = d.ChiCardMessage[2];
            item.cbCount = d.ChiCardMessage[3];
            break;
        case LM_WEI:
        case LM_CHOUWEI: item.cbCard = d.cbWeiCard; break;
        case LM_TI: item.cbCard = d.cbTiCard; break;
        case LM_PAO: item.cbCard = d.cbPaoCard; break;
        case LM_DISCARD: item.cbCard = d.cbLastDiscardCard; break;
        // A 0 here means the message names no winning card; runNextAction then falls back on the
        // last meld.
        case LM_GAME_END: item.cbCard = d.GameEndMessage[1]; break;
        case LM_LEFT_CARD: item.cbCard = static_cast<uint8_t>(d.nLeftCardCount); break;
        default: break;
    }
    // Done after the switch so that it overrides whichever source supplied the card.
    if (!shown) item.cbCard = 0;
    // The seat indexes the scene arrays, so this test has to come first. An item without a seat
    // keeps zero hu xi and no weaves.
    if (isViewSeat(item.wSeat)) {
        const uint16_t seat = item.wSeat;
        if (kind == LM_DISCARD) item.cbCount = static_cast<uint8_t>(d.nDiscardCount[seat]);
        item.nHuXi = d.nHuXi[seat];
        // WeaveItemArray has MAX_WEAVES entries, and later loops and column positions rely on the
        // count staying within them.
        item.nWeaveCount = std::clamp(d.nWeaveCount[seat], 0, static_cast<int>(MAX_WEAVES));
        std::copy(d.WeaveItemArray[seat], d.WeaveItemArray[seat] + MAX_WEAVES, item.WeaveItemArray);
    }
    return item;
}

// --- the sequencer ---------------------------------------------------------------------

void ActionView::runActionControl(float elapsed)
{
    // The clock also runs during an animation. The end callbacks therefore add their pause to the
    // current m_dElapsed: a card that ends at 0.4 with a pause of 0.6 sets m_dWait to 1.0, and the
    // next item starts once the clock passes 1.0 plus kItemMargin.
    m_dElapsed += elapsed;
    // The margin is a strict "more than": an exact tick count must not start an item early.
    constexpr double kTolerance = 1e-4;
    if (m_queue.empty() || !m_bIdle || m_dElapsed - m_dWait <= kItemMargin + kTolerance) return;
    m_dElapsed = m_dWait = 0;
    // Cleared before the item starts, because finishAtOnce sets it again within the same call. The
    // other order would leave the view busy with nothing running.
    m_bIdle = false;
    runNextAction();
}

void ActionView::runNextAction()
{
    // The item leaves the queue and lives in m_pRunning until its end callback. The starters get a
    // reference into it, which dies as soon as they release the item.
    m_pRunning = std::make_unique<ActionItem>(m_queue.front());
    m_queue.pop_front();
    ActionItem& item = *m_pRunning;
    if (item.nKind == LM_GAME_END && item.cbCard == 0 && m_pLastMeld) item.cbCard = m_pLastMeld->cbCard;
    // A supply card and a wei are shown face down even when the item knows the card.
    const bool faceDown = item.nKind == LM_SUPPLE_CARD || item.nKind == LM_WEI;
    const std::string picture = faceDown ? table_picture::kOutCardBack : table_picture::outCard(item.cbCard);
    TOVsound::palyActionMusic(item.nKind, item.wSeat == VIEW_SEAT_ME);

    switch (item.nKind) {
        // These kinds have no animation here; the owner is told at once and the queue moves on.
        case LM_TIMER:
        case LM_OPERATE_NOTIFY:
        case LM_MY_TURN:
        case LM_LEFT_CARD: finishAtOnce(); break;
        case LM_FIRST_CARD:
        case LM_SEND_CARD:
        case LM_SUPPLE_CARD: showDrawnCard(item, picture); break;
        case LM_OUT_CARD: showPlayedCard(item, picture); break;
        case LM_DISCARD: flyToDiscards(item, picture); break;
        case LM_GAME_END_DRAW:
            if (m_pOwner) m_pOwner->hideTimer();
            showHuangAnimatie();
            break;
        case LM_GAME_END: showWin(item, picture); break;
        case LM_GIFT_BOX: showGiftBox(); break;
        default:
            // Only a chi draws a random bit, which varies its sound; for other melds the && stops
            // first and passes false.
            TOVsound::palyActionSound(item.nKind, item.wGender, isChi(item.nKind) && randomBit());
            // The card on show now travels as part of the meld, so the flip card must not stay
            // behind it.
            resetFlipCard(false);
            if (m_pOwner) m_pOwner->hideTimer();
            showBeforeLabelOpration(item);
            break;
    }
    engine::log("refresh card");
    // Runs after each start, including items that were finished inside the switch. The local item
    // must not be read here, as m_pRunning may already be empty.
    if (m_pOwner) m_pOwner->refreshCardInfo();
}

void ActionView::finishAtOnce()
{
    // Copied first, because the reset destroys the original. The view is released before the owner
    // is told, so whatever the owner does in response finds it ready.
    const ActionItem item = *m_pRunning;
    m_pRunning.reset();
    m_bIdle = true;
    m_dWait = 0;
    if (m_pOwner) m_pOwner->onActionOver(item.nKind, item.cbCard, item.wSeat, 0);
}

void ActionView::cardMoveOverAndRunNextAnimate()
{
    // A callback that comes after its item was released finds nothing running and must not report
    // again.
    if (!m_pRunning) return;
    const ActionItem item = *m_pRunning;
    m_pRunning.reset();
    m_bIdle = true;
    // The pause lets a card be seen before the next event: one second after the first card, 0.6
    // after other shown cards and a win. With a wait of 0 the time already spent in the animation
    // counts towards the margin.
    switch (item.nKind) {
        case LM_FIRST_CARD: m_dWait = m_dElapsed + 1.0; break;
        case LM_OUT_CARD:
        case LM_SEND_CARD:
        case LM_SUPPLE_CARD:
        case LM_GAME_END: m_dWait = m_dElapsed + 0.6; break;
        case LM_DISCARD: m_dWait = 0; break;
        default:
            if (isMeld(item.nKind)) m_dWait = 0;
            break;
    }
    // The gift box comes before the result. The win is kept back unreported, and the flag is
    // cleared first so that the same win played again goes straight to its report.
    if (item.nKind == LM_GAME_END && g_GlobalUnits.m_bGiftBoxPending) {
        g_GlobalUnits.m_bGiftBoxPending = false;
        m_pWinBehindGiftBox = item;
        if (m_pOwner) m_pOwner->onLogicUpdata(LM_GIFT_BOX);
        return;
    }
    reportOver(item);
}

void ActionView::reportOver(const ActionItem& item)
{
    if (!m_pOwner) return;
    // The owner hears that the action is over before it gets the weaves and hu xi, which are the
    // values copied when the item was queued.
    m_pOwner->onActionOver(item.nKind, item.cbCard, item.wSeat, item.cbCount);
    m_pOwner->actionOnhuxi(item.wSeat, item.nWeaveCount, item.WeaveItemArray, item.nHuXi);
}

void ActionView::weaveStep()
{
    // Ends a meld that went by way of the stop. Its cards were already announced through
    // actionOnCard, so only the weaves and hu xi are reported.
    if (!m_pRunning) return;
    const ActionItem item = *m_pRunning;
    m_pRunning.reset();
    m_bIdle = true;
    // Starting the wait from now gives the full margin after the meld, whereas a wait of 0 would
    // let the animation time count.
    m_dWait = m_dElapsed;
    if (m_pOwner) m_pOwner->actionOnhuxi(item.wSeat, item.nWeaveCount, item.WeaveItemArray, item.nHuXi);
}

bool ActionView::randomBit() { return (m_random() & 1u) != 0; }

// --- drawn and played cards ------------------------------------------------------------

void ActionView::resetFlipCard(bool visible)
{
    // Stopping the actions also cancels an end callback still pending on the card. The glow is a
    // child, and the camera and mirroring are left over from the turn of a drawn card. Position
    // and scale are kept on purpose: showWin reads them afterwards.
    m_pFlipCard->stopAllActions();
    m_pFlipCard->removeAllChildren();
    m_pFlipCard->setOrbitCamera(engine::OrbitCameraState{});
    m_pFlipCard->setFlipX(false);
    m_pFlipCard->setVisible(visible);
}

void ActionView::addPulsingGlow(engine::Sprite& card)
{
    engine::Sprite* glow = table_picture::sprite("pai0.png");
    if (!glow) return;
    glow->setAnchorPoint(Vec2(0.475f, 0.475f));
    const engine::Size size = card.getContentSize();
    glow->setPosition(size.width / 2, size.height / 2);
    // The glow stays hidden for 0.3 seconds while the card arrives. Its pulse begins with a fade
    // to 0 and a pause, so light first rises at about 0.9 seconds, then repeats every 1.2.
    glow->setVisible(false);
    glow->setOpacity(0);
    card.addChild(glow);
    glow->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.3f), engine::Show::create(), call([glow] {
                                     // An endless action has no duration and cannot be a step of a
                                     // sequence, so a callback starts it separately.
                                     glow->runAction(engine::RepeatForever::create(engine::Sequence::create(
                                         engine::FadeTo::create(0.4f, 0), engine::DelayTime::create(0.2f),
                                         engine::FadeTo::create(0.4f, 255), engine::DelayTime::create(0.2f))));
                                 })));
}

void ActionView::showDrawnCard(const ActionItem& item, const std::string& picture)
{
    TOVsound::palyCardSound(voiceOf(item.cbCard), item.wGender, m_random());
    const Vec2 target = places::showPoint(m_window, item.wSeat);

    // Turning the card over takes two sprites. This back moves out and turns edge-on in the first
    // 0.1 seconds, then hides; the flip card, hidden until then, takes over the turn from edge-on
    // to its face. Both head for the same point and scale, so their times must match.
    if (engine::Sprite* back = table_picture::sprite(table_picture::kOutCardBack)) {
        back->setPosition(0.5f * m_window.width, 0.85f * m_window.height);
        back->setScale(kDrawScale);
        addChild(back, kFlipCardZOrder - 1, kDrawnCardBackTag);
        back->runAction(engine::Spawn::create(
            engine::MoveTo::create(0.2f, target), engine::ScaleTo::create(0.3f, kShownScale),
            engine::Sequence::create(engine::OrbitCamera::create(0.1f, 1, 0, 0, 90, -90, 0), engine::Hide::create(),
                                     engine::DelayTime::create(0.1f), engine::RemoveSelf::create())));
    }

    // Has to come before the mirroring below, which it would otherwise undo.
    resetFlipCard(false);
    // Turned in from behind, the mirrored picture reads the right way round.
    m_pFlipCard->setFlipX(true);
    m_pFlipCard->setScale(kDrawScale);
    table_picture::show(*m_pFlipCard, picture);
    m_pFlipCard->setPosition(0.5f * m_window.width, 0.8f * m_window.height);
    addPulsingGlow(*m_pFlipCard);

    // The first card ends after 0.3 + 2.0 seconds and hides itself. Other drawn cards end after
    // 0.3 seconds and stay in view until the next action resets the flip card.
    engine::FiniteTimeAction* grown = item.nKind == LM_FIRST_CARD
        ? static_cast<engine::FiniteTimeAction*>(
              engine::Sequence::create(engine::DelayTime::create(kFirstCardHold), engine::Hide::create(),
                                       call([this] { cardMoveOverAndRunNextAnimate(); })))
        : call([this] { cardMoveOverAndRunNextAnimate(); });
    m_pFlipCard->runAction(
        engine::Spawn::create(engine::MoveTo::create(0.2f, target),
                              engine::Sequence::create(engine::ScaleTo::create(0.3f, kShownScale), grown),
                              engine::Sequence::create(engine::DelayTime::create(0.1f), engine::Show::create(),
                                                       engine::OrbitCamera::create(0.1f, 1, 0, 90, 90, 90, 0))));
}

engine::Vec2 ActionView::playedCardStart(uint16_t seat)
{
    // Other players' cards leave the drop point untouched, so it is still there when the local
    // player's own card is shown.
    if (seat != VIEW_SEAT_ME || !m_dropPoint) return places::outStartPos(m_window, seat);
    const Vec2 drop = *m_dropPoint;
    // A drop point serves one play. Left in place, it would give a later card without a drop the
    // old starting point.
    m_dropPoint.reset();
    return drop;
}

void ActionView::showPlayedCard(const ActionItem& item, const std::string& picture)
{
    TOVsound::palyCardSound(voiceOf(item.cbCard), item.wGender, m_random());
    // A played card is shown at once in its final scale; unlike a drawn card it is not turned
    // over.
    resetFlipCard(true);
    m_pFlipCard->setScale(kShownScale);
    table_picture::show(*m_pFlipCard, picture);
    m_pFlipCard->setPosition(playedCardStart(item.wSeat));
    addPulsingGlow(*m_pFlipCard);
    m_pFlipCard->runAction(
        engine::Sequence::create(engine::MoveTo::create(0.2f, places::showPoint(m_window, item.wSeat)),
                                 call([this] { cardMoveOverAndRunNextAnimate(); })));
}

void ActionView::flyToDiscards(const ActionItem& item, const std::string& picture)
{
    // A separate sprite makes the flight, so the flip card is hidden at the point where that
    // sprite starts.
    resetFlipCard(false);
    engine::Sprite* card = table_picture::sprite(picture);
    // Loaded only to measure a table card, whose size sets the spacing of the discard slots; it is
    // never added to the view.
    engine::Sprite* tableCard = table_picture::sprite("acount_zipxd1.png");
    if (!card || !tableCard) {
        // Without pictures the item still has to end, or the queue would stop here.
        cardMoveOverAndRunNextAnimate();
        return;
    }
    card->setPosition(places::showPoint(m_window, item.wSeat));
    addChild(card, kFlipCardZOrder, kDiscardFlightTag);
    const Vec2 target = places::discardTarget(m_window, item.wSeat, item.cbCount, tableCard->getContentSize());
    // The card is hidden before its end is reported. RemoveSelf comes last because removing the
    // sprite stops its actions, and a callback placed after it would not run.
    card->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(0.2f, target), engine::ScaleTo::create(0.2f, kMeldShrink)),
        engine::Hide::create(), call([this] { cardMoveOverAndRunNextAnimate(); }), engine::RemoveSelf::create()));
}

// --- melds -----------------------------------------------------------------------------

void ActionView::showBeforeLabelOpration(const ActionItem& item)
{
    const std::vector<std::string> pictures = meldPictures(item);
    const int n = static_cast<int>(pictures.size());
    // A chi with no groups has nothing to move, so no sprite would be left to carry the end
    // callback.
    if (n == 0) {
        cardMoveOverAndRunNextAnimate();
        return;
    }
    // The number that picks the route: 0 joins a weave already on the table, 1 goes straight to
    // the newest column, and 2 or more goes by way of the stop unless more than four cards are
    // shown.
    const int b = meldTravel(item, n);
    const float w = m_window.width, h = m_window.height;
    const uint16_t seat = item.wSeat;
    const Vec2 end = places::endPos(m_window, seat, item.nWeaveCount);
    const Vec2 start = places::startPos(m_window, seat);
    const int kind = item.nKind;
    const uint8_t card = item.cbCard;

    for (int i = 0; i < n; ++i) {
        engine::Sprite* sprite = table_picture::sprite(pictures[static_cast<size_t>(i)]);
        if (!sprite) continue;
        const float cw = sprite->getContentSize().width, ch = sprite->getContentSize().height;
        const float fi = static_cast<float>(i), group = static_cast<float>(i / 3);
        // Spreads the cards downwards around the second one: with a height of 100 the offsets are
        // -30, 0, 30 and 60.
        const float rise = 0.3f * ch * (fi - 1);
        // Callbacks that concern the whole meld hang on the last card, so they run once and not
        // once per card.
        const bool last = i == n - 1;

        Vec2 from = start;
        if (i == 0) {
            // The first card comes from the seat that owns it, the rest from the melding player's
            // side.
            from = places::startPos(m_window, item.wOriginSeat);
        } else if (b > 0) {
            // A chi with several groups starts spread over its columns; smaller melds start in one
            // column.
            const float across = n > 4 ? group * cw : 0;
            // Cards of the side seats come in from 0.3 of the window width further outwards, the
            // local player's from 0.3 of the height below.
            switch (seat) {
                case VIEW_SEAT_RIGHT: from = Vec2(end.x + 0.3f * w - across, end.y - rise); break;
                case VIEW_SEAT_ME: from = Vec2(end.x + across, end.y - rise - 0.3f * h); break;
                default: from = Vec2(end.x - 0.3f * w + across, end.y - rise); break;
            }
        }
        sprite->setScale(kShownScale);
        sprite->setPosition(from);
        addChild(sprite, kMeldCardZOrder, kMeldCardTag);

        auto burst = engine::CallFuncN::create([this](engine::Node* node) { addBurst(node->getPosition()); });
        // Captures the kind and seat by value, as the item may be gone when the label appears.
        auto label = [this, kind, seat] { showOprationAction(kind, seat); };
        std::vector<engine::FiniteTimeAction*> steps;
        // The direct route: 0.05 seconds to the place, 0.8 at rest, then a burst and 0.05 to
        // shrink, 0.9 in all.
        if (b < 2 || n > 4) {
            Vec2 target;
            if (n > 4) {
                // Groups fill columns of three: card 4 is in group 1, second from the top. The
                // right seat adds its columns leftwards.
                const float down = 0.3f * ch * static_cast<float>(i % 3);
                target = seat == VIEW_SEAT_RIGHT ? Vec2(end.x - group * cw, end.y - down)
                                                 : Vec2(end.x + group * cw, end.y - down);
            } else if (b == 0) {
                // No cards came from the hand, so the meld extends an existing weave. It goes to
                // the column that holds this card, not to the newest one.
                target = places::weaveColumnPos(m_window, seat,
                                                places::weaveHolding(item.WeaveItemArray, item.nWeaveCount, card));
            } else {
                target = Vec2(end.x, end.y - 0.3f * ch * fi);
            }
            steps.push_back(engine::MoveTo::create(kMeldMove, target));
            if (last) steps.push_back(call(label));
            steps.push_back(engine::DelayTime::create(kMeldHold));
            steps.push_back(burst);
            steps.push_back(engine::ScaleTo::create(kMeldMove, kMeldShrink));
            if (last) steps.push_back(call([this] { cardMoveOverAndRunNextAnimate(); }));
        } else {
            // Called while the sprites are being set up, not from a sequence, so the owner learns
            // of the meld before its cards start moving.
            if (last && m_pOwner) m_pOwner->actionOnCard(kind, card, seat);
            // The same outward shift as showPoint, with the cards fanned out vertically by rise.
            Vec2 stop(start.x, start.y - rise);
            if (seat == VIEW_SEAT_RIGHT) stop.x += 0.1f * w;
            if (seat == VIEW_SEAT_LEFT) stop.x -= 0.1f * w;
            const Vec2 target(end.x, end.y - 0.3f * ch * fi);
            steps.push_back(engine::MoveTo::create(kMeldMove, stop));
            if (last) steps.push_back(call(label));
            steps.push_back(engine::DelayTime::create(kMeldHold));
            // Here the move, the shrinking and the burst happen together, as the cards rest at the
            // stop and not at their final place.
            steps.push_back(engine::Spawn::create(engine::MoveTo::create(kMeldMove, target),
                                                  engine::ScaleTo::create(kMeldMove, kMeldShrink), burst));
            if (last) steps.push_back(call([this] { weaveStep(); }));
        }
        // Must remain the last step: nothing after it would run once the sprite is removed.
        steps.push_back(engine::RemoveSelf::create());
        sprite->runAction(engine::Sequence::create(steps));
    }
}

void ActionView::addBurst(const engine::Vec2& at)
{
    // A missing effect costs only the burst; the meld goes on without it.
    if (engine::ParticleSystem* burst = effect("peng2.plist")) {
        burst->setPosition(at);
        addChild(burst, kMeldCardZOrder + 1);
    }
}

void ActionView::showOprationAction(int kind, uint16_t seat)
{
    // A win has its own two-part mark in place of a word.
    if (kind == LM_GAME_END) {
        showWinMark(seat);
        return;
    }
    const char* picture = nullptr;
    switch (kind) {
        case LM_PENG: picture = "dh_peng.png"; break;
        case LM_CHI:
        case LM_CHI_BI: picture = "dh_chi.png"; break;
        case LM_WEI: picture = "dh_wei.png"; break;
        case LM_CHOUWEI: picture = "dh_chou.png"; break;
        case LM_TI: picture = "dh_ti.png"; break;
        case LM_PAO: picture = "dh_pao.png"; break;
        default: return;
    }
    engine::Sprite* word = table_picture::sprite(picture);
    if (!word) return;
    word->setPosition(places::operationLabelPos(m_window, seat));
    word->setScale(0);
    addChild(word, kOperationLabelZOrder, kOperationLabelTag);
    // The word takes 0.4 seconds to grow and stays for 1 more. That is longer than the rest of the
    // meld's animation, so it may still be seen when the next item starts.
    word->runAction(engine::Sequence::create(engine::ScaleTo::create(0.4f, 1), engine::DelayTime::create(1),
                                             engine::RemoveSelf::create()));
}

// --- the end of a hand -----------------------------------------------------------------

void ActionView::showWinMark(uint16_t seat)
{
    engine::Sprite* rays = table_picture::sprite("hupai1.png");
    engine::Sprite* word = table_picture::sprite("hupai0.png");
    // The mark is shown whole or not at all.
    if (!rays || !word) return;
    const Vec2 at = places::winMarkPos(m_window, seat);
    for (engine::Sprite* part : {rays, word}) {
        part->setPosition(at);
        part->setScale(0.6f);
        addChild(part, kOperationLabelZOrder, kWinMarkTag);
        part->runAction(engine::Sequence::create(engine::DelayTime::create(kWinMarkSeconds), engine::Hide::create(),
                                                 engine::RemoveSelf::create()));
    }
    // Runs beside the timed sequence above, whose RemoveSelf after 2.5 seconds also ends this
    // endless turning, two turns a second.
    rays->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 720)));
}

void ActionView::showWin(const ActionItem& item, const std::string& picture)
{
    if (m_pOwner) m_pOwner->hideTimer();
    resetFlipCard(false);
    // Copied because cardMoveOverAndRunNextAnimate destroys the item that the reference points to,
    // and the mark is shown after it.
    const uint16_t seat = item.wSeat;
    // When the owner reports an opened gift box, the win sound and the flight of the card are left
    // out; the mark appears and the item ends at once.
    if (m_pOwner && m_pOwner->takeGiftBoxOpened()) {
        cardMoveOverAndRunNextAnimate();
        showWinMark(seat);
        return;
    }
    // The item does not carry the win kind, so it is read from the scene data at the moment of
    // playing.
    const bool selfDrawn = (readWord(m_pSceneData->GameEndMessage, kWinKindOffset) & 1u) != 0;
    TOVsound::palyActionSound(LM_GAME_END, item.wGender, selfDrawn);
    engine::Sprite* card = item.cbCard ? table_picture::sprite(picture) : nullptr;
    // A win without a card or its picture still shows its mark and ends its item.
    if (!card) {
        cardMoveOverAndRunNextAnimate();
        showWinMark(seat);
        return;
    }
    // The winning card sets out from where the flip card last stood, in the same scale;
    // resetFlipCard leaves both unchanged.
    card->setPosition(m_pFlipCard->getPosition());
    card->setScale(m_pFlipCard->getScale());
    addChild(card, kFlipCardZOrder, kWinCardTag);
    // This effect only supplies its settings. They are copied, the start size is set to 15, and
    // the system that is shown is built from the copy.
    if (engine::ParticleSystem* glow = effect("huapai.plist")) {
        engine::ParticleDescription look = glow->description();
        look.startSize = 15;
        if (engine::ParticleSystem* edge = engine::ParticleSystem::createWithDescription(look)) {
            edge->setAutoRemoveOnFinish(true);
            const engine::Size size = card->getContentSize();
            card->addChild(edge);
            // As a child of the card, the glow moves with it while circling its edge once every
            // 1.4 seconds.
            edge->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::MoveTo::create(0.2f, Vec2(size.width, 0)),
                engine::MoveTo::create(0.5f, Vec2(size.width, size.height)),
                engine::MoveTo::create(0.2f, Vec2(0, size.height)), engine::MoveTo::create(0.5f, Vec2(0, 0)))));
        }
    }
    // The mark appears when the card arrives after 0.5 seconds, and the item ends 2 seconds later.
    card->runAction(engine::Sequence::create(engine::MoveTo::create(0.5f, places::startPos(m_window, seat)),
                                             call([this, seat] { showWinMark(seat); }), engine::DelayTime::create(2),
                                             call([this] { cardMoveOverAndRunNextAnimate(); })));
}

void ActionView::showHuangAnimatie()
{
    auto* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 150));
    engine::Sprite* banner = table_picture::sprite("huangzhuang.png");
    // The same picture a second time: this copy becomes the cloud animation and removes itself,
    // while the banner and the shade stay.
    engine::Sprite* clouds = table_picture::sprite("huangzhuang.png");
    if (!shade || !banner || !clouds) {
        // A drawn hand is released by hand here and below, because it has no result to report:
        // moveOnAfterDrawnHand takes the place of the usual report.
        m_pRunning.reset();
        m_bIdle = true;
        moveOnAfterDrawnHand();
        return;
    }
    addChild(shade, kDrawnHandShadeZOrder, kDrawnHandTag);
    const Vec2 at(0.5f * m_window.width, 0.65f * m_window.height);
    for (engine::Sprite* part : {banner, clouds}) {
        part->setPosition(at);
        addChild(part, kDrawnHandBannerZOrder, kDrawnHandTag);
    }
    std::vector<engine::SpriteFrame*> frames;
    for (const char* name : {"yun1.png", "yun2.png"})
        if (engine::SpriteFrame* frame = spriteFrame(name)) frames.push_back(frame);
    // With both frames present this lasts one second: 0.4 for the frames, then two fades and a
    // pause of 0.2 each.
    clouds->runAction(
        engine::Sequence::create(engine::Spawn::create(engine::Animate::create(engine::Animation::create(frames, 0.2f)),
                                                       engine::ScaleTo::create(0.2f, 1.1f)),
                                 engine::FadeTo::create(0.2f, 128), engine::FadeTo::create(0.2f, 50),
                                 engine::DelayTime::create(0.2f), engine::Hide::create(), call([this] {
                                     // Released before moving on, since the next step may ask for
                                     // a gift box, which needs a free queue to be played.
                                     m_pRunning.reset();
                                     m_bIdle = true;
                                     moveOnAfterDrawnHand();
                                 }),
                                 engine::RemoveSelf::create()));
}

void ActionView::moveOnAfterDrawnHand()
{
    if (!m_pOwner) return;
    // A pending gift box goes first. Its flag is cleared here, so the next call passes this point
    // and decides where the table goes.
    if (g_GlobalUnits.m_bGiftBoxPending) {
        g_GlobalUnits.m_bGiftBoxPending = false;
        m_pOwner->onLogicUpdata(LM_GIFT_BOX);
        return;
    }
    const int notice = g_GlobalUnits.m_nLevelNoticeKind;
    if (notice == kLevelPromotion) {
        m_pOwner->showLevelChange();
        return;
    }
    const tagGlobalUserData* player = g_GlobalUnits.getGolbalUserData();
    MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch();
    // A missing player record or dispatcher counts as level 0, which leads to createANewGame.
    const int level = player && dispatch ? dispatch->getLevelbyScore(player->lGold) : 0;
    // The table is reset only when the level is not 0 and there was no demotion. Notice 7 at level
    // 3 gives createANewGame, and notice 0 at level 3 gives ResetScence.
    if (notice != kLevelDemotion && level != 0) {
        m_pOwner->ResetScence();
    } else {
        m_pOwner->createANewGame();
    }
}

void ActionView::showGiftBox()
{
    if (m_pOwner) m_pOwner->hideTimer();
    // An invalid winner's chair means a drawn hand; otherwise a win is being held back behind the
    // box.
    const bool noResultWaiting =
        readWord(m_pSceneData->GameEndMessage, kWinnerChairOffset) == protocol::INVALID_CHAIR_ID;
    // Raised before the box opens, so that a win queued from within openGiftBox would already
    // release this item.
    m_bAwaitingGiftBox = true;
    if (m_pOwner && m_pOwner->openGiftBox(noResultWaiting)) return;
    // Without a box the table goes on as if the player had closed it at once.
    engine::log("ActionView: the gift box could not be shown; the hand goes on without it");
    m_bAwaitingGiftBox = false;
    m_pRunning.reset();
    m_bIdle = true;
    // The two ways back: a drawn hand decides where the table goes, and a held win gets the report
    // that cardMoveOverAndRunNextAnimate put off.
    if (noResultWaiting) {
        moveOnAfterDrawnHand();
    } else if (m_pWinBehindGiftBox) {
        // Copied and cleared before the report, so the held win cannot be reported a second time.
        const ActionItem win = *m_pWinBehindGiftBox;
        m_pWinBehindGiftBox.reset();
        reportOver(win);
    }
}

// --- before the hand -------------------------------------------------------------------

void ActionView::showPaiDuiAnimate()
{
    engine::Sprite* pile = table_picture::sprite("paiduijiback.png");
    engine::Sprite* animation = table_picture::sprite("dh_paidj0.png");
    if (pile && animation) {
        // Calling this again replaces the earlier pile, so that a single one carries the tag
        // stopPaiDuiAnimate looks for.
        removeChildByTag(kPileTag);
        pile->setPosition(m_window.width / 2, m_window.height / 2);
        addChild(pile, 0, kPileTag);
        const engine::Size pileSize = pile->getContentSize();
        const engine::Size size = animation->getContentSize();
        animation->setPosition(pileSize.width / 2, pileSize.height / 2);
        pile->addChild(animation, 0, kPileAnimationTag);
        std::vector<engine::SpriteFrame*> frames;
        // Eight frames of 0.2 seconds make a loop of 1.6; a frame that cannot be found is left
        // out.
        for (int i = 0; i < 8; ++i)
            if (engine::SpriteFrame* frame = spriteFrame("dh_paidj" + std::to_string(i) + ".png"))
                frames.push_back(frame);
        animation->runAction(
            engine::RepeatForever::create(engine::Animate::create(engine::Animation::create(frames, 0.2f))));
        if (engine::LabelTTF* waiting = table_picture::label(table_picture::text("t70"), 24, kPileTextColour)) {
            // The negative height puts the text below the animation it belongs to.
            waiting->setPosition(size.width / 2, -0.2f * size.height);
            animation->addChild(waiting, 0, kPileLabelTag);
        }
    }
    // The music starts even when the pictures are missing.
    TOVsound::begainBackMusic();
}

void ActionView::stopPaiDuiAnimate(bool atOnce)
{
    TOVsound::endBackMusic();
    // Removed before the banker is checked, so an old marker does not stay when the banker is
    // unknown or has changed.
    removeChildByTag(kBankerMarkerTag);
    const uint16_t banker = m_pSceneData ? m_pSceneData->wBankerView : NO_VIEW_SEAT;
    if (isViewSeat(banker)) {
        if (engine::Sprite* marker = table_picture::sprite("hostshow.png")) {
            marker->setPosition(action_places::hostIconPos(m_window, banker));
            addChild(marker, 0, kBankerMarkerTag);
        }
    }
    TOVsound::ZhuangOutMusic();
    addTopBar();
    if (m_pNoticeBox) m_pNoticeBox->setVisible(true);
    if (m_pNoticeNumber) m_pNoticeNumber->setVisible(true);

    // Without a pile there is nothing to fade, but the deal still has to be started unless the
    // caller wants the end at once.
    engine::Node* pile = getChildByTag(kPileTag);
    if (!pile) {
        if (!atOnce && m_pOwner) m_pOwner->startSendCard();
        return;
    }
    // A fading pile stays for 0.8 seconds. Without its tag, a new showPaiDuiAnimate neither finds
    // nor removes it.
    pile->setTag(engine::Node::kInvalidTag);
    // This way out does not call startSendCard: the caller gets the table without the pile and
    // without a deal.
    if (atOnce) {
        pile->setVisible(false);
        pile->removeFromParent();
        return;
    }
    pile->setCascadeOpacityEnabled(true);
    // The deal starts 0.8 seconds later, when the pile has faded, and before RemoveSelf takes the
    // pile and its pending actions away.
    pile->runAction(engine::Sequence::create(engine::FadeOut::create(0.6f), engine::DelayTime::create(0.2f),
                                             call([this] {
                                                 if (m_pOwner) m_pOwner->startSendCard();
                                             }),
                                             engine::RemoveSelf::create()));
    if (engine::Node* animation = pile->getChildByTag(kPileAnimationTag)) {
        animation->runAction(engine::FadeOut::create(0.6f));
        // The waiting text disappears at once and does not take part in the fade.
        if (engine::Node* waiting = animation->getChildByTag(kPileLabelTag)) waiting->setVisible(false);
    }
}

void ActionView::addTopBar()
{
    // The bar is built anew each time, so it shows the current cell score and does not pile up.
    removeChildByTag(kTopBarTag);
    engine::Sprite* bar = table_picture::sprite("kongzhitai.png");
    if (!bar) return;
    const engine::Size size = bar->getContentSize();
    bar->setAnchorPoint(Vec2(0.5f, 1));
    // The anchor is the middle of the top edge: the bar starts half a window above the screen and
    // slides down until that edge meets the top of the window.
    bar->setPosition(0.5f * m_window.width, 1.5f * m_window.height);
    addChild(bar, kOperationLabelZOrder - 1, kTopBarTag);
    bar->runAction(engine::MoveTo::create(0.4f, Vec2(0.5f * m_window.width, m_window.height)));

    const int cellScore = m_pSceneData ? m_pSceneData->nCellScore : 0;
    if (engine::LabelTTF* score = table_picture::label(std::to_string(cellScore), 18, kCellScoreColour)) {
        score->setPosition(0.5f * size.width, 0.51f * size.height);
        bar->addChild(score);
    }
    // The owner is looked up when the button is pressed, not when it is made.
    engine::MenuItemSprite* chat = table_picture::button("liaotian1.png", "liaotian2.png", [this](engine::Ref*) {
        if (m_pOwner) m_pOwner->ShowChat();
    });
    engine::MenuItemSprite* leave = table_picture::button("back1.png", "back2.png", [this](engine::Ref*) {
        if (m_pOwner) m_pOwner->LeaveGame();
    });
    engine::Menu* menu = engine::Menu::create({chat, leave});
    // Without both buttons the bar stays, with its score but without a menu.
    if (!menu || !chat || !leave) return;
    chat->setPosition(0.8f * size.width, 0.6f * size.height);
    leave->setPosition(0.2f * size.width, 0.6f * size.height);
    // With the menu at the origin, the button positions above count from the lower left corner of
    // the bar.
    menu->setPosition(0, 0);
    bar->addChild(menu);
}

void ActionView::buildNoticeBox()
{
    m_pNoticeBox = table_picture::sprite("bwkuang.png");
    // The view works without the box; code that uses it or its number tests for null first.
    if (!m_pNoticeBox) return;
    m_pNoticeBox->setAnchorPoint(Vec2(0, 0));
    // The anchor is the lower left corner, so the width is subtracted to leave 10 points to the
    // right edge.
    m_pNoticeBox->setPosition(m_window.width - m_pNoticeBox->getContentSize().width - 10, 0.01f * m_window.height);
    // Box and number stay hidden until stopPaiDuiAnimate shows them.
    m_pNoticeBox->setVisible(false);
    addChild(m_pNoticeBox, 0, kNoticeBoxTag);
    const struct {
        const char* key;
        // Heights inside the box: the two texts at 20 and 62 leave room for the number at 40
        // between them.
        float y;
    } lines[] = {{"t212", 20}, {"t211", 62}};
    for (const auto& line : lines) {
        if (engine::LabelTTF* text = table_picture::label(table_picture::text(line.key), 14, kNoticeTextColour)) {
            text->setPosition(45, line.y);
            m_pNoticeBox->addChild(text);
        }
    }
    // Starts empty; onBigWinner fills in the digits, which may happen while the box is still
    // hidden.
    m_pNoticeNumber = table_picture::label("", 20, kNoticeNumberColour);
    if (!m_pNoticeNumber) return;
    m_pNoticeNumber->setPosition(45, 40);
    m_pNoticeNumber->setVisible(false);
    m_pNoticeBox->addChild(m_pNoticeNumber, 0, kNoticeNumberTag);
}
