/*
 * Draws the cards of the table and turns drags on the local hand into rearrangements or plays. The
 * arrangement lives in m_Columns and showHandCard rebuilds every hand sprite from it, so a change
 * to the columns shows only after that call. A touch picks a slot, moves a copy of its card, and
 * on release tries a play, then a new column, then a place inside the hand. A play only sets the
 * record's current card and messages the parent; the card leaves the columns later, when
 * outCardDeal comes back. Most entry points need init to have run, and plays and sorting from the
 * record also need setData.
 */
#include "tov/CardView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/ScreenHelpers.h"
#include "engine/ActionComposite.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/NotificationCenter.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "protocol/GameProtocol.h"
#include "tov/HintCounter.h"
#include "tov/HuxiCard.h"
#include "tov/ICardViewOwner.h"
#include "tov/TOVsound.h"
#include "tov/TableMessages.h"
#include "tov/TablePictures.h"
#include "tov/WinHintLayer.h"

namespace {

constexpr float kDesignWidth = 854;
// Row 0 is the lowest slot and gets the highest order, so each card lies in front of the one above
// it and the upper cards peek out behind.
constexpr int kSlotZOrders[4] = {3, 2, 1, 0};
constexpr int kEmptyColumnZOrder = -2;
constexpr float kReturnSeconds = 0.1f;
constexpr char kHandSlotPlaceholder[] = "ui_zipxtm.png";
constexpr char kDealCardBack[] = "card_backH.png";

// The stock slides in from above the screen. It comes to rest between the top bar (56 high) and
// the top of a four-card weave column of the local player (0.56 h + 3 × 22 + 15 = 350.8), which
// reaches under it from the fourth column on.
const engine::Vec2 kStockStart(427, 561.6f);
const engine::Vec2 kStockRest(427, 387);
constexpr float kStockSlideSeconds = 0.2f;

// The deal: face-down cards fly from the stock to the three seats.
constexpr float kDealCardScale = 0.8f;
constexpr float kDealFlightSeconds = 0.5f;
constexpr float kDealFrameSeconds = 0.2f;

constexpr const char* kHuXiCaptionKey = "t65";
constexpr float kHuXiFontSize = 14;
// The room the caption keeps on either side of its number. A fixed run of spaces left a single
// digit lost in a gap three digits wide.
constexpr float kHuXiNumberMargin = 4;
const engine::Color3B kHuXiNumberColour(180, 240, 255);
constexpr float kStockFontSize = 16;

// The chi message: the group count at byte 3, groups of three cards from byte 4.
constexpr size_t kChiGroupCountByte = 3;
// With three groups of three cards the last byte read is 4 + 9 - 1 = 12; chiCardDeal asserts at
// compile time that the message is at least that long.
constexpr size_t kChiGroupsByte = 4;
constexpr int kMaxChiGroups = 3;

// The hu xi caption leaves room in its middle for the number drawn over it. The text table's
// caption is not used as a format: only its one "%s" is filled.
std::string captionText(int spaces)
{
    std::string caption = table_picture::text(kHuXiCaptionKey);
    // The clamp matters because a negative count turned into size_t would ask for a huge string.
    // When the caption has no "%s" the gap goes at its end, so its width still grows with the
    // number.
    const std::string gap(static_cast<size_t>(std::max(spaces, 0)), ' ');
    const size_t place = caption.find("%s");
    if (place == std::string::npos) return caption + gap;
    return caption.replace(place, 2, gap);
}

// Measures one space as the difference between the caption with one space and with none, in the
// caption's own font and size. The result is at least 1 because layOutHuXi divides by it; a label
// that cannot be made also gives 1.
float captionSpaceWidth()
{
    engine::LabelTTF* probe = engine::LabelTTF::create(captionText(1), table_picture::kFontName, kHuXiFontSize);
    if (!probe) return 1;
    const float withSpace = probe->getContentSize().width;
    probe->setString(captionText(0));
    return std::max(withSpace - probe->getContentSize().width, 1.0f);
}

engine::Sprite* pictureSprite(const std::string& picture) { return table_picture::sprite(picture); }

}  // namespace

CardView* CardView::create() { return finishCreate(new CardView()); }

