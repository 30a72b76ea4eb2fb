#pragma once
// Whole hands at a table of the project's own game server, over loopback, against two bots.
// The player logs in and presses the lobby's start button, which makes the table scene and
// connects to the game server; from then on the player acts only through the table's logic
// messages, with seeded random legal choices, and starts every next hand on a new table scene.
//
// With every message the server tells the player, it also hands the test its own table state
// as it was when the message left. Right after the table has handled the message, the test
// holds the shared record against that state: cards per seat, the local hand, weaves and hu
// xi, discard rows, the stock, the card in play, banker and winner; and it counts that no card
// is lost or duplicated.

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <random>

#include "app/TableScreens.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrameCache.h"
#include "entity/SessionConnect.h"
#include "rules/GameLogic.h"
#include "server/ServerHost.h"
#include "server/game/RulesAdapter.h"
#include "tests/support/TestAccounts.h"
#include "tests/tov/TableFixture.h"
#include "ui/HallLayer.h"

namespace tovtest {

using namespace protocol;
using zipai_server::TableState;

constexpr size_t kDeckCards = 80;

// What the server sent the player, with its table as it was then.
struct Sent {
    uint16_t main = 0;
    uint16_t sub = 0;
    std::optional<TableState> table;
};

// The messages of the server's thread, handed to the test's.
class SentMessages {
public:
    void push(Sent sent)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.push_back(std::move(sent));
    }
    std::optional<Sent> pop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_sent.empty()) return std::nullopt;
        Sent front = std::move(m_sent.front());
        m_sent.pop_front();
        return front;
    }

private:
    std::mutex m_mutex;
    std::deque<Sent> m_sent;
};

// Only these reach the table; the room frame keeps the rest.
inline bool reachesTheTable(uint16_t main, uint16_t sub)
{
    if (main == MDM_GF_FRAME) return sub == SUB_GF_GAME_SCENE || sub == SUB_GF_SYSTEM_MESSAGE;
    return main == MDM_GF_GAME && sub != SUB_S_CLIENT_STARTED;
}

// An observer identity for the notification centre.
struct Watcher : engine::Ref {
    ~Watcher() override { engine::NotificationCenter::instance().removeAllObservers(this); }
};

class WholeHands : public TableTest {
protected:
    void TearDown() override
    {
        TableTest::TearDown();
        host.stop();
    }

    void start(uint64_t seed)
    {
        zipai_server::ServerHostOptions options;
        options.config.seed = seed;
        options.config.timing.botDelay = std::chrono::milliseconds(0);
        options.config.timing.dealPause = std::chrono::seconds(0);
        // Long enough that the server never plays for the player, even under the sanitizers.
        options.config.timing.outCardTimeout = std::chrono::seconds(60);
        options.config.timing.operateTimeout = std::chrono::seconds(60);
        options.config.timing.continueTimeout = std::chrono::seconds(60);
        // A player who drops out keeps his turns until he is back (the reconnection test).
        options.config.timing.offlineGrace = std::chrono::seconds(60);
        options.config.accounts.credentials = zipai_server::kLightestCredentialLimits;
        // The player answers the moment he is asked and the bots do not wait: a hand takes a few
        // milliseconds, and its packets come faster than a person's client would ever send them.
        options.limits.maxPacketsPerSecond = 100000;
        configure(options);
        options.tableObserver = [this](uint32_t user, uint16_t main, uint16_t sub, const TableState* table) {
            if (user != m_userId.load() || !reachesTheTable(main, sub)) return;
            m_sent.push({main, sub, table ? std::optional<TableState>(*table) : std::nullopt});
        };
        std::string error;
        ASSERT_TRUE(host.start(options, error)) << error;
        build_settings::overrideLoginServer("127.0.0.1", clientLoginPort());
        zipai_server::NewAccount account = supporttest::testAccount("hands", "hands-pw");
        account.gold = 50000;
        m_userId = supporttest::createAccount(host.store(), account);
        m_rng.seed(static_cast<std::mt19937::result_type>(seed));
    }

