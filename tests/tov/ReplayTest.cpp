// A hand played live against the project's own game server, through the real table views,
// then replayed from the file the table recorded, through the same logic and views with no
// server at all: the table record after every message equals the one the live hand had, and
// the replay's last frame is the live hand's last frame, pixel for pixel. Also the replay's
// controls: stepping, pausing, speeds, restarting and leaving.

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/LabelTTF.h"
#include "engine/SdlRenderer.h"
#include "tests/tov/LiveServersFixture.h"
#include "tests/tov/PlayerPacedServer.h"
#include "tov/HandRecorder.h"
#include "tov/ReplayControls.h"
#include "tov/ReplayLibrary.h"
#include "tov/ReplayPlayer.h"

namespace tovtest {
namespace {

using namespace protocol;

class Replay : public LiveServersTest {
protected:
    void SetUp() override
    {
        LiveServersTest::SetUp();
        m_renderer = engine::SdlRenderer::createOffscreen(854, 480);
        ASSERT_NE(m_renderer, nullptr);
    }
    void startServers(uint64_t seed)
    {
        // A gift box is the room's reward, not part of the hand: none comes in this one.
        LiveServersTest::startServers(playerPacedServer(seed), "replay", "replay-pw",
                                      [](zipai_server::NewAccount& account) {
                                          account.gold = 50000;
                                          account.gamesToGiftBox = 1000;
                                      });
    }

    // Logged in and at the table; from then on, the record after every message the table
    // handles is kept.
    void logInAndSit()
    {
        sitDown([this] {
            watchGameMessages([this](const tagGameBuffer& message) {
                if (message.wSubCmdID == SUB_S_GAME_END) m_handEnded = true;
                liveMessage();
            });
            engine::NotificationCenter::instance().addObserver(
                &m_watcher, [this](engine::Ref*) { liveMessage(); }, notice::GBEVENT_UI_SCENEMESSAGE);
        });
    }

    void liveMessage()
    {
        m_live.push_back(record());
        m_lastMessageAt = engine::Director::instance().getTotalTime();
    }
    // Steps until `seconds` have passed since `since`.
    void stepUntilPast(double since, double seconds)
    {
        while (engine::Director::instance().getTotalTime() - since < seconds - 1e-6) step();
    }

    // The player plays the first card he may, by dragging it past the line, and takes a win,
    // else a peng, else passes. Steps until the hand has ended and its settlement is shown.
    bool playAHand(double seconds)
    {
        bool answered = false;
        for (int frame = 0; frame < static_cast<int>(seconds * 30); ++frame) {
            step();
            if (testing::Test::HasFailure()) return false;
            if (m_handEnded) return true;
            if (!tableView().isBoxOpened()) answered = false;
            if (!settled() || !tableView().isDealFinished()) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            if (cards().getIsMyTurn() && record().cbWaitOutCard && !m_dragged) {
                if (const uint8_t card = cardToPlay()) play(card);
            } else if (tableView().isBoxOpened() && !answered) {
                const uint8_t codes = record().cbOperateCode;
                table().sendLogicMessage((codes & OPERATE_HU)         ? LOGIC_HU
                                             : (codes & OPERATE_PENG) ? LOGIC_PENG
                                                                      : LOGIC_PASS);
                answered = true;
            }
            if (!record().cbWaitOutCard) m_dragged = false;
        }
        return false;
    }

    void play(uint8_t card)
    {
        ASSERT_TRUE(dragToPlay(card));
        m_dragged = true;
        ++m_plays;
    }

