#pragma once
// A player seated at table 7 with two other users, and a table scene running on a reset
// director with the recording view as its view half. Game messages and scenes reach the table
// the way the game server's packets do, through the room frame; requests leave through the
// dispatcher's game connection to a loopback far end when a test connects one.

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/GameServer.h"
#include "core/Notifications.h"
#include "entity/SessionConnect.h"
#include "entity/UserItem.h"
#include "protocol/GameProtocol.h"
#include "protocol/RoomProtocol.h"
#include "rules/Card.h"
#include "tests/net/Loopback.h"
#include "tests/session/SessionFixture.h"
#include "tests/tov/RecordingView.h"
#include "tov/SceneControl.h"
#include "tov/SceneLogic.h"
#include "tov/TableMessages.h"

namespace tovtest {

using Bytes = std::vector<uint8_t>;
using Cards = std::vector<uint8_t>;

// Card bytes by value: small 1..10 and big 1..10.
constexpr uint8_t small(int value) { return static_cast<uint8_t>(value); }
constexpr uint8_t big(int value) { return static_cast<uint8_t>(0x10 + value); }

// The local hand as counts per card, whatever its order.
inline std::vector<int> countsOf(const uint8_t* cards, int count)
{
    std::vector<int> counts(CARD_INDEX_COUNT, 0);
    for (int i = 0; i < count; ++i)
        if (isValidCard(cards[i])) ++counts[cardToIndex(cards[i])];
    return counts;
}
inline std::vector<int> countsOf(const Cards& cards) { return countsOf(cards.data(), static_cast<int>(cards.size())); }

inline bool sameWeave(const tagWeaveItem& a, const tagWeaveItem& b)
{
    return a.weaveKind == b.weaveKind && a.cardCount == b.cardCount && a.centerCard == b.centerCard &&
        std::equal(std::begin(a.cardList), std::end(a.cardList), std::begin(b.cardList));
}

// Every field of two records, so a test can tell that a refused message changed nothing.
inline void expectSameRecord(const SceneData& a, const SceneData& b)
{
    auto same = [](const void* x, const void* y, size_t size) { return std::memcmp(x, y, size) == 0; };
#define EXPECT_SAME_FIELD(field) EXPECT_TRUE(same(&a.field, &b.field, sizeof a.field)) << #field
    EXPECT_SAME_FIELD(wBankerView);
    EXPECT_SAME_FIELD(cbHandCardData);
    EXPECT_SAME_FIELD(nCardCount);
    EXPECT_SAME_FIELD(cbFirstCard);
    EXPECT_SAME_FIELD(nPrefetchDelay);
    EXPECT_SAME_FIELD(nCellScore);
    EXPECT_SAME_FIELD(nLeftCardCount);
    EXPECT_SAME_FIELD(cbCurrentCard);
    EXPECT_SAME_FIELD(cbShowCard);
    EXPECT_SAME_FIELD(cbWaitOutCard);
    EXPECT_SAME_FIELD(nCountdown);
    EXPECT_SAME_FIELD(wCurrentView);
    EXPECT_SAME_FIELD(wCardOwnerView);
    EXPECT_SAME_FIELD(wCurrentGender);
    EXPECT_SAME_FIELD(cbOperateCard);
    EXPECT_SAME_FIELD(cbOperateCode);
    EXPECT_SAME_FIELD(cbPengCard);
    EXPECT_SAME_FIELD(cbPaoCard);
    EXPECT_SAME_FIELD(cbWeiCard);
    EXPECT_SAME_FIELD(cbTiCard);
    EXPECT_SAME_FIELD(ChiCardMessage);
    EXPECT_SAME_FIELD(nActionCardCount);
    EXPECT_SAME_FIELD(cbOperateRequest);
    EXPECT_SAME_FIELD(nHuXi);
    EXPECT_SAME_FIELD(nWeaveCount);
    EXPECT_SAME_FIELD(WeaveItemArray);
    EXPECT_SAME_FIELD(GameEndMessage);
    EXPECT_SAME_FIELD(wWinnerView);
    EXPECT_SAME_FIELD(HuCardInfo);
    EXPECT_SAME_FIELD(nWeaveHuXi);
    EXPECT_SAME_FIELD(EndUserData);
    EXPECT_SAME_FIELD(nEndScore);
    EXPECT_SAME_FIELD(cbDiscardCard);
    EXPECT_SAME_FIELD(nDiscardCount);
    EXPECT_SAME_FIELD(cbLastDiscardCard);
    EXPECT_SAME_FIELD(cbDiscardFlag);
    EXPECT_SAME_FIELD(wLastDiscardView);
#undef EXPECT_SAME_FIELD
    EXPECT_EQ(a.UserIdList, b.UserIdList);
}

class TableTest : public sessiontest::SessionTest {
protected:
    static constexpr uint32_t kMe = 1001;
    static constexpr uint32_t kRightUser = 2002;
    static constexpr uint32_t kLeftUser = 3003;
    static constexpr uint16_t kTable = 7;

    void SetUp() override
    {
        SessionTest::SetUp();
        SceneControl::setViewMaker([]() -> ISceneView* { return RecordingView::create(); });
    }
    void TearDown() override
    {
        engine::Director::instance().reset();
        SceneControl::setViewMaker({});
        SessionTest::TearDown();
    }

