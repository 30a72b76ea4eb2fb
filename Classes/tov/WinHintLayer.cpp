/*
 * Each frame update gathers what the hint depends on into Inputs and works out m_Hint again when
 * that differs from the last set. The marks, the waiting panel and the touch handling all read
 * this one m_Hint. A hold passes through two stages: onTouchBegan notes the slot and starts a
 * timer, then showHeldPanel records the card and opens its panel; endHold undoes both. Until
 * setData has supplied a record, update just hides the marks and the waiting panel.
 */
#include "tov/WinHintLayer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/StoredSettings.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "foundation/TextFormat.h"
#include "tov/CardView.h"
#include "tov/TableMessages.h"
#include "tov/TablePictures.h"

namespace {

constexpr float kEntryWidth = 40;
constexpr float kRowHeight = 66;
constexpr float kTitleHeight = 22;
constexpr float kPadding = 8;
// The waiting panel's top left corner, under the top bar and left of the stock.
const engine::Vec2 kWaitingCorner(200, 424);
// The held card's panel stands above the hand, at the card's column.
constexpr float kHeldPanelBottom = 0.6f;
// The switch stands just under the top bar's right end: clear of the right-hand player's name
// and gold beside his face, his turn count, the stock and the end of a full row of his weaves.
const engine::Vec2 kSwitchPosition(640, 400);
const engine::Color3B kTitleColour{255, 222, 120};
const engine::Color3B kHuXiColour{255, 255, 255};
const engine::Color3B kUnseenColour{190, 230, 190};
const engine::Color3B kNoneLeftColour{230, 120, 110};

}  // namespace

bool WinHintLayer::Inputs::operator==(const Inputs& other) const
{
    // Compares field by field, because padding bytes in the struct could differ between equal
    // inputs; the byte arrays have none, so memcmp suits them.
    return std::memcmp(hand, other.hand, sizeof hand) == 0 &&
        std::memcmp(visible, other.visible, sizeof visible) == 0 && tableHuXi == other.tableHuXi &&
        mustPlay == other.mustPlay;
}

WinHintLayer* WinHintLayer::create(CardView& cards) { return finishCreate(new WinHintLayer(cards)); }

