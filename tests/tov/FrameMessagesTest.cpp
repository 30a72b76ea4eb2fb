// The table's frame messages on a bare table: notices at once during a hand and five seconds
// later between hands, a notice too wide for the bar running through it, the match prompt, the
// big-winner notice, tasks, and the faces and phrases over the sender's seat; messages of the
// wrong size refused with no effect.

#include <algorithm>

#include "core/Notifications.h"
#include "core/Payloads.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "foundation/FixedText.h"
#include "protocol/GameProtocol.h"
#include "protocol/RoomProtocol.h"
#include "server/common/GbText.h"
#include "tests/session/SessionFixture.h"
#include "tests/tov/EndViewFixture.h"
#include "tov/BigWinnerView.h"
#include "tov/GameGFMessageDeal.h"
#include "tov/GameMessageManager.h"
#include "tov/SceneControl.h"
#include "tov/TablePictures.h"

namespace tovtest {
namespace {

using engine::Vec2;
using protocol::CMD_GF_EXPRESSION;
using protocol::CMD_GR_SystemMessage;
using protocol::CMD_S_Task;

// Seats and voices as the game message handler answers them: the local player on chair 1.
class Seats : public GameMessageManager {
public:
    // For chairs 0 to 2 the sum comes back to the chair itself, as (2 + 3) % 3 = 2, so chair and
    // view seat are the same number here. A larger chair gets 0xFFFF, which is no seat.
    uint16_t switchViewChairID(unsigned int chair) override { return chair < 3 ? uint16_t((chair + 3) % 3) : 0xFFFF; }
    // Chair 2 differs from the others so that a phrase sent from it shows whose voice was picked:
    // its sound file must begin with 1, not 2.
    uint8_t getChairGender(unsigned short chair) override { return chair == 2 ? 1 : 2; }
};

// Puts a real handler into the scene and feeds it encoded payloads through onGameMessage, then
// reads the result from the handler's child nodes, the recorded sounds and the posted
// notifications.
class FrameMessagesTest : public EndViewFixture {
protected:
    void SetUp() override
    {
        // The base goes first: it provides m_pScene, to which the handler is added below, and
        // seats the local player.
        EndViewFixture::SetUp();
        handler = GameGFMessageDeal::create();
        ASSERT_NE(handler, nullptr);
        handler->setMessageManager(&seats);
        m_pScene->addChild(handler);
        // Tests start inside a hand, where a notice shows without the five second wait; a test of
        // the wait has to switch this off itself.
        handUnderWay(true);
    }
    void TearDown() override
    {
        // The maker is held statically and outlives the test, while the one set by the match test
        // captures a local variable by reference. Clearing it here, even after a failed assertion,
        // keeps a later test from calling into a stack frame that is gone.
        SceneControl::setMatchDialogMaker({});
        EndViewFixture::TearDown();
    }

    static void handUnderWay(bool playing) { EntityMgr::instance()->getMsgDispatch()->setGameStatus(playing); }
    // Passes the payload's exact size and returns the handler's verdict: true for a message taken,
    // even one without visible effect, false for one refused.
    bool send(uint16_t sub, const std::vector<uint8_t>& payload)
    {
        return handler->onGameMessage(sub, payload.data(), payload.size());
    }
    bool system(uint16_t type, const std::string& utf8)
    {
        // The text travels in GB encoding, so the tests write UTF-8 and convert it here; what the
        // label shows is compared in UTF-8 again.
        return send(protocol::SUB_GF_SYSTEM_MESSAGE, CMD_GR_SystemMessage{type, zipai_server::utf8ToGb(utf8)}.encode());
    }
    bool expression(uint16_t kind, uint16_t chair, uint16_t index)
    {
        return send(protocol::SUB_GF_EXPRESSION, CMD_GF_EXPRESSION{kind, chair, index}.encode());
    }
    std::string shownNotice() const
    {
        // Both the handler's own state and the visibility of the bar must agree before the label
        // counts as shown, since the label holds a text even while the bar is hidden.
        return handler->isNoticeShowing() && handler->noticeBox()->isVisible() ? handler->noticeLabel()->getString()
                                                                               : "";
    }
    // The faces and bubbles shown now (children of the handler other than its notice bar).
    std::vector<engine::Node*> shownOverSeats() const
    {
        // The nodes are borrowed from the handler and stay usable only until it removes them, so a
        // test must ask again after stepping past their end. The order is that of the children.
        std::vector<engine::Node*> found;
        for (engine::Node* child : handler->getChildren())
            if (child != handler->noticeBox() && child->isVisible()) found.push_back(child);
        return found;
    }