CardView::~CardView()
{
    // Gives back the reference taken by new in init; the pointer is still null when init stopped
    // before that.
    if (m_pDropPoint) m_pDropPoint->release();
}

void CardView::setData(SceneData& data)
{
    // Only the address is kept, so the record must outlive its use here. The win hint is created
    // in init, so a call made earlier would not reach it.
    m_pData = &data;
    if (m_pWinHint) m_pWinHint->setData(&data);
}

bool CardView::init()
{
    if (!Layer::init()) return false;
    // Must come before the make functions below, which place their nodes by this size.
    m_WinSize = engine::Director::instance().getWinSize();
    m_Columns.clear();
    m_pDropPoint = new tagCardPos();

    for (engine::Node*& discards : m_pDiscardNodes) {
        discards = engine::Node::create();
        addChild(discards, kDiscardZOrder);
    }
    makeStock();
    makeHuXiLabels();
    for (HuxiCard*& weaves : m_pWeaveViews) {
        weaves = HuxiCard::create();
        addChild(weaves, kWeaveZOrder);
    }
    makeHandNodes();
    m_pWinHint = WinHintLayer::create(*this);
    if (m_pWinHint) addChild(m_pWinHint, kWinHintZOrder);

    setTouchMode(engine::TouchMode::OneByOne);
    setTouchEnabled(true);
    return true;
}

void CardView::makeStock()
{
    const float w = m_WinSize.width;
    const float h = m_WinSize.height;
    if (engine::Sprite* stock = pictureSprite("paidun.png")) {
        stock->setPosition(kStockStart);
        stock->setVisible(false);
        addChild(stock, 0, kStockTag);
    }
    m_pStockLabel = engine::LabelTTF::create("0", table_picture::kFontName, kStockFontSize);
    m_pStockLabel->setPosition(0.55f * w, 0.8f * h);
    m_pStockLabel->setVisible(false);
    addChild(m_pStockLabel, 0);
}

void CardView::makeHuXiLabels()
{
    const float w = m_WinSize.width;
    const float h = m_WinSize.height;
    const engine::Vec2 places[VIEW_SEATS] = {{0.9f * w, 0.59f * h}, {0.5f * w, 0.5f * h}, {0.135f * w, 0.59f * h}};
    // Measured before the loop, since layOutHuXi divides by it for each seat.
    m_fCaptionSpaceWidth = captionSpaceWidth();
    for (uint16_t seat = 0; seat < VIEW_SEATS; ++seat) {
        engine::LabelTTF* caption = engine::LabelTTF::create(captionText(0), table_picture::kFontName, kHuXiFontSize);
        caption->setPosition(places[seat]);
        caption->setVisible(false);
        addChild(caption, 0);
        engine::LabelTTF* number = engine::LabelTTF::create("0", table_picture::kFontName, kHuXiFontSize);
        number->setColor(kHuXiNumberColour);
        // As a child of its caption the number is shown and hidden with it, and its position is in
        // the caption's own coordinates.
        caption->addChild(number);
        m_pHuXiCaptions[seat] = caption;
        m_pHuXiNumbers[seat] = number;
        layOutHuXi(seat, 0);
    }
}

void CardView::makeHandNodes()
{
    m_pHandNode = engine::Node::create();
    addChild(m_pHandNode, kHandZOrder);
    m_pHandBackdrop = pictureSprite("ui_recoverhandcard.png");
    // Without the picture the hand still works: the hand node is already in place, and
    // showHandCard tests the backdrop before showing it.
    if (!m_pHandBackdrop) return;
    m_pHandBackdrop->setPosition(m_WinSize.width / 2, m_pHandBackdrop->getContentSize().height / 2);
    if (m_WinSize.width != kDesignWidth) m_pHandBackdrop->setScaleX(1.2f);
    m_pHandBackdrop->setVisible(false);
    addChild(m_pHandBackdrop, kBackdropZOrder);
}

// --- the hand --------------------------------------------------------------------------------

