// The list of recent hands, opened from the lobby by touches: the kept replays newest first
// with their date, room and result, a damaged file listed with its reason and opening nothing,
// a touch on a sound one opening it in the replay player, and back to a lobby when it is left.
// The real lobby, launch and replay table, offscreen; the files are real replay files.

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "app/TableScreens.h"
#include "engine/LabelTTF.h"
#include "engine/MenuItem.h"
#include "engine/SdlRenderer.h"
#include "protocol/ByteStream.h"
#include "protocol/GameProtocol.h"
#include "tests/support/ReplayEntries.h"
#include "tests/tov/ViewFixture.h"
#include "tov/RecentHandsLayer.h"
#include "tov/ReplayControls.h"
#include "tov/ReplayLibrary.h"
#include "tov/ReplayPlayer.h"
#include "tov/SceneControl.h"
#include "tov/SceneView.h"
#include "ui/HallLayer.h"

namespace tovtest {
namespace {

using replaytest::message;

constexpr uint16_t kOwnChair = 1;

// A hand at a table of `cellScore` that started at `started`: the deal, and, unless it was
// left unfinished, its end with the player's `score` (a drawn hand when `winner` is none).
ReplayHand hand(uint32_t started, int32_t cellScore, bool finished, int32_t score,
                uint16_t winner = protocol::INVALID_CHAIR_ID)
{
    ReplayHand made = replaytest::dealtHand(kOwnChair);
    made.startedSeconds = started;
    protocol::ByteWriter carried;
    carried.i32(cellScore / 2);  // the hand before was at another room
    carried.i32(0);
    protocol::CMD_S_CellScore cell;
    cell.wKind = 2;
    cell.lValueB = cellScore;
    // Before the deal, after the players.
    made.entries.insert(made.entries.begin() + 3,
                        {message(ReplayEntryKind::CarriedOver, 0, 0, carried.take()),
                         message(ReplayEntryKind::GameMessage, 50, protocol::SUB_S_CELL_SCORE, cell.encode())});
    if (finished) {
        protocol::CMD_S_GameEnd end;
        end.wWinUser = winner;
        end.lGameScore[kOwnChair] = score;
        made.entries.push_back(message(ReplayEntryKind::GameMessage, 9000, protocol::SUB_S_GAME_END, end.encode()));
    }
    return made;
}

uint32_t at(int year, int month, int day, int hour, int minute)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    return static_cast<uint32_t>(std::mktime(&local));
}

class RecentHands : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        ASSERT_TRUE(engine::SpriteFrameCache::instance().addSpriteFramesWithFile("HallPic.plist"));
        installTableScreens();
        installTableView();
    }
    void TearDown() override
    {
        ViewFixture::TearDown();
        HallLayer::setTableScreens({});
        SceneView::setScreens({});
        SceneControl::setViewMaker({});
    }

    static void keep(const ReplayHand& kept)
    {
        std::string path, error;
        ASSERT_TRUE(replay_library::saveHand(kept, path, error)) << error;
    }
    // A kept file whose bytes were changed after it was written.
    static void keepDamaged(const std::string& name)
    {
        std::vector<uint8_t> bytes = writeReplay(hand(at(2026, 12, 1, 9, 0), 100, true, 10));
        bytes[bytes.size() / 2] ^= 0x5A;
        std::ofstream(replay_library::folder() + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    HallLayer* openLobby()
    {
        HallLayer* lobby = HallLayer::replaceRunningScene(0);
        step(2);
        return lobby;
    }
    static engine::Vec2 centreOf(const engine::Node* node, const engine::Size& size)
    {
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    // Taps the lobby's button and waits for the list to pop in.
    RecentHandsLayer* openList(HallLayer& lobby)
    {
        auto* button = static_cast<engine::Node*>(
            lobby.getChildByTag(HallLayer::kMenuTag)->getChildByTag(HallLayer::kRecentHandsButton));
        tap(centreOf(button, button->getContentSize()));
        stepSeconds(1);
        EXPECT_EQ(lobby.getOpenPopup(), HallLayer::kRecentHands);
        return dynamic_cast<RecentHandsLayer*>(lobby.getChildByTag(HallLayer::kRecentHands));
    }
    static std::vector<std::string> rowTexts(RecentHandsLayer& list, unsigned index)
    {
        engine::TableViewCell* cell = list.list()->cellAtIndex(index);
        if (!cell) return {};
        std::vector<std::string> texts;
        for (int tag : {RecentHandsLayer::kDateTag, RecentHandsLayer::kRoomTag, RecentHandsLayer::kResultTag})
            texts.push_back(static_cast<engine::LabelTTF*>(cell->getChildByTag(tag))->getString());
        return texts;
    }
    void tapRow(RecentHandsLayer& list, unsigned index)
    {
        engine::TableViewCell* cell = list.list()->cellAtIndex(index);
        ASSERT_NE(cell, nullptr);
        tap(centreOf(cell, list.cellSizeForTable(list.list())));
        step();
    }
    static engine::Node* runningChild(int tag) { return director().getRunningScene()->getChildByTag(tag); }
    void shoot(const std::string& name)
    {
        std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::createOffscreen(854, 480);
        ASSERT_NE(renderer, nullptr);
        const std::string folder = std::string(ZIPAI_ASSET_DIR) + "/../screenshots";
        ASSERT_TRUE(engine::FileUtils::createDirectories(folder));
        director().drawScene(*renderer);
        EXPECT_TRUE(renderer->saveScreenshot(folder + "/" + name + ".png"));
    }
};

TEST_F(RecentHands, NewestFirstWithDateRoomAndResultAndATouchOpensTheReplay)
{
    keepDamaged("hand-20261201-090000-000.zpr");
    keep(hand(at(2026, 12, 20, 20, 5), 100, true, 1200, kOwnChair));
    keep(hand(at(2026, 12, 21, 9, 30), 500, true, -600, 0));
    keep(hand(at(2026, 12, 22, 14, 0), 200, true, 0));
    keep(hand(at(2026, 12, 23, 8, 15), 1000, false, 0));
    HallLayer* lobby = openLobby();
    ASSERT_NE(lobby, nullptr);
    RecentHandsLayer* list = openList(*lobby);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->hands().size(), 5u);
    EXPECT_FALSE(list->emptyLabel()->isVisible());

    const std::vector<std::vector<std::string>> expected = {
        {"12-23 08:15", "底分 1000", "未打完"},
        {"12-22 14:00", "底分 200", "荒庄"},
        {"12-21 09:30", "底分 500", "输 600"},
        {"12-20 20:05", "底分 100", "赢 1200"},
    };
    for (unsigned row = 0; row < expected.size(); ++row) EXPECT_EQ(rowTexts(*list, row), expected[row]) << row;
    // The damaged file is the oldest: its time from its name, and its reason instead of a room.
    std::tm started{};
    const std::time_t damagedAt = static_cast<std::time_t>(list->hands()[4].startedSeconds);
    localtime_r(&damagedAt, &started);
    char date[32];
    std::strftime(date, sizeof date, "%m-%d %H:%M", &started);
    EXPECT_EQ(rowTexts(*list, 4), (std::vector<std::string>{date, "", "无法回放：回放文件已损坏"}));
    shoot("recent-hands");

    // A touch on the damaged one says why again and opens nothing.
    tapRow(*list, 4);
    stepSeconds(0.5);
    EXPECT_EQ(list->noticeLabel()->getString(), "无法回放：回放文件已损坏");
    EXPECT_EQ(runningChild(ReplayControls::kTag), nullptr);
    EXPECT_EQ(lobby->getOpenPopup(), HallLayer::kRecentHands);

    // A touch on the won hand plays it on a replay table.
    tapRow(*list, 3);
    stepSeconds(1);
    auto* controls = dynamic_cast<ReplayControls*>(runningChild(ReplayControls::kTag));
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->player().hand().startedSeconds, at(2026, 12, 20, 20, 5));
    ASSERT_NE(controls->player().table(), nullptr);
    EXPECT_TRUE(controls->player().table()->isReplay());

    // Leaving it brings a fresh lobby.
    controls->leave();
    stepSeconds(1);
    engine::Scene* running = director().getRunningScene();
    ASSERT_EQ(running->getChildrenCount(), 1u);
    auto* back = dynamic_cast<HallLayer*>(running->getChildren()[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getOpenPopup(), HallLayer::kNoPopup);
}

TEST_F(RecentHands, AFileChangedSinceTheListWasMadeIsRefusedAtItsTouch)
{
    keep(hand(at(2026, 12, 20, 20, 5), 100, true, 1200, kOwnChair));
    HallLayer* lobby = openLobby();
    RecentHandsLayer* list = openList(*lobby);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->hands().size(), 1u);
    // Cut to its first half behind the list's back.
    std::vector<uint8_t> bytes = writeReplay(hand(at(2026, 12, 20, 20, 5), 100, true, 1200, kOwnChair));
    std::ofstream(list->hands()[0].path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() / 2));
    tapRow(*list, 0);
    stepSeconds(0.5);
    EXPECT_EQ(runningChild(ReplayControls::kTag), nullptr);
    EXPECT_EQ(list->noticeLabel()->getString(), "无法回放：回放文件不完整");
    EXPECT_EQ(rowTexts(*list, 0)[2], "无法回放：回放文件不完整");
}