    Seats seats;
    GameGFMessageDeal* handler = nullptr;
};

TEST_F(FrameMessagesTest, DuringAHandANoticeShowsAtOnceAndALaterOneReplacesIt)
{
    EXPECT_FALSE(handler->noticeBox()->isVisible());
    EXPECT_EQ(handler->noticeBox()->getPosition(), Vec2(427, 480 - handler->noticeBox()->getContentSize().height / 2));
    EXPECT_EQ(handler->noticeBox()->getZOrder(), GameGFMessageDeal::kNoticeBoxZOrder);
    // Before any message arrives the label already carries this default text, behind a hidden bar.
    EXPECT_EQ(handler->noticeLabel()->getString(), table_picture::text("t83"));
    for (uint16_t type : {0x0001, 0x0010, 0x0011, 0x0020}) {
        EXPECT_TRUE(system(type, "系统公告" + std::to_string(type)));
        EXPECT_EQ(shownNotice(), "系统公告" + std::to_string(type));
    }
    // The horn stands left of the centred label.
    const engine::LabelTTF& label = *handler->noticeLabel();
    // Half the label's width reaches its left edge and the other tenth is the gap. A label 100
    // wide centred at 200 has its edge at 150 and the horn at 140.
    EXPECT_FLOAT_EQ(handler->horn()->getPositionX(), label.getPositionX() - 0.6f * label.getContentSize().width);
    // The second notice comes one second into the showing of the one before. Were that one's three
    // seconds still running, the bar would close 2 s after the second notice; it must stay for 2.9
    // s and be gone at 3.1 s.
    stepSeconds(1);
    ASSERT_TRUE(system(0x0001, "second"));
    stepSeconds(2.9);
    EXPECT_EQ(shownNotice(), "second");
    stepSeconds(0.2);
    EXPECT_EQ(shownNotice(), "");
    EXPECT_FALSE(handler->noticeBox()->isVisible());
}

TEST_F(FrameMessagesTest, BetweenHandsNoticesWaitFiveSecondsAndShowTheLastText)
{
    // Counted from the first notice: the second arrives at 2 s, nothing shows one frame before 5
    // s, and at 5 s the first wait ends but shows the newer text. The second wait ends at 7 s and
    // starts the three seconds afresh, so the bar is still there at 9.9 s and gone at 10.1 s.
    // Without that restart it would close at 8 s.
    handUnderWay(false);
    ASSERT_TRUE(system(0x0010, "first"));
    stepSeconds(2);
    ASSERT_TRUE(system(0x0010, "second"));
    stepSeconds(3 - 1.0 / 30);
    EXPECT_EQ(shownNotice(), "");
    step();
    EXPECT_EQ(shownNotice(), "second");
    stepSeconds(2);
    EXPECT_EQ(shownNotice(), "second");  // shown again by the second showing, 3 s from there
    stepSeconds(2.9);
    EXPECT_EQ(shownNotice(), "second");
    stepSeconds(0.2);
    EXPECT_EQ(shownNotice(), "");
}

TEST_F(FrameMessagesTest, ANoticeTooWideForTheBarRunsThroughItAndEnds)
{
    std::string text;
    // The sentence has 20 characters of 3 bytes in UTF-8, so five of them make 300 bytes, over the
    // limit, while in GB they take 200. It is therefore the converted text that gets cut: 85 whole
    // characters fit, 85 * 3 = 255, and a 256th byte would split the next one.
    for (int i = 0; i < 5; ++i) text += "欢迎来到字牌世界，本周末举行新春大奖赛，";
    ASSERT_TRUE(system(0x0001, text));
    // Converted, it keeps at most 256 bytes and whole characters.
    const std::string shown = utf8Prefix(text, GameGFMessageDeal::kNoticeBytes);
    ASSERT_EQ(shown.size(), 255u);
    engine::LabelTTF& label = *handler->noticeLabel();
    const float width = label.getContentSize().width;
    const engine::Node& window = *label.getParent();
    ASSERT_GT(width, handler->noticeBox()->getContentSize().width);
    // It enters at the window's right end and leaves past its left end, right of the horn.
    EXPECT_EQ(label.getPositionX(), window.getContentSize().width);
    EXPECT_GT(window.getPositionX(), handler->horn()->getPositionX() + handler->horn()->getContentSize().width / 2);
    // The label's position runs from the window's width down to minus its own width, so the way is
    // the sum of both. With a window of 400 and a text of 1000 that is 1400 points, divided by the
    // speed.
    const double seconds = (window.getContentSize().width + width) / GameGFMessageDeal::kNoticeScrollSpeed;
    stepSeconds(seconds / 2);
    EXPECT_LT(label.getPositionX(), window.getContentSize().width);
    EXPECT_GT(label.getPositionX(), -width);
    EXPECT_EQ(shownNotice(), shown);
    stepSeconds(seconds / 2 + 0.1);
    EXPECT_EQ(shownNotice(), "");
    // A short one afterwards is centred again.
    ASSERT_TRUE(system(0x0001, "短"));
    // The running text left the label far to the left, so a short notice must set the position
    // anew and not just the text.
    EXPECT_EQ(label.getPositionX(), handler->noticeBox()->getContentSize().width / 2);
    stepSeconds(3.1);
    EXPECT_EQ(shownNotice(), "");
}

TEST_F(FrameMessagesTest, MessagesOfTheWrongSizeAreRefusedWithNoEffect)
{
    engine::LogCapture log;
    std::vector<uint8_t> notice = CMD_GR_SystemMessage{0x0001, "abc"}.encode();
    // The encoder has already written the length field, so an added or removed byte makes field
    // and payload disagree by one.
    std::vector<uint8_t> longer = notice;
    longer.push_back('d');
    // A reward task is used because taking it would post MSG_TASK_REWARD; the count of zero below
    // then proves the refusal had no effect.
    std::vector<uint8_t> task = CMD_S_Task{7, 8, CMD_S_Task::kReward, "t"}.encode();
    task.pop_back();
    std::vector<uint8_t> face = CMD_GF_EXPRESSION{1, 1, 0}.encode();
    face.push_back(0);
    const struct {
        const char* name;
        uint16_t sub;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"length field short of the payload", protocol::SUB_GF_SYSTEM_MESSAGE, longer},
        {"length field past the payload", protocol::SUB_GF_SYSTEM_MESSAGE,
         std::vector<uint8_t>(notice.begin(), notice.end() - 1)},
        {"four bytes", protocol::SUB_GF_SYSTEM_MESSAGE, {1, 0, 0, 0}},
        {"task of 411 bytes", protocol::SUB_S_TASK, task},
        {"expression of 7 bytes", protocol::SUB_GF_EXPRESSION, face},
        {"expression of 0 bytes", protocol::SUB_GF_EXPRESSION, {}},
        {"a sub of card play", protocol::SUB_S_OUT_CARD, {0, 0, 1}},
    };
    sessiontest::Notices posts;
    posts.watch(notice::MSG_TASK_REWARD);
    for (const auto& c : cases) {
        EXPECT_FALSE(send(c.sub, c.payload)) << c.name;
        EXPECT_FALSE(handler->isNoticeShowing()) << c.name;
        EXPECT_TRUE(shownOverSeats().empty()) << c.name;
    }
    EXPECT_EQ(posts.count(notice::MSG_TASK_REWARD), 0u);
    EXPECT_TRUE(audio().callsOf("playEffect").empty());
    // The two come from the expressions of 7 and 0 bytes; the other refused messages do not log
    // this line.
    EXPECT_EQ(log.count("CMD_GF_EXPRESSION is error"), 2u);
    // Types without a meaning here are taken and do nothing.
    EXPECT_TRUE(system(0x0002, "x"));
    EXPECT_TRUE(system(0x0100, "x"));
    EXPECT_FALSE(handler->isNoticeShowing());
}

TEST_F(FrameMessagesTest, ACompletedTaskMakesItsRewardFromTheDigitsOfItsText)
{
    EXPECT_FALSE(handler->getTaskComplete());
    ASSERT_TRUE(system(0x0080, "恭喜1完成2任务，奖励0金0币"));
    EXPECT_TRUE(handler->getTaskComplete());
    ASSERT_NE(handler->bigWinnerView(), nullptr);
    // Every digit in the text is strung together in order, wherever it stands: 1, 2, 0 and 0 give
    // "1200".
    EXPECT_EQ(handler->bigWinnerView()->rewardText(), "1200");
    // The message only prepares the view; it stays hidden until showBigWinnerView is called.
    EXPECT_FALSE(handler->bigWinnerView()->isVisible());
    handler->showBigWinnerView();
    EXPECT_TRUE(handler->bigWinnerView()->isVisible());
}

TEST_F(FrameMessagesTest, TheBigWinnerNoticeIsPostedUnconvertedAndTheMatchOfferShowsItsPrompt)
{
    uint16_t type = 0, length = 0;
    std::string text;
    sessiontest::Notices posts;
    posts.watchPayload<tagBigWinnerNotice>(notice::MS_UI_BIGWINNER, [&](const tagBigWinnerNotice& notice) {
        type = notice.wValue1;
        length = notice.wValue2;
        // Copied inside the callback as a zero-terminated string, so the checks below do not
        // depend on how long the payload lives.
        text = reinterpret_cast<const char*>(notice.cbNotice);
    });
    const std::string gb = zipai_server::utf8ToGb("恭喜玩家赢得88888金币");
    ASSERT_TRUE(system(0x0040, "恭喜玩家赢得88888金币"));
    ASSERT_EQ(posts.count(notice::MS_UI_BIGWINNER), 1u);
    EXPECT_EQ(type, 0x0040);
    // The length includes the terminating zero: eight Chinese characters of 2 bytes and five
    // digits make 21 bytes, so 22 is posted.
    EXPECT_EQ(length, gb.size() + 1);
    EXPECT_EQ(text, gb);

    engine::Layer* prompt = nullptr;
    // The maker both hands the layer to the handler and keeps its address, so the test can check
    // where the handler put it.
    SceneControl::setMatchDialogMaker([&] { return prompt = engine::Layer::create(); });
    ASSERT_TRUE(system(0x0004, "match"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getParent(), handler);
    EXPECT_EQ(prompt->getZOrder(), GameGFMessageDeal::kMatchPromptZOrder);
    EXPECT_FALSE(handler->isNoticeShowing());
}

TEST_F(FrameMessagesTest, ATaskRewardIsPostedAndProgressIsOnlyLogged)
{
    std::vector<std::pair<uint32_t, uint32_t>> rewards;
    sessiontest::Notices posts;
    posts.watchPayload<tagTaskReward>(notice::MSG_TASK_REWARD,
                                      [&](const tagTaskReward& r) { rewards.emplace_back(r.dwValue1, r.dwValue2); });
    engine::LogCapture log;
    ASSERT_TRUE(
        send(protocol::SUB_S_TASK, CMD_S_Task{3, 10, CMD_S_Task::kProgress, zipai_server::utf8ToGb("进度")}.encode()));
    EXPECT_TRUE(rewards.empty());
    // Found in UTF-8 although it was sent in GB, so the text is converted before it is logged.
    EXPECT_EQ(log.count("进度"), 1u);
    ASSERT_TRUE(send(protocol::SUB_S_TASK, CMD_S_Task{200, 15, CMD_S_Task::kReward, "done"}.encode()));
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0], std::make_pair(200u, 15u));
    // A text that fills its 256 bytes, with the unread tail behind it, is read within them.
    std::vector<uint8_t> full = CMD_S_Task{1, 2, CMD_S_Task::kProgress, ""}.encode();
    // From byte 28 to the end of the 412 there are 384 bytes without a terminating zero. A read
    // that looked for one would run past the 256 bytes of the text.
    std::fill(full.begin() + 28, full.end(), 'A');
    log.clear();
    ASSERT_TRUE(send(protocol::SUB_S_TASK, full));
    EXPECT_EQ(log.count(std::string(256, 'A')), 1u);
    // Together with the check above this fixes the logged length at exactly 256, as a longer run
    // of the letter would contain the shorter one too.
    EXPECT_EQ(log.count(std::string(257, 'A')), 0u);
}