void CardView::setHandCardDate(const uint8_t* cards, int count)
{
    if (!cards) return;
    m_nDealtCount = std::clamp(count, 0, static_cast<int>(std::size(m_cbDealtCards)));
    // Copies the clamped count and zeroes the rest, so a shorter list leaves no cards of a longer
    // one behind. This only changes the columns; showHandCard must follow for it to be seen.
    std::fill(std::copy(cards, cards + m_nDealtCount, m_cbDealtCards), std::end(m_cbDealtCards), 0);
    m_Columns.deal(m_cbDealtCards, m_nDealtCount);
}

engine::Sprite* CardView::makeSlotSprite(uint8_t card, const engine::Vec2& position, int zOrder)
{
    // Card 0 gets the placeholder picture, so that an empty slot still has a bounding box, which
    // dropInsideHand uses to find the column under the finger.
    engine::Sprite* sprite = pictureSprite(card ? table_picture::handCard(card) : kHandSlotPlaceholder);
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    m_pHandNode->addChild(sprite, zOrder);
    return sprite;
}

void CardView::showHandCard()
{
    // A drag under way loses its card with the old sprites: the hand changed under the finger.
    if (m_pDragCard) m_nDragTouchId = -1;
    if (m_pHandBackdrop) m_pHandBackdrop->setVisible(true);
    // This destroys the drag card along with the slot sprites, as both are children of the hand
    // node; that is why the pointers to them are cleared right after.
    m_pHandNode->removeAllChildren();
    m_pDragCard = nullptr;
    m_bRelaid = false;
    std::fill(std::begin(m_pSlotSprites), std::end(m_pSlotSprites), nullptr);

    const int total = m_Columns.usedColumns();
    m_nColumnTotal = total;
    const float w = m_WinSize.width;
    // Centres the used columns, shifted 30 to the right. With a width of 854 and 8 columns, x0 =
    // (854 - 504) / 2 + 30 = 205, the last column stands at 205 + 7 × 63 = 646, and the edges
    // become 174 and 678. A drop beyond those edges opens a new column.
    const float x0 = std::floor((w - kColumnPitch * total) / 2 + 30);
    m_fHandLeft = x0 - 31;
    m_fHandRight = std::floor((w + kColumnPitch * total) / 2 + 30) - 31;

    int placed = 0;
    for (int c = 0; c < HAND_COLUMNS; ++c) {
        const CardStackInfo& column = m_Columns.column(c);
        if (column.count == 0) {
            // Transparent, unplaced and never a drop target: the slots of a column not shown.
            for (int row = 0; row < COLUMN_SLOTS; ++row)
                m_pSlotSprites[slotIndex(c, row)] = makeSlotSprite(0, {}, kEmptyColumnZOrder);
            continue;
        }
        // `placed` counts only columns that hold cards, so an empty column inside the array leaves
        // no gap on screen, while the slot index still follows the array's column number.
        const float x = x0 + kColumnPitch * placed++;
        for (int row = 0; row < COLUMN_SLOTS; ++row)
            m_pSlotSprites[slotIndex(c, row)] =
                makeSlotSprite(column.cards[row], {x, kSlotHeights[row]}, kSlotZOrders[row]);
        // The fourth of four alike stands above the other three; it cannot be picked.
        if (column.cards[3]) makeSlotSprite(column.cards[3], {x, kSlotHeights[3]}, kSlotZOrders[3]);
    }
}

void CardView::sortHandCard(const uint8_t* cards, int count)
{
    // A null list keeps the present arrangement, but the played slot is still forgotten and
    // touches are still enabled.
    if (cards) m_Columns.sort(cards, count);
    // A hand sorted from the record is the start of a fresh arrangement: a play still on its
    // way back from the server is found by its value.
    m_nPlayedSlot = NO_SLOT;
    setTouchEnabled(true);
}

void CardView::resortFromRecord()
{
    if (!m_pData) return;
    sortHandCard(m_pData->cbHandCardData, m_pData->localHandLength());
    showHandCard();
}

void CardView::addFirstCard(uint8_t, uint16_t seat)
{
    if (seat != VIEW_SEAT_ME || !m_pData) return;
    resortFromRecord();
    // playPickedCard needs both this flag and cbWaitOutCard == 1 before it takes a drop as a play,
    // so both are set here.
    m_bMyTurn = true;
    m_pData->cbWaitOutCard = 1;
}

