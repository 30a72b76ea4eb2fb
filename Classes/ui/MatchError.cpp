/*
 * Shows a question with two buttons that both end in answer(), which sends the chosen value
 * through the message dispatcher and takes the box off its parent. The factory hands out an
 * autoreleased box, or null when the set-up fails.
 */
#include "ui/MatchError.h"

#include "core/EntityMgr.h"
#include "core/ScreenHelpers.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "msgDispatch/MsgDispatch.h"
#include "ui/Widgets.h"

MatchError* MatchError::MatchErrorWith()
{
    auto* dialog = new MatchError();
    if (!dialog->initMatchError()) {
        // Autorelease comes after a successful set-up, so a failed box can be deleted here without
        // the pool releasing it a second time.
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool MatchError::initMatchError()
{
    if (!engine::Layer::init()) return false;
    const engine::Size window = engine::Director::instance().getWinSize();
    engine::Sprite* frame = ui::pictureNamed("kuang.png");
    engine::Sprite* icon = ui::pictureNamed("match_tipsicon.png");
    engine::LabelTTF* message = ui::boxedLabel(ui::text("t86"), 24, engine::Size(380, 70),
                                               engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    m_pButtonMenu = engine::Menu::create(
        {ui::buttonNamed("quxiao1.png", "quxiao2.png", [this](engine::Ref* sender) { refuseMatch(sender); }),
         ui::buttonNamed("queren1.png", "queren2.png", [this](engine::Ref* sender) { agreeMatch(sender); })});
    // The child count catches a button that could not be made, which would leave the player with
    // one answer.
    if (!frame || !icon || !message || !m_pButtonMenu || m_pButtonMenu->getChildrenCount() != 2) return false;

    const engine::Size size = frame->getContentSize();
    frame->setPosition(window.width * 0.5f, window.height * 0.5f);
    addChild(frame);
    // This is the frame's top left corner, shifted right by 0.48 of the icon's width. In a window
    // 800 wide with a frame of 400 and an icon of 100, x is 400 - 200 + 48 = 248.
    icon->setPosition(window.width * 0.5f - size.width * 0.5f + 0.48f * icon->getContentSize().width,
                      size.height * 0.5f + window.height * 0.5f);
    addChild(icon);
    message->setPosition(window.width * 0.5f, window.height * 0.65f);
    message->setColor(ui::kPanelTextColour);
    addChild(message);
    m_pButtonMenu->alignItemsHorizontallyWithPadding(170);
    m_pButtonMenu->setPosition(window.width * 0.5f, window.height * 0.35f);
    addChild(m_pButtonMenu);
    return true;
}

void MatchError::agreeMatch(engine::Ref*) { answer(kAgree); }

void MatchError::refuseMatch(engine::Ref*) { answer(kRefuse); }

void MatchError::answer(unsigned value)
{
    playButtonSound();
    // Removed from inside its own button's callback.
    retain();
    // This balances the retain above, so the box lives until the pool drains and the button's
    // callback can still return through it.
    autorelease();
    EntityMgr::instance()->getMsgDispatch()->sendQueuePacket(value);
    removeFromParent(true);
}
