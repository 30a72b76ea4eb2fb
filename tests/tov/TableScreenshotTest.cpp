// The table as a person sees it, drawn offscreen and written as PNG files into the build tree
// (screenshots/): right after the deal, in the middle of a hand with weaves and discards on
// every seat, and in the middle of an animation. Each is checked at pixels where something
// known must show.

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "core/Notifications.h"
#include "core/Payloads.h"
#include "engine/FileUtils.h"
#include "engine/LabelTTF.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/SdlRenderer.h"
#include "engine/Sprite.h"
#include "tests/support/ScreenshotFolder.h"
#include "tests/support/WindowBoxes.h"
#include "tests/tov/MostWeaves.h"
#include "tests/tov/SceneViewFixture.h"
#include "tov/ActionPlaces.h"
#include "tov/CardView.h"
#include "tov/HuxiCard.h"
#include "tov/TOVUserInfoFromSprite.h"
#include "tov/TableMessages.h"
#include "tov/UserInfoView.h"
#include "tov/WinHintLayer.h"

namespace tovtest {
namespace {

using namespace protocol;

const std::string kFolder = supporttest::screenshotFolder();

class TableScreenshot : public SceneViewTest {
protected:
    void SetUp() override
    {
        SceneViewTest::SetUp();
        m_renderer = engine::SdlRenderer::createOffscreen(854, 480);
        ASSERT_NE(m_renderer, nullptr);
        ASSERT_TRUE(engine::FileUtils::createDirectories(kFolder));
        seatPlayers();
        record().nCellScore = 100;
        openTable();
        m_peer = connectGame();
        ASSERT_TRUE(m_peer->valid());
        seatOpponents();
    }

    // The two other players sit down as the room announces them, so their panels show as at a
    // real table.
    void seatOpponents()
    {
        const struct {
            uint32_t id;
            uint16_t seat;
            uint8_t gender;
            const char* name;
            int32_t gold;
            const char* tableText;
        } opponents[] = {{kRightUser, VIEW_SEAT_RIGHT, 2, "张三丰", 1032000, "胜 38 负 21"},
                         {kLeftUser, VIEW_SEAT_LEFT, 1, "赵灵儿", 86500, "胜 7 负 9"}};
        for (const auto& opponent : opponents) {
            tagUserData record = user(opponent.id, chairOf(opponent.seat), opponent.gender, opponent.name);
            record.lGold = opponent.gold;
            std::strncpy(record.szTableText, opponent.tableText, sizeof record.szTableText - 1);
            room().insertItem(record);
            tagUserBuffer update;
            update.dwUserID = opponent.id;
            engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_PLAYERUPDATE, &update);
        }
    }

    void shoot(const std::string& name)
    {
        engine::Director::instance().drawScene(*m_renderer);
        EXPECT_TRUE(m_renderer->saveScreenshot(kFolder + "/" + name + ".png"));
    }
    // The colour at a design point (y up).
    engine::Color4B pixel(float x, float y) const
    {
        return m_renderer->readPixel(static_cast<int>(x), 479 - static_cast<int>(y));
    }
    // How many colours a design rectangle shows: a picture has many, a bare background few.
    std::size_t colours(const engine::Rect& area) const
    {
        std::set<uint32_t> seen;
        for (int y = static_cast<int>(area.getMinY()); y < static_cast<int>(area.getMaxY()); ++y)
            for (int x = static_cast<int>(area.getMinX()); x < static_cast<int>(area.getMaxX()); ++x) {
                const engine::Color4B c = pixel(static_cast<float>(x), static_cast<float>(y));
                seen.insert(static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b));
            }
        return seen.size();
    }
    static bool isLight(const engine::Color4B& c) { return c.r > 200 && c.g > 190 && c.b > 150; }
    // The share of a design rectangle that is a light card face.
    double lightShare(const engine::Rect& area) const
    {
        int light = 0, all = 0;
        for (int y = static_cast<int>(area.getMinY()); y < static_cast<int>(area.getMaxY()); ++y)
            for (int x = static_cast<int>(area.getMinX()); x < static_cast<int>(area.getMaxX()); ++x, ++all)
                light += isLight(pixel(static_cast<float>(x), static_cast<float>(y)));
        return all ? static_cast<double>(light) / all : 0;
    }