void CardView::suppleCardDeal(uint8_t, uint16_t seat)
{
    if (seat == VIEW_SEAT_ME) resortFromRecord();
}

void CardView::outCardDeal(uint8_t card, uint16_t seat)
{
    if (seat != VIEW_SEAT_ME) return;
    // The card is gone, whoever chose it: the server may have played it for the player.
    m_bMyTurn = false;
    removeOneCard(card);
}

void CardView::removeCopies(uint8_t card, uint16_t seat, int copies)
{
    if (seat != VIEW_SEAT_ME) return;
    // Each pass searches the columns afresh, because a removal can shift the remaining cards.
    for (int i = 0; i < copies; ++i) removeOneCard(card);
}

void CardView::penCardDeal(uint8_t card, uint16_t seat) { removeCopies(card, seat, 2); }

void CardView::weiCardDeal(uint8_t card, uint16_t seat) { removeCopies(card, seat, 2); }

void CardView::tiCardDeal(uint8_t card, uint16_t seat) { removeCopies(card, seat, 3); }

void CardView::paoCardDeal(uint8_t card, uint16_t seat) { removeCopies(card, seat, 3); }

void CardView::chiCardDeal(const uint8_t* chiMessage, uint16_t seat)
{
    if (seat != VIEW_SEAT_ME || !chiMessage) return;
    static_assert(kChiGroupsByte + 3 * kMaxChiGroups <= protocol::CMD_S_UserChiCard::kSize, "chi layout");
    // The count comes from the message, so it is capped at three groups. Two groups, for example,
    // read bytes 4 to 9.
    const int groups = std::min<int>(chiMessage[kChiGroupCountByte], kMaxChiGroups);
    for (int i = 0; i < 3 * groups; ++i) {
        const uint8_t card = chiMessage[kChiGroupsByte + i];
        // A card the hand does not hold is skipped before removeOneCard, which would otherwise
        // forget the pending played card even though nothing was removed.
        if (m_Columns.findCard(card) != NO_SLOT) removeOneCard(card);
    }
}

void CardView::removeOneCard(uint8_t card)
{
    // The remembered slot is used only when this is the card that was played and it still lies
    // there; otherwise the card is found by value. This way a player who drags one of two equal
    // cards loses the one he dragged. The memory is cleared before the removal so that it serves
    // one removal only.
    const int playedSlot = card != 0 && card == m_cbPlayedCard ? m_nPlayedSlot : NO_SLOT;
    m_cbPlayedCard = 0;
    m_nPlayedSlot = NO_SLOT;
    const bool removed =
        m_Columns.cardAt(playedSlot) == card ? m_Columns.removeAt(playedSlot) : m_Columns.removeCard(card);
    if (removed) showHandCard();
}

// Null when there is no parent or the parent is not an ICardViewOwner, so callers test the result.
ICardViewOwner* CardView::owner() const { return dynamic_cast<ICardViewOwner*>(getParent()); }

bool CardView::handHolds(uint8_t card) const
{
    if (!m_pData || !isValidCard(card)) return false;
    // Asks the shared record, not the columns: the arrangement can still show a card that the
    // record has already given up.
    const uint8_t* hand = m_pData->cbHandCardData;
    const uint8_t* end = hand + m_pData->localHandLength();
    return std::find(hand, end, card) != end;
}

void CardView::playCard(uint8_t card)
{
    // The message carries only its code, so the card must be in the record before it is sent. Both
    // callers have checked m_pData. The columns stay as they are until outCardDeal removes the
    // card.
    m_pData->cbCurrentCard = card;
    if (ICardViewOwner* table = owner()) table->sendViewMessage(LOGIC_OUT_CARD);
    m_bMyTurn = false;
}

void CardView::atocmaticOutCard()
{
    if (!m_pData) return;
    uint8_t counts[CARD_INDEX_COUNT] = {};
    m_GameLogic.SwitchToCardIndex(m_pData->cbHandCardData, m_pData->localHandLength(), counts);
    // Finds the first kind held exactly once: counts of 2, 0, 3, 1 pick index 3. When every kind
    // held has two or more copies nothing is played and the turn stays open.
    const uint8_t* single = std::find(std::begin(counts), std::end(counts), 1);
    if (single == std::end(counts)) return;
    const uint8_t card = m_GameLogic.SwitchToCardData(static_cast<uint8_t>(single - counts));
    m_cbPlayedCard = card;
    m_nPlayedSlot = NO_SLOT;
    playCard(card);
}