bool WinHintLayer::init()
{
    if (!Layer::init()) return false;
    m_bEnabled = stored_settings::winHintOn();
    // Must exist before makeSwitch, which calls setEnabled and through it update, where the mark
    // node is used unchecked.
    m_pMarkNode = engine::Node::create();
    addChild(m_pMarkNode);
    makeSwitch();
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    // The touch is left for the hand view as well, so a card can be held for its hint and still be
    // dragged.
    setSwallowsTouches(false);
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

void WinHintLayer::makeSwitch()
{
    engine::Sprite* on = table_picture::sprite("hint_on1.png");
    engine::Sprite* onPressed = table_picture::sprite("hint_on2.png");
    if (!on) return;
    m_pSwitch = engine::MenuItemSprite::create(on, onPressed, nullptr, [this](engine::Ref* sender) { toggle(sender); });
    m_pSwitch->setPosition(kSwitchPosition);
    engine::Menu* menu = engine::Menu::create({m_pSwitch});
    menu->setPosition(engine::Vec2(0, 0));
    addChild(menu, 2);
    // Picks the pictures that match the stored setting, as the item was made with the "on" ones.
    setEnabled(m_bEnabled);
}

void WinHintLayer::toggle(engine::Ref*)
{
    setEnabled(!m_bEnabled);
    // Saved here and not in setEnabled, so a change made by code leaves the player's stored choice
    // alone.
    stored_settings::setWinHintOn(m_bEnabled);
}

void WinHintLayer::setEnabled(bool enabled)
{
    m_bEnabled = enabled;
    if (m_pSwitch) {
        m_pSwitch->setNormalImage(table_picture::sprite(enabled ? "hint_on1.png" : "hint_off1.png"));
        m_pSwitch->setSelectedImage(table_picture::sprite(enabled ? "hint_on2.png" : "hint_off2.png"));
    }
    if (!enabled) endHold();
    // Forgetting the last result makes the update below compute afresh even when the inputs are
    // unchanged.
    m_bComputed = false;
    update(0);
}

// Messages not listed leave the flag as it was, so it holds from one card to the next.
void WinHintLayer::onViewMessage(int message)
{
    switch (message) {
        case LM_OUT_CARD: m_bCurrentShown = true; break;
        case LM_SEND_CARD: m_bCurrentShown = m_pData && m_pData->cbShowCard != 0; break;
        case LM_GAME_START:
        case LM_SCENE_START: m_bCurrentShown = false; break;
        default: break;
    }
}

bool WinHintLayer::mustPlay() const { return m_pData && m_pData->cbWaitOutCard && m_Cards.getIsMyTurn(); }

WinHintLayer::Inputs WinHintLayer::currentInputs() const
{
    Inputs inputs{};
    const SceneData& d = *m_pData;
    for (uint8_t i = 0; i < d.localHandLength(); ++i) {
        const uint8_t index = cardToIndex(d.cbHandCardData[i]);
        // Counts copies per card kind, so the order of the cards in the hand has no effect on the
        // comparison; codes without a valid index are skipped.
        if (index < CARD_INDEX_COUNT) ++inputs.hand[index];
    }
    countVisibleCards(d, m_bCurrentShown, inputs.visible);
    inputs.tableHuXi = d.nHuXi[VIEW_SEAT_ME];
    inputs.mustPlay = mustPlay();
    return inputs;
}

void WinHintLayer::update(float)
{
    if (!m_bEnabled || !m_pData) {
        m_pMarkNode->setVisible(false);
        if (m_pWaitingPanel) m_pWaitingPanel->setVisible(false);
        return;
    }
    const Inputs inputs = currentInputs();
    if (!m_bComputed || !(inputs == m_LastInputs)) {
        m_LastInputs = inputs;
        m_bComputed = true;
        m_Hint = computeTableHint(*m_pData, inputs.mustPlay, m_bCurrentShown);
        refreshWaitingPanel();
        // The hand changed under an open panel and its card no longer leads to a win, so the panel
        // would be out of date.
        if (m_cbHeldCard && !m_Hint.marks(m_cbHeldCard)) endHold();
    }
    // Done every frame, even with an unchanged hint, because the cards themselves may move or be
    // hidden.
    refreshMarks();
}

void WinHintLayer::refreshMarks()
{
    m_pMarkNode->setVisible(true);
    size_t used = 0;
    for (int slot = 0; slot < HAND_SLOTS; ++slot) {
        engine::Sprite* card = m_Cards.slotSprite(slot);
        if (!card || !card->isVisible() || !card->getParent() || !m_Hint.marks(m_Cards.columns().cardAt(slot)))
            continue;
        // Mark sprites are kept and reused: a new one is made when this frame needs more than any
        // before.
        if (used == m_Marks.size()) {
            engine::Sprite* mark = table_picture::sprite("hint_mark.png");
            if (!mark) return;
            m_pMarkNode->addChild(mark);
            m_Marks.push_back(mark);
        }
        const engine::Rect box = card->getBoundingBox();
        // Cards and marks have different parents, so the point 12 in from the card's top right
        // corner goes through world space.
        const engine::Vec2 corner = card->getParent()->convertToWorldSpace(
            engine::Vec2(box.origin.x + box.size.width - 12, box.origin.y + box.size.height - 12));
        m_Marks[used]->setPosition(m_pMarkNode->convertToNodeSpace(corner));
        m_Marks[used]->setVisible(true);
        ++used;
    }
    // Marks left over from a frame with more marked cards are hidden, not removed.
    for (size_t i = used; i < m_Marks.size(); ++i) m_Marks[i]->setVisible(false);
}

std::vector<uint8_t> WinHintLayer::markedCards() const
{
    std::vector<uint8_t> cards;
    if (!m_bEnabled) return cards;
    for (int slot = 0; slot < HAND_SLOTS; ++slot) {
        engine::Sprite* card = m_Cards.slotSprite(slot);
        if (card && card->isVisible() && m_Hint.marks(m_Cards.columns().cardAt(slot)))
            cards.push_back(m_Cards.columns().cardAt(slot));
    }
    return cards;
}

void WinHintLayer::refreshWaitingPanel()
{
    if (m_pWaitingPanel) {
        m_pWaitingPanel->removeFromParent();
        m_pWaitingPanel = nullptr;
    }
    // While the player must play, the marks and the held panel take this panel's place.
    if (m_Hint.mustPlay || m_Hint.waits.count == 0) return;
    m_pWaitingPanel = makePanel("t900", m_Hint.waits);
    if (!m_pWaitingPanel) return;
    const engine::Size size = m_pWaitingPanel->getContentSize();
    // Measured down from the corner, so the top edge stays put as rows are added: one row is 104
    // high and puts the bottom at 424 - 104 = 320.
    m_pWaitingPanel->setPosition(engine::Vec2(kWaitingCorner.x, kWaitingCorner.y - size.height));
    addChild(m_pWaitingPanel, 1);
}

engine::Node* WinHintLayer::makePanel(const char* titleKey, const rules::WaitingCards& waits) const
{
    const int columns = std::min<int>(waits.count, kEntriesPerRow);
    // Rounds up: 7 cards give (7 + 4) / 5 = 2 rows, with 5 columns, so the panel is 216 wide and
    // 170 high.
    const int rows = (waits.count + kEntriesPerRow - 1) / kEntriesPerRow;
    // The floor of 96 matters for a single card, which would give 56; two cards reach 96 exactly.
    const float width = std::max(2 * kPadding + columns * kEntryWidth, 96.0f);
    const float height = 2 * kPadding + kTitleHeight + rows * kRowHeight;
    engine::Node* panel = engine::Node::create();
    panel->setContentSize(engine::Size(width, height));
    if (engine::Sprite* back = table_picture::sprite("hint_panel.png")) {
        const engine::Size picture = back->getContentSize();
        back->setScaleX(width / picture.width);
        back->setScaleY(height / picture.height);
        back->setPosition(engine::Vec2(width / 2, height / 2));
        panel->addChild(back);
    }
    if (engine::LabelTTF* title = table_picture::label(table_picture::text(titleKey), 15, kTitleColour)) {
        title->setPosition(engine::Vec2(width / 2, height - kPadding - kTitleHeight / 2));
        panel->addChild(title);
    }
    for (uint8_t i = 0; i < waits.count; ++i) {
        const rules::WinningCard& win = waits.cards[i];
        const float x = kPadding + (i % kEntriesPerRow + 0.5f) * kEntryWidth;
        // The integer division picks the row: in that panel of 7, card 6 has its centre at x 68
        // and its row's top at 170 - 8 - 22 - 66 = 74.
        const float top = height - kPadding - kTitleHeight - (i / kEntriesPerRow) * kRowHeight;
        if (engine::Sprite* card = table_picture::sprite(table_picture::tableCard(win.card))) {
            card->setScale(1.1f);
            card->setPosition(engine::Vec2(x, top - 19));
            panel->addChild(card);
        }
        const std::string huXi = formatText(table_picture::text("t902"), {std::to_string(win.huXi)});
        if (engine::LabelTTF* label = table_picture::label(huXi, 12, kHuXiColour)) {
            label->setPosition(engine::Vec2(x, top - 44));
            panel->addChild(label);
        }
        const uint8_t left = m_Hint.unseen[cardToIndex(win.card)];
        const std::string unseen = formatText(table_picture::text("t903"), {std::to_string(left)});
        // A card with no unseen copy left stays listed, but its count changes colour.
        if (engine::LabelTTF* label = table_picture::label(unseen, 12, left ? kUnseenColour : kNoneLeftColour)) {
            label->setPosition(engine::Vec2(x, top - 58));
            panel->addChild(label);
        }
    }
    return panel;
}

// --- touch and hold ------------------------------------------------------------------------

int WinHintLayer::slotAt(const engine::Vec2& point) const
{
    // Searched from the last slot down, so where two cards overlap the higher slot gets the touch.
    for (int slot = HAND_SLOTS - 1; slot >= 0; --slot) {
        engine::Sprite* card = m_Cards.slotSprite(slot);
        if (!card || !card->isVisible() || !card->getParent()) continue;
        if (card->getBoundingBox().containsPoint(card->getParent()->convertToNodeSpace(point))) return slot;
    }
    return -1;
}

bool WinHintLayer::onTouchBegan(engine::Touch* touch)
{
    if (!m_bEnabled || !m_Hint.mustPlay || !isVisible()) return false;
    const engine::Vec2 point = touch->getLocation();
    const int slot = slotAt(point);
    // Refusing here means that cards without a mark never start a hold.
    if (slot < 0 || !m_Hint.marks(m_Cards.columns().cardAt(slot))) return false;
    endHold();
    m_nHeldSlot = slot;
    m_HoldStart = point;
    scheduleOnce(&WinHintLayer::showHeldPanel, kHoldSeconds);
    return true;
}

void WinHintLayer::onTouchMoved(engine::Touch* touch)
{
    const engine::Vec2 moved = touch->getLocation() - m_HoldStart;
    // Compares squares to spare a root: a shift of 12 sideways gives 144 and is still allowed, 9
    // by 8 gives 145 and ends the hold. Once the panel is open, moving no longer closes it.
    if (m_nHeldSlot >= 0 && !m_cbHeldCard && moved.x * moved.x + moved.y * moved.y > kHoldSlack * kHoldSlack) endHold();
}

void WinHintLayer::onTouchEnded(engine::Touch*) { endHold(); }

void WinHintLayer::onTouchCancelled(engine::Touch*) { endHold(); }

void WinHintLayer::showHeldPanel(float)
{
    if (m_nHeldSlot < 0) return;
    // Read when the timer fires, not at the touch, since the hand may have changed in between; the
    // checks below then drop a card that has lost its mark.
    const uint8_t card = m_Cards.columns().cardAt(m_nHeldSlot);
    const rules::WaitingCards* waits = m_Hint.waitsAfter(card);
    if (!m_Hint.marks(card) || !waits) return;
    m_cbHeldCard = card;
    m_pHoldPanel = makePanel("t901", *waits);
    if (!m_pHoldPanel) return;
    const engine::Size size = m_pHoldPanel->getContentSize();
    const engine::Size window = engine::Director::instance().getWinSize();
    // Centres the panel on the finger but keeps 4 points free at both window edges: a panel 216
    // wide held at x 50 would start at -58 and is moved to 4.
    const float x = std::clamp(m_HoldStart.x - size.width / 2, 4.0f, window.width - size.width - 4);
    m_pHoldPanel->setPosition(engine::Vec2(x, kHeldPanelBottom * window.height));
    addChild(m_pHoldPanel, 3);
}

// Works at any stage, also with nothing held: it stops a timer still running, clears the slot and
// card, and removes an open panel.
void WinHintLayer::endHold()
{
    unschedule(&WinHintLayer::showHeldPanel);
    m_nHeldSlot = -1;
    m_cbHeldCard = 0;
    if (m_pHoldPanel) {
        m_pHoldPanel->removeFromParent();
        m_pHoldPanel = nullptr;
    }
}
