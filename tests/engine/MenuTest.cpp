#include "SceneFixture.h"

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A plain 40 x 20 picture for the item's looks.
Sprite* picture(float width = 40, float height = 20)
{
    static Texture* texture = [] {
        auto* t = new Texture();
        t->initWithRGBA(4, 2, std::vector<unsigned char>(4 * 2 * 4, 200));
        return t;
    }();
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setContentSize(Size(width, height));
    return sprite;
}

struct Counter : Ref {
    int presses = 0;
    Ref* lastSender = nullptr;
    void press(Ref* sender)
    {
        ++presses;
        lastSender = sender;
    }
};

class MenuTest : public enginetest::SceneFixture {
protected:
    // A menu at the origin holding one item centred at (100, 100): it covers x 80..120, y 90..110.
    MenuItemSprite* addItem(Menu*& menu)
    {
        MenuItemSprite* item = MenuItemSprite::create(picture(), picture(), picture(), &counter, &Counter::press);
        item->setPosition(100, 100);
        menu = Menu::create({item});
        menu->setPosition(0, 0);
        scene->addChild(menu);
        return item;
    }

    Counter counter;
};

TEST_F(MenuTest, ItemFiresOnlyWhenTheTouchEndsInsideIt)
{
    Menu* menu = nullptr;
    MenuItemSprite* item = addItem(menu);

    tap(100, 100);
    EXPECT_EQ(counter.presses, 1);
    EXPECT_EQ(counter.lastSender, item);

    // Dragged off and released outside: no press, and the look returns to normal.
    touchBegan(100, 100);
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->shownImage(), item->getSelectedImage());
    touchMoved(200, 100);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->shownImage(), item->getNormalImage());
    touchEnded(200, 100);
    EXPECT_EQ(counter.presses, 1);

    // Dragged off and back on: it fires.
    touchBegan(85, 95);
    touchMoved(300, 300);
    touchMoved(115, 105);
    EXPECT_TRUE(item->isSelected());
    touchEnded(115, 105);
    EXPECT_EQ(counter.presses, 2);

    // A touch that begins outside is not claimed even if it ends inside.
    touchBegan(10, 10);
    touchEnded(100, 100);
    EXPECT_EQ(counter.presses, 2);
}

TEST_F(MenuTest, DisabledHiddenAndDisabledMenusDoNotFire)
{
    Menu* menu = nullptr;
    MenuItemSprite* item = addItem(menu);
    item->setEnabled(false);
    EXPECT_EQ(item->shownImage(), item->getDisabledImage());
    tap(100, 100);
    item->setEnabled(true);
    menu->setEnabled(false);
    tap(100, 100);
    menu->setEnabled(true);
    scene->setVisible(false);
    tap(100, 100);
    EXPECT_EQ(counter.presses, 0);
    scene->setVisible(true);
    tap(100, 100);
    EXPECT_EQ(counter.presses, 1);
}

TEST_F(MenuTest, MenuSwallowsAtItsPriorityAndModalPrioritiesComeFirst)
{
    Menu* menu = nullptr;
    addItem(menu);
    EXPECT_EQ(dispatcher().getPriority(menu), Menu::kDefaultTouchPriority);

    // A layer below the menu at a less urgent priority never hears a touch the menu claimed.
    struct Catcher : Layer {
        int began = 0;
        bool onTouchBegan(Touch*) override { return ++began, true; }
    };
    auto* under = new Catcher();
    under->init();
    under->setTouchMode(TouchMode::OneByOne);
    under->setTouchPriority(0);
    under->setTouchEnabled(true);
    scene->addChild(under);
    under->release();
    tap(100, 100);
    EXPECT_EQ(counter.presses, 1);
    EXPECT_EQ(under->began, 0);
    tap(10, 10);  // not on an item: the menu lets it through
    EXPECT_EQ(under->began, 1);

    // A modal popup asks its handler first and swallows: the menu under it stays quiet.
    auto* modal = new Catcher();
    modal->init();
    modal->setTouchMode(TouchMode::OneByOne);
    modal->setTouchPriority(-1000);
    modal->setTouchEnabled(true);
    scene->addChild(modal);
    modal->release();
    tap(100, 100);
    EXPECT_EQ(counter.presses, 1);
    EXPECT_EQ(modal->began, 1);
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu)
{
    MenuItemSprite* item = MenuItemSprite::create(picture(), nullptr, [&](Ref* sender) {
        static_cast<Node*>(sender)->getParent()->removeFromParent();
        ++counter.presses;
    });
    item->setPosition(100, 100);
    Menu* menu = Menu::create({item});
    menu->setPosition(0, 0);
    scene->addChild(menu);
    tap(100, 100);
    EXPECT_EQ(counter.presses, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    tap(100, 100);
    EXPECT_EQ(counter.presses, 1);
}

TEST_F(MenuTest, AlignmentLaysItemsOutCentredWithPadding)
{
    MenuItemSprite* a = MenuItemSprite::create(picture(40, 20), nullptr);
    MenuItemSprite* b = MenuItemSprite::create(picture(60, 30), nullptr);
    Menu* menu = Menu::create({a, nullptr, b});
    EXPECT_EQ(menu->getPosition(), Vec2(427, 240)) << "a new menu sits at the window's centre";
    menu->alignItemsHorizontallyWithPadding(10);  // total 110: from -55 to 55
    EXPECT_EQ(a->getPosition(), Vec2(-35, 0));
    EXPECT_EQ(b->getPosition(), Vec2(25, 0));
    menu->alignItemsVerticallyWithPadding(0);  // total 50: from 25 down to -25
    EXPECT_EQ(a->getPosition(), Vec2(0, 15));
    EXPECT_EQ(b->getPosition(), Vec2(0, -10));
}

}  // namespace
