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
#include "tests/support/ScreenshotFolder.h"
#include "ui/RegisterGetGift.h"

namespace {

using uitest::LobbyPlayer;
using uitest::RecordingPopup;

// The tests log a player in, open the lobby, then read its node tree: tagged nodes by tag, the
// others by place, text or picture. Changes after opening are made in the player's record and
// announced with a notice. Places are written as fractions of the 854 by 480 screen.
class HallLayerScreenTest : public uitest::HallLayerFixture {
protected:
    // The unreachable address is put in place before the base set-up runs, so nothing done there
    // can find a real login server.
    void SetUp() override
    {
        pointAtNoServer();
        HallLayerFixture::SetUp();
    }
    // Turns screen fractions into points: at(0.5f, 0.5f) is (427, 240).
    static engine::Vec2 at(float x, float y) { return engine::Vec2(854 * x, 480 * y); }
    // A missing node ends this helper but not the calling test, which goes on with its next check.
    // The null check therefore has to come before the two position reads. The 0.01 margin takes up
    // float rounding.
    static void expectAt(const engine::Node* node, float x, float y, const char* what)
    {
        ASSERT_NE(node, nullptr) << what;
        EXPECT_NEAR(node->getPositionX(), 854 * x, 0.01) << what;
        EXPECT_NEAR(node->getPositionY(), 480 * y, 0.01) << what;
    }
    // The tests read the labels right after this returns, and one passes a payload from its own
    // stack, so they count on observers having run by then.
    void post(const char* name, engine::Ref* payload = nullptr)
    {
        engine::NotificationCenter::instance().postNotification(name, payload);
    }
};

TEST_F(HallLayerScreenTest, ShowsThePlayerAndTheSevenButtonsInOneMenu)
{
    LobbyPlayer player;
    player.gold = 6000;  // level 2
    // Face 3 with gender 1 is looked for below as tx_boy2.png: the picture's number is one less
    // than the record's.
    player.face = 3;
    player.gender = 1;
    logIn(player);
    HallLayer* hall = openLobby();
    ASSERT_NE(hall, nullptr);

    // The rows stand in the order the menu holds its children, because row i is compared with
    // child i below. The two sound buttons share one place, since one of them is hidden while the
    // other shows.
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
        {HallLayer::kRecentHandsButton, "hall_replay1.png", "hall_replay2.png", 0.96f, 0.59f},
    };
    auto* menu = dynamic_cast<engine::Menu*>(hall->getChildByTag(HallLayer::kMenuTag));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getZOrder(), 0);
    EXPECT_EQ(menu->getPosition(), engine::Vec2(0, 0));
    // Fatal on purpose: the loop indexes the children by row, and with fewer children than rows it
    // would read past their end.
    ASSERT_EQ(menu->getChildrenCount(), std::size(buttons));
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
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
    // When nothing matches, the pointers stay null and expectAt reports the missing name or face.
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

// The name is written on the slot of the background's top bar (110 wide, centred on the
// name) and keeps clear of the slot's rounded ends, however long it is.
TEST_F(HallLayerScreenTest, ANameOfAnyLengthKeepsClearOfItsSlotsEnds)
{
    // Three outcomes of fitting a name: it fits at the full size of 20, it fits once the font is
    // smaller, or it is still too wide at the smallest size and loses part of its text.
    const struct {
        std::string name;
        bool shrunk, cut;
    } names[] = {
        {"字牌高手", false, false},
        {"shutterbug", true, false},
        {std::string(31, 'W'), true, true},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        LobbyPlayer player;
        player.name = n.name;
        logIn(player);
        HallLayer* hall = openLobby();
        ASSERT_NE(hall, nullptr);
        const engine::LabelTTF* name = nullptr;
        // The label is found by its place and not by its text, because a name that was cut no
        // longer equals the player's.
        for (engine::Node* child : hall->getChildren())
            if (auto* label = dynamic_cast<engine::LabelTTF*>(child); label && label->getPosition() == at(0.15f, 0.96f))
                name = label;
        ASSERT_NE(name, nullptr);
        // The slot is 110 wide and 12 stay free at each end, which leaves 86 for the text.
        EXPECT_LE(name->getContentSize().width, 110 - 2 * 12);
        // Size 20 is the unshrunk size and 12 the floor, so a shrunk name lies from 12 up to just
        // under 20.
        EXPECT_EQ(name->getFontSize() < 20, n.shrunk);
        EXPECT_GE(name->getFontSize(), 12);
        EXPECT_EQ(name->getString() != n.name, n.cut) << name->getString();
    }
}

