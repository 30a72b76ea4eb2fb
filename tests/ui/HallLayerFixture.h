#pragma once
// The lobby on a running scene with a logged-in player (his record and his own user item),
// the level table of the login server, and recording stand-ins for what plugs into the lobby
// from elsewhere: popups that note what the lobby asks of them, and the table module's
// screens (a bare scene for the table, a note for each level-change screen and relief ask).

#include <string>
#include <vector>

#include "UiFixture.h"
#include "core/GlobalUnits.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "entity/RoomFrame.h"
#include "entity/UserItem.h"
#include "msgDispatch/MsgDispatch.h"
#include "protocol/LoginProtocol.h"
#include "ui/HallLayer.h"
#include "ui/LobbyPopups.h"

namespace uitest {

// A popup as the lobby sees it: a layer that may answer the lobby's interfaces, recording
// each call by name.
class RecordingPopup : public engine::Layer, public LobbyExchangeBox, public LobbyGiftChest {
public:
    static RecordingPopup* create() { return finishCreate(new RecordingPopup()); }

    void ResetTouchLel() override { calls.push_back("ResetTouchLel"); }
    void UpdateTableView(int page) override { calls.push_back("UpdateTableView " + std::to_string(page)); }
    void UpdateExchangeRecord() override { calls.push_back("UpdateExchangeRecord"); }
    void DisplayExchangeResult(tagExchangeDebrisObj* result) override
    {
        calls.push_back(std::string("DisplayExchangeResult ") + result->szMessage);
    }
    void DisplayCouponMsg(tagChargeObj* result) override
    {
        calls.push_back(std::string("DisplayCouponMsg ") + result->szMessage);
    }
    void openGiftBox(engine::Ref* sender) override { calls.push_back(sender ? "openGiftBox" : "openGiftBox null"); }

    std::vector<std::string> calls;

protected:
    RecordingPopup() = default;
};

struct LobbyPlayer {
    std::uint32_t userId = 7001;
    std::string name = "lobbyplayer";
    std::int32_t gold = 1500;
    std::int32_t coupon = 42;
    std::uint16_t face = 3;
    std::uint8_t gender = 1;
};

class HallLayerFixture : public UiFixture {
protected:
    // The level thresholds of levels 1 to 7 the fixture's login server would send.
    static constexpr std::int32_t kThresholds[7] = {1000, 5000, 20000, 50000, 100000, 500000, 1000000};
    static constexpr int kPopInFrames = 20;

    void SetUp() override
    {
        UiFixture::SetUp();
        registerLobbySheet();
        resetLobbySeams();
        setLevelThresholds();
    }
    void TearDown() override
    {
        resetLobbySeams();
        for (auto& made : madePopups) made.second->release();
        madePopups.clear();
        g_GlobalUnits.setGolbalUserData(nullptr);
        g_GlobalUnits.m_nLevelNoticeKind = 0;
        UiFixture::TearDown();
    }

    static void registerLobbySheet()
    {
        static const bool registered = engine::SpriteFrameCache::instance().addSpriteFramesWithFile("HallPic.plist");
        ASSERT_TRUE(registered);
    }

    void resetLobbySeams()
    {
        for (HallLayer::Popup popup : {HallLayer::Popup::FreeReward, HallLayer::Popup::ChargeBox,
                                       HallLayer::Popup::ExchangeBox, HallLayer::Popup::NewPlayerChest})
            HallLayer::setPopupFactory(popup, {});
        HallLayer::setTableScreens({});
        HallLayer::s_bOpenExchangeBox = false;
        LobbyExchangeBox::m_bProcessFlag = false;
        levelChangeShown = 0;
        reliefAsks.clear();
        tableScene = nullptr;
    }

    // Recording popups come from every factory; each one made is kept until the test ends.
    void installRecordingPopups()
    {
        for (HallLayer::Popup popup : {HallLayer::Popup::FreeReward, HallLayer::Popup::ChargeBox,
                                       HallLayer::Popup::ExchangeBox, HallLayer::Popup::NewPlayerChest})
            HallLayer::setPopupFactory(popup, [this, popup] {
                RecordingPopup* made = RecordingPopup::create();
                made->retain();
                madePopups.push_back({popup, made});
                return made;
            });
    }
    RecordingPopup* lastMade(HallLayer::Popup popup) const
    {
        for (auto made = madePopups.rbegin(); made != madePopups.rend(); ++made)
            if (made->first == popup) return made->second;
        return nullptr;
    }

