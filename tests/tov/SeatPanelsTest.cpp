// The three seat panels on a bare table as players sit down and leave: names (shortened on a
// character boundary for the other players), gold with thousands separators, the third line,
// level badges and their sweep, the coupon introduction, and the table's list of the others.

#include <algorithm>

#include "engine/Menu.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "tests/tov/EndViewFixture.h"
#include "tov/SeatPanels.h"
#include "tov/TOVUserInfoFromSprite.h"
#include "tov/TablePictures.h"
#include "tov/UserInfoView.h"

namespace tovtest {
namespace {

using engine::Vec2;

// Drives the three seat panels as the table would: a fresh set is built on the fixture's scene for
// each test, players are seated or removed through one call, and the labels, pictures and child
// nodes of each face are then read back. The panels and the fixture's table data change together,
// because seating a player also updates the data's list of other players' IDs. Timed effects move
// only when a test steps the clock, so the expectations depend on the running total of stepped
// seconds. Seat 0 is at the right, seat 1 is the local player and seat 2 is at the left.
constexpr float kW = 854, kH = 480;

class SeatPanelsTest : public EndViewFixture {
protected:
    void SetUp() override
    {
        // The fixture has to come first, since the panels are built on its scene. A failed build
        // ends the set-up fatally, and the test body is then skipped instead of running on missing
        // faces.
        EndViewFixture::SetUp();
        ASSERT_TRUE(panels.build(*m_pScene));
    }
    TOVUserInfoFromSprite& face(uint16_t seat) { return *panels.panel(seat)->face(); }
    // Seats a player or changes his state. The local seat passes 0 in place of the user ID, which
    // is why he never appears in the list of the others.
    void sit(uint16_t seat, const tagUserData& user, uint8_t status = 5, const std::string& picture = "tx_girl3.png")
    {
        panels.SetUserState(status, seat, picture, user, seat == VIEW_SEAT_ME ? 0 : user.dwUserID, m_data);
    }
    static size_t sparkles(const engine::Node& node)
    {
        // The cast gives null for children of other types, so only particle systems directly under
        // the node are counted, not deeper ones.
        return std::count_if(node.getChildren().begin(), node.getChildren().end(),
                             [](engine::Node* child) { return dynamic_cast<engine::ParticleSystem*>(child); });
    }