// --- touches ---------------------------------------------------------------------------------

int CardView::slotAt(const engine::Vec2& point) const
{
    // The first slot hit wins. Slots of empty columns are skipped because their sprites were never
    // placed and would otherwise catch touches at the origin.
    for (int slot = 0; slot < HAND_SLOTS; ++slot) {
        const engine::Sprite* sprite = m_pSlotSprites[slot];
        if (sprite && m_Columns.column(slotColumn(slot)).count > 0 && sprite->getBoundingBox().containsPoint(point))
            return slot;
    }
    return NO_SLOT;
}

bool CardView::isKanCardInHand(uint8_t card) const { return m_Columns.visibleCopies(card) == 3; }

bool CardView::onTouchBegan(engine::Touch* touch)
{
    // One finger drags at a time; a second one is left to the layers below.
    if (m_nDragTouchId != -1) return false;
    const int slot = slotAt(touch->getLocation());
    const uint8_t card = m_Columns.cardAt(slot);
    // A card value with three visible copies cannot be dragged. A touch that finds no card is
    // refused too and goes on to the layers below.
    if (card == 0 || isKanCardInHand(card)) return false;
    // A card still flying back from the last drag is put in its place at once.
    if (m_pDragCard) removeDragCard();
    // The touch id is stored only after the pick has succeeded, so a missing picture does not
    // leave a drag open that would block later touches.
    if (!pickCard(slot)) return false;
    m_nDragTouchId = touch->getId();
    return true;
}

bool CardView::pickCard(int slot)
{
    engine::Sprite* picked = m_pSlotSprites[slot];
    m_pDragCard = pictureSprite(table_picture::handCard(m_Columns.cardAt(slot)));
    if (!m_pDragCard) return false;
    // The card in the slot is only dimmed. The columns do not change until the drop, so a
    // cancelled drag has nothing to undo but the opacity.
    picked->setOpacity(kDimmed);
    m_pDragCard->setPosition(picked->getPosition());
    if (engine::ParticleSystem* sparkle = engine::ParticleSystem::create("huapai.plist")) {
        const engine::Size size = m_pDragCard->getContentSize();
        sparkle->setPosition(size.width / 2, size.height / 2);
        sparkle->setAutoRemoveOnFinish(true);
        m_pDragCard->addChild(sparkle, -1);
    }
    m_pHandNode->addChild(m_pDragCard, kDragCardZOrder);
    m_PickOrigin = picked->getPosition();
    m_nPickedSlot = slot;
    // Remembered beside the slot so that draggedCard can tell when the hand has changed and
    // another card now lies there.
    m_cbPickedCard = m_Columns.cardAt(slot);
    return true;
}

uint8_t CardView::draggedCard() const
{
    if (!m_pDragCard) return 0;
    // Returns 0 once the slot no longer holds the card that was picked, which keeps a drop from
    // moving or playing a different one.
    const uint8_t card = m_Columns.cardAt(m_nPickedSlot);
    return card == m_cbPickedCard ? card : 0;
}

void CardView::onTouchMoved(engine::Touch* touch)
{
    if (touch->getId() != m_nDragTouchId || !m_pDragCard) return;
    // The card is a child of the hand node, which is never moved in this class, so the touch
    // location serves directly as its position.
    m_pDragCard->setPosition(touch->getLocation());
    if (m_bMyTurn) postDragHint(touch->getLocation());
}

void CardView::postDragHint(const engine::Vec2& point)
{
    const bool beginner = !HintCounter::isPastBeginnerHands();
    const bool above = point.y > kPlayLine * m_WinSize.height;
    const char* name = beginner ? (above ? notice::MSG_UI_OUT_CARD : notice::MSG_UI_OUT_CARD_DIS)
                                : (above ? notice::MSG_UI_OUT_CARDS : notice::MSG_UI_OUT_CARDS_DIS);
    engine::NotificationCenter::instance().postNotification(name);
}