// With the room's own user item gone, the lobby has to take its values from the player's record,
// both when it is built and when a score notice arrives later.
TEST_F(HallLayerScreenTest, ShowsWhatTheRecordKnowsOnceTheRoomLetTheOwnItemGo)
{
    LobbyPlayer player;
    player.gold = 25000;  // level 3
    player.face = 12;
    logIn(player);
    // The reset drops the item that the login left in the room frame; the assertion after it makes
    // sure that the test really runs without one.
    EntityMgr::instance()->getRoomFrame()->reset();
    ASSERT_EQ(ownUser(), nullptr);
    HallLayer* hall = openLobby();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(labelText(hall, HallLayer::kGoldLabelTag), "25000");
    EXPECT_EQ(labelText(hall, HallLayer::kCouponLabelTag), "42");
    EXPECT_EQ(shownFrame(hall->getChildByTag(HallLayer::kLevelPictureTag)), frameNamed("userinfo_level3.png"));
    // Gathered with |= so that a later label with another text does not undo a match already
    // found.
    bool nameShown = false;
    for (engine::Node* child : hall->getChildren())
        if (auto* label = dynamic_cast<engine::LabelTTF*>(child)) nameShown |= label->getString() == player.name;
    EXPECT_TRUE(nameShown);

    // 900 gold lies below the first level, so the picture has to fall from level 3 to level 0
    // along with the label.
    record().lGold = 900;
    post(notice::MSG_UI_UPDATE_USER_SCORE);
    EXPECT_EQ(labelText(hall, HallLayer::kGoldLabelTag), "900");
    EXPECT_EQ(shownFrame(hall->getChildByTag(HallLayer::kLevelPictureTag)), frameNamed("userinfo_level0.png"));
}

TEST_F(HallLayerScreenTest, BeforeAnyLoginTheLobbyStillBuildsAndStartsNothing)
{
    // The recording table screens go in before the lobby opens, so a table or level change started
    // by mistake would show in tableScene or levelChangeShown.
    installTableScreens();
    HallLayer* hall = openLobby();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(labelText(hall, HallLayer::kGoldLabelTag), "0");
    // Without a login the tap has to end in one log line, with neither a table nor a level change
    // opened.
    tapNode(menuButton(hall, HallLayer::kStartButton));
    stepFrames(2);
    EXPECT_EQ(tableScene, nullptr);
    EXPECT_EQ(levelChangeShown, 0);
    EXPECT_EQ(log.count("no player is logged in"), 1u);
}

