// The lobby's screen: what it shows of the player and where, its buttons and glow, the sound
// switch with its music, the gold display, the phone-binding message, the popups it opens and
// the exchange replies it hands on. No server: requests that would go out find none.
#include <gtest/gtest.h>

#include "HallLayerFixture.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/ScreenHelpers.h"
#include "core/StoredSettings.h"
#include "engine/FileUtils.h"
#include "engine/SdlRenderer.h"
#include "engine/TextFieldTTF.h"

namespace {

using uitest::LobbyPlayer;
using uitest::RecordingPopup;

class HallLayerScreenTest : public uitest::HallLayerFixture {
protected:
    void SetUp() override
    {
        pointAtNoServer();
        HallLayerFixture::SetUp();
    }
    static engine::Vec2 at(float x, float y) { return engine::Vec2(854 * x, 480 * y); }
    static void expectAt(const engine::Node* node, float x, float y, const char* what)
    {
        ASSERT_NE(node, nullptr) << what;
        EXPECT_NEAR(node->getPositionX(), 854 * x, 0.01) << what;
        EXPECT_NEAR(node->getPositionY(), 480 * y, 0.01) << what;
    }
    void post(const char* name, engine::Ref* payload = nullptr)
    {
        engine::NotificationCenter::instance().postNotification(name, payload);
    }
};

TEST_F(HallLayerScreenTest, ShowsThePlayerAndTheSixButtonsInOneMenu)
{
    LobbyPlayer player;
    player.gold = 6000;  // level 2
    player.face = 3;
    player.gender = 1;
    logIn(player);
    HallLayer* hall = openLobby();
    ASSERT_NE(hall, nullptr);

    const struct {
        int tag;
        const char* picture;
        const char* pressed;
        float x, y;
    } buttons[] = {
        {HallLayer::kStartButton, "mashangkaizhan.png", "mashangkaizhan.png", 0.5f, 0.36f},
        {HallLayer::kRewardButton, "jiangli1.png", "jiangli2.png", 0.95f, 0.91f},
        {HallLayer::kShopButton, "chongzhi1.png", "chongzhi2.png", 0.13f, 0.13f},
        {HallLayer::kExchangeButton, "hallduijiang1.png", "hallduijiang2.png", 0.87f, 0.13f},
        {HallLayer::kSoundOnButton, "bt_shengyk0.png", "bt_shengyk0.png", 0.96f, 0.74f},
        {HallLayer::kSoundOffButton, "bt_shengyg0.png", "bt_shengyg0.png", 0.96f, 0.74f},
    };
    auto* menu = dynamic_cast<engine::Menu*>(hall->getChildByTag(HallLayer::kMenuTag));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getZOrder(), 0);
    EXPECT_EQ(menu->getPosition(), engine::Vec2(0, 0));
    ASSERT_EQ(menu->getChildrenCount(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        auto* item = dynamic_cast<engine::MenuItemSprite*>(menu->getChildren()[i]);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getTag(), buttons[i].tag) << "in the order of their tags";
        EXPECT_EQ(shownFrame(item->getNormalImage()), frameNamed(buttons[i].picture)) << buttons[i].picture;
        EXPECT_EQ(shownFrame(item->getSelectedImage()), frameNamed(buttons[i].pressed)) << buttons[i].pressed;
        expectAt(item, buttons[i].x, buttons[i].y, buttons[i].picture);
    }

    EXPECT_EQ(labelText(hall, HallLayer::kGoldLabelTag), "6000");
    EXPECT_EQ(labelText(hall, HallLayer::kCouponLabelTag), "42");
    expectAt(hall->getChildByTag(HallLayer::kGoldLabelTag), 0.35f, 0.96f, "gold");
    expectAt(hall->getChildByTag(HallLayer::kCouponLabelTag), 0.68f, 0.96f, "coupons");
    EXPECT_EQ(shownFrame(hall->getChildByTag(HallLayer::kLevelPictureTag)), frameNamed("userinfo_level2.png"));
    expectAt(hall->getChildByTag(HallLayer::kLevelPictureTag), 0.045f, 0.85f, "level");

    // The name and the face have no tag: found by what they show.
    const engine::LabelTTF* name = nullptr;
    const engine::Sprite* face = nullptr;
    for (engine::Node* child : hall->getChildren()) {
        if (auto* label = dynamic_cast<engine::LabelTTF*>(child); label && label->getString() == player.name)
            name = label;
        if (shownFrame(child) == frameNamed("tx_boy2.png")) face = static_cast<engine::Sprite*>(child);
    }
    expectAt(name, 0.15f, 0.96f, "name");
    expectAt(face, 0.045f, 0.93f, "face");
    for (int tag : {HallLayer::kGoldLabelTag, HallLayer::kCouponLabelTag}) {
        auto* label = dynamic_cast<engine::LabelTTF*>(hall->getChildByTag(tag));
        EXPECT_EQ(label->getFontName(), "HelveticaNeue-Bold");
        EXPECT_EQ(label->getFontSize(), 20);
        EXPECT_EQ(label->getColor(), engine::Color3B(255, 233, 0));
    }
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kNoPopup);
}

}  // namespace

namespace {

// What a person sees: the lobby after a login, drawn offscreen into the build tree.
TEST_F(HallLayerScreenTest, Screenshot)
{
    LobbyPlayer player;
    player.name = "字牌高手";
    player.gold = 123456;
    player.coupon = 88;
    player.face = 24;
    player.gender = 2;
    logIn(player);
    ASSERT_NE(openLobby(), nullptr);
    stepFrames(10);
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::createOffscreen(854, 480);
    ASSERT_NE(renderer, nullptr);
    const std::string folder = std::string(ZIPAI_ASSET_DIR) + "/../screenshots";
    ASSERT_TRUE(engine::FileUtils::createDirectories(folder));
    director().drawScene(*renderer);
    EXPECT_TRUE(renderer->saveScreenshot(folder + "/lobby.png"));
}

}  // namespace