bool CardView::isInsideWindow(const engine::Vec2& point) const
{
    return engine::Rect(0, 0, m_WinSize.width, m_WinSize.height).containsPoint(point);
}

void CardView::onTouchEnded(engine::Touch* touch)
{
    if (touch->getId() != m_nDragTouchId) return;
    m_nDragTouchId = -1;
    const engine::Vec2 point = touch->getLocation();
    // A card let go outside the window, or one the hand lost while it was being dragged, goes
    // back where it was.
    if (draggedCard() != 0 && isInsideWindow(point) && !playPickedCard(point)) {
        if (!dropIntoNewColumn(point)) dropInsideHand(point);
    }
    endDrag();
}

void CardView::onTouchCancelled(engine::Touch* touch)
{
    if (touch->getId() != m_nDragTouchId) return;
    m_nDragTouchId = -1;
    endDrag();
}

bool CardView::playPickedCard(const engine::Vec2& point)
{
    // True means the drop is dealt with and no rearrangement is tried, even when the record no
    // longer holds the card; false hands the drop on to the column tests. With a height of 480 the
    // line lies at 249.6, so a release at 260 can play and one at 240 cannot.
    const bool expected = m_bMyTurn && m_pData && m_pData->cbWaitOutCard == 1;
    if (point.y <= kPlayLine * m_WinSize.height || !expected) return false;
    // Played only when the hand still holds it; otherwise it just goes back to its column.
    const uint8_t card = draggedCard();
    if (!handHolds(card)) return true;
    if (ICardViewOwner* table = owner()) table->cannelAuto();
    m_cbPlayedCard = card;
    m_nPlayedSlot = m_nPickedSlot;
    playCard(card);
    m_pDropPoint->dropPoint = point;
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_OUT_POS, m_pDropPoint);
    // Removed at once, so endDrag finds no card to fly back. The card in the slot returns to full
    // opacity and stays until the play comes back.
    removeDragCard();
    HintCounter::countDragPlay();
    return true;
}

bool CardView::dropIntoNewColumn(const engine::Vec2& point)
{
    const bool right = point.x > m_fHandRight;
    // With edges at 174 and 678, a release at x = 700 opens a column on the right, one at 100 on
    // the left, and one at 400 is left to dropInsideHand. openColumn may refuse, and then that is
    // tried as well.
    if ((!right && point.x >= m_fHandLeft) || !m_Columns.openColumn(m_nPickedSlot, right)) return false;
    rearranged(true);
    return true;
}

bool CardView::dropInsideHand(const engine::Vec2& point)
{
    for (int k = 0; k < HAND_SLOTS; ++k) {
        const engine::Sprite* sprite = m_pSlotSprites[k];
        const CardStackInfo& column = m_Columns.column(slotColumn(k));
        if (!sprite || column.count == 0) continue;
        const engine::Rect box = sprite->getBoundingBox();
        if (m_Columns.cardAt(k) != 0) {
            if (!box.containsPoint(point)) continue;
            // A kan cannot be entered.
            if (column.count >= COLUMN_SLOTS && isKanCard(column) != NOT_THIS_SHAPE) continue;
            // A full column has no room, so the two cards change places; otherwise the dragged
            // card is inserted at the slot hit.
            const bool moved = column.count >= COLUMN_SLOTS ? m_Columns.swapSlots(m_nPickedSlot, k)
                                                            : m_Columns.insertAt(m_nPickedSlot, k);
            if (moved) rearranged(false);
            return moved;
        }
        // For an empty slot only x counts, so a card let go at any height over a column with room
        // can land on top. The bottom slot is left out.
        if (slotRow(k) != 0 && point.x > box.getMinX() && point.x < box.getMaxX()) {
            const bool moved = m_Columns.placeOnTop(m_nPickedSlot, k);
            if (moved) rearranged(true);
            return moved;
        }
    }
    return false;
}

void CardView::rearranged(bool relaid)
{
    m_bRelaid = relaid;
    // The cards may have shifted, so the slot of a play still under way no longer points at its
    // card; removeOneCard then goes by value.
    m_nPlayedSlot = NO_SLOT;
    TOVsound::huaCardMusic();
    showHandCard();
}

