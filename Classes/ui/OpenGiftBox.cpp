/*
 * Runs a gift chest in two stages on one layer: a chest page with a countdown, then a reward page.
 * A tap or the end of the countdown reaches OpenBox, which sends the request; the answer arrives
 * as a notification in showGiftBoxPage, which either shows a failure prompt and keeps the chest or
 * swaps in the reward, read from the player's global record. m_bWaitingForReward spans the time
 * from request to answer, and a non-null m_pChestPage marks the first stage. The reward page's
 * buttons leave through the callbacks in m_table or through a new lobby.
 */
#include "ui/OpenGiftBox.h"

#include <climits>
#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/ScreenHelpers.h"
#include "engine/ActionComposite.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "foundation/FixedText.h"
#include "foundation/TextFormat.h"
#include "msgDispatch/MsgDispatch.h"
#include "protocol/RoomProtocol.h"
#include "ui/HallLayer.h"
#include "ui/PromptBox.h"
#include "ui/WaittingLayer.h"
#include "ui/Widgets.h"

namespace {

constexpr float kChestFrameSeconds = 0.3f;
constexpr float kGlowTurnSeconds = 2;
constexpr std::uint8_t kShadeOpacity = 200;
constexpr float kHintSize = 18;
const engine::Color3B kCountdownColour(255, 233, 0);
const engine::Color3B kNoteColour(254, 214, 234);
const engine::Color3B kAmountColour(254, 214, 34);

// The fragments a gift box can hold, by index: their picture and their name's text key.
struct Fragment {
    const char* picture;
    const char* nameKey;
};
// A row's position is the fragment index used by showFragment, so the rows must keep their order.
constexpr Fragment kFragments[] = {
    {"shiyuanchongzhikasuipian.png", "t96"},
    {"sanshiyuanchongzhikasuipian.png", "t97"},
    {"wushiyuanchongzhikasuipian.png", "t98"},
    {"yibaiyuanchongzhikasuipian.png", "t99"},
};

// Gives null for other values, 0 and 1 included. showMoney divides by the multiplier only when a
// picture came back, so a zero is never the divisor.
const char* multiplierPicture(std::uint8_t pow)
{
    switch (pow) {
        case 2: return "erbaibaoji.png";
        case 4: return "sibeibaoji.png";
        case 10: return "shibeibaoji.png";
        default: return nullptr;
    }
}

engine::NotificationCenter& notifications() { return engine::NotificationCenter::instance(); }

}  // namespace

OpenGiftBox::OpenGiftBox() : m_pChestPage(engine::Node::create())
{
    // The box holds a reference of its own besides the one its child list takes later.
    // showRewardPage gives it up, or the destructor does if the chest was never opened.
    if (m_pChestPage) m_pChestPage->retain();
}

OpenGiftBox::~OpenGiftBox()
{
    // Observers are registered with this object's address, so they have to be gone before the
    // memory is.
    notifications().removeAllObservers(this);
    if (m_pChestPage) m_pChestPage->release();
}

OpenGiftBox* OpenGiftBox::intWith(bool noResultWaiting, Table table)
{
    auto* box = new OpenGiftBox();
    if (!box->initOpenGiftBox(noResultWaiting, std::move(table))) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool OpenGiftBox::initOpenGiftBox(bool noResultWaiting, Table table)
{
    if (!m_pChestPage || !engine::Layer::init()) return false;
    // Read much later, by addButtons: the button that shows the result is offered when this is
    // false.
    m_bNoResultWaiting = noResultWaiting;
    m_table = std::move(table);
    m_WindowSize = engine::Director::instance().getWinSize();
    if (!buildChestPage(m_WindowSize)) return false;
    addChild(m_pChestPage, kChestDepth);
    schedule(&OpenGiftBox::openTimer, 1.0f);
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    return true;
}

bool OpenGiftBox::buildChestPage(const engine::Size& window)
{
    auto* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, kShadeOpacity), window.width, window.height);
    engine::MenuItemSprite* chestButton =
        ui::buttonNamed("baoxiang0.png", "baoxiang0.png", [this](engine::Ref* sender) { OpenBox(sender); });
    engine::Sprite* chest = ui::pictureNamed("baoxiang0.png");
    engine::Sprite* banner = ui::pictureNamed("gongxinihuodebaoxkuaidakai.png");
    engine::LabelTTF* hint = ui::labelWithText(ui::text("t90"), kHintSize, ui::kPanelTextColour);
    m_pCountdownLabel = ui::labelWithText(std::to_string(m_cbCountdown), kHintSize, kCountdownColour);
    // Nothing has been attached to the page yet, so a missing part ends the set-up before the page
    // is half filled.
    if (!shade || !chestButton || !chest || !banner || !hint || !m_pCountdownLabel) return false;
    engine::Menu* chestMenu = engine::Menu::create({chestButton});
    if (!chestMenu) return false;

    m_pChestPage->addChild(shade);
    // The offset counts from the menu's origin. With the menu at the window's centre, 0.5 + 0.02
    // meets the 0.52 of the animated chest picture, so the two heights must be changed together.
    chestButton->setPosition(0, window.height * 0.02f);
    m_pChestPage->addChild(chestMenu, kPageDepth);
    chest->setPosition(window.width * 0.5f, window.height * 0.52f);
    m_pChestPage->addChild(chest, kPageDepth);
    animateChest(chest);
    banner->setPosition(window.width * 0.5f, window.height * 0.5f - 100);
    m_pChestPage->addChild(banner);
    hint->setPosition(window.width * 0.5f, window.height * 0.1f);
    m_pChestPage->addChild(hint);
    // Puts the number just left of the hint: in a window 800 wide with a hint of 200, x is 400 -
    // 100 - 15 = 285.
    m_pCountdownLabel->setPosition(window.width * 0.5f - hint->getContentSize().width * 0.5f - 15,
                                   window.height * 0.1f);
    m_pChestPage->addChild(m_pCountdownLabel);
    return true;
}

