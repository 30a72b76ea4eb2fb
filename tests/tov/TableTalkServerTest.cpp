// What the local game server tells a table besides the hand, shown by the real table views:
// the hand's notice, the completed task's reward before the settlement, the big-winner notice,
// the match prompt and the bots' faces and phrases; and a second player at the same table (over
// the wire) whose seat panel shows his real name, gold and level, who hears the player's phrase
// and is heard, and whose leaving hides his panel.

#include <set>
#include <thread>

#include "engine/AudioEngine.h"
#include "engine/LabelTTF.h"
#include "tests/server/GameClient.h"
#include "tests/tov/ServerTableFixture.h"
#include "tov/BigWinnerView.h"
#include "tov/ChatUI.h"
#include "tov/GameGFMessageDeal.h"
#include "tov/SceneLogic.h"
#include "tov/TOVUserInfoFromSprite.h"
#include "tov/UserInfoView.h"

namespace tovtest {
namespace {

using engine::Vec2;

class TableTalkServer : public ServerTableTest {
protected:
    GameGFMessageDeal& frameMessages() { return *logic().getFrameMessages(); }
    // The faces and bubbles over the seats now.
    std::vector<engine::Node*> overSeats(int zOrder)
    {
        std::vector<engine::Node*> found;
        for (engine::Node* child : frameMessages().getChildren())
            if (child->getZOrder() == zOrder && child->isVisible() && child != frameMessages().noticeBox())
                found.push_back(child);
        return found;
    }
    static std::vector<std::string> effects()
    {
        std::vector<std::string> names;
        for (const engine::AudioCall& call : engine::AudioEngine::instance().callsOf("playEffect"))
            names.push_back(call.name);
        return names;
    }
    static bool played(const std::string& effect)
    {
        const std::vector<std::string> all = effects();
        return std::find(all.begin(), all.end(), effect) != all.end();
    }
};

TEST_F(TableTalkServer, EachFrameMessageOfARealHandShowsItsView)
{
    startServers(12, [](zipai_server::ServerHostOptions& options) {
        options.config.economy.handsPerTask = 1;
        options.config.talk.bigWinnerGold = 1;
        options.config.talk.handsPerMatchOffer = 1;
        options.config.talk.botExpressionChance = 1;
    });
    sitAndDeal(kOnAnothersCard);
    // The table's welcome, then the hand's notice, at once: a hand is under way.
    const std::string handNotice = zipai_server::ServerConfig{}.talk.handNotices.front();
    ASSERT_TRUE(stepUntil(
        [&] { return frameMessages().isNoticeShowing() && frameMessages().noticeLabel()->getString() == handNotice; }));

    // The hand ends: the task's reward comes first, for seven seconds, then the settlement.
    ASSERT_TRUE(playUntil(60, [&] { return frameMessages().getTaskComplete(); }));
    // Both bots spoke over their own seats: a face for the winner, a phrase for a loser.
    const uint16_t mine = own_player::chair();
    const uint16_t winner = record().wWinnerView;
    const auto botSpoke = [&](uint16_t chair) {
        const uint16_t seat = own_player::viewSeatOf(chair);
        const bool won = seat == winner;
        const Vec2 place = won ? GameGFMessageDeal::facePlace(seat) : GameGFMessageDeal::bubblePlace(seat);
        const std::vector<engine::Node*> shown =
            overSeats(won ? GameGFMessageDeal::kFaceZOrder : GameGFMessageDeal::kBubbleZOrder);
        return std::any_of(shown.begin(), shown.end(),
                           [&](engine::Node* node) { return node->getPosition() == place; });
    };
    // Both bots speak with the hand's end and each bubble shows for a few seconds: watched
    // together, within the reward's seconds of game time, so a slow frame can neither let one
    // bubble go unseen while the other is awaited nor run the table past its settlement.
    std::set<uint16_t> spoke;
    const auto everyBotSpoke = [&] {
        for (uint16_t chair = 0; chair < 3; ++chair)
            if (chair != mine && botSpoke(chair)) spoke.insert(chair);
        return spoke.size() == 2;
    };
    EXPECT_TRUE(playUntil(SceneView::kTaskRewardSeconds, everyBotSpoke)) << spoke.size() << " of the bots spoke";
    ASSERT_NE(frameMessages().bigWinnerView(), nullptr);
    EXPECT_EQ(frameMessages().bigWinnerView()->rewardText(),
              std::to_string(zipai_server::ServerConfig{}.economy.taskRewardGold));
    ASSERT_TRUE(stepFor(20, [&] { return frameMessages().bigWinnerView()->isVisible(); }));
    EXPECT_FALSE(tableView().gameEndView()->isVisible());
    stepSeconds(SceneView::kTaskRewardSeconds - 0.1);
    EXPECT_FALSE(tableView().gameEndView()->isVisible());
    stepSeconds(0.2);
    EXPECT_TRUE(tableView().gameEndView()->isVisible());
    EXPECT_FALSE(frameMessages().bigWinnerView()->isVisible());

    // The big win on the action view's notice, the match prompt over the table.
    const protocol::CMD_S_GameEnd& end = tableView().gameEndView()->gameEnd();
    const engine::Node* noticeBox = actions().getChildByTag(ActionView::kNoticeBoxTag);
    ASSERT_NE(noticeBox, nullptr);
    const auto* number = static_cast<const engine::LabelTTF*>(noticeBox->getChildByTag(ActionView::kNoticeNumberTag));
    EXPECT_EQ(number->getString(), std::to_string(end.lGameScore[end.wWinUser]));
    EXPECT_EQ(overSeats(GameGFMessageDeal::kMatchPromptZOrder).size(), 1u);
}

TEST_F(TableTalkServer, ASecondPlayerAtTheTableHearsThePlayersPhraseIsHeardIsShownAndLeaves)
{
    startServers(21, [](zipai_server::ServerHostOptions& options) {
        options.config.humansPerTable = 2;
        options.config.talk.botExpressionChance = 1;
        options.config.talk.botAnswerDelay = std::chrono::milliseconds(0);
    });
    zipai_server::NewAccount account = supporttest::testAccount("second", "second-pw");
    account.gold = 123456;
    account.gender = 2;
    account.faceId = 23;
    account.gamesToGiftBox = 100;
    GameClient second(m_host, supporttest::createAccount(m_host.store(), account), zipai_server::digestOf("second-pw"));
    ASSERT_TRUE(second.login());
    second.wire().send(protocol::MDM_GR_USER, protocol::SUB_GR_USER_QUEUE,
                       protocol::CMD_GR_UserQueue{protocol::QUEUE_JOIN}.encode());
    sitAndDeal(kDealtHand);
    ASSERT_TRUE(second.queue());
    ASSERT_TRUE(stepUntil([] { return own_player::chair() < 3; }));
    const uint16_t secondSeat = own_player::viewSeatOf(second.chair());
    const uint16_t botSeat = static_cast<uint16_t>(3 - VIEW_SEAT_ME - secondSeat);
    ASSERT_TRUE(isViewSeat(secondSeat) && secondSeat != VIEW_SEAT_ME);

    // A phrase touched on the chat panel reaches the other player with this player's chair,
    // and shows its bubble here too, in the player's own voice; a bot answers it with a face
    // over his seat.
    engine::AudioEngine::instance().clearRecord();
    tableView().ShowChat();
    stepSeconds(ChatUI::kSlideSeconds);
    ChatUI& chat = *tableView().chatView();
    const auto rowAt = [&](int row) {
        return Vec2(427, chat.panelBox().getMinY() + 45.0f * static_cast<float>(row + 1));
    };
    tapAt(rowAt(2));  // phrase 3
    // A second pick within five seconds is refused here and never reaches the other player.
    stepSeconds(ChatUI::kSlideSeconds);
    tableView().ShowChat();
    stepSeconds(ChatUI::kSlideSeconds);
    tapAt(rowAt(4));
    EXPECT_NE(tableView().getChildByTag(ChatUI::kBusyTextTag), nullptr);

    auto heard = second.wire().waitFor(protocol::MDM_GF_GAME, protocol::SUB_GF_EXPRESSION);
    protocol::CMD_GF_EXPRESSION phrase;
    ASSERT_TRUE(heard && protocol::CMD_GF_EXPRESSION::decode(heard->payload.data(), heard->payload.size(), phrase));
    EXPECT_EQ(phrase.wKind, 2);
    EXPECT_EQ(phrase.wIndex, 3);
    EXPECT_EQ(phrase.wChairID, own_player::chair());
    const auto ownBubble = [&] {
        const std::vector<engine::Node*> bubbles = overSeats(GameGFMessageDeal::kBubbleZOrder);
        return std::any_of(bubbles.begin(), bubbles.end(), [](engine::Node* node) {
            return node->getPosition() == GameGFMessageDeal::bubblePlace(VIEW_SEAT_ME);
        });
    };
    EXPECT_TRUE(stepUntil(ownBubble));
    ASSERT_TRUE(stepUntil([&] { return !overSeats(GameGFMessageDeal::kFaceZOrder).empty(); }));
    EXPECT_EQ(overSeats(GameGFMessageDeal::kFaceZOrder)[0]->getPosition(), GameGFMessageDeal::facePlace(botSeat));
    tagUserData own;
    ASSERT_TRUE(own_player::record(own));
    EXPECT_TRUE(played(std::to_string(own.cbGender) + "_voice3.OGG"));

    // Nothing but the first pick reached her from this player.
    while (auto packet = second.wire().next(std::chrono::milliseconds(300))) {
        protocol::CMD_GF_EXPRESSION seen;
        if (packet->sub == protocol::SUB_GF_EXPRESSION &&
            protocol::CMD_GF_EXPRESSION::decode(packet->payload.data(), packet->payload.size(), seen))
            EXPECT_NE(seen.wChairID, own_player::chair());
        step();
    }

    // The other player's phrase is spoken in her voice, in a bubble over her seat.
    second.wire().send(protocol::MDM_GF_GAME, protocol::SUB_GF_EXPRESSION,
                       protocol::CMD_GF_EXPRESSION{2, 0, 5}.encode());
    ASSERT_TRUE(stepUntil([&] { return played("2_voice5.OGG"); }));
    bool bubble = false;
    for (engine::Node* node : overSeats(GameGFMessageDeal::kBubbleZOrder))
        if (auto* text = dynamic_cast<engine::LabelTTF*>(node))
            bubble |= text->getString() == table_picture::text("t185") &&
                node->getPositionX() == GameGFMessageDeal::bubblePlace(secondSeat).x;
    EXPECT_TRUE(bubble);

    // She is ready too: the hand is dealt, and won on the banker's dealt hand.
    ASSERT_EQ(second.handshake().value_or(0xFF), protocol::GS_FREE);
    std::optional<protocol::CMD_S_GameEnd> secondsEnd;
    std::thread plays([&] { secondsEnd = second.playHand(GameClient::Style::TakeEverything); });
    const bool settled = playToTheSettlement(60);
    plays.join();
    ASSERT_TRUE(settled);
    ASSERT_TRUE(secondsEnd);
    // Once more: the next hand's table shows every seated player's real name, gold and level.
    stepSeconds(GameEndView::kEntrySeconds);
    tapAt(tableView().gameEndView()->getChildByTag(GameEndView::kOnceMoreTag)->convertToWorldSpace(Vec2()));
    m_pTable = SceneControl::listeningTable();
    ASSERT_TRUE(stepSlowlyUntil([&] {
        return engine::Director::instance().getRunningScene() == m_pTable &&
            tableView().seatPanels().panel(secondSeat)->isShown() && tableView().seatPanels().panel(botSeat)->isShown();
    }));
    const auto goldOf = [&](const char* name) { return addCommaToNumber(m_host.store().findByName(name)->gold); };
    const struct {
        uint16_t seat;
        std::string name, gold;
    } seats[] = {
        {VIEW_SEAT_ME, "settled", goldOf("settled")}, {secondSeat, "second", goldOf("second")}, {botSeat, "", ""}};
    for (const auto& seat : seats) {
        SCOPED_TRACE(seat.seat);
        const TOVUserInfoFromSprite& face = *tableView().seatPanels().panel(seat.seat)->face();
        EXPECT_FALSE(face.nameLabel()->getString().empty());
        if (!seat.name.empty()) EXPECT_EQ(face.nameLabel()->getString(), seat.name);
        if (!seat.gold.empty()) EXPECT_EQ(face.goldLabel()->getString(), seat.gold);
        EXPECT_EQ(face.goldLabel()->getString(), addCommaToNumber(face.gold()));
        const int level = EntityMgr::instance()->getMsgDispatch()->getLevelbyScore(face.gold());
        EXPECT_EQ(face.level(), level);
        EXPECT_TRUE(shows(face.levelPicture(), "userinfo_level" + std::to_string(level) + ".png"));
    }
    EXPECT_TRUE(shows(tableView().seatPanels().panel(secondSeat)->face(), CGlobalMath::getUserFace(23, 2)));

    // She leaves before the hand: her panel and the bot's go, the player's own stays.
    second.wire().disconnect();
    ASSERT_TRUE(stepSlowlyUntil([&] { return !tableView().seatPanels().panel(secondSeat)->isShown(); }));
    EXPECT_FALSE(tableView().seatPanels().panel(botSeat)->isShown());
    EXPECT_TRUE(tableView().seatPanels().panel(VIEW_SEAT_ME)->isShown());
}

}  // namespace
}  // namespace tovtest
