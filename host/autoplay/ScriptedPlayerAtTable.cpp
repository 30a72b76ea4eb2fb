#include "host/autoplay/ScriptedPlayerAtTable.h"

#include <cstdlib>

#include "engine/LabelAtlas.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "host/autoplay/ScreenReader.h"
#include "tov/ActionView.h"
#include "tov/CardChiBox.h"
#include "tov/CardView.h"
#include "tov/ChatUI.h"
#include "tov/GameEndView.h"
#include "tov/LevelChange.h"
#include "tov/OprationBox.h"
#include "tov/SceneView.h"
#include "tov/TrusteeLayer.h"
#include "ui/MatchError.h"
#include "ui/OpenGiftBox.h"

namespace autoplay {

namespace {

// Frames a finger takes to drag a card past the play line, or the lock aside.
constexpr int kDragFrames = 6;
// Frames he waits after a touch on the operation box: for the box to answer it, and for the
// chi's next option box to slide into place (OprationBox::kChainSeconds, and a little more).
constexpr int kReactFrames = 4;
constexpr int kChainFrames = 20;
// How often he says a phrase in a hand, and peng or chi when offered.
constexpr double kPhraseChance = 0.3;
constexpr double kMeldChance = 0.7;

// A table a finger can use: shown, no scene change under way, not yet handed over to the next.
SceneView* usableTable()
{
    SceneView* table = ScreenReader::topmost<SceneView>();
    if (!table || !ScreenReader::acceptsTouches() || !ScreenReader::isShown(table) || table->hasHandedOver())
        return nullptr;
    return table;
}

// Nothing animating that the next decision waits for: the deal is shown and the action view
// has played every move it was given (it plays them one after another).
bool caughtUp(SceneView& table)
{
    const ActionView* actions = table.actionView();
    return actions && actions->isIdle() && actions->queuedCount() == 0 && !actions->runningItem() &&
        table.isDealFinished();
}

bool shownAndSettled(const engine::Node* node)
{
    return node && ScreenReader::isShown(node) && ScreenReader::isSettled(node);
}

// The first label of a face panel in a settlement is the player's name.
std::string nameOnFace(const engine::Node* face)
{
    for (const engine::Node* child : face->getChildren())
        if (auto* label = dynamic_cast<const engine::LabelTTF*>(child)) return label->getString();
    return {};
}

// "+1,230" or "-45" as a number; the roll's figure has no sign of its own when it is a win.
long long shownScore(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    const long long size = digits.empty() ? 0 : std::atoll(digits.c_str());
    return !text.empty() && text.front() == '-' ? -size : size;
}

}  // namespace

void ScriptedPlayerAtTable::watch()
{
    SceneView* table = ScreenReader::topmost<SceneView>();
    const bool playing = table && !table->hasHandedOver() && table->tableState() == SceneView::kStatePlaying;
    if (m_sawPlaying && !playing) {
        ++m_handsEnded;
        // A hand with a winner settles on its own table; a drawn one goes straight to the next.
        const bool settles = table && table->tableState() == SceneView::kStateSettling;
        if (!settles) ++m_drawnHands;
        m_settlementRead = !settles;
        m_phraseThisHand = false;
    }
    m_sawPlaying = playing;
}

bool ScriptedPlayerAtTable::act(bool nextHand)
{
    if (answerMatchOffer()) return true;
    SceneView* table = usableTable();
    if (!table) return false;
    if (answerGiftBox(*table) || slideAutoPlayLock(*table) || answerSettlement(*table, nextHand)) return true;
    if (table->tableState() != SceneView::kStatePlaying || !caughtUp(*table)) return false;
    if (!table->oprationBox()->isOpen()) m_chiListedNothing = false;
    return answerOffer(*table) || playACard(*table) || sayAPhrase(*table);
}

bool ScriptedPlayerAtTable::leaveBetweenHands()
{
    SceneView* table = usableTable();
    if (!table || table->tableState() == SceneView::kStatePlaying || table->getChildByTag(SceneView::kGiftBoxTag))
        return false;
    // A hand that settles is left once its settlement has been read.
    if (table->tableState() == SceneView::kStateSettling) {
        GameEndView* settlement = table->gameEndView();
        if (!settlement || !shownAndSettled(settlement) || !readSettlement(*settlement)) return false;
    }
    m_hands.back();
    return true;
}

bool ScriptedPlayerAtTable::leaveMidHand()
{
    SceneView* table = usableTable();
    if (!table || table->tableState() != SceneView::kStatePlaying) return false;
    engine::Node* prompt = table->leavePrompt();
    if (!prompt) {
        m_hands.back();
        m_hands.pause(kReactFrames);
        return false;
    }
    const std::optional<Button> confirm = ScreenReader::buttonShowing(prompt, "queren1.png");
    if (!shownAndSettled(prompt) || !confirm) return false;
    m_hands.tap(confirm->centre);
    return true;
}

bool ScriptedPlayerAtTable::answerMatchOffer()
{
    auto* offer = ScreenReader::topmost<MatchError>();
    if (!shownAndSettled(offer) || !ScreenReader::acceptsTouches()) return false;
    const std::vector<Button> answers = ScreenReader::buttons(offer);
    if (answers.empty()) return false;
    m_hands.tap(anyOf(answers).centre);
    return true;
}

bool ScriptedPlayerAtTable::answerGiftBox(SceneView& table)
{
    auto* gift = dynamic_cast<OpenGiftBox*>(table.getChildByTag(SceneView::kGiftBoxTag));
    if (!gift || !ScreenReader::isShown(gift)) return false;
    if (gift->isWaitingForReward()) return true;
    if (std::optional<Button> chest = ScreenReader::buttonShowing(gift, "baoxiang0.png")) {
        if (ScreenReader::isSettled(chest->item)) m_hands.tap(chest->centre);
        return true;
    }
    // The hand's result when one waits. After a drawn hand none does: another hand it is, even
    // after the last one (he leaves after that one).
    std::optional<Button> answer = ScreenReader::buttonShowing(gift, "chakan1.png");
    if (!answer) answer = ScreenReader::buttonShowing(gift, "zaizhang1.png");
    if (!answer || !ScreenReader::isSettled(answer->item)) return true;
    m_hands.tap(answer->centre);
    return true;
}

bool ScriptedPlayerAtTable::slideAutoPlayLock(SceneView& table)
{
    TrusteeLayer* lock = table.trusteeLayer();
    if (!lock || !ScreenReader::isShown(lock) || !lock->lock()) return false;
    const engine::Vec2 from = ScreenReader::centreOf(lock->lock());
    const float aside = chance(0.5) ? 1.0f : -1.0f;
    m_hands.drag(from, engine::Vec2(from.x + aside * (TrusteeLayer::kCancelDistance + 40), from.y), kDragFrames);
    return true;
}

bool ScriptedPlayerAtTable::answerSettlement(SceneView& table, bool nextHand)
{
    if (LevelChange* change = ScreenReader::topmost<LevelChange>(&table); shownAndSettled(change)) {
        // The level news is read and put away with the back key.
        m_hands.pause(20);
        m_hands.back();
        return true;
    }
    GameEndView* settlement = table.gameEndView();
    if (!settlement || !shownAndSettled(settlement) || !readSettlement(*settlement)) return false;
    if (!nextHand) return false;
    auto* menu = dynamic_cast<engine::Menu*>(settlement->getChildByTag(GameEndView::kOnceMoreTag));
    const std::vector<Button> onceMore = ScreenReader::buttons(menu);
    if (onceMore.empty()) return false;
    m_hands.tap(onceMore.front().centre);
    return true;
}

bool ScriptedPlayerAtTable::readSettlement(GameEndView& settlement)
{
    if (m_settlementRead) return true;
    // The winner's figure rolls up digit by digit: it is read once it stands.
    if (settlement.displayText() != settlement.scoreText()) return false;
    const std::vector<engine::Node*>& children = settlement.getChildren();
    for (auto face = children.begin(); face != children.end(); ++face) {
        if (!dynamic_cast<engine::Sprite*>(*face) || nameOnFace(*face) != m_ownName) continue;
        for (auto after = face + 1; after != children.end(); ++after)
            if (auto* figure = dynamic_cast<engine::LabelAtlas*>(*after)) {
                m_scoresShown.push_back(shownScore(figure->getString()));
                m_settlementRead = true;
                return true;
            }
    }
    return false;
}

bool ScriptedPlayerAtTable::answerOffer(SceneView& table)
{
    OprationBox& box = *table.oprationBox();
    const auto shownButton = [](const engine::MenuItemSprite* button) {
        return button && ScreenReader::isShown(button) && button->getScale() >= 1;
    };
    if (!box.isOpen() || !shownButton(box.cancelButton())) return false;
    // The chain's latest box first: a follow-up group is picked where the chi asks for one.
    for (int type = OprationBox::kChainBoxes; type >= 1; --type) {
        CardChiBox& chain = *box.chiBox(type);
        if (!chain.isVisible()) continue;
        if (!chain.isTakingTouches() || chain.optionCount() == 0) return true;
        ++(type > 1 ? m_chiFollowUps : m_chisTaken);
        const int option = std::uniform_int_distribution<int>(0, chain.optionCount() - 1)(m_random);
        // An option is drawn as a column of cards; its middle card is touched. The next box of
        // the chain slides in before he looks again.
        m_hands.tap(ScreenReader::centreOf(chain.cardSprite(3 * option + 1)));
        m_hands.pause(kChainFrames);
        return true;
    }
    const auto enabled = [&](engine::MenuItemSprite* button) { return shownButton(button) && button->isEnabled(); };
    ++m_offersAnswered;
    if (enabled(box.huButton())) {
        m_hands.tap(ScreenReader::centreOf(box.huButton()));
        return true;
    }
    std::vector<engine::MenuItemSprite*> melds;
    if (enabled(box.pengButton()) && chance(kMeldChance)) melds.push_back(box.pengButton());
    if (enabled(box.chiButton()) && !m_chiListedNothing && chance(kMeldChance)) melds.push_back(box.chiButton());
    engine::MenuItemSprite* answer = melds.empty() ? box.cancelButton() : anyOf(melds);
    m_hands.tap(ScreenReader::centreOf(answer));
    // The box answers the touch before he looks again; a chi opens its first option box. A chi
    // the rules list no way for leaves the box as it was: the next look answers otherwise.
    m_hands.pause(answer == box.chiButton() ? kChainFrames : kReactFrames);
    if (answer == box.chiButton()) m_chiListedNothing = true;
    return true;
}

bool ScriptedPlayerAtTable::playACard(SceneView& table)
{
    CardView& cards = *table.cardView();
    if (!cards.getIsMyTurn() || cards.dragCard()) return false;
    // A card held three times is a kan and stays; one or two of a kind may go.
    std::vector<int> playable;
    const HandColumns& columns = cards.columns();
    for (int slot = 0; slot < HAND_SLOTS; ++slot) {
        const uint8_t card = columns.cardAt(slot);
        const int copies = card ? columns.visibleCopies(card) : 0;
        if ((copies == 1 || copies == 2) && cards.slotSprite(slot)) playable.push_back(slot);
    }
    if (playable.empty()) return false;
    const engine::Vec2 from = ScreenReader::centreOf(cards.slotSprite(anyOf(playable)));
    m_hands.drag(from, engine::Vec2(from.x, 0.75f * 480), kDragFrames);
    ++m_cardsPlayed;
    // The hand shows the card gone only once the server's answer comes.
    m_hands.pause(kDragFrames);
    return true;
}

bool ScriptedPlayerAtTable::sayAPhrase(SceneView& table)
{
    ChatUI* chat = table.chatView();
    if (!chat) return false;
    if (chat->isVisible()) {
        if (!ScreenReader::isSettled(chat)) return true;
        VoiceIcon* row = chat->rowLabel(std::uniform_int_distribution<int>(0, ChatUI::kPhrases - 1)(m_random));
        if (!row) return false;
        m_hands.tap(ScreenReader::centreOf(row));
        ++m_phrasesSaid;
        return true;
    }
    if (m_phraseThisHand || chat->isCoolingDown()) return false;
    m_phraseThisHand = true;
    if (!chance(kPhraseChance)) return false;
    const std::optional<Button> button = ScreenReader::buttonShowing(&table, "liaotian1.png");
    if (!button) return false;
    m_hands.tap(button->centre);
    return true;
}

}  // namespace autoplay