TEST_F(HallLayerScreenTest, TheGlowLoopsThroughItsSixFramesForEver)
{
    logIn(LobbyPlayer());
    HallLayer* hall = openLobby();
    const engine::Sprite* glow = nullptr;
    // The glow is picked out by its place; if another kind of node stood there, the cast would
    // give null and the assertion below would stop the test.
    for (engine::Node* child : hall->getChildren())
        if (child->getPosition() == at(0.51f, 0.28f)) glow = dynamic_cast<engine::Sprite*>(child);
    ASSERT_NE(glow, nullptr);
    // 0.15 s a frame is 4.5 frames at 30 a second; frames 9m + 2 and 9m + 6 sit inside a
    // picture's time, away from the changes.
    const int order[] = {6, 5, 4, 3, 2, 1};
    // Six pictures of 4.5 frames make a loop of 27 frames, so 54 frames cover two whole loops.
    for (int frame = 1; frame <= 54; ++frame) {
        stepFrames(1);
        if (frame % 9 != 2 && frame % 9 != 6) continue;
        // Nine frames hold two pictures: frame / 9 * 2 counts the pictures of the full nines, and
        // the remainder 6 adds one more. Frame 20 gives 2 * 2 + 0 = 4, picture 2; frame 29 gives
        // 6, which wraps to 0, picture 6 again.
        const int shown = order[(frame / 9 * 2 + (frame % 9 == 6)) % 6];
        EXPECT_EQ(glow->getDisplayFrame(), frameNamed("donghua" + std::to_string(shown) + ".png")) << frame;
    }
    // One single step of 86400 seconds: an action with a finite number of repeats would have run
    // out by then.
    director().step(24 * 3600);
    EXPECT_EQ(glow->numberOfRunningActions(), 1u) << "still going after a day";
}

// Runs from both starting states and taps twice in each, away from the state and back, so both
// buttons are tried whichever way the lobby opened.
TEST_F(HallLayerScreenTest, SoundSwitchStoresTheSettingPlaysTheLobbyMusicAndSwapsItsButtons)
{
    logIn(LobbyPlayer());
    EntityMgr& entities = *EntityMgr::instance();
    for (const bool soundOnAtStart : {false, true}) {
        SCOPED_TRACE(soundOnAtStart ? "sound on at start" : "sound off at start");
        entities.m_bSoundOn = soundOnAtStart;
        // Cleared before the lobby opens, so that the count below holds just the music this
        // opening started.
        engine::AudioEngine::instance().clearRecord();
        HallLayer* hall = openLobby();
        EXPECT_EQ(musicStarts("roomback.ogg"), soundOnAtStart ? 1u : 0u);
        // The button that turns sound on shows while sound is off, and the other way round.
        EXPECT_EQ(menuButton(hall, HallLayer::kSoundOnButton)->isVisible(), !soundOnAtStart);
        EXPECT_EQ(menuButton(hall, HallLayer::kSoundOffButton)->isVisible(), soundOnAtStart);

        // The first pass flips the starting state and the second restores it. Starting with sound
        // off, the on button is tapped first, then the off button.
        for (const bool on : {!soundOnAtStart, soundOnAtStart}) {
            engine::AudioEngine::instance().clearRecord();
            log.clear();
            tapNode(menuButton(hall, on ? HallLayer::kSoundOnButton : HallLayer::kSoundOffButton));
            // The argument is the opposite of the expected answer, so a call that merely handed it
            // back would fail here.
            EXPECT_EQ(stored_settings::soundOn(!on), on);
            EXPECT_EQ(entities.m_bSoundOn, on);
            EXPECT_EQ(musicStarts("roomback.ogg"), on ? 1u : 0u);
            EXPECT_EQ(engine::AudioEngine::instance().isBackgroundMusicPlaying(), on);
            EXPECT_EQ(menuButton(hall, HallLayer::kSoundOnButton)->isVisible(), !on);
            EXPECT_EQ(menuButton(hall, HallLayer::kSoundOffButton)->isVisible(), on);
            EXPECT_EQ(log.count(on ? "music 1" : "music 0"), 1u);
        }
    }
}