    // A game in the middle of a hand, as the server restores it: weaves and discards on every
    // seat, the player's hand and the stock.
    void restoreMidHand()
    {
        CMD_S_StatusPlay play;
        play.lCellScore = 100;
        play.wBankerUser = chairOf(VIEW_SEAT_LEFT);
        play.wCurrentUser = chairOf(VIEW_SEAT_RIGHT);
        play.cbLeftCardCount = 12;
        const uint8_t hand[] = {small(1), small(1), small(2), small(3), small(4), small(5), small(5), small(6),
                                small(7), small(9), big(1),   big(2),   big(2),   big(7),   big(10)};
        for (uint8_t card : hand) ++play.cbCardIndex[cardToIndex(card)];
        const struct {
            uint16_t seat;
            std::vector<tagWeaveItem> weaves;
            std::vector<uint8_t> discards;
            uint8_t cards;
        } seats[] = {
            {VIEW_SEAT_RIGHT,
             {makeAlikeWeave(WEAVE_PENG, big(3), 3), makeThreeCardWeave(WEAVE_CHI, small(8), small(9), small(10)),
              makeAlikeWeave(WEAVE_WEI, big(6), 3)},
             {small(10), big(4), small(2), big(8), small(6), big(9), small(3)},
             11},
            {VIEW_SEAT_ME,
             {makeAlikeWeave(WEAVE_PENG, big(5), 3), makeThreeCardWeave(WEAVE_CHI, big(8), big(9), big(10))},
             {big(1), small(4), small(7), big(4), small(8)},
             15},
            {VIEW_SEAT_LEFT,
             {makeAlikeWeave(WEAVE_TI, small(6), 4), makeThreeCardWeave(WEAVE_CHI, small(2), small(7), small(10)),
              makeAlikeWeave(WEAVE_CHOUWEI, big(7), 3), makeThreeCardWeave(WEAVE_CHI, big(1), big(2), big(3))},
             {big(6), small(9), big(10), small(5), big(2), small(1), big(3), small(4), big(9)},
             8},
        };
        for (const auto& seat : seats) {
            const uint16_t chair = chairOf(seat.seat);
            play.cbUserCardCount[chair] = seat.cards;
            play.cbWeaveCount[chair] = static_cast<uint8_t>(seat.weaves.size());
            for (size_t w = 0; w < seat.weaves.size(); ++w) {
                tagWeaveItem weave = seat.weaves[w];
                if (weave.weaveKind == WEAVE_TI) weave.cardList[3] = weave.cardList[0];
                play.WeaveItemArray[chair][w] = weave;
            }
            std::copy(seat.discards.begin(), seat.discards.end(), play.cbDiscardCard[chair].begin());
            play.cbDiscardCount[chair] = static_cast<uint8_t>(seat.discards.size());
        }
        scene(GS_PLAYING, play.encode());
        ASSERT_TRUE(stepFor(3, [&] { return settled(); }));
        stepSeconds(0.5);
    }

    std::unique_ptr<engine::SdlRenderer> m_renderer;
    std::unique_ptr<nettest::Peer> m_peer;
};

TEST_F(TableScreenshot, AfterTheDeal)
{
    const Cards hand = {small(1), small(2), small(3),  small(3), small(3), small(5), small(6),
                        small(7), small(9), small(10), big(1),   big(2),   big(2),   big(4),
                        big(5),   big(6),   big(7),    big(7),   big(9),   big(10)};
    dealAndShow(hand, VIEW_SEAT_ME, big(8));
    game(SUB_S_DEAL_FIRST_CARD, CMD_S_DealFirstCard{1}.encode());
    ASSERT_TRUE(stepFor(5, [&] { return settled() && cards().getIsMyTurn(); }));
    stepSeconds(0.5);
    shoot("table-after-deal");

    // The hand fills the bottom: card faces, light, in the columns' places.
    EXPECT_GT(colours(engine::Rect(200, 20, 450, 170)), 200u);
    EXPECT_TRUE(isLight(pixel(427, 40)));
    // The play line crosses the table at 0.52 of its height, red, with its hint beside it.
    int red = 0;
    for (int x = 0; x < 854; ++x) {
        const engine::Color4B c = pixel(static_cast<float>(x), 0.52f * 480);
        red += c.r > 150 && c.g < 100 && c.b < 100;
    }
    EXPECT_GT(red, 300);
    EXPECT_GT(colours(engine::Rect(0.73f * 854 - 100, 0.555f * 480 - 15, 200, 30)), 20u);
    // The top bar has come down; the banker's marker stands at the player's panel.
    EXPECT_GT(colours(engine::Rect(427 - 240, 430, 480, 45)), 30u);
    const engine::Vec2 banker = action_places::hostIconPos(engine::Size(854, 480), VIEW_SEAT_ME);
    EXPECT_GT(colours(engine::Rect(banker.x, banker.y - 12, 12, 24)), 10u);
}

