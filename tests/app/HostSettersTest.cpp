/*
 * Checks the functions through which the host app hands text settings to the game and asks it to
 * exit. The setter tests call a function with C strings and read the result back from the shared
 * EntityMgr, or from a LogCapture where the log line is the result. The exit test registers an
 * observer with the notification centre and calls exitView() from two threads to tell immediate
 * from queued delivery. Since EntityMgr outlives a single test, the fixture puts known values into
 * the fields whose old content matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/HostSetters.h"
#include "core/EntityMgr.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/NotificationCenter.h"

namespace {

using Pieces = std::vector<std::string>;

EntityMgr& manager() { return *EntityMgr::instance(); }

// The old values are there to be noticed: a setter that replaces must make "left over" disappear,
// and one that appends must be given a cleared list first.
class HostSettersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager().m_vecUserInfo = {"left over"};
        manager().m_vecLevelStandard = {"left over"};
        manager().m_vecDangweiStandard = {"left over"};
        manager().m_bAutoLogin = false;
        manager().m_bSoundOn = true;
    }
};

class SignOutObserver : public engine::Ref {
public:
    void onSignOut(engine::Ref* object)
    {
        // A null object is recorded as -1, so a notification without its record cannot pass for a
        // confirmed one, which is 1.
        confirms.push_back(object ? static_cast<tagSigOutObj*>(object)->cbConfirm : -1);
    }
    std::vector<int> confirms;
};

}  // namespace

TEST_F(HostSettersTest, DeviceFactsReplaceTheStoredStrings)
{
    setVersion("1.0.3");
    setVersion("1.0.4");
    setSpreader("channel-7");
    setDeviceId("ab:cd:ef");
    EXPECT_EQ(manager().m_strVersion, "1.0.4");
    EXPECT_EQ(manager().m_strSpreader, "channel-7");
    EXPECT_EQ(manager().m_strDeviceId, "ab:cd:ef");
    // Null is accepted and stored as an empty string, wiping the earlier id.
    setDeviceId(nullptr);
    EXPECT_EQ(manager().m_strDeviceId, "");
}

TEST_F(HostSettersTest, StandardListsAreClearedThenSplitOnTheDelimiterKeepingEmptyPieces)
{
    const struct {
        const char* text;
        Pieces pieces;
    } cases[] = {
        {"100?200?300", {"100", "200", "300"}}, {"100??300", {"100", "", "300"}}, {"", {""}},
        {"100?200?", {"100", "200", ""}},       {" a ? b", {" a ", " b"}},  // pieces are not trimmed
    };
    for (const auto& c : cases) {
        setLevelStandart(c.text);
        EXPECT_EQ(manager().m_vecLevelStandard, c.pieces) << c.text;
        setDangweiStandart(c.text);
        EXPECT_EQ(manager().m_vecDangweiStandard, c.pieces) << c.text;
    }
}

TEST_F(HostSettersTest, UserInfoAndUserNameAppend)
{
    // These setters append, so the fixture's entry has to go before the whole list can be
    // compared.
    manager().m_vecUserInfo.clear();
    setUserInfo("alice?bob");
    setUserInfo("carol");
    // A user name is one entry even with a '?' in it; only setUserInfo splits.
    setUserName("dave?eve");
    EXPECT_EQ(manager().m_vecUserInfo, (Pieces{"alice", "bob", "carol", "dave?eve"}));
}

TEST_F(HostSettersTest, LoginReplacesTheUserListAndSetsAutoLoginOnlyForAText)
{
    engine::LogCapture log;
    setLogin("alice?bob");
    EXPECT_EQ(manager().m_vecUserInfo, (Pieces{"alice", "bob"}));
    EXPECT_TRUE(manager().m_bAutoLogin);
    EXPECT_EQ(log.count("useinfo alice?bob"), 1u);

    // Unlike the standard lists, an empty login leaves no entry at all, not one empty piece, and
    // turns automatic login off again.
    setLogin("");
    EXPECT_TRUE(manager().m_vecUserInfo.empty());
    EXPECT_FALSE(manager().m_bAutoLogin);
    EXPECT_EQ(log.count("network shut3"), 1u);
}

TEST_F(HostSettersTest, MusicIsOnForAnyNonZeroNumber)
{
    const struct {
        const char* text;
        bool on;
    } cases[] = {{"0", false}, {"abc", false}, {"2", true},    {"1", true},     {"-1", true},
                 {"", false},  {" 3x", true},  {"0x5", false}, {nullptr, false}};
    for (const auto& c : cases) {
        // Starting from the opposite value means a setter that writes nothing fails in each case.
        manager().m_bSoundOn = !c.on;
        setMusic(c.text);
        EXPECT_EQ(manager().m_bSoundOn, c.on) << (c.text ? c.text : "(null)");
    }
}

TEST_F(HostSettersTest, GoldEggsReadsADecimalAndSaturatesInsteadOfOverflowing)
{
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"42", 42},
                 {"-7", -7},
                 {"12abc", 12},
                 {"abc", 0},
                 {"99999999999999999999", INT32_MAX},
                 {"-99999999999", INT32_MIN}};
    for (const auto& c : cases) {
        // Reading stops at the first non-digit, so "12abc" gives 12, while numbers beyond 32 bits
        // end at the nearest limit and do not wrap.
        setGoldEggs(c.text);
        EXPECT_EQ(manager().m_lGoldEggs, c.value) << c.text;
    }
}

TEST_F(HostSettersTest, SettersLogWhatTheyWereGiven)
{
    engine::LogCapture log;
    setMusic("1");
    setDangweiStandart("a?b");
    setPackageName("com.vy7.tov");
    EXPECT_EQ(log.count("music 1"), 1u);
    EXPECT_EQ(log.count("base a?b"), 1u);
    EXPECT_EQ(log.count("packageName: com.vy7.tov"), 1u);
}

TEST(ExitViewTest, PostsAConfirmedSignOutOnTheMainThread)
{
    SignOutObserver table;
    auto& centre = engine::NotificationCenter::instance();
    centre.addObserver(&table, &SignOutObserver::onSignOut, notice::MSG_UI_ANS_SIGOUT);
    engine::LogCapture log;

    // On this thread the notification arrives before exitView() returns, so no queue has to be run
    // first.
    exitView();
    EXPECT_EQ(table.confirms, (std::vector<int>{1}));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("exitView1"), std::string::npos);
    EXPECT_NE(lines[1].find("exitView2"), std::string::npos);

    // Called from the host's own thread, the request waits for the main thread's next frame.
    std::thread host([] { exitView(); });
    // Joining first guarantees that the request has been queued, so the count of 1 shows it is
    // waiting and not merely late.
    host.join();
    EXPECT_EQ(table.confirms.size(), 1u);
    engine::MainThreadQueue::instance().runPending();
    EXPECT_EQ(table.confirms, (std::vector<int>{1, 1}));

    // The observer is a local object and the centre is shared, so it must be taken off before it
    // goes out of scope.
    centre.removeObserver(&table, notice::MSG_UI_ANS_SIGOUT);
}