void CardView::endDrag()
{
    // During the flight back m_pDragCard stays set although no finger drags. Hence onTouchBegan
    // clears it before a new pick, and onExit removes it when the layer leaves.
    if (m_pDragCard && !m_bRelaid) {
        m_pDragCard->runAction(engine::Sequence::create(engine::MoveTo::create(kReturnSeconds, m_PickOrigin),
                                                        engine::CallFunc::create([this] { removeDragCard(); })));
    } else if (m_pDragCard) {
        removeDragCard();
    }
    m_Columns.refreshCardInfo();
}

void CardView::removeDragCard()
{
    if (!m_pDragCard) return;
    m_pDragCard->setVisible(false);
    m_pHandNode->removeChild(m_pDragCard);
    m_pDragCard = nullptr;
    m_bRelaid = false;
    // slotSprite gives null for a slot outside the hand, so this also holds before anything was
    // picked. The return above makes a repeated call harmless.
    if (engine::Sprite* picked = slotSprite(m_nPickedSlot)) picked->setOpacity(255);
}

void CardView::onExit()
{
    // A finger that was dragging when the table left will never be heard of again.
    m_nDragTouchId = -1;
    removeDragCard();
    Layer::onExit();
}

// --- the table -------------------------------------------------------------------------------

void CardView::ShowPoolCard(bool show)
{
    if (engine::Node* stock = getChildByTag(kStockTag)) {
        // Stops a slide still running, so that repeated calls do not leave two moves pulling at
        // the stock.
        stock->stopAllActions();
        stock->setPosition(kStockStart);
        stock->runAction(engine::MoveTo::create(kStockSlideSeconds, kStockRest));
        stock->setVisible(show);
    }
    m_pStockLabel->setVisible(show);
}

void CardView::ShowLeftCard(int count)
{
    // At zero or below the old number stays in the hidden label. A later positive count changes
    // the text only; ShowPoolCard makes the stock and label visible again.
    if (count <= 0) {
        m_pStockLabel->setVisible(false);
        if (engine::Node* stock = getChildByTag(kStockTag)) stock->setVisible(false);
        return;
    }
    // While the deal runs the stock stands for both halves of the deck still to be given out.
    m_pStockLabel->setString(std::to_string(count > 20 ? 2 * count : count));
}

void CardView::flyDealCard(const engine::Vec2& from, const engine::Vec2& to, float rotation, bool mirrored)
{
    engine::Sprite* card = pictureSprite(kDealCardBack);
    if (!card) return;
    card->setScale(kDealCardScale);
    card->setRotation(rotation);
    card->setFlipX(mirrored);
    card->setPosition(from);
    addChild(card, kDealZOrder);
    // A single frame of 0.2 s runs beside the 0.5 s move. The spawn lasts as long as the longer of
    // the two, so the card is hidden and removed only on arrival.
    engine::Animation* turning = engine::Animation::create({spriteFrame(kDealCardBack)}, kDealFrameSeconds);
    card->runAction(engine::Sequence::create(
        engine::Spawn::create({engine::MoveTo::create(kDealFlightSeconds, to), engine::Animate::create(turning)}),
        engine::Hide::create(), engine::RemoveSelf::create()));
}

void CardView::sendOneCardAction()
{
    const int n = ++m_nDealCounter;
    if (n % 2 != 0) return;
    const float w = m_WinSize.width;
    const float h = m_WinSize.height;
    // Each call lowers the start by one unit, as if the stock were shrinking. With a height of
    // 480, the second call starts the side cards at 432 - 2 - 35 = 395 and the fortieth at 357.
    const float sideY = 0.9f * h - n - 35;
    flyDealCard({w / 2 + 55, sideY}, {0.9f * w, sideY}, 0, true);
    flyDealCard({w / 2, 0.85f * h - n - 60}, {w / 2, 0.3f * h}, -90, false);
    flyDealCard({w / 2 - 55, sideY}, {0.1f * w, sideY}, 0, false);
}

