/*
 * Builds a message box whose type picks both the text and the buttons, and carries out what a
 * pressed button stands for. The box claims each touch itself, remembers whether its menu accepted
 * the start, and passes the rest of that touch on only then. A completed press ends in one of the
 * button callbacks, which end the program, go back to a lobby, or take the box off the screen, in
 * one case after posting an answer.
 */
#include "ui/PromptBox.h"

#include "core/EntityMgr.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/ScreenHelpers.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "msgDispatch/MsgDispatch.h"
#include "ui/HallLayer.h"
#include "ui/Widgets.h"

namespace {

// Null marks a type the box does not know; initPromptBox() relies on that to refuse it, so a new
// type needs an entry here as well as buttons in buildButtons().
const char* textKeyOf(int type)
{
    switch (type) {
        case PromptBox::kFailure: return "t24";
        case PromptBox::kNetworkFailure: return "t26";
        case PromptBox::kGameConnectionLost: return "t41";
        case PromptBox::kLeaveGame: return "t67";
        default: return nullptr;
    }
}

}  // namespace

PromptBox* PromptBox::PromptBoxWith(const engine::Vec2& position, int type)
{
    auto* box = new PromptBox();
    // A box that fails to build has not been autoreleased yet, so it is deleted directly;
    // autorelease() follows only on success.
    if (!box->initPromptBox(position, type)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

std::string PromptBox::getTheCharWithType(int type)
{
    const char* key = textKeyOf(type);
    return key ? ui::text(key) : std::string();
}

bool PromptBox::initPromptBox(const engine::Vec2& position, int type)
{
    if (!textKeyOf(type) || !engine::Layer::init()) return false;
    mPromptType = type;
    const engine::Size window = engine::Director::instance().getWinSize();

    engine::Sprite* frame = ui::pictureNamed("kuang.png");
    engine::Sprite* title = ui::pictureNamed("Exchange_InputTitle0.png");
    m_pMessageLabel = ui::boxedLabel(getTheCharWithType(type), 24, engine::Size(360, 150),
                                     engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    auto* shade = engine::LayerColor::create(engine::Color4B(166, 166, 166, 100), window.width, window.height);
    // Every part is checked before the first addChild(), so a missing picture fails the build with
    // nothing attached.
    if (!frame || !title || !m_pMessageLabel || !shade) return false;
    m_pMessageLabel->setColor(ui::kPanelTextColour);
    const engine::Size size = frame->getContentSize();

    m_pButtonMenu = buildButtons(type, size);
    if (!m_pButtonMenu) return false;

    addChild(shade);
    frame->setPosition(position);
    addChild(frame);
    title->setPosition(size.width * 0.5f, size.height * 0.9f);
    frame->addChild(title);
    frame->addChild(m_pButtonMenu);
    m_pMessageLabel->setPosition(window.width * 0.5f, window.height * 0.55f);
    // Only a failure box tags its label, so that the opener can find it with
    // getChildByTag(kMessageTag).
    addChild(m_pMessageLabel, 0, type == kFailure ? kMessageTag : engine::Node::kInvalidTag);

    setTouchMode(engine::TouchMode::OneByOne);
    setTouchEnabled(true);
    return true;
}

// Returns the menu for the type, or null when the type has no buttons or one could not be made.
// For example, a leave-game box with only its cancel button counts 1 child instead of 2 and is
// refused.
engine::Menu* PromptBox::buildButtons(int type, const engine::Size& frame)
{
    const engine::Size window = engine::Director::instance().getWinSize();
    engine::Menu* menu = nullptr;
    switch (type) {
        case kFailure:
        case kNetworkFailure:
            menu = engine::Menu::create({ui::buttonNamed("queding1.png", "queding2.png",
                                                         [this](engine::Ref* sender) { closePromptBox(sender); })});
            if (menu) menu->setPosition(window.width * 0.35f, window.height * 0.5f - frame.height * 0.6f);
            break;
        case kGameConnectionLost:
            menu = engine::Menu::create({ui::buttonNamed("queding1.png", "queding2.png",
                                                         [this](engine::Ref* sender) { toRegistScene(sender); })});
            if (menu) menu->setPosition(frame.width * 0.5f, frame.height * 0.13f);
            break;
        case kLeaveGame:
            menu = engine::Menu::create(
                {ui::buttonNamed("quxiao1.png", "quxiao2.png", [this](engine::Ref* sender) { rejectUpdate(sender); }),
                 ui::buttonNamed("queren1.png", "queren2.png", [this](engine::Ref* sender) { allUpdate(sender); })});
            if (menu) {
                menu->alignItemsHorizontallyWithPadding(50);
                menu->setPosition(frame.width * 0.5f, frame.height * 0.13f);
            }
            break;
        default: break;
    }
    // A button whose picture is missing would leave the box without a way out.
    if (menu && menu->getChildrenCount() == (type == kLeaveGame ? 2u : 1u)) return menu;
    return nullptr;
}

void PromptBox::setPromptText(const std::string& text) { m_pMessageLabel->setString(text); }

const std::string& PromptBox::promptText() const { return m_pMessageLabel->getString(); }

void PromptBox::closePromptBox(engine::Ref*)
{
    playButtonSound();
    if (mPromptType == kNetworkFailure) {
        engine::Director::instance().end();
        return;
    }
    removeFromParent(true);
}

void PromptBox::toRegistScene(engine::Ref*)
{
    playButtonSound();
    // The connection is closed before the scene is replaced, so the new lobby starts without the
    // old game socket.
    EntityMgr::instance()->getMsgDispatch()->closeGameSocket();
    HallLayer::replaceRunningScene(0);
}

void PromptBox::allUpdate(engine::Ref*) { answerLeaveGame(true); }

void PromptBox::rejectUpdate(engine::Ref*) { answerLeaveGame(false); }

void PromptBox::answerLeaveGame(bool confirm)
{
    playButtonSound();
    // An observer may replace the scene, and with it the box, during the post.
    retain();
    autorelease();
    // The answer lives on the stack: an observer must copy what it needs before the post returns.
    tagSigOutObj answer;
    answer.cbConfirm = confirm ? 1 : 0;
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_LEAVE_GAME, &answer);
    removeFromParent(true);
}

void PromptBox::registerWithTouchDispatcher()
{
    // The last argument makes the handler swallow the touches it claims, which keeps them from the
    // screens below.
    engine::Director::instance().getTouchDispatcher().addTargetedHandler(this, kTouchPriority, true);
}

bool PromptBox::onTouchBegan(engine::Touch* touch)
{
    // The touch is claimed whether or not it hits a button; the menu's own answer is kept, because
    // a menu that refused the start must not get the later events.
    m_bButtonMenuTouched = m_pButtonMenu->onTouchBegan(touch);
    return true;
}

void PromptBox::onTouchMoved(engine::Touch* touch)
{
    if (m_bButtonMenuTouched) m_pButtonMenu->onTouchMoved(touch);
}

void PromptBox::onTouchEnded(engine::Touch* touch)
{
    if (!m_bButtonMenuTouched) return;
    // Cleared before the menu is called, since the button's callback may take the box down.
    m_bButtonMenuTouched = false;
    // A button may remove the box; it must outlive this call.
    retain();
    autorelease();
    m_pButtonMenu->onTouchEnded(touch);
}

void PromptBox::onTouchCancelled(engine::Touch* touch)
{
    if (!m_bButtonMenuTouched) return;
    m_bButtonMenuTouched = false;
    m_pButtonMenu->onTouchCancelled(touch);
}