    SeatPanels panels;
};

TEST_F(SeatPanelsTest, ThreeSeatedPlayersShowTheirNamesGoldThirdLinesAndLevels)
{
    const Vec2 places[] = {Vec2(0.95f * kW, 0.94f * kH), Vec2(0.05f * kW, 0.11f * kH), Vec2(0.06f * kW, 0.94f * kH)};
    // Before anyone sits down the faces already exist at their places with the default picture,
    // but the panels are hidden. The local panel lies one layer above the other two.
    for (uint16_t seat = 0; seat < 3; ++seat) {
        EXPECT_EQ(face(seat).getPosition(), places[seat]);
        EXPECT_FALSE(panels.panel(seat)->isShown());
        EXPECT_EQ(panels.panel(seat)->getZOrder(), seat == 1 ? 4 : 3);
        EXPECT_TRUE(shows(&face(seat), UserInfoView::kDefaultFace));
    }
    tagUserData right = user(2002, "张三丰", 1234567, 0);
    std::strcpy(right.szTableText, "胜 12 负 3");
    tagUserData me = user(1001, "我自己", 20000, 1);
    me.lCoupon = 12345;
    tagUserData left = user(3003, "left", 500, 2);
    sit(0, right);
    sit(1, me);
    sit(2, left);
    // The third line differs by seat: the right player's table text, the local player's coupons
    // with separators (12345 becomes 12,345), and nothing for the left player, who has no text.
    const struct {
        uint16_t seat;
        std::string name, gold, thirdLine, level;
    } shown[] = {{0, "张三丰", "1,234,567", "胜 12 负 3", "userinfo_level6.png"},
                 {1, "我自己", "20,000", "12,345", "userinfo_level2.png"},
                 {2, "left", "500", "", "userinfo_level0.png"}};
    for (const auto& s : shown) {
        SCOPED_TRACE(s.seat);
        TOVUserInfoFromSprite& f = face(s.seat);
        EXPECT_TRUE(panels.panel(s.seat)->isShown());
        EXPECT_TRUE(shows(&f, "tx_girl3.png"));
        EXPECT_EQ(f.nameLabel()->getString(), s.name);
        EXPECT_EQ(f.goldLabel()->getString(), s.gold);
        EXPECT_EQ(f.thirdLineLabel()->getString(), s.thirdLine);
        EXPECT_TRUE(shows(f.levelPicture(), s.level));
        EXPECT_EQ(f.nameLabel()->getColor(), engine::Color3B(255, 255, 255));
        EXPECT_EQ(f.nameLabel()->getFontSize(), s.seat == 1 ? 18 : 14);
        EXPECT_EQ(showing(&f, "touxiangkuang.png").size(), 1u);
        // A negative order draws the frame behind the face it belongs to.
        EXPECT_EQ(showing(&f, "touxiangkuang.png")[0]->getZOrder(), -1);
    }
    // The right seat's lines stand by their right ends, left of the face; the local seat's
    // run along the bottom of the screen; the coupon button only on the local seat.
    const float fh = face(0).getContentSize().height;
    EXPECT_EQ(face(0).nameLabel()->getAnchorPoint(), Vec2(1, 0.5f));
    EXPECT_EQ(face(0).goldLabel()->getPositionY(), 0.7f * fh - 17);
    // Both side columns keep the same distance from the face's frame, the right one mirrored.
    const float fw = face(0).getContentSize().width;
    // The right label sits at -d from the face's left edge and the left one at width + d, so
    // negating the first and subtracting the width from the second must give the same d.
    EXPECT_FLOAT_EQ(-face(0).nameLabel()->getPositionX(), face(2).nameLabel()->getPositionX() - fw);
    EXPECT_FLOAT_EQ(-face(0).thirdLineLabel()->getPositionX(), face(2).thirdLineLabel()->getPositionX() - fw);
    // The bounding box takes the coin's 0.6 scale into account, so the gold ends 4 units left of
    // the coin as drawn, not of its full-size picture.
    EXPECT_FLOAT_EQ(face(0).goldLabel()->getPositionX(), face(0).coin()->getBoundingBox().getMinX() - 4);
    EXPECT_EQ(face(0).coin()->getScale(), 0.6f);
    EXPECT_EQ(face(2).nameLabel()->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(face(2).thirdLineLabel()->getPosition(), Vec2(80, 0.7f * fh - 40));
    EXPECT_EQ(face(1).thirdLineLabel()->getPosition(), Vec2(0.66f * kW + 20, -5));
    EXPECT_EQ(face(1).coin()->getScale(), 1);
    EXPECT_EQ(face(1).couponMenu()->getParent(), &face(1));
    // The menu object exists on the other seats too, but is not attached to the face, so it is
    // neither drawn nor tapped there.
    EXPECT_EQ(face(0).couponMenu()->getParent(), nullptr);
}

// The limit is 12 bytes, not characters, and these Chinese characters take 3 bytes each in UTF-8.
// In the third case 2 + 9 = 11 bytes fit and a cut at 12 would split the next character, so the
// name ends at 11; in the fourth 3 + 9 = 12 fits exactly. The local player sees his own name
// whole.
TEST_F(SeatPanelsTest, OtherPlayersNamesAreShortenedOnACharacterBoundary)
{
    const struct {
        const char* name;
        std::string shownElsewhere;
    } cases[] = {
        {"twelve bytes", "twelve bytes"},
        {"thirteen byte", "thirteen byt..."},
        {"ab张三丰李", "ab张三丰..."},  // 14 bytes; the 12th is the first byte of 李
        {"abc张三丰李", "abc张三丰..."},  // 15 bytes, cut after 张三丰
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same seats are filled again without anyone leaving, so a new state must replace the
        // old name.
        sit(0, user(2002, c.name, 100, 0));
        sit(1, user(1001, c.name, 100, 1));
        EXPECT_EQ(face(0).nameLabel()->getString(), c.shownElsewhere);
        EXPECT_EQ(face(1).nameLabel()->getString(), c.name);
    }
}

TEST_F(SeatPanelsTest, TheLocalBadgeFillsInTwoSecondsOthersAreFullAtOnce)
{
    sit(1, user(1001, "me", 20000, 1));
    sit(2, user(3003, "left", 20000, 2));
    // This reference is used again after the second sit, so it counts on the panel keeping the
    // same bar object.
    engine::ProgressTimer& mine = *face(1).levelBar();
    EXPECT_EQ(mine.getPercentage(), 0);
    // A centred midpoint with change along x only makes the bar grow from the middle towards both
    // sides at full height.
    EXPECT_EQ(mine.getMidpoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(mine.getBarChangeRate(), Vec2(1, 0));
    EXPECT_EQ(face(2).levelBar()->getPercentage(), 100);
    stepSeconds(1);
    // The bounds are wide around the expected half, so the check does not hang on the exact frame
    // count.
    EXPECT_GT(mine.getPercentage(), 30);
    EXPECT_LT(mine.getPercentage(), 70);
    stepSeconds(1);
    EXPECT_EQ(mine.getPercentage(), 100);
    // Sitting down again must not restart the sweep; if it did, the bar would be only about half
    // full a second later.
    sit(1, user(1001, "me", 20000, 1));
    stepSeconds(1);
    EXPECT_EQ(mine.getPercentage(), 100);
}

TEST_F(SeatPanelsTest, EverySweepsSparklesLeaveTheBadgeOnceTheyHaveDiedOut)
{
    sit(1, user(1001, "me", 20000, 1));
    // One sparkle for each end of the growing bar.
    EXPECT_EQ(sparkles(face(1)), 2u);
    stepSeconds(2);
    // At the ends of the badge, stopped.
    for (engine::Node* child : face(1).getChildren())
        if (auto* sparkle = dynamic_cast<engine::ParticleSystem*>(child)) EXPECT_FALSE(sparkle->isActive());
    stepSeconds(1.5);
    EXPECT_EQ(sparkles(face(1)), 0u);
    // Every ten seconds on every panel, shown or not; never more than one sweep's worth.
    size_t most = 0;
    // Nobody sits at seat 0, yet its badge sweeps too. The clock starts this loop at 3.5 s and
    // ends it at 43.5 s, passing the sweeps at 10, 20, 30 and 40 s; sparkles left over from one
    // sweep would push the maximum above 2.
    for (int second = 0; second < 40; ++second) {
        stepSeconds(1);
        most = std::max(most, sparkles(face(0)));
    }
    EXPECT_EQ(most, 2u);
    EXPECT_EQ(sparkles(face(0)), 0u);  // 3.5 s after the sweep at 40 s
}

TEST_F(SeatPanelsTest, TheCouponButtonShowsOneIntroductionForTwoAndAHalfSeconds)
{
    sit(1, user(1001, "me", 20000, 1));
    const Vec2 button = face(1).convertToWorldSpace(face(1).couponMenu()->getPosition());
    tap(button);
    engine::Node* introduction = face(1).getChildByTag(TOVUserInfoFromSprite::kIntroductionTag);
    ASSERT_NE(introduction, nullptr);
    EXPECT_TRUE(shows(introduction, "jiangjuantishi.png"));
    EXPECT_EQ(introduction->getPosition(), face(1).couponMenu()->getPosition() - Vec2(80, 0));
    stepSeconds(1);
    // The second tap comes at 1 s and must neither add an introduction nor prolong the first. It
    // is still there at 2.4 s and gone at 2.6 s, whereas a restarted clock would keep it until 3.5
    // s.
    tap(button);
    // Looking up by tag returns a single child and would miss a duplicate, so the children are
    // counted.
    size_t introductions = 0;
    for (engine::Node* child : face(1).getChildren())
        introductions += child->getTag() == TOVUserInfoFromSprite::kIntroductionTag;
    EXPECT_EQ(introductions, 1u);
    stepSeconds(1.4);
    EXPECT_NE(face(1).getChildByTag(TOVUserInfoFromSprite::kIntroductionTag), nullptr);
    stepSeconds(0.2);
    EXPECT_EQ(face(1).getChildByTag(TOVUserInfoFromSprite::kIntroductionTag), nullptr);
}

TEST_F(SeatPanelsTest, APlayerWhoLeavesHidesHisPanelAndLeavesTheList)
{
    const tagUserData right = user(2002, "right", 20000, 0);
    sit(0, right);
    // Each seating adds an entry, even for the same player, and leaving takes out just one of
    // them, so one 2002 remains afterwards.
    sit(0, right);
    EXPECT_EQ(m_data.UserIdList, (std::vector<uint32_t>{2002, 2002}));
    sit(0, right, 1);
    EXPECT_FALSE(panels.panel(0)->isShown());
    EXPECT_EQ(m_data.UserIdList, std::vector<uint32_t>{2002});
    sit(0, right, 9);  // a status above 8 changes nothing
    EXPECT_EQ(m_data.UserIdList, std::vector<uint32_t>{2002});
    // The local player's own panel never goes.
    sit(1, user(1001, "me", 20000, 1));
    // Status 0 would be a departure for another seat; here the panel stays, and the list is
    // untouched by either call.
    sit(1, user(1001, "me", 20000, 1), 0);
    EXPECT_TRUE(panels.panel(1)->isShown());
    EXPECT_EQ(m_data.UserIdList, std::vector<uint32_t>{2002});
}

}  // namespace
}  // namespace tovtest