TEST_F(HallLayerScreenTest, GoldDisplayFollowsThePlayersRecord)
{
    logIn(LobbyPlayer());
    HallLayer* hall = openLobby();
    // Changing the record alone is not enough; the notice below is what makes the lobby read it
    // again.
    record().lGold = 60000;  // level 4
    record().lCoupon = 7;
    post(notice::MSG_UI_UPDATE_USER_SCORE);
    EXPECT_EQ(labelText(hall, HallLayer::kGoldLabelTag), "60000");
    EXPECT_EQ(labelText(hall, HallLayer::kCouponLabelTag), "7");
    // Looked up after the notice and not before, since a refresh may put a new picture in the old
    // one's place.
    const engine::Node* level = hall->getChildByTag(HallLayer::kLevelPictureTag);
    EXPECT_EQ(shownFrame(level), frameNamed("userinfo_level4.png"));
    expectAt(level, 0.045f, 0.85f, "level");
    // Counts the nodes with the level tag: a refresh that added a picture without removing the old
    // one would give 2.
    std::size_t levelPictures = 0;
    for (engine::Node* child : hall->getChildren()) levelPictures += child->getTag() == HallLayer::kLevelPictureTag;
    EXPECT_EQ(levelPictures, 1u);
    // The same notice also brings the room's own user item up to the record's new gold and
    // coupons.
    ASSERT_NE(ownUser(), nullptr);
    EXPECT_EQ(ownUser()->lGold, 60000);
    EXPECT_EQ(ownUser()->lCoupon, 7);
}

TEST_F(HallLayerScreenTest, RightAfterARegistrationTheLabelsReadZeroUntilTheChestPaysOut)
{
    logIn(LobbyPlayer());
    MsgDispatch& dispatcher = *EntityMgr::instance()->getMsgDispatch();
    // Has to be set before the lobby opens: the opening reads the flag, chooses zero labels and
    // the chest by it, and clears it.
    dispatcher.setRegistering(true);
    HallLayer* hall = openLobby();
    EXPECT_FALSE(dispatcher.isRegistering()) << "the lobby clears the flag";
    EXPECT_EQ(labelText(hall, HallLayer::kGoldLabelTag), "0");
    EXPECT_EQ(labelText(hall, HallLayer::kCouponLabelTag), "0");
    EXPECT_NE(dynamic_cast<RegisterGetGift*>(hall->getChildByTag(HallLayer::kNewPlayerChest)), nullptr);
    EXPECT_EQ(hall->getOpenPopup(), HallLayer::kNewPlayerChest);
    // The record is not touched here. The login's 1500 gold and 42 coupons were there all along,
    // and the notice makes the labels show them.
    post(notice::MSG_UI_UPDATE_USER_SCORE);
    EXPECT_EQ(labelText(hall, HallLayer::kGoldLabelTag), "1500");
    EXPECT_EQ(labelText(hall, HallLayer::kCouponLabelTag), "42");
}

