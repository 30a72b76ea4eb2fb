/*
 * Covers the window with a translucent shade and a spinning picture, and claims touches while it
 * is up. Initialisation builds the nodes, subscribes to the dismiss notification and then enables
 * touches. The notification removes the layer from its parent, and the destructor drops the
 * subscription.
 */
#include "ui/WaittingLayer.h"

#include "core/Notifications.h"
#include "engine/ActionComposite.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "ui/Widgets.h"

WaittingLayer* WaittingLayer::create() { return finishCreate(new WaittingLayer()); }

WaittingLayer::~WaittingLayer() { engine::NotificationCenter::instance().removeAllObservers(this); }

bool WaittingLayer::init()
{
    if (!engine::Layer::init()) return false;
    const engine::Size window = engine::Director::instance().getWinSize();
    auto* shade = engine::LayerColor::create(engine::Color4B(66, 66, 66, 100), window.width, window.height);
    engine::Sprite* spinner = ui::pictureNamed("waitting.png");
    if (!shade || !spinner) return false;
    addChild(shade);
    spinner->setPosition(window.width * 0.5f, window.height * 0.5f);
    addChild(spinner);
    // Two full turns a second, 1000 times over: the picture stops turning after 1000 seconds, but
    // the layer stays until it is dismissed.
    spinner->runAction(engine::Repeat::create(engine::RotateBy::create(1, 720), 1000));

    engine::NotificationCenter::instance().addObserver(this, &WaittingLayer::dismassWaittingDialog,
                                                       notice::MSG_UI_DISMASS_WAITTING);
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchEnabled(true);
    return true;
}

void WaittingLayer::dismassWaittingDialog(engine::Ref*)
{
    // Removed during a post; it must outlive its own callback.
    retain();
    // Balances the retain above, but only when the pool drains, so the lines below still run on a
    // live object.
    autorelease();
    setTouchEnabled(false);
    removeFromParent(true);
}

void WaittingLayer::registerWithTouchDispatcher()
{
    engine::Director::instance().getTouchDispatcher().addTargetedHandler(this, kTouchPriority, true);
}

bool WaittingLayer::onTouchBegan(engine::Touch*) { return true; }