    static tagUserData user(uint32_t id, uint16_t chair, uint8_t gender, const char* name)
    {
        tagUserData record{};
        record.dwUserID = id;
        record.wTableID = kTable;
        record.wChairID = chair;
        record.cbGender = gender;
        record.cbUserStatus = protocol::US_PLAY;
        record.lGold = 20000;
        record.wFaceID = 3;
        std::strncpy(record.szName, name, sizeof record.szName - 1);
        return record;
    }

    // The player on `myChair`; the user on the right and the one on the left on theirs.
    void seatPlayers(uint16_t myChair = 1)
    {
        m_myChair = myChair;
        auto global = std::make_unique<tagGlobalUserData>();
        global->dwUserID = kMe;
        global->dwGamesPerGiftBox = 5;
        global->dwGamesToGiftBox = 3;
        g_GlobalUnits.setGolbalUserData(global.release());
        const tagUserData me = user(kMe, myChair, 1, "me");
        room().setMeUserItem(new CUserItem(me));
        room().insertItem(me);
        room().insertItem(user(kRightUser, chairOf(VIEW_SEAT_RIGHT), 2, "right"));
        room().insertItem(user(kLeftUser, chairOf(VIEW_SEAT_LEFT), 1, "left"));
    }
    uint16_t chairOf(uint16_t seat) const { return static_cast<uint16_t>((seat + m_myChair + 2) % 3); }

    // Logs the account in as the login dialog does, and waits for the login to finish.
    bool logInAs(const char* name, const char* password)
    {
        m_notices.watch(notice::MSG_UI_ANS_LOGINFINISH);
        return runConnect(session_connect::logInAccount(name, password, false)) &&
            stepUntil([&] { return m_notices.count(notice::MSG_UI_ANS_LOGINFINISH) == 1; });
    }

    // A new table scene, running.
    SceneControl& openTable()
    {
        m_pTable = SceneControl::create();
        EXPECT_NE(m_pTable, nullptr);
        engine::Director::instance().runWithScene(m_pTable);
        step();
        return *m_pTable;
    }
    // The usual start: the players seated, their table open, its view told nothing yet.
    void openSeatedTable()
    {
        seatPlayers();
        openTable();
        view().clear();
    }
    SceneControl& table() { return *m_pTable; }
    SceneLogic& logic() { return *m_pTable->getSceneLogic(); }
    RecordingView& view() { return *static_cast<RecordingView*>(m_pTable->getSceneView()); }
    SceneData& record() { return SceneControl::m_SceneData; }

    void game(uint16_t sub, const Bytes& payload) { fromGameServer(protocol::MDM_GF_GAME, sub, payload); }
    void scene(uint8_t status, const Bytes& payload)
    {
        fromGameServer(protocol::MDM_GF_FRAME, protocol::SUB_GF_GAME_STATUS,
                       protocol::CMD_GF_GameStatus{status}.encode());
        fromGameServer(protocol::MDM_GF_FRAME, protocol::SUB_GF_GAME_SCENE, payload);
    }

    // The deal of `hand` (20 cards), the banker sitting on `bankerSeat`.
    void deal(const Cards& hand, uint16_t bankerSeat, uint8_t firstCard, uint8_t delayA = 0, uint8_t delayB = 0)
    {
        protocol::CMD_S_GameStart start;
        start.wBankerUser = start.wCurrentUser = chairOf(bankerSeat);
        std::copy(hand.begin(), hand.end(), start.cbCardData.begin());
        start.cbFirstCard = firstCard;
        start.cbDelayA = delayA;
        start.cbDelayB = delayB;
        game(protocol::SUB_S_GAME_START, start.encode());
    }
    static Cards ordinaryHand()
    {
        return {small(1), small(2), small(3), small(4), small(5), small(6), small(7), small(8), small(9), small(10),
                big(1),   big(2),   big(3),   big(4),   big(5),   big(6),   big(7),   big(8),   big(9),   big(10)};
    }
    void action(uint16_t sub, uint16_t seat, uint8_t card, uint8_t value)
    {
        game(sub, protocol::CMD_S_UserActionCard{chairOf(seat), card, value}.encode());
    }
    void sendCard(uint16_t seat, uint8_t card, uint8_t shown = 1)
    {
        game(protocol::SUB_S_SEND_CARD, protocol::CMD_S_SendCard{card, chairOf(seat), shown}.encode());
    }
    void outCard(uint16_t seat, uint8_t card)
    {
        game(protocol::SUB_S_OUT_CARD, protocol::CMD_S_OutCard{chairOf(seat), card}.encode());
    }

    // Connects the game framer to a loopback listener and returns the accepted far end.
    std::unique_ptr<nettest::Peer> connectGame()
    {
        tagGameServer entry;
        entry.wKindID = build_settings::GAME_KIND_ID;
        entry.wServerPort = static_cast<uint16_t>(m_gameListener.port());
        entry.dwServerAddr = htonl(INADDR_LOOPBACK);
        entry.dwOnLineCount = 3;
        EXPECT_EQ(fromLoginServer(2, 103, entry.encode()), 1);
        EXPECT_EQ(dispatch().connectGameServer(), 1);
        return std::make_unique<nettest::Peer>(m_gameListener.accept());
    }

    nettest::Listener m_gameListener;
    SceneControl* m_pTable = nullptr;
    uint16_t m_myChair = 1;
};

}  // namespace tovtest