TEST_F(HallLayerScreenTest, PhoneBindingReplyFadesItsMessageInAndOut)
{
    logIn(LobbyPlayer());
    HallLayer* hall = openLobby();
    // A refusal (1) comes first, then a success (0). The refusal leaves the label at the login's
    // 1500 although the record says 2001; the success brings the label to 2000.
    for (const std::uint32_t result : {1u, 0u}) {
        SCOPED_TRACE(result);
        record().lGold = 2000 + result;
        tagBindCellphone reply;
        reply.dwResult = result;
        std::snprintf(reply.szMessage, sizeof reply.szMessage, "%s", result == 0 ? "绑定成功，奖励已发放" : "号码有误");
        post(notice::MSG_UI_BIND_CELLPHONE, &reply);
        // Refreshed only when bound.
        EXPECT_EQ(labelText(hall, HallLayer::kGoldLabelTag), result == 0 ? "2000" : "1500");

        // In the second pass the first reply's text and shade have faded out and are hidden.
        // Counting by tag shows that they were removed as well, not just left invisible.
        std::size_t messages = 0, shades = 0;
        for (engine::Node* child : hall->getChildren()) {
            messages += child->getTag() == HallLayer::kBindMessageTag;
            shades += child->getTag() == HallLayer::kBindShadeTag;
        }
        EXPECT_EQ(messages, 1u) << "an earlier message goes";
        EXPECT_EQ(shades, 1u);
        auto* text = dynamic_cast<engine::TextFieldTTF*>(hall->getChildByTag(HallLayer::kBindMessageTag));
        auto* shade = dynamic_cast<engine::LayerColor*>(hall->getChildByTag(HallLayer::kBindShadeTag));
        ASSERT_NE(text, nullptr);
        ASSERT_NE(shade, nullptr);
        EXPECT_EQ(text->getPlaceHolder(), reply.szMessage);
        EXPECT_EQ(text->getZOrder(), 500);
        EXPECT_EQ(shade->getZOrder(), 400);
        expectAt(text, 0.5f, 0.5f, "message");
        const engine::Size textSize = text->getContentSize();
        // The extra width of 85.4 is a tenth of the 854 wide screen.
        EXPECT_NEAR(shade->getContentSize().width, textSize.width + 85.4f, 0.01);
        EXPECT_NEAR(shade->getContentSize().height, textSize.height * 1.5f, 0.01);
        // The shade's position is its lower left corner, so half its size is added to reach the
        // centre, which has to be the middle of the screen, (427, 240), like the text's.
        EXPECT_NEAR(shade->getPositionX() + shade->getContentSize().width / 2, 427, 0.01);
        EXPECT_NEAR(shade->getPositionY() + shade->getContentSize().height / 2, 240, 0.01);
        EXPECT_EQ(shade->getColor(), engine::Color3B(0, 0, 0));
        // 178 is 70 percent of 255, rounded down.
        EXPECT_EQ(shade->getOpacity(), 178);
        // Read before a frame has run: the text starts fully transparent and the steps below fade
        // it in.
        EXPECT_EQ(text->getOpacity(), 0);

        // The steps add up at 30 frames a second: 18, then 78, then 98 frames since the reply.
        stepFrames(18);  // 0.6 s: faded in
        EXPECT_EQ(text->getOpacity(), 255);
        stepFrames(60);  // 2.6 s: both still up
        EXPECT_TRUE(text->isVisible());
        EXPECT_TRUE(shade->isVisible());
        stepFrames(20);  // 3.27 s: both faded and hidden
        EXPECT_FALSE(text->isVisible());
        EXPECT_FALSE(shade->isVisible());
    }
}

TEST_F(HallLayerScreenTest, OpenedFromATableTheLevelChangeFollowsADemotionOrAnEmptyPurse)
{
    installTableScreens();
    // fromSource is 1 when the lobby is opened from a table and 0 otherwise. The last two rows
    // repeat the gold and notice of the first two with source 0, and there nothing may show.
    const struct {
        int fromSource;
        std::int32_t gold;
        int noticeKind;
        bool shown;
    } cases[] = {
        {1, 500, 0, true},  // no room level
        {1, 6000, 7, true},  // demoted
        {1, 6000, 6, false},  // promoted: the settlement shows that one
        {1, 6000, 0, false}, {0, 500, 0, false}, {0, 6000, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromSource << " " << c.gold << " " << c.noticeKind);
        LobbyPlayer player;
        player.gold = c.gold;
        logIn(player);
        // The lobby reads this while opening, so it is set beforehand. It is a global that
        // outlasts a pass, hence every case sets it anew, as it does the counter.
        g_GlobalUnits.m_nLevelNoticeKind = c.noticeKind;
        levelChangeShown = 0;
        openLobby(c.fromSource);
        EXPECT_EQ(levelChangeShown, c.shown ? 1 : 0);
    }
}

}  // namespace

namespace {

// What a person sees: the lobby after a login, drawn offscreen into the build tree.
TEST_F(HallLayerScreenTest, Screenshot)
{
    // The picture is not compared with anything: the test fails only when the lobby, the renderer,
    // the folder or the file cannot be made.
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
    const std::string folder = supporttest::screenshotFolder();
    // The folder has to exist before the screenshot is written into it.
    ASSERT_TRUE(engine::FileUtils::createDirectories(folder));
    director().drawScene(*renderer);
    EXPECT_TRUE(renderer->saveScreenshot(folder + "/lobby.png"));
}

}  // namespace
