#pragma once
// The reward screens against the project's own login and game servers over loopback (the lobby's
// server fixture): an account made in the servers' store and logged in for real (its record, own user item and the
// level table come from the login reply), the sheets the reward screens draw from, a bare
// layer standing for the table, and the real lobby for the lobby's popups once a test opens it.

#include <cstdint>
#include <string>
#include <vector>

#include "LobbyServerFixture.h"
#include "app/TableScreens.h"
#include "core/GlobalUnits.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "entity/RoomFrame.h"
#include "entity/SessionConnect.h"
#include "entity/UserItem.h"
#include "msgDispatch/MsgDispatch.h"
#include "server/common/Credentials.h"
#include "tests/session/SessionFixture.h"
#include "tov/LevelChange.h"

namespace uitest {

class RewardFixture : public LobbyServerFixture {
protected:
    void SetUp() override
    {
        LobbyServerFixture::SetUp();
        registerRewardSheets();
        // The launch's own screens, not the lobby fixture's stand-ins.
        ::installTableScreens();
        LevelChange::m_fromView = 0;
        table = engine::Layer::create();
        scene->addChild(table);
        stepFrames(1);
    }
    void TearDown() override
    {
        LevelChange::m_fromView = 0;
        g_GlobalUnits.m_bGiftBoxPending = false;
        g_GlobalUnits.m_dwFreeRewardValue = 0;
        LobbyServerFixture::TearDown();
    }
    // The hands the reward tests play are dealt from this seed; a fixture of its own tunes the
    // servers further after calling this.
    void configure(zipai_server::ServerHostOptions& options) override
    {
        options.config.seed = 21;
        m_economy = options.config.economy;
    }

    // The game server plays a silent player's turns at once, so a test's hand ends quickly.
    static void playSilentTurnsAtOnce(zipai_server::ServerHostOptions& options)
    {
        auto& timing = options.config.timing;
        timing.dealPause = std::chrono::seconds(0);
        timing.outCardTimeout = timing.operateTimeout = timing.continueTimeout = std::chrono::milliseconds(20);
    }

    static void registerRewardSheets()
    {
        static const bool registered = [] {
            engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
            bool all = true;
            for (const char* sheet :
                 {"OpenGiftBox.plist", "reward.plist", "bangdingshouji.plist", "tov_gameOver.plist"})
                all = cache.addSpriteFramesWithFile(sheet) && all;
            return all;
        }();
        ASSERT_TRUE(registered);
    }

    const zipai_server::Economy& economy() const { return m_economy; }

    // Logs the account in through the login server, as the start screen does.
    bool logIn(const std::string& name)
    {
        sessiontest::Notices finished;
        finished.watch(notice::MSG_UI_ANS_LOGINFINISH);
        if (!session_connect::logInAccount(name, name + "-pw", false)) return false;
        return stepUntil([&] { return finished.count(notice::MSG_UI_ANS_LOGINFINISH) == 1; });
    }
    std::uint32_t createAndLogIn(const std::string& name, std::int32_t gold, std::int32_t coupons = 0)
    {
        const std::uint32_t userId = createAccount(name, gold, coupons);
        EXPECT_TRUE(logIn(name)) << name;
        return userId;
    }

    zipai_server::Account stored(std::uint32_t userId)
    {
        auto account = host.store().findById(userId);
        EXPECT_TRUE(account) << userId;
        return account ? *account : zipai_server::Account{};
    }
    static MsgDispatch& dispatch() { return *EntityMgr::instance()->getMsgDispatch(); }

    // The first sprite under `root` (depth first) showing `frameName`, or null.
    static engine::Node* pictureUnder(const engine::Node* root, const std::string& frameName)
    {
        const engine::SpriteFrame* frame = frameNamed(frameName);
        for (engine::Node* child : root->getChildren()) {
            if (!dynamic_cast<engine::MenuItem*>(child) && shownFrame(child) == frame) return child;
            if (engine::Node* inner = pictureUnder(child, frameName)) return inner;
        }
        return nullptr;
    }
    // The first button under `root` showing `frameName`, or null.
    static engine::MenuItemSprite* buttonUnder(const engine::Node* root, const std::string& frameName)
    {
        const engine::SpriteFrame* frame = frameNamed(frameName);
        for (engine::MenuItem* item : itemsUnder(root)) {
            auto* sprite = dynamic_cast<engine::MenuItemSprite*>(item);
            if (sprite && shownFrame(sprite->getNormalImage()) == frame) return sprite;
        }
        return nullptr;
    }
    static void press(const engine::Node* root, const std::string& frameName)
    {
        engine::MenuItemSprite* item = buttonUnder(root, frameName);
        ASSERT_NE(item, nullptr) << frameName;
        tapNode(item);
    }
    // The texts of the visible labels under `root`, depth first.
    static std::vector<std::string> shownTexts(const engine::Node* root)
    {
        std::vector<std::string> texts;
        for (engine::Node* child : root->getChildren()) {
            if (!child->isVisible()) continue;
            if (auto* label = dynamic_cast<engine::LabelTTF*>(child)) texts.push_back(label->getString());
            for (const std::string& inner : shownTexts(child)) texts.push_back(inner);
        }
        return texts;
    }
    // A level-change screen's OK button and its close button, in that order.
    static engine::MenuItem* screenButton(const LevelChange* screen, int which)
    {
        for (engine::Node* child : screen->frame()->getChildren())
            if (auto* menu = dynamic_cast<engine::Menu*>(child);
                menu && menu->getTouchPriority() == LevelChange::kButtonPriority)
                return dynamic_cast<engine::MenuItem*>(menu->getChildren().at(which));
        return nullptr;
    }
    static void pressOk(const LevelChange* screen) { tapNode(screenButton(screen, 0)); }
    static void pressClose(const LevelChange* screen) { tapNode(screenButton(screen, 1)); }
    template <class T>
    static std::size_t childrenOfType(const engine::Node* node)
    {
        std::size_t count = 0;
        for (engine::Node* child : node->getChildren()) count += dynamic_cast<T*>(child) != nullptr;
        return count;
    }
    static bool showsText(const engine::Node* root, const std::string& text)
    {
        for (const std::string& shown : shownTexts(root))
            if (shown == text) return true;
        return false;
    }

    // A new scene holding a new lobby replaces the running one, as every opener does; the
    // table's stand-in goes with the scene it was in.
    HallLayer* openLobby(int fromSource = 0)
    {
        lobby = HallLayerFixture::openLobby(fromSource);
        table = nullptr;
        return lobby;
    }
    std::string goldShown() const
    {
        auto* label = dynamic_cast<engine::LabelTTF*>(lobby->getChildByTag(HallLayer::kGoldLabelTag));
        return label ? label->getString() : "<none>";
    }

    HallLayer* lobby = nullptr;  // once opened
    engine::Layer* table = nullptr;  // until a lobby replaces its scene

private:
    zipai_server::Economy m_economy;
};

}  // namespace uitest