void OpenGiftBox::animateChest(engine::Sprite* chest)
{
    std::vector<engine::SpriteFrame*> frames;
    // The four steps of 0.3 seconds make a loop of 1.2 seconds that ends on the picture the chest
    // was built with.
    for (const char* name : {"baoxiang2.png", "baoxiang3.png", "baoxiang2.png", "baoxiang0.png"})
        frames.push_back(spriteFrame(name));
    engine::Animation* shimmer = engine::Animation::create(frames, kChestFrameSeconds);
    // Without the animation the chest is a still picture and can be opened all the same.
    if (!shimmer) return;
    shimmer->setRestoreOriginalFrame(true);
    chest->runAction(engine::RepeatForever::create(engine::Animate::create(shimmer)));
}

// --- opening ---------------------------------------------------------------------------------

void OpenGiftBox::openTimer(float)
{
    const std::int8_t left = m_cbCountdown;
    m_cbCountdown = static_cast<std::int8_t>(left - 1);
    // The test uses the value before the decrement: from 3, the ticks show 2 and then 1, and the
    // third opens the chest without writing a 0.
    if (left == 1) {
        OpenBox(nullptr);
        return;
    }
    m_pCountdownLabel->setString(std::to_string(m_cbCountdown));
}

void OpenGiftBox::OpenBox(engine::Ref*)
{
    // One request at a time: a tap while the answer is awaited asks for nothing more.
    if (m_bWaitingForReward) return;
    // The countdown ends with the first attempt, whatever comes of it. If the send fails, the
    // waiting flag stays false, so a tap can try again, but no timer will.
    unschedule(&OpenGiftBox::openTimer);
    m_pCountdownLabel->setVisible(false);
    if (!sendSeverData(protocol::MDM_GR_USER, protocol::SUB_GR_OPEN_GIFT_BOX)) return;
    m_bWaitingForReward = true;
    // Repeated taps are held off by the flag, not by this layer, so failing to create it does no
    // harm to the request.
    if (WaittingLayer* waiting = WaittingLayer::create()) addChild(waiting, INT_MAX);
}

bool OpenGiftBox::sendSeverData(std::uint16_t mainCmdId, std::uint16_t subCmdId)
{
    // Without a game connection (or while a job is replacing it) the send fails as a send
    // without a stream does.
    MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch();
    // A missing dispatcher and a result other than 1 both count as not sent, and the table is then
    // told through its callback.
    const bool sent = dispatch && dispatch->sendSocketDate(mainCmdId, subCmdId) == 1;
    if (!sent && m_table.showConnectionLost) m_table.showConnectionLost();
    return sent;
}

void OpenGiftBox::observeAnswer(bool observe)
{
    if (observe)
        notifications().addObserver(this, &OpenGiftBox::showGiftBoxPage, notice::MSG_UI_OPEN_GIFTBOX_RET);
    else
        notifications().removeObserver(this, notice::MSG_UI_OPEN_GIFTBOX_RET);
}