    // The screen drawn and written beside the other screenshots; the file's bytes.
    std::string shoot(const std::string& name)
    {
        engine::Director::instance().drawScene(*m_renderer);
        const std::string folder = std::string(ZIPAI_ASSET_DIR) + "/../screenshots";
        EXPECT_TRUE(engine::FileUtils::createDirectories(folder));
        const std::string path = folder + "/" + name + ".png";
        EXPECT_TRUE(m_renderer->saveScreenshot(path));
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    static size_t messages(const ReplayHand& hand)
    {
        size_t count = 0;
        for (const ReplayEntry& entry : hand.entries)
            count += entry.kind == ReplayEntryKind::GameMessage || entry.kind == ReplayEntryKind::SceneMessage;
        return count;
    }

    // Both hands are shot this long after their last message.
    static constexpr double kAfterTheEnd = 12;
    double m_lastMessageAt = 0;

    std::unique_ptr<engine::SdlRenderer> m_renderer;
    std::vector<SceneData> m_live;
    bool m_handEnded = false;
    bool m_dragged = false;
    int m_plays = 0;
};

TEST_F(Replay, AReplayedHandMatchesTheLiveOneRecordByRecordAndInItsLastFrame)
{
    startServers(20240611);
    logInAndSit();
    ASSERT_TRUE(playAHand(900));
    SceneControl* live = &table();
    stepSeconds(kAfterTheEnd / 2);
    stepUntilPast(m_lastMessageAt, kAfterTheEnd);
    const std::string liveFrame = shoot("replay-live-last-frame");
    ASSERT_GT(m_plays, 0);

    // The settlement saved the hand.
    ASSERT_NE(live->recorder(), nullptr);
    const std::string path = live->recorder()->lastSavedPath();
    ASSERT_FALSE(path.empty());
    const std::vector<RecentReplay> recent = replay_library::recentHands();
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].path, path);
    EXPECT_TRUE(recent[0].hasResult);
    ReplayHand hand;
    ASSERT_TRUE(loadReplayFile(path, hand).ok());
    ASSERT_EQ(messages(hand), m_live.size());

    // The replay, with the server gone.
    engine::NotificationCenter::instance().removeAllObservers(&m_watcher);
    m_host.stop();
    dispatch().closeGameSocket();
    std::vector<SceneData> replayed;
    bool left = false;
    ASSERT_TRUE(ReplayControls::openReplay(hand, [&] { left = true; }));
    step();
    auto* controls = dynamic_cast<ReplayControls*>(
        engine::Director::instance().getRunningScene()->getChildByTag(ReplayControls::kTag));
    ASSERT_NE(controls, nullptr);
    ReplayPlayer& player = controls->player();
    double lastReplayedAt = 0;
    player.onEntry = [&](const ReplayEntry& entry) {
        if (entry.kind != ReplayEntryKind::GameMessage && entry.kind != ReplayEntryKind::SceneMessage) return;
        replayed.push_back(record());
        lastReplayedAt = engine::Director::instance().getTotalTime();
    };
    ASSERT_TRUE(stepFor(900, [&] { return player.atEnd(); }));
    stepUntilPast(lastReplayedAt, kAfterTheEnd);
    shoot("replay-controls-at-end");
    // The last frame of the hand itself, without the replay's controls over it.
    controls->setVisible(false);
    const std::string replayFrame = shoot("replay-last-frame");
    controls->setVisible(true);

    ASSERT_EQ(replayed.size(), m_live.size());
    for (size_t i = 0; i < m_live.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i));
        expectSameRecord(replayed[i], m_live[i]);
        if (testing::Test::HasFailure()) break;
    }
    ASSERT_FALSE(liveFrame.empty());
    EXPECT_TRUE(liveFrame == replayFrame) << "the live and the replayed last frames differ";
    // Nothing of the replay asked the server for anything, nor lost a connection it never had.
    EXPECT_FALSE(left);
    controls->leave();
    EXPECT_TRUE(left);
    EXPECT_EQ(EntityMgr::instance()->getRoomFrame()->getMeUserItem(), nullptr);
}

}  // namespace
}  // namespace tovtest