TEST_F(TableScreenshot, MidHandWithWeavesAndDiscardsOnEverySeat)
{
    restoreMidHand();
    shoot("table-mid-hand");

    // Every seat's weaves and discards show card faces where their rows begin.
    EXPECT_GT(colours(engine::Rect(0.96f * 854 - 60, 0.65f * 480, 70, 70)), 40u);
    EXPECT_GT(colours(engine::Rect(0.38f * 854 - 10, 0.56f * 480, 60, 70)), 40u);
    EXPECT_GT(colours(engine::Rect(0.04f * 854 - 10, 0.65f * 480, 90, 70)), 40u);
    EXPECT_GT(colours(engine::Rect(854 - 130, 0.54f * 480 - 20, 130, 40)), 40u);
    EXPECT_GT(colours(engine::Rect(0, 0.54f * 480 - 20, 130, 40)), 40u);
    EXPECT_GT(colours(engine::Rect(854 - 80, 0.25f * 480 - 15, 80, 40)), 30u);
    EXPECT_GT(colours(engine::Rect(200, 20, 450, 170)), 200u);

    // The win hint's switch covers none of the other players' panels: face, name, gold, third line.
    const engine::Rect hintSwitch = supporttest::windowBox(*cards().winHint()->switchButton());
    for (const uint16_t seat : {VIEW_SEAT_RIGHT, VIEW_SEAT_LEFT}) {
        const TOVUserInfoFromSprite* panel = tableView().seatPanels().panel(seat)->face();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible());
        const std::initializer_list<const engine::Node*> parts = {panel, panel->nameLabel(), panel->goldLabel(),
                                                                  panel->thirdLineLabel()};
        for (const engine::Node* part : parts)
            EXPECT_FALSE(supporttest::overlaps(hintSwitch, supporttest::windowBox(*part))) << "seat " << seat;
    }
}

// Every seat holding the most weaves a hand can lay down, face-down and face-up mixed: the
// columns stand side by side, clear of the totals, the discards, the stock and the panels.
TEST_F(TableScreenshot, TheMostWeavesOnEverySeat)
{
    CMD_S_StatusPlay play;
    play.lCellScore = 100;
    play.wBankerUser = chairOf(VIEW_SEAT_ME);
    play.wCurrentUser = chairOf(VIEW_SEAT_ME);
    play.cbLeftCardCount = 3;
    for (uint8_t card : {small(1), small(4)}) ++play.cbCardIndex[cardToIndex(card)];
    const auto weaves = mostWeavesMixed();
    for (const uint16_t seat : {VIEW_SEAT_RIGHT, VIEW_SEAT_ME, VIEW_SEAT_LEFT}) {
        const uint16_t chair = chairOf(seat);
        play.cbUserCardCount[chair] = 2;
        play.cbWeaveCount[chair] = MAX_TABLE_WEAVES;
        std::copy(weaves.begin(), weaves.end(), play.WeaveItemArray[chair].begin());
        for (uint8_t i = 0; i < 12; ++i)
            play.cbDiscardCard[chair][i] = static_cast<uint8_t>(i % 2 ? big(1 + i % 10) : small(1 + i % 10));
        play.cbDiscardCount[chair] = 12;
    }
    scene(GS_PLAYING, play.encode());
    ASSERT_TRUE(stepFor(3, [&] { return settled(); }));
    stepSeconds(0.5);
    shoot("table-most-weaves");
    for (uint16_t seat = 0; seat < VIEW_SEATS; ++seat)
        EXPECT_EQ(cards().weaveView(seat)->weaveCount(), static_cast<int>(MAX_TABLE_WEAVES)) << seat;
}

