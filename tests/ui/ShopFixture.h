#pragma once
// The lobby's popups on a bare host layer that stands in for the lobby: it records the
// open-popup markers and play-now requests the popups send it, and counts the touches that
// reach it (it listens under every popup). The player is logged in with a record of his own.

#include <cstdint>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "core/GlobalUnits.h"
#include "core/HostBridge.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "ui/HallLayer.h"
#include "ui/LobbyPopups.h"

namespace uitest {

class LobbyStandIn : public engine::Layer, public LobbyPopupHost {
public:
    static LobbyStandIn* create() { return finishCreate(new LobbyStandIn()); }

    bool init() override
    {
        if (!engine::Layer::init()) return false;
        setTouchMode(engine::TouchMode::OneByOne);
        setTouchEnabled(true);
        return true;
    }
    bool onTouchBegan(engine::Touch*) override
    {
        ++touches;
        return true;
    }
    void setOpenPopup(int value) override { markers.push_back(value); }
    void EnterGame() override { ++gamesEntered; }
    // The shop's popups show no gold of the lobby's.
    void UpdateUsreGold(engine::Ref*) override {}

    int marker() const { return markers.empty() ? int(HallLayer::kNoPopup) : markers.back(); }

    std::vector<int> markers;
    int touches = 0;
    int gamesEntered = 0;
};

struct PaymentCall {
    std::string text;
    int amount = 0;
    int kind = 0;
};

class ShopFixture : public UiFixture {
protected:
    // Popups grow in over 0.6 s before they are tapped.
    static constexpr int kPopFrames = 20;
    static constexpr std::uint32_t kUserId = 4321;

    void SetUp() override
    {
        UiFixture::SetUp();
        static const bool sheets = engine::SpriteFrameCache::instance().addSpriteFramesWithFile("HallPic.plist") &&
            engine::SpriteFrameCache::instance().addSpriteFramesWithFile("OpenGiftBox.plist");
        ASSERT_TRUE(sheets);
        auto* record = new tagGlobalUserData();
        record->dwUserID = kUserId;
        g_GlobalUnits.setGolbalUserData(record);
        lobby = LobbyStandIn::create();
        scene->addChild(lobby);
        stepFrames(1);
        payments().clear();
        previousRoute = host_bridge::setPaymentRoute(&recordPayment);
    }
    void TearDown() override
    {
        host_bridge::setPaymentRoute(previousRoute);
        g_GlobalUnits.setGolbalUserData(nullptr);
        UiFixture::TearDown();
    }

    // Adds `popup` to the stand-in as the lobby opens its popups, and lets it grow in.
    template <class Popup>
    Popup* open(Popup* popup, int tag)
    {
        EXPECT_NE(popup, nullptr);
        if (!popup) return nullptr;
        popup->setTouchEnabled(true);
        lobby->addChild(popup, 2, tag);
        lobby->setOpenPopup(tag);
        popup->ResetTouchLel();
        stepFrames(kPopFrames);
        return popup;
    }

    static std::vector<PaymentCall>& payments()
    {
        static std::vector<PaymentCall> calls;
        return calls;
    }
    static void recordPayment(const char* text, int amount, int kind) { payments().push_back({text, amount, kind}); }

    static bool shows(const engine::Node* node, const std::string& frameName)
    {
        auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        return sprite && sprite->getDisplayFrame() == engine::SpriteFrameCache::instance().spriteFrameByName(frameName);
    }
    // Visible itself and through every ancestor.
    static bool shownInTree(const engine::Node* node)
    {
        for (; node; node = node->getParent())
            if (!node->isVisible()) return false;
        return true;
    }

    LobbyStandIn* lobby = nullptr;
    host_bridge::PaymentRoute previousRoute = nullptr;
};

}  // namespace uitest