namespace tovtest {
namespace {

// A short hand recorded at a table fed the way the game server feeds it: seated players, the
// deal, the first card, a play of the right player.
class ReplayControlsTest : public SceneViewTest {
protected:
    ReplayHand recordShortHand()
    {
        seatPlayers();
        openTable();
        game(protocol::SUB_S_CELL_SCORE, cellScore(100));
        deal(ordinaryHand(), VIEW_SEAT_RIGHT, small(3));
        stepSeconds(2);
        outCard(VIEW_SEAT_RIGHT, big(4));
        stepSeconds(1);
        sendCard(VIEW_SEAT_LEFT, small(9));
        stepSeconds(1);
        table().recorder()->finishHand();
        ReplayHand hand;
        EXPECT_TRUE(loadReplayFile(table().recorder()->lastSavedPath(), hand).ok());
        return hand;
    }
    static Bytes cellScore(int32_t value)
    {
        protocol::CMD_S_CellScore cell;
        cell.wKind = 0;
        cell.lValueA = value;
        return cell.encode();
    }
    ReplayControls* controls()
    {
        engine::Scene* running = engine::Director::instance().getRunningScene();
        return running ? dynamic_cast<ReplayControls*>(running->getChildByTag(ReplayControls::kTag)) : nullptr;
    }
};

TEST_F(ReplayControlsTest, StepPauseSpeedRestartAndLeave)
{
    const ReplayHand hand = recordShortHand();
    ASSERT_GE(hand.entries.size(), 5u);
    int exits = 0;
    ASSERT_TRUE(ReplayControls::openReplay(hand, [&] { ++exits; }));
    step();
    ASSERT_NE(controls(), nullptr);
    ReplayPlayer& player = controls()->player();
    SceneControl* first = player.table();
    EXPECT_TRUE(first->isReplay());
    EXPECT_EQ(SceneControl::listeningTable(), nullptr);

    // One step: everything up to the first message, then it stands.
    controls()->step();
    EXPECT_FALSE(player.isPlaying());
    const size_t afterStep = player.position();
    ASSERT_GT(afterStep, 0u);
    EXPECT_EQ(hand.entries[afterStep - 1].kind, ReplayEntryKind::GameMessage);
    EXPECT_EQ(record().nCellScore, 100);
    stepSeconds(2);
    EXPECT_EQ(player.position(), afterStep);
    controls()->step();
    EXPECT_EQ(record().nCardCount[VIEW_SEAT_ME], 20);  // the deal

    // Speeds x0.5, x1, x2, x4 and round again; the status line names the speed.
    EXPECT_EQ(player.speed(), 1.0f);
    const float expected[] = {2.0f, 4.0f, 0.5f, 1.0f};
    for (float speed : expected) {
        controls()->nextSpeed();
        EXPECT_EQ(player.speed(), speed);
    }
    controls()->nextSpeed();
    EXPECT_NE(controls()->statusLabel()->getString().find("x2"), std::string::npos);
    // At twice the speed, two seconds of the hand pass in one.
    controls()->playOrPause();
    EXPECT_TRUE(player.isPlaying());
    const double before = player.elapsedSeconds();
    stepSeconds(1);
    EXPECT_NEAR(player.elapsedSeconds() - before, 2.0, 0.1);
    ASSERT_TRUE(stepFor(10, [&] { return player.atEnd(); }));
    EXPECT_NE(controls()->statusLabel()->getString().find("回放结束"), std::string::npos);
    EXPECT_EQ(record().cbCurrentCard, small(9));

    // Restart, paused: a new table from the first entry.
    player.pause();
    controls()->restart();
    step();
    EXPECT_NE(player.table(), first);
    EXPECT_EQ(engine::Director::instance().getRunningScene(), player.table());
    EXPECT_EQ(player.position(), 0u);
    controls()->step();
    EXPECT_EQ(record().nCardCount[VIEW_SEAT_ME], 0);  // not dealt yet

    // The table's back key leaves the replay, as the exit button does.
    EXPECT_EQ(exits, 0);
    pressBack();
    EXPECT_EQ(exits, 1);
    controls()->leave();
    EXPECT_EQ(exits, 2);
}

TEST_F(ReplayControlsTest, AReplayNeverTouchesThePlayersOwnState)
{
    const ReplayHand hand = recordShortHand();
    const int handsStarted = engine::UserSettings::instance().getIntegerForKey("tov_key");
    ASSERT_TRUE(ReplayControls::openReplay(hand, [] {}));
    step();
    controls()->player().playToEnd();
    stepSeconds(1);
    EXPECT_EQ(engine::UserSettings::instance().getIntegerForKey("tov_key"), handsStarted);
    // The replay records nothing of its own.
    EXPECT_EQ(controls()->player().table()->recorder(), nullptr);
    EXPECT_EQ(replay_library::recentHands().size(), 1u);
}

}  // namespace
}  // namespace tovtest