TEST_F(TableScreenshot, AnAnimationMidWay)
{
    restoreMidHand();
    // The player on the left plays a big seven; mid-flight the card glows on its way.
    outCard(VIEW_SEAT_LEFT, big(7));
    ASSERT_TRUE(stepFor(2, [&] { return actions().runningItem() != nullptr; }));
    step(4);
    shoot("table-card-in-flight");
    const engine::Vec2 at = actions().flipCard()->getPosition();
    const engine::Rect face(at.x - 25, at.y - 35, 50, 70);
    EXPECT_GT(colours(face), 60u);
    EXPECT_GT(lightShare(face), 0.5);

    // A peng of the right-hand player: its cards on their way and its word over the seat.
    ASSERT_TRUE(stepFor(3, [&] { return settled(); }));
    game(SUB_S_USER_PENG_CARD, CMD_S_UserPengCard{chairOf(VIEW_SEAT_RIGHT), big(7)}.encode());
    ASSERT_TRUE(stepFor(2, [&] { return actions().runningItem() != nullptr; }));
    step(10);
    shoot("table-peng-mid-way");
    const engine::Vec2 word = action_places::operationLabelPos(engine::Size(854, 480), VIEW_SEAT_RIGHT);
    EXPECT_GT(colours(engine::Rect(word.x - 40, word.y - 40, 80, 80)), 40u);
}

// Every kind of action the table animates, caught mid-way: a drawn card, a wei, a ti, a pao
// and a chi of the other players, each on the card that calls it.
TEST_F(TableScreenshot, EveryActionMidWay)
{
    restoreMidHand();
    const uint16_t right = chairOf(VIEW_SEAT_RIGHT);
    const uint16_t left = chairOf(VIEW_SEAT_LEFT);
    CMD_S_UserChiCard chi;
    chi.wActionUser = right;
    chi.cbActionCard = small(4);
    chi.cbResultCount = 1;
    chi.cbCardData[0] = {small(2), small(3), small(4)};
    const struct {
        const char* shot;
        uint16_t drawnBy;  // INVALID_CHAIR_ID: the left player plays the card from his hand
        uint8_t card;
        uint16_t sub;
        std::vector<uint8_t> action;  // empty: the draw itself is the action
    } actionsMidWay[] = {
        {"table-draw-mid-way", right, big(4), 0, {}},
        {"table-wei-mid-way", left, small(5), SUB_S_USER_WEI_CARD,
         CMD_S_UserWeiCard{left, small(5), WEAVE_WEI}.encode()},
        {"table-ti-mid-way", right, big(9), SUB_S_USER_TI_CARD, CMD_S_UserTiCard{right, big(9), 3}.encode()},
        {"table-pao-mid-way", INVALID_CHAIR_ID, small(8), SUB_S_USER_PAO_CARD,
         CMD_S_UserPaoCard{right, small(8), 3}.encode()},
        {"table-chi-mid-way", INVALID_CHAIR_ID, small(4), SUB_S_USER_CHI_CARD, chi.encode()},
    };
    for (const auto& action : actionsMidWay) {
        SCOPED_TRACE(action.shot);
        ASSERT_TRUE(stepFor(3, [&] { return settled(); }));
        if (action.drawnBy == INVALID_CHAIR_ID)
            outCard(VIEW_SEAT_LEFT, action.card);
        else
            game(SUB_S_SEND_CARD, CMD_S_SendCard{action.card, action.drawnBy, 1}.encode());
        if (!action.action.empty()) {
            ASSERT_TRUE(stepFor(3, [&] { return settled(); }));
            game(action.sub, action.action);
        }
        ASSERT_TRUE(stepFor(2, [&] { return actions().runningItem() != nullptr; }));
        step(10);
        shoot(action.shot);
        // The table and its cards, and something on its way over them.
        EXPECT_GT(colours(engine::Rect(150, 200, 554, 230)), 150u);
    }
}

}  // namespace
}  // namespace tovtest