    // What a fixture changes of the servers' options before they start.
    virtual void configure(zipai_server::ServerHostOptions&) {}
    // Where the client finds the login server.
    virtual uint16_t clientLoginPort() const { return host.loginPort(); }

    void logInAndSit()
    {
        logIn();
        if (HasFatalFailure()) return;
        sitFromTheLobby();
    }
    void logIn() { ASSERT_TRUE(logInAs("hands", "hands-pw")); }
    // The lobby's start button makes the table scene and connects to the game server.
    void sitFromTheLobby()
    {
        registerLobbySheets();
        installTableScreens();
        HallLayer* lobby = HallLayer::replaceRunningScene(0);
        ASSERT_NE(lobby, nullptr);
        step();
        pressStart(*lobby);
        // The table takes the room over at once, and is shown from the next frame.
        m_pTable = dynamic_cast<SceneControl*>(engine::Director::instance().getNextScene());
        ASSERT_NE(m_pTable, nullptr);
        watchTable();
        ASSERT_TRUE(stepUntil([&] { return !dispatch().isSessionWorkerBusy(); }));
    }

    // The pictures the lobby is built of.
    static void registerLobbySheets()
    {
        static const bool registered = [] {
            engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
            return cache.addSpriteFramesWithFile("tov_uiAndTask.plist") &&
                cache.addSpriteFramesWithFile("tov_userAndCard.plist") &&
                cache.addSpriteFramesWithFile("HallPic.plist");
        }();
        ASSERT_TRUE(registered);
    }

