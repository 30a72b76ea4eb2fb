/*
 * Builds a dialog from a tinted shade and a framed panel with a title, two lines of text and two
 * buttons that share one close handler. init() makes the parts first and attaches them once all
 * exist, so a failure returns before anything is added. While touch is enabled the dialog claims
 * and swallows touches; the close handler starts the pop-out and turns touch off.
 */
#include "ui/KFDialogBox.h"

#include "core/ScreenHelpers.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "ui/Widgets.h"

namespace {
const engine::Color3B kContactColour(255, 201, 14);
}

KFDialogBox* KFDialogBox::create() { return finishCreate(new KFDialogBox()); }

bool KFDialogBox::init()
{
    if (!engine::Layer::init()) return false;
    const engine::Size window = engine::Director::instance().getWinSize();

    auto* shade = engine::LayerColor::create(engine::Color4B(66, 66, 66, 100), window.width, window.height);
    engine::Sprite* frame = ui::pictureNamed("kuang.png");
    engine::Sprite* title = ui::pictureNamed("lianxi1.png");
    auto close = [this](engine::Ref* sender) { kfServiceClose(sender); };
    engine::Menu* okMenu = engine::Menu::create({ui::buttonNamed("queren11.png", "queren22.png", close)});
    engine::Menu* closeMenu = engine::Menu::create({ui::buttonNamed("cha1.png", "cha2.png", close)});
    engine::LabelTTF* first = ui::labelWithText(ui::text("t198"), 20, kContactColour);
    engine::LabelTTF* second = ui::labelWithText(ui::text("t199"), 20, kContactColour);
    if (!shade || !frame || !title || !okMenu || !closeMenu || !first || !second) return false;
    // A menu can exist without its button, so the counts are checked as well as the pointers; a
    // dialog missing a button is refused.
    if (okMenu->getChildrenCount() != 1 || closeMenu->getChildrenCount() != 1) return false;

    addChild(shade);
    frame->setPosition(window.width * 0.5f, window.height * 0.5f);
    addChild(frame);
    const engine::Size size = frame->getContentSize();
    // From here on positions are in the frame's own space, because these parts are its children
    // and move with it.
    okMenu->setPosition(size.width * 0.5f, 40);
    frame->addChild(okMenu);
    first->setPosition(size.width * 0.5f, size.height * 0.6f);
    frame->addChild(first);
    second->setPosition(size.width * 0.5f, size.height * 0.5f);
    frame->addChild(second);
    title->setPosition(size.width * 0.5f, size.height * 0.9f);
    frame->addChild(title);
    closeMenu->setPosition(size.width * 0.935f, size.height * 0.9f);
    frame->addChild(closeMenu, 1);

    setTouchMode(engine::TouchMode::OneByOne);
    setTouchEnabled(true);
    return true;
}

void KFDialogBox::kfServiceClose(engine::Ref*)
{
    playButtonSound();
    ui::popOut(this, nullptr);
    // The closed dialog can stay in the tree, so it must stop swallowing touches meant for the
    // screen beneath.
    setTouchEnabled(false);
}

void KFDialogBox::registerWithTouchDispatcher()
{
    engine::Director::instance().getTouchDispatcher().addTargetedHandler(this, kTouchPriority, true);
}

bool KFDialogBox::onTouchBegan(engine::Touch*) { return true; }