void OpenGiftBox::showGiftBoxPage(engine::Ref* result)
{
    // Cleared for both kinds of answer; otherwise the guard in OpenBox would block the retry after
    // a failure.
    m_bWaitingForReward = false;
    notifications().postNotification(notice::MSG_UI_DISMASS_WAITTING);
    // The payload's type decides: a tagOpenGiftBoxObj means failure, and anything else, null
    // included, leads to the reward page.
    if (auto* failure = dynamic_cast<tagOpenGiftBoxObj*>(result)) {
        // The chest stays, its countdown stopped: a tap asks again.
        PromptBox* prompt = PromptBox::PromptBoxWith(
            engine::Vec2(m_WindowSize.width * 0.5f, m_WindowSize.height * 0.5f), PromptBox::kFailure);
        if (!prompt) return;
        addChild(prompt, INT_MAX - 1);
        // If the prompt has no label under this tag, it stays up with the text it was made with.
        if (auto* text = dynamic_cast<engine::LabelTTF*>(prompt->getChildByTag(PromptBox::kMessageTag)))
            text->setString(fixedFieldText(failure->szMessage));
        return;
    }
    showRewardPage();
}

// --- the reward page ------------------------------------------------------------------------

void OpenGiftBox::showRewardPage()
{
    // One reward, one page.
    observeAnswer(false);
    // openTimer writes to the countdown label, which goes away with the chest page, so the timer
    // has to stop before the page is dropped.
    unschedule(&OpenGiftBox::openTimer);
    removeChild(m_pChestPage);
    // removeChild dropped the layer's reference and this drops the box's own. The pointer is then
    // cleared so that the destructor does not release the page again and onEnter can see that the
    // chest stage is over.
    m_pChestPage->release();
    m_pChestPage = nullptr;
    m_pCountdownLabel = nullptr;

    auto* shade =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, kShadeOpacity), m_WindowSize.width, m_WindowSize.height);
    // A picture or shade that cannot be made is left out, and the rest of the page still appears,
    // so the player keeps the buttons.
    if (shade) addChild(shade, kPageShadeDepth);
    addPicture("gongxinihuode.png", engine::Vec2(m_WindowSize.width * 0.5f, m_WindowSize.height * 0.9f));
    if (engine::Sprite* glow = ui::pictureNamed("jiangpingbeihoutexiao1.png")) {
        glow->setPosition(m_WindowSize.width * 0.5f, m_WindowSize.height * 0.65f);
        addChild(glow, kPageDepth);
        glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(kGlowTurnSeconds, 360)));
    }
    showGift();
    addButtons();
}

void OpenGiftBox::showGift()
{
    const tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData();
    // showMoney and showFragment use the record without testing it and rely on this check. With no
    // record, the page shows its background and buttons but no gift.
    if (!record) return;
    switch (record->dwRewardType) {
        case protocol::GIFT_REWARD_COUPON: return showMoney(false);
        case protocol::GIFT_REWARD_GOLD: return showMoney(true);
        case protocol::GIFT_REWARD_FRAGMENT: return showFragment();
        default: return;
    }
}

void OpenGiftBox::showMoney(bool gold)
{
    const tagGlobalUserData& record = *g_GlobalUnits.getGolbalUserData();
    const float middle = m_WindowSize.width * 0.5f;
    addPicture(gold ? "halljinbi.png" : "jiangjuan.png", engine::Vec2(middle, m_WindowSize.height * 0.65f));
    addLabel(ui::text("t93"), 16, kNoteColour, engine::Vec2(middle, m_WindowSize.height * 0.35f));
    const std::string amount = std::to_string(record.dwMoneyNum);
    std::string line;
    if (const char* multiplier = multiplierPicture(record.cbPow)) {
        addPicture(multiplier, engine::Vec2(110, m_WindowSize.height - 108));
        // The record's amount already includes the multiplier, so the base is found by dividing:
        // 2000 with a multiplier of 4 fills the text with 500, 4 and 2000.
        line = formatText(ui::text(gold ? "t91" : "t92"),
                          {std::to_string(record.dwMoneyNum / record.cbPow), std::to_string(record.cbPow), amount});
    } else {
        line = amount + ui::text(gold ? "t56" : "t57");
    }
    addLabel(line, 24, kAmountColour, engine::Vec2(middle, m_WindowSize.height * 0.4f));
}