    // The way a finger presses it.
    static void pressStart(HallLayer& lobby)
    {
        engine::Node* menu = lobby.getChildByTag(HallLayer::kMenuTag);
        engine::Node* start = menu ? menu->getChildByTag(HallLayer::kStartButton) : nullptr;
        ASSERT_NE(start, nullptr);
        const engine::Size size = start->getContentSize();
        engine::Director& director = engine::Director::instance();
        const engine::Vec2 at =
            director.convertToUI(start->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        director.getTouchDispatcher().touchBegan(at.x, at.y);
        director.getTouchDispatcher().touchEnded(at.x, at.y);
    }

    // The next hand on a new table scene, the way the root view starts it.
    void nextHand()
    {
        SceneControl* next = SceneControl::create();
        ASSERT_NE(next, nullptr);
        engine::Director::instance().replaceScene(next);
        m_pTable = next;
        watchTable();
        EXPECT_TRUE(next->requestNextHand());
    }

    // The checks run after the table's own observers, so they see what the table made of each
    // message: a new table's observers come first again.
    void watchTable()
    {
        engine::NotificationCenter& centre = engine::NotificationCenter::instance();
        centre.removeAllObservers(&m_watcher);
        centre.addObserver(
            &m_watcher, [this](engine::Ref* object) { onGameMessage(*static_cast<tagGameBuffer*>(object)); },
            notice::GBEVENT_UI_GAMEMESSAGE);
        centre.addObserver(
            &m_watcher, [this](engine::Ref* object) { onScene(*static_cast<tagSceneBuffer*>(object)); },
            notice::GBEVENT_UI_SCENEMESSAGE);
        m_dealt = false;
        m_firstCardTaken = false;
    }

    // The server's record of the message the table just handled.
    std::optional<Sent> sentFor(uint16_t main, uint16_t sub)
    {
        std::optional<Sent> sent = m_sent.pop();
        // What a broken connection swallowed was sent but never read: the client hears next
        // what the server sent after it.
        while (m_messagesMayBeLost && sent && (sent->main != main || sent->sub != sub)) sent = m_sent.pop();
        EXPECT_TRUE(sent) << "the server sent no message " << main << "/" << sub;
        if (!sent) return std::nullopt;
        EXPECT_EQ(sent->main, main);
        EXPECT_EQ(sent->sub, sub);
        return sent;
    }

    void onScene(const tagSceneBuffer& scene)
    {
        const std::optional<Sent> sent = sentFor(MDM_GF_FRAME, SUB_GF_GAME_SCENE);
        if (scene.cbGameStatus != GS_PLAYING || !sent || !sent->table) return;
        ++m_playScenes;
        m_dealt = m_firstCardTaken = true;
        checkRecord(*sent->table, SUB_GF_GAME_SCENE);
    }

    void onGameMessage(const tagGameBuffer& message)
    {
        const uint16_t sub = message.wSubCmdID;
        const std::optional<Sent> sent = sentFor(sub == SUB_GF_SYSTEM_MESSAGE ? MDM_GF_FRAME : MDM_GF_GAME, sub);
        if (sub == SUB_S_GAME_START) m_dealt = true;
        if (sub == SUB_S_DEAL_FIRST_CARD) m_firstCardTaken = true;
        // A hand's own messages only: the cell score comes before its deal, tasks and notices
        // after its end.
        const bool ofTheHand = sub >= SUB_S_GAME_START && sub <= SUB_S_PREFETCH;
        if (!sent || !sent->table || !m_dealt || !ofTheHand) return;
        ++m_checked;
        checkRecord(*sent->table, sub);
        if (sub == SUB_S_GAME_END) checkSettlement(*sent->table, message);
    }

    uint16_t seatOf(uint16_t chair) { return static_cast<uint16_t>((chair + 4 - myChair()) % 3); }
    uint16_t myChair() { return static_cast<uint16_t>(room().getMeChairID()); }

    void checkRecord(const TableState& server, uint16_t sub)
    {
        SCOPED_TRACE("hand " + std::to_string(m_hands + 1) + ", message " + std::to_string(sub));
        const SceneData& d = record();
        const bool dealing = sub == SUB_S_GAME_START;
        EXPECT_EQ(d.wBankerView, seatOf(server.banker));
        EXPECT_EQ(d.nLeftCardCount, static_cast<int>(server.stockLeft));
        for (uint16_t chair = 0; chair < 3; ++chair) {
            const uint16_t seat = seatOf(chair);
            std::vector<int> hand(server.hands[chair].begin(), server.hands[chair].end());
            // The deal takes four alike out of the local hand at once; the server announces
            // them as ti right after it.
            if (dealing && seat == VIEW_SEAT_ME)
                for (int& count : hand) count = count == 4 ? 0 : count;
            int cards = 0;
            for (int count : hand) cards += count;
            EXPECT_EQ(d.nCardCount[seat], cards) << "seat " << seat;
            if (seat == VIEW_SEAT_ME) { EXPECT_EQ(countsOf(d.cbHandCardData, d.nCardCount[1]), hand); }

            const std::vector<tagWeaveItem>& weaves = server.weaves[chair];
            ASSERT_EQ(d.nWeaveCount[seat], static_cast<int>(weaves.size())) << "seat " << seat;
            for (size_t w = 0; w < weaves.size(); ++w)
                EXPECT_TRUE(sameWeave(d.WeaveItemArray[seat][w], weaves[w])) << "seat " << seat << " weave " << w;
            const uint32_t huXi = seat == VIEW_SEAT_ME ? server.huXi[chair] : server.faceUpHuXi[chair];
            EXPECT_EQ(d.nHuXi[seat], static_cast<int>(huXi)) << "seat " << seat;

            Cards row(d.cbDiscardCard[seat], d.cbDiscardCard[seat] + d.nDiscardCount[seat]);
            // A hand drawn out: the last card went to its row on the server, and the table
            // learns of no further card that would move it there.
            if (sub == SUB_S_GAME_END && d.wCardOwnerView == seat && isValidCard(d.cbCurrentCard) &&
                !server.currentInPlay)
                row.push_back(d.cbCurrentCard);
            EXPECT_EQ(row, server.discards[chair]) << "seat " << seat;
        }
        // A scene names no card in play.
        if (sub == SUB_GF_GAME_SCENE) {
            EXPECT_EQ(d.cbCurrentCard, CURRENT_CARD_TAKEN);
        } else if (server.currentInPlay) {
            EXPECT_EQ(d.cbCurrentCard, server.currentCard);
            EXPECT_EQ(d.wCardOwnerView, seatOf(server.cardOwner));
        } else if (sub != SUB_S_GAME_END) {
            EXPECT_TRUE(d.cbCurrentCard == 0 || d.cbCurrentCard == CURRENT_CARD_TAKEN) << int{d.cbCurrentCard};
        }
        if (m_firstCardTaken) checkNoCardLost(d);
    }

    // What the table knows of the 80 cards: every card once, and none of them five times.
    void checkNoCardLost(const SceneData& d)
    {
        std::vector<int> seen = countsOf(d.cbHandCardData, d.nCardCount[1]);
        int known = d.nCardCount[1];
        auto see = [&](uint8_t card) {
            ASSERT_TRUE(isValidCard(card));
            ++seen[cardToIndex(card)];
            ++known;
        };
        for (uint16_t seat = 0; seat < 3; ++seat) {
            for (int w = 0; w < d.nWeaveCount[seat]; ++w)
                for (int k = 0; k < d.WeaveItemArray[seat][w].cardCount; ++k)
                    see(d.WeaveItemArray[seat][w].cardList[k]);
            for (int k = 0; k < d.nDiscardCount[seat]; ++k) see(d.cbDiscardCard[seat][k]);
        }
        if (isValidCard(d.cbCurrentCard)) see(d.cbCurrentCard);
        for (int count : seen) EXPECT_LE(count, 4);
        EXPECT_EQ(known + d.nCardCount[0] + d.nCardCount[2] + d.nLeftCardCount, static_cast<int>(kDeckCards));
    }

    void checkSettlement(const TableState& server, const tagGameBuffer& message)
    {
        CMD_S_GameEnd end;
        ASSERT_TRUE(CMD_S_GameEnd::decode(message.cbData, message.dwDataSize, end));
        const SceneData& d = record();
        if (end.wWinUser == INVALID_CHAIR_ID) {
            EXPECT_EQ(server.winner, -1);
            EXPECT_EQ(d.wWinnerView, NO_VIEW_SEAT);
            ++m_drawn;
            return;
        }
        ++m_won;
        const auto winner = static_cast<uint16_t>(server.winner);
        EXPECT_EQ(d.wWinnerView, seatOf(winner));
        // The winner's breakdown as the server's own rules make it, then his table weaves.
        const zipai_server::HuAnalysis analysis =
            zipai_server::rules::analyseHu(server.hands[winner], end.cbHuCard, server.huXi[winner]);
        EXPECT_TRUE(analysis.wins);
        const tagHuCardInfo& info = d.HuCardInfo;
        EXPECT_EQ(info.huXiCount, analysis.handHuXi + server.huXi[winner]);
        EXPECT_EQ(info.eyeCard, analysis.eyeCard);
        ASSERT_EQ(info.weaveCount, analysis.handWeaves.size() + server.weaves[winner].size());
        for (size_t w = 0; w < analysis.handWeaves.size(); ++w)
            EXPECT_TRUE(sameWeave(info.weaves[w], analysis.handWeaves[w]));
        for (size_t w = 0; w < server.weaves[winner].size(); ++w)
            EXPECT_TRUE(sameWeave(info.weaves[analysis.handWeaves.size() + w], server.weaves[winner][w]));
        if (seatOf(winner) == VIEW_SEAT_ME) ++m_wonByPlayer;
    }

    // --- the player ------------------------------------------------------------------------

    void answer(int message)
    {
        switch (message) {
            case LM_GAME_START: table().sendLogicMessage(LOGIC_DEAL_OVER); break;
            case LM_MY_TURN: playACard(); break;
            case LM_OPERATE_NOTIFY: chooseAnOperation(); break;
            case LM_GAME_END:
            case LM_GAME_END_DRAW: m_handOver = true; break;
            default: break;
        }
    }

    template <class T>
    T pick(const std::vector<T>& choices)
    {
        return choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(m_rng)];
    }