TEST_F(RecentHands, OnlyTheNewestFiftyAreKept)
{
    const uint32_t first = at(2026, 11, 1, 12, 0);
    const size_t saved = kReplaysKept + 3;
    for (size_t i = 0; i < saved; ++i) keep(hand(first + static_cast<uint32_t>(i) * 60, 100, true, 10));
    const std::vector<RecentReplay> kept = replay_library::recentHands();
    ASSERT_EQ(kept.size(), kReplaysKept);
    EXPECT_EQ(kept.front().startedSeconds, first + (saved - 1) * 60);
    EXPECT_EQ(kept.back().startedSeconds, first + 3 * 60);
    for (const RecentReplay& hand : kept) EXPECT_TRUE(hand.read.ok()) << hand.path;
}

TEST_F(RecentHands, AnEmptyListSaysSoAndClosesByItsButtonOrTheBackKey)
{
    HallLayer* lobby = openLobby();
    RecentHandsLayer* list = openList(*lobby);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->hands().empty());
    ASSERT_TRUE(list->emptyLabel()->isVisible());
    EXPECT_EQ(list->emptyLabel()->getString(), "还没有打过的牌局");
    shoot("recent-hands-empty");

    // The list is modal: the start button under it is not reached.
    auto* start =
        static_cast<engine::Node*>(lobby->getChildByTag(HallLayer::kMenuTag)->getChildByTag(HallLayer::kStartButton));
    tap(centreOf(start, start->getContentSize()));
    step();
    EXPECT_EQ(director().getRunningScene()->getChildren()[0], lobby);

    tap(centreOf(list->closeButton(), list->closeButton()->getContentSize()));
    stepSeconds(1);
    EXPECT_EQ(lobby->getOpenPopup(), HallLayer::kNoPopup);
    EXPECT_EQ(lobby->getChildByTag(HallLayer::kRecentHands), nullptr);

    list = openList(*lobby);
    ASSERT_NE(list, nullptr);
    lobby->keyBackClicked();
    step();
    EXPECT_EQ(lobby->getOpenPopup(), HallLayer::kNoPopup);
    EXPECT_EQ(lobby->getChildByTag(HallLayer::kRecentHands), nullptr);
    EXPECT_EQ(director().getRunningScene()->getChildren()[0], lobby) << "the back key closed the list, not the lobby";
}

}  // namespace
}  // namespace tovtest