void CardView::refreshDisCard(uint16_t seat, int count)
{
    // Runs before the seat test and over all rows, because the dimmed card may lie in another
    // seat's row than the one being refreshed.
    for (engine::Node* discards : m_pDiscardNodes)
        if (engine::Node* newest = discards->getChildByTag(kNewestDiscardTag)) newest->setOpacity(255);
    if (!isViewSeat(seat) || !m_pData) return;

    engine::Node* row = m_pDiscardNodes[seat];
    row->removeAllChildren();
    const int shown = std::clamp(count, 0, static_cast<int>(DISCARD_ROW_CARDS));
    // Taken from the record, not from `count`. If the record holds 6 and only 5 are shown, the
    // index is 5, the loop ends at 4 and no card is dimmed.
    const int newest = m_pData->nDiscardCount[seat] - 1;
    const float w = m_WinSize.width;
    const float h = m_WinSize.height;
    for (int i = 0; i < shown; ++i) {
        engine::Sprite* card = pictureSprite(table_picture::tableCard(m_pData->cbDiscardCard[seat][i]));
        if (!card) continue;
        const float cw = card->getContentSize().width;
        const float ch = card->getContentSize().height;
        const int perRow = seat == VIEW_SEAT_ME ? 3 : 5;
        const float step = static_cast<float>(i % perRow) * (cw - 2);
        const float line = static_cast<float>(i / perRow) * 0.9f * ch;
        if (seat == VIEW_SEAT_RIGHT) card->setPosition(w - cw / 2 - 2 - step, 0.54f * h - line);
        if (seat == VIEW_SEAT_ME) card->setPosition(w - cw / 2 - 2 - step, 0.25f * h + line);
        if (seat == VIEW_SEAT_LEFT) card->setPosition(cw / 2 + 2 + step, 0.54f * h - line);
        // The negative order puts later local cards behind earlier ones, so each higher line lies
        // behind the one below it.
        row->addChild(card, seat == VIEW_SEAT_ME ? -i : i);
        if (i == newest) {
            card->setTag(kNewestDiscardTag);
            card->setOpacity(kDimmed);
        }
    }
}

void CardView::reFreshWeave(uint16_t seat, int weaveCount, const tagWeaveItem* weaves, int huXi)
{
    if (!isViewSeat(seat)) return;
    showHuXi(seat, huXi);
    const float w = m_WinSize.width;
    const float h = m_WinSize.height;
    const engine::Vec2 origins[VIEW_SEATS] = {
        {0.96f * w, 0.65f * h}, {0.38f * w, 0.56f * h}, {0.04f * w - 7, 0.65f * h}};
    m_pWeaveViews[seat]->setHuxiData(huXi, weaveCount, weaves, origins[seat], seat);
    // The highest value is only ever raised here, so a hu xi that falls and climbs back to its old
    // mark does not count as a new rise.
    if (huXi > m_nHighestHuXi[seat]) {
        m_nHighestHuXi[seat] = huXi;
        runHuxiChangeAction(seat);
    }
}

void CardView::showHuXi(uint16_t seat, int huXi)
{
    layOutHuXi(seat, huXi);
    // The first refresh of one seat shows the captions of all three; the others show the 0 laid
    // out in makeHuXiLabels until their own refresh.
    for (engine::LabelTTF* shown : m_pHuXiCaptions) shown->setVisible(true);
}

void CardView::layOutHuXi(uint16_t seat, int huXi)
{
    engine::LabelTTF* caption = m_pHuXiCaptions[seat];
    engine::LabelTTF* number = m_pHuXiNumbers[seat];
    // The number is set first because its width decides the gap. A number 15 wide needs 15 + 2 × 4
    // = 23; with spaces 4 wide that is 5.75, rounded up to 6 spaces. The caption's size is read
    // only after its new text is set, so that the number is centred on the final width.
    number->setString(std::to_string(huXi));
    const float room = number->getContentSize().width + 2 * kHuXiNumberMargin;
    caption->setString(captionText(static_cast<int>(std::ceil(room / m_fCaptionSpaceWidth))));
    const engine::Size size = caption->getContentSize();
    number->setPosition(size.width / 2, size.height / 2);
}

void CardView::runHuxiChangeAction(uint16_t) {}