TEST_F(FrameMessagesTest, FacesShowOverTheSendersSeatForTheirFramesAndRepeats)
{
    // Chair 0 sits on the right, 1 is the local player, 2 on the left.
    const struct {
        uint16_t chair;
        // The places are shares of the 854 by 480 table: 0.8, 0.5 and 0.15 of the width, and 0.7
        // of the height for the other players but 0.25 for the local one.
        Vec2 at;
    } seatsOf[] = {{0, Vec2(683.2f, 336)}, {1, Vec2(427, 120)}, {2, Vec2(128.1f, 336)}};
    for (const auto& c : seatsOf) {
        ASSERT_TRUE(expression(1, c.chair, 2));
        const std::vector<engine::Node*> faces = shownOverSeats();
        ASSERT_EQ(faces.size(), 1u) << c.chair;
        EXPECT_EQ(faces[0]->getPosition(), c.at) << c.chair;
        EXPECT_EQ(faces[0]->getZOrder(), GameGFMessageDeal::kFaceZOrder);
        // Face 2 plays a round of 0.4 s three times, 1.2 s in all. It must be gone before the next
        // chair sends, or two faces would be counted there.
        stepSeconds(0.4 * 3 + 0.1);
        EXPECT_TRUE(shownOverSeats().empty()) << c.chair;
    }
    // One sound for each message sent, not one for each repeat of the animation.
    EXPECT_EQ(effects(), (std::vector<std::string>{"face2.mp3", "face2.mp3", "face2.mp3"}));

    // Face 4 runs its twelve frames once (1.2 s), face 1 its two frames eight times (1.6 s).
    const struct {
        int index;
        int frames;
        double seconds;
    } runs[] = {{4, 12, 1.2}, {1, 2, 1.6}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.index);
        ASSERT_TRUE(expression(1, 0, static_cast<uint16_t>(run.index)));
        // at(0) throws when no face is shown, which fails the test instead of using a missing
        // node.
        engine::Node* face = shownOverSeats().at(0);
        step();
        EXPECT_TRUE(shows(face, "face_face" + std::to_string(run.index) + "0.png"));
        stepSeconds(0.1);
        EXPECT_TRUE(shows(face, "face_face" + std::to_string(run.index) + "1.png"));
        // With the first step and the 0.1 s before, this stops about 0.07 s short of the end: for
        // face 4 at 1.13 s of 1.2 s. The next 0.2 s carry it past the end.
        stepSeconds(run.seconds - 0.2);
        EXPECT_EQ(shownOverSeats().size(), 1u);
        stepSeconds(0.2);
        EXPECT_TRUE(shownOverSeats().empty());
    }
    // A face that does not exist still sounds, and shows nothing.
    audio().clearRecord();
    ASSERT_TRUE(expression(1, 0, 9));
    EXPECT_EQ(effects(), std::vector<std::string>{"face9.mp3"});
    EXPECT_TRUE(shownOverSeats().empty());
}