    void playACard()
    {
        const std::vector<int> counts = countsOf(record().cbHandCardData, record().nCardCount[1]);
        std::vector<uint8_t> playable;
        for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index)
            if (counts[index] == 1 || counts[index] == 2) playable.push_back(indexToCard(index));
        ASSERT_FALSE(playable.empty());
        record().cbCurrentCard = pick(playable);
        table().sendLogicMessage(LOGIC_OUT_CARD);
        ++m_plays;
    }

    void chooseAnOperation()
    {
        const uint8_t codes = record().cbOperateCode;
        if ((codes & OPERATE_HU) && std::bernoulli_distribution(0.8)(m_rng)) {
            table().sendLogicMessage(LOGIC_HU);
            return;
        }
        std::vector<int> choices{LOGIC_PASS};
        if (codes & OPERATE_PENG) choices.push_back(LOGIC_PENG);
        if (codes & (OPERATE_CHI | 0x10)) choices.insert(choices.end(), 2, LOGIC_CHI);
        const int choice = pick(choices);
        if (choice == LOGIC_CHI) return chooseAChi();
        if (choice == LOGIC_PENG) ++m_pengs;
        table().sendLogicMessage(choice);
    }

    // The chain of the operation box: a chi, then for every copy of the card still held a
    // follow-up group, each picked from the options the hand leaves.
    void chooseAChi()
    {
        const CGameLogic rules;
        const uint8_t card = record().cbOperateCard;
        uint8_t counts[CARD_INDEX_COUNT] = {};
        rules.SwitchToCardIndex(record().cbHandCardData, static_cast<uint8_t>(record().nCardCount[1]), counts);
        uint8_t* request = record().cbOperateRequest;
        std::fill(request, request + 4, 0);
        request[1] = OPERATE_CHI;
        for (int box = 0; box < 3; ++box) {
            tagChiCardInfo options[MAX_CHI_OPTIONS] = {};
            const uint8_t found = rules.GetActionChiCard(counts, card, options);
            if (found == 0) break;
            const tagChiCardInfo& option = options[std::uniform_int_distribution<int>(0, found - 1)(m_rng)];
            request[box == 0 ? 0 : box + 1] = option.chiKind;
            if (!rules.RemoveCard(counts, option.cardData[0], 3)) break;
        }
        if (request[0] == 0) {
            table().sendLogicMessage(LOGIC_PASS);
            return;
        }
        if (request[2]) ++m_chiChains;
        ++m_chis;
        table().sendLogicMessage(LOGIC_CHI);
    }

    // Steps frames, answering the table, until `stop` holds for a message (which is then not
    // answered) or `hands` hands have ended. False when the time ran out first.
    bool play(int hands, const std::function<bool(int)>& stop = {}, int seconds = 600)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto frameStart = std::chrono::steady_clock::now();
            step();
            ++m_frames;
            if (testing::Test::HasFailure()) return false;
            for (int message : view().takeNew()) {
                if (stop && stop(message)) return true;
                answer(message);
            }
            if (m_handOver) {
                m_handOver = false;
                if (++m_hands == hands) return true;
                nextHand();
            }
            if (m_realTimeFrames)
                std::this_thread::sleep_until(frameStart + std::chrono::microseconds(1000000 / 30));
            else
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    zipai_server::ServerHost host;
    SentMessages m_sent;
    std::atomic<uint32_t> m_userId{0};
    Watcher m_watcher;
    std::mt19937 m_rng;
    bool m_dealt = false;
    bool m_firstCardTaken = false;
    bool m_handOver = false;
    int m_hands = 0;
    int m_checked = 0;
    int m_playScenes = 0;
    int m_won = 0;
    int m_wonByPlayer = 0;
    int m_drawn = 0;
    int m_plays = 0;
    int m_pengs = 0;
    int m_chis = 0;
    int m_chiChains = 0;
    int m_frames = 0;
    // Set where messages can be lost on the way (a broken connection).
    bool m_messagesMayBeLost = false;
    // Each frame takes its 1/30 s of real time, as on the device, rather than running ahead
    // of the server's clock.
    bool m_realTimeFrames = false;
};

}  // namespace tovtest