void OpenGiftBox::showFragment()
{
    tagGlobalUserData& record = *g_GlobalUnits.getGolbalUserData();
    const std::uint32_t index = record.dwDebrisIdx;
    // The index comes from the server: only the counts the record holds are raised.
    if (index >= tagGlobalUserData::kDebrisKinds) return;
    // Showing the fragment is also what adds it to the player's count, so a second call would
    // count it twice. The count is raised before the picture table is checked, so a kind without a
    // row there is still counted, though nothing is drawn for it.
    ++record.lDebris[index];
    if (index >= sizeof kFragments / sizeof kFragments[0]) return;
    const float middle = m_WindowSize.width * 0.5f;
    const std::string name = ui::text(kFragments[index].nameKey);
    addPicture(kFragments[index].picture, engine::Vec2(middle, m_WindowSize.height * 0.65f));
    addLabel(formatText(ui::text("t94"), {name}), 24, kAmountColour, engine::Vec2(middle, m_WindowSize.height * 0.4f));
    addLabel(formatText(ui::text("t95"), {name, std::to_string(record.lDebris[index])}), 16, kNoteColour,
             engine::Vec2(middle, m_WindowSize.height * 0.32f));
}

bool OpenGiftBox::addPicture(const char* name, const engine::Vec2& position)
{
    engine::Sprite* picture = ui::pictureNamed(name);
    if (!picture) return false;
    picture->setPosition(position);
    addChild(picture, kPageDepth);
    return true;
}

void OpenGiftBox::addLabel(const std::string& text, float fontSize, const engine::Color3B& colour,
                           const engine::Vec2& position)
{
    engine::LabelTTF* label = ui::labelWithText(text, fontSize, colour);
    if (!label) return;
    label->setPosition(position);
    addChild(label, kPageDepth);
}

void OpenGiftBox::addButtons()
{
    const float row = -m_WindowSize.height * 0.3f;
    // Offsets are from the menu's origin. In an 800 by 480 window the row lies 144 below it and
    // the buttons stand at -200, 0 and 200; without the result button, the exchange button takes
    // the place at -200 and the middle stays empty.
    const float side = m_WindowSize.width * 0.25f;
    std::vector<engine::MenuItem*> buttons;
    if (!m_bNoResultWaiting) {
        if (auto* result = ui::buttonNamed("chakan1.png", "chakan2.png",
                                           [this](engine::Ref* sender) { showResultView(sender); })) {
            result->setPosition(-side, row);
            buttons.push_back(result);
        }
    }
    if (auto* exchange = ui::buttonNamed("duijiang1.png", "duijiang2.png",
                                         [this](engine::Ref* sender) { OpenExchangeBox(sender); })) {
        exchange->setPosition(m_bNoResultWaiting ? -side : 0, row);
        buttons.push_back(exchange);
    }
    if (auto* again = ui::buttonNamed("zaizhang1.png", "zaizhang2.png", [this](engine::Ref*) {
            // The callback may be unset, and the button then does nothing.
            if (m_table.playAgain) m_table.playAgain();
        })) {
        again->setPosition(side, row);
        buttons.push_back(again);
    }
    if (engine::Menu* menu = engine::Menu::createWithArray(buttons)) addChild(menu, kPageDepth);
}

// --- leaving --------------------------------------------------------------------------------

void OpenGiftBox::OpenExchangeBox(engine::Ref*)
{
    if (MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch()) dispatch->closeGameSocket();
    // The new lobby opens its exchange box once it is built.
    HallLayer::s_bOpenExchangeBox = true;
    // The lobby is built inside this call, so the flag has to be set before it. The 0 marks a
    // normal opening, so the lobby does not treat it as a return from a table.
    HallLayer::replaceRunningScene(0);
}

void OpenGiftBox::showResultView(engine::Ref*)
{
    // The table's step may replace what holds the box; the box must outlive this call.
    retain();
    autorelease();
    // The callback runs while the box is still in place; the box takes itself off its parent
    // afterwards.
    if (m_table.showResult) m_table.showResult();
    removeFromParent(true);
}

// --- touch and life -------------------------------------------------------------------------

void OpenGiftBox::setVisible(bool visible)
{
    engine::Layer::setVisible(visible);
    // onTouchBegan claims touches without looking at visibility, so a hidden box would go on
    // blocking what lies under it.
    setTouchEnabled(visible);
}

void OpenGiftBox::onEnter()
{
    engine::Layer::onEnter();
    // Once the reward page is up, entering the stage again must not register again: another answer
    // would run showRewardPage with no chest page left to release.
    if (m_pChestPage) observeAnswer(true);
}

void OpenGiftBox::onExit()
{
    // Pairs with onEnter, so an answer that arrives while the box is off the stage is not handled
    // by it.
    observeAnswer(false);
    engine::Layer::onExit();
}

// Claiming each touch keeps it from handlers that come after this box.
bool OpenGiftBox::onTouchBegan(engine::Touch*) { return true; }