TEST_F(FrameMessagesTest, APhraseIsSpokenInTheSendersVoiceAndShownInABubbleForThreeAndAHalfSeconds)
{
    // Chair 2 (the left seat) has a man's voice (gender 1).
    ASSERT_TRUE(expression(2, 2, 3));
    // The sound's name is built from the sender's gender and the number of the phrase.
    EXPECT_EQ(effects(), std::vector<std::string>{"1_voice3.OGG"});
    std::vector<engine::Node*> shown = shownOverSeats();
    // A phrase adds two children, the bubble first and then its text, so the text is drawn over
    // the bubble.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shows(shown[0], "voice_back2.png"));
    EXPECT_EQ(shown[0]->getPosition(), Vec2(128.1f, 360));
    auto* text = dynamic_cast<engine::LabelTTF*>(shown[1]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), table_picture::text("t183"));
    // Over this seat the text stands 5 below the bubble's place, 360 - 5 = 355.
    EXPECT_EQ(text->getPosition(), Vec2(128.1f, 355));
    EXPECT_EQ(text->getColor(), engine::Color3B(95, 20, 0));
    EXPECT_EQ(text->getDimensions(), engine::Size(220, 80));
    stepSeconds(3.4);
    EXPECT_EQ(shownOverSeats().size(), 2u);
    // This completes the 3.5 s, and both nodes go together.
    stepSeconds(0.1);
    EXPECT_TRUE(shownOverSeats().empty());

    // The local player's bubble: its text 5 above the bubble's place.
    ASSERT_TRUE(expression(2, 1, 0));
    shown = shownOverSeats();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->getPosition(), Vec2(153.72f, 115.2f));
    EXPECT_EQ(shown[1]->getPosition(), Vec2(153.72f, 120.2f));
    // Past the 3.5 s, so that the bubble of this phrase is not taken for one of the next message.
    stepSeconds(3.6);
    // No phrase beyond the six: nothing is said or shown.
    audio().clearRecord();
    // The phrases are numbered 0 to 5. Number 6 is still reported as taken, but unlike a missing
    // face it makes no sound.
    EXPECT_TRUE(expression(2, 0, 6));
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(shownOverSeats().empty());
}

TEST_F(FrameMessagesTest, TheNextTablesHandlerStaysTheTablesOnceTheOldOneIsGone)
{
    EXPECT_EQ(GameGFMessageDeal::game, handler);
    // The next hand's table is built before the one of this hand goes.
    GameGFMessageDeal* next = GameGFMessageDeal::create();
    ASSERT_NE(next, nullptr);
    m_pScene->addChild(next);
    // Creating a handler makes it the current one at once, while the old one is still in the
    // scene.
    EXPECT_EQ(GameGFMessageDeal::game, next);
    handler->removeFromParent();
    // The fixture's pointer moves on to the living handler, as the removed one may not be used any
    // more.
    handler = next;
    step();
    // The old handler's end must leave the pointer alone when it already names another; clearing
    // it regardless would leave the new table without its handler.
    EXPECT_EQ(GameGFMessageDeal::game, next);
    next->removeFromParent();
    step();
    // The handler that is still the current one does clear the pointer when it goes, so nothing is
    // left pointing at a destroyed node.
    EXPECT_EQ(GameGFMessageDeal::game, nullptr);
}

}  // namespace
}  // namespace tovtest