    // The table module's screens: a bare scene for the table, notes for the rest.
    void installTableScreens()
    {
        HallLayer::TableScreens screens;
        screens.createTableScene = [this] { return tableScene = engine::Scene::create(); };
        screens.showLevelChange = [this](HallLayer&) { ++levelChangeShown; };
        screens.askForReliefGold = [this](engine::Node& screen, bool byBackKey) {
            reliefAsks.push_back({screen.getTag(), byBackKey});
        };
        HallLayer::setTableScreens(screens);
    }

    static void setLevelThresholds()
    {
        protocol::CMD_GP_UserLevelResult levels;
        levels.dwKindID = 0;
        for (int i = 0; i < 7; ++i) levels.lValues[i + 1] = kThresholds[i];
        const std::vector<std::uint8_t> bytes = levels.encode();
        EntityMgr::instance()->getMsgDispatch()->onEventTcpLoginRead(
            CMD_Command{protocol::MDM_GP_USER, protocol::SUB_GP_USER_LEVEL}, bytes.data(), bytes.size());
    }

    // The player's record and own user item as the login entity leaves them.
    static void logIn(const LobbyPlayer& player)
    {
        // The record and the user item name these fields alike.
        const auto fill = [&player](auto& fields) {
            fields.dwUserID = player.userId;
            fields.wFaceID = player.face;
            fields.cbGender = player.gender;
            fields.lGold = player.gold;
            fields.lCoupon = player.coupon;
            std::snprintf(fields.szName, sizeof fields.szName, "%s", player.name.c_str());
        };
        auto record = std::make_unique<tagGlobalUserData>();
        fill(*record);
        tagUserData user{};
        fill(user);
        EntityMgr::instance()->getRoomFrame()->setMeUserItem(new CUserItem(user));
        g_GlobalUnits.setGolbalUserData(record.release());
    }
    static tagGlobalUserData& record() { return *g_GlobalUnits.getGolbalUserData(); }
    static tagUserData* ownUser()
    {
        IUserItem* item = EntityMgr::instance()->getRoomFrame()->getMeUserItem();
        return item ? item->getUserData() : nullptr;
    }

    // A new scene holding a new lobby replaces the running one, as every opener does.
    HallLayer* openLobby(int fromSource = 0)
    {
        HallLayer* hall = HallLayer::replaceRunningScene(fromSource);
        EXPECT_NE(hall, nullptr);
        stepFrames(1);
        scene = director().getRunningScene();
        return hall;
    }
    static HallLayer* runningLobby()
    {
        engine::Scene* running = director().getRunningScene();
        if (!running || running->getChildrenCount() != 1) return nullptr;
        return dynamic_cast<HallLayer*>(running->getChildren()[0]);
    }

    static engine::Node* menuButton(const HallLayer* hall, int tag)
    {
        engine::Node* menu = hall->getChildByTag(HallLayer::kMenuTag);
        return menu ? menu->getChildByTag(tag) : nullptr;
    }
    static std::string labelText(const HallLayer* hall, int tag)
    {
        auto* label = dynamic_cast<engine::LabelTTF*>(hall->getChildByTag(tag));
        return label ? label->getString() : "<no label>";
    }
    static const engine::SpriteFrame* frameNamed(const std::string& name)
    {
        return engine::SpriteFrameCache::instance().spriteFrameByName(name);
    }
    static const engine::SpriteFrame* shownFrame(const engine::Node* node)
    {
        auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        return sprite ? sprite->getDisplayFrame() : nullptr;
    }
    static std::size_t musicStarts(const std::string& name)
    {
        std::size_t starts = 0;
        for (const engine::AudioCall& call : engine::AudioEngine::instance().callsOf("playBackgroundMusic"))
            starts += call.name == name && call.loop;
        return starts;
    }

    std::vector<std::pair<HallLayer::Popup, RecordingPopup*>> madePopups;
    engine::Scene* tableScene = nullptr;
    int levelChangeShown = 0;
    std::vector<std::pair<int, bool>> reliefAsks;
    engine::LogCapture log;
};

}  // namespace uitest
