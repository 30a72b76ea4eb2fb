#pragma once
// The start screen on a running scene, with ways to find and press its buttons and the
// dialogs' buttons by the picture they show, to type into the dialogs' fields, and to record
// the notifications that tell which road a login took.

#include <string>

#include "UiFixture.h"
#include "core/Notifications.h"
#include "engine/IMEDispatcher.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "tests/session/SessionFixture.h"
#include "ui/HallLayer.h"
#include "ui/PromptBox.h"
#include "ui/StartLayer.h"
#include "ui/UserLoginDialog.h"
#include "ui/WaittingLayer.h"

namespace uitest {

class StartScreenFixture : public UiFixture {
protected:
    // Popups grow in over this many frames before they can be tapped.
    static constexpr int kPopInFrames = 20;

    void SetUp() override
    {
        UiFixture::SetUp();
        for (const char* name : {notice::MSG_UI_ANS_LOGINFINISH, notice::MSG_UI_ANS_REGSUCC,
                                 notice::MSG_UI_ANS_LOGINFAIL, notice::MSG_UI_ANS_REGNFAIL})
            notices.watch(name);
        start = openStartScreen();
    }

    // A new scene holding a new start screen replaces the running one.
    StartLayer* openStartScreen()
    {
        engine::Scene* next = engine::Scene::create();
        StartLayer* layer = StartLayer::create();
        EXPECT_NE(layer, nullptr);
        next->addChild(layer);
        director().replaceScene(next);
        stepFrames(1);
        scene = next;
        return layer;
    }

    // The first button under `root` showing the picture `frameName`, or null.
    static engine::MenuItemSprite* button(const engine::Node* root, const std::string& frameName, int ordinal = 0)
    {
        const engine::SpriteFrame* frame = engine::SpriteFrameCache::instance().spriteFrameByName(frameName);
        for (engine::MenuItem* item : itemsUnder(root)) {
            auto* sprite = dynamic_cast<engine::MenuItemSprite*>(item);
            auto* picture = sprite ? dynamic_cast<engine::Sprite*>(sprite->getNormalImage()) : nullptr;
            if (picture && picture->getDisplayFrame() == frame && ordinal-- == 0) return sprite;
        }
        return nullptr;
    }
    static void press(const engine::Node* root, const std::string& frameName, int ordinal = 0)
    {
        engine::MenuItemSprite* item = button(root, frameName, ordinal);
        ASSERT_NE(item, nullptr) << frameName;
        tapNode(item);
    }

    UserLoginDialog* dialog(int tag) const { return dynamic_cast<UserLoginDialog*>(start->getChildByTag(tag)); }

    UserLoginDialog* openLoginDialog()
    {
        press(start, "zhanghaodenglu1.png");
        stepFrames(kPopInFrames);
        return dialog(StartLayer::kLoginDialog);
    }

    // Taps the input frame number `row` of a dialog and types `text`.
    static void typeInto(const UserLoginDialog* box, int row, const std::string& text)
    {
        press(box, "shurukuang.png", row);
        engine::IMEDispatcher::instance().dispatchInsertText(text);
    }

    static HallLayer* lobby()
    {
        engine::Scene* running = director().getRunningScene();
        if (!running || running->getChildrenCount() != 1) return nullptr;
        return dynamic_cast<HallLayer*>(running->getChildren()[0]);
    }
    static bool reachesLobby()
    {
        return stepUntil([] { return lobby() != nullptr; });
    }

    template <class T>
    static std::size_t childrenOfType(const engine::Node* node)
    {
        std::size_t count = 0;
        for (engine::Node* child : node->getChildren()) count += dynamic_cast<T*>(child) != nullptr;
        return count;
    }
    bool waiting() const { return childrenOfType<WaittingLayer>(start) > 0; }

    sessiontest::Notices notices;
    StartLayer* start = nullptr;
};

}  // namespace uitest
