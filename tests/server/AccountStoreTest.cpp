/*
 * Runs AccountStore on a database file and checks its rules for balances, stakes, rewards,
 * exchanges, registrations and sign-ins. Each fixture test opens its own store in SetUp, makes
 * accounts through create(), and sometimes edits or reads rows past the store with file.run and
 * file.number. Many checks keep a refusal, an empty result whose failed() is false, apart from a
 * storage failure, whose failed() is true and which leaves a log line. The last test works without
 * the fixture, because it prepares the file before a store opens it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <limits>

#include "DatabaseFile.h"
#include "LogLines.h"
#include "server/store/AccountStore.h"

using namespace zipai_server;

namespace {

// The ceiling for gold and coupons as the store reports them.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// For tests where only the name matters; the other fields keep their defaults.
NewAccount named(const std::string& name)
{
    NewAccount account;
    account.name = name;
    return account;
}

class AccountStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(store.open(file.path(), error)) << error;
        // Errors while opening come back through `error`; what the store logs from here on is
        // collected in `lines`.
        store.setLogger(lines.logger());
    }
    size_t storageErrorsLogged() const { return lines.containing("storage error in "); }
    uint32_t create(const std::string& name, int32_t gold = 1000, int32_t coupons = 10)
    {
        NewAccount a;
        a.name = name;
        a.credential = "d";
        a.gold = gold;
        a.coupons = coupons;
        // A new account is two hands away from its first gift box, which the gift box test counts
        // on.
        a.gamesToGiftBox = 2;
        uint32_t id = 0;
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void.
        EXPECT_EQ(store.createAccount(a, id), CreateResult::Created);
        return id;
    }
    // Members are destroyed in reverse order, so the store goes first, while the log and the file
    // it uses still exist.
    servertest::DatabaseFile file;
    servertest::LogLines lines;
    AccountStore store;
};

}  // namespace

TEST_F(AccountStoreTest, NamesAreUniqueAndTakenLiterally)
{
    // The quotes and the SQL inside the name must be stored as plain text: the lookups below need
    // both the table and the exact name.
    uint32_t id = create("o'brien\"; DROP TABLE accounts; --");
    EXPECT_GT(id, 10000u);
    NewAccount again;
    again.name = "o'brien\"; DROP TABLE accounts; --";
    uint32_t other = 0;
    EXPECT_EQ(store.createAccount(again, other), CreateResult::NameTaken);
    auto found = store.findByName(again.name);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->userId, id);
    // A lookup matches the whole name, not its beginning.
    EXPECT_FALSE(store.findByName("o'brien"));
}

TEST_F(AccountStoreTest, BalancesNeverGoBelowZero)
{
    uint32_t id = create("a", 100, 5);
    // One more than is held is refused, for gold and for coupons. Taking exactly 100 and 5
    // afterwards works only if the refused calls took nothing.
    EXPECT_FALSE(store.adjustBalance(id, -101, 0));
    EXPECT_FALSE(store.adjustBalance(id, 0, -6));
    auto balance = store.adjustBalance(id, -100, -5);
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->gold, 0);
    EXPECT_FALSE(store.adjustBalance(999999, 1, 0));
    uint32_t other = create("b", 0, 0);
    EXPECT_FALSE(store.transferGold(id, other, 1));
    EXPECT_TRUE(store.adjustBalance(id, 50, 0));
    // The balance returned is the giver's: 50 - 20 = 30.
    auto left = store.transferGold(id, other, 20);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->gold, 30);
    EXPECT_EQ(store.findById(other)->gold, 20);
}

TEST_F(AccountStoreTest, BalancesStayWithinWhatTheWireCarries)
{
    // Gold has room for 10 more and coupons for 1, so adding 11 or 2 oversteps by one.
    uint32_t nearLimit = create("near", kMax - 10, kMax - 1);
    uint32_t giver = create("giver", 1000, 0);
    EXPECT_FALSE(store.adjustBalance(nearLimit, 11, 0));
    EXPECT_FALSE(store.adjustBalance(nearLimit, 0, 2));
    // A present the receiver cannot hold moves nothing at all.
    EXPECT_FALSE(store.transferGold(giver, nearLimit, 11));
    EXPECT_EQ(store.findById(giver)->gold, 1000);
    ASSERT_TRUE(store.transferGold(giver, nearLimit, 10));
    EXPECT_EQ(store.findById(nearLimit)->gold, kMax);

    // Rewards are paid up to the limit, and the store says what really moved.
    EXPECT_EQ(store.claimRelief(nearLimit, 7, 2000).valueOr(-1), kMax);
    // Gold is already at the limit, so none of the 500 moves; coupons have room for just 1 of the
    // 5.
    HandRecord win;
    win.goldDelta = 500;
    win.couponDelta = 5;
    win.won = true;
    win.gamesPerBox = 3;
    auto hand = store.recordHand(nearLimit, win);
    ASSERT_TRUE(hand);
    EXPECT_EQ(hand->goldMoved, 0);
    EXPECT_EQ(hand->balance.coupons, kMax);

    // A balance an older build stored past the limit shows as the limit and is not lowered by
    // a gain.
    file.run("UPDATE accounts SET gold = 2147486000 WHERE user_id = " + std::to_string(nearLimit));
    EXPECT_EQ(store.findById(nearLimit)->gold, kMax);
    ASSERT_TRUE(store.recordHand(nearLimit, win));
    // Read straight from the table, since findById would show the limit even if the row had been
    // lowered.
    EXPECT_EQ(file.number("SELECT gold FROM accounts WHERE user_id = " + std::to_string(nearLimit)), 2147486000);
}

TEST_F(AccountStoreTest, TheStakeOfAHandCannotBeGivenAway)
{
    uint32_t player = create("player", 1000, 0);
    uint32_t friendId = create("friend", 1000, 0);
    // Holding the stake ties up all the gold the player has at that moment, here 1000, so not even
    // 1 can be given.
    EXPECT_EQ(store.holdStake(player).valueOr(-1), 1000);
    EXPECT_FALSE(store.transferGold(player, friendId, 1));
    // What comes in during the hand is his to give.
    ASSERT_TRUE(store.transferGold(friendId, player, 300));
    // Gold is now 1300 with 1000 held, which leaves exactly 300 to give.
    EXPECT_TRUE(store.transferGold(player, friendId, 300));
    EXPECT_FALSE(store.transferGold(player, friendId, 1));

    HandRecord loss;
    loss.goldDelta = -400;
    loss.gamesPerBox = 3;
    auto hand = store.recordHand(player, loss);
    ASSERT_TRUE(hand);
    EXPECT_EQ(hand->goldMoved, -400);
    EXPECT_EQ(hand->balance.gold, 600);
    EXPECT_TRUE(store.transferGold(player, friendId, 600));  // recorded: the stake is free

    EXPECT_TRUE(store.holdStake(friendId));
    // This call names no account and frees stakes without a hand being recorded; until then the
    // friend's gold is tied up.
    EXPECT_TRUE(store.releaseStakes());
    EXPECT_TRUE(store.transferGold(friendId, player, 100));
}

TEST_F(AccountStoreTest, ReliefOncePerDayAndAPhoneBoundOnce)
{
    uint32_t id = create("a", 0, 0);
    uint32_t other = create("b", 0, 0);
    // The second argument is the day: a second claim on day 100 is refused, and day 101 pays
    // again. The -1 from valueOr can never equal a real balance, so a refused claim fails the
    // comparison.
    EXPECT_EQ(store.claimRelief(id, 100, 2000).valueOr(-1), 2000);
    EXPECT_FALSE(store.claimRelief(id, 100, 2000));
    EXPECT_EQ(store.claimRelief(id, 101, 2000).valueOr(-1), 4000);

    int32_t gold = 0;
    EXPECT_EQ(store.bindPhone(id, "13800000000", 500, gold), BindResult::Bound);
    EXPECT_EQ(gold, 4500);
    // A bound account cannot take a second number, and a number belongs to one account. Neither
    // attempt pays, so the gold checked at the end is still 4000 + 500.
    EXPECT_EQ(store.bindPhone(id, "13900000000", 500, gold), BindResult::AlreadyBound);
    EXPECT_EQ(store.bindPhone(other, "13800000000", 500, gold), BindResult::NumberTaken);
    EXPECT_EQ(store.bindPhone(999999, "13700000000", 500, gold), BindResult::UnknownAccount);
    EXPECT_EQ(store.findById(id)->phone, "13800000000");
    EXPECT_EQ(store.findById(id)->gold, 4500);
    EXPECT_EQ(store.findById(other)->phone, "");
}

TEST_F(AccountStoreTest, HandsCountDownToAGiftBoxAndPayTheTask)
{
    uint32_t id = create("a", 100, 0);
    HandRecord hand;
    // The box countdown starts at 2 from create() and restarts at 3 once a box is won; the task
    // pays after every second hand.
    hand.gamesPerBox = 3;
    hand.handsPerTask = 2;
    hand.taskRewardGold = 200;
    hand.goldDelta = -150;  // loses more than he has
    hand.couponDelta = 2;
    auto first = store.recordHand(id, hand);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->balance.gold, 0);
    // The amount reported is what really moved: only 100 of the 150 could be lost.
    EXPECT_EQ(first->goldMoved, -100);
    EXPECT_EQ(first->taskRewardPaid, 0);
    EXPECT_FALSE(first->giftBoxWon);
    EXPECT_EQ(first->gamesToGiftBox, 1);
    hand.goldDelta = 40;
    hand.won = true;
    auto second = store.recordHand(id, hand);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->giftBoxWon);
    EXPECT_EQ(second->giftBoxes, 1);
    // The countdown went 2, 1, 0, won the box and was set back to gamesPerBox.
    EXPECT_EQ(second->gamesToGiftBox, 3);
    // The task reward is reported apart from the hand's own gold; together they make the balance 0
    // + 40 + 200 = 240.
    EXPECT_EQ(second->goldMoved, 40);
    EXPECT_EQ(second->taskRewardPaid, 200);
    EXPECT_EQ(second->balance.gold, 240);

    // One fragment of kind 3, which is the index read back from `fragments` below.
    const GiftReward fragment{GiftReward::Kind::Fragment, 1, 3};
    auto opened = store.openGiftBox(id, fragment);
    ASSERT_TRUE(opened);
    EXPECT_EQ(store.findById(id)->fragments[3], 1);
    // The only box is already spent, so this is a refusal and not a storage failure.
    auto none = store.openGiftBox(id, fragment);
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.failed());
    EXPECT_EQ(store.findById(id)->gamesWon, 1);
}

TEST_F(AccountStoreTest, ExchangeIsAllOrNothing)
{
    uint32_t id = create("a", 0, 100);
    ExchangeEntry entry;
    entry.kind = 3;
    entry.value = 150;
    entry.number = "12345";
    // The account has 100 coupons and 150 are asked for, so neither the balance nor the history
    // may change.
    EXPECT_FALSE(store.exchange(id, 150, 0, entry));
    EXPECT_TRUE(store.exchangeHistory(id, 50)->empty());
    entry.value = 100;
    auto balance = store.exchange(id, 100, 1000, entry);
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->coupons, 0);
    EXPECT_EQ(balance->gold, 1000);
    auto history = store.exchangeHistory(id, 50);
    ASSERT_EQ(history->size(), 1u);
    EXPECT_EQ((*history)[0].number, "12345");

    // Fragments pay the same way: too few spend nothing and record nothing.
    file.run("INSERT INTO fragments (user_id, kind, count) VALUES (" + std::to_string(id) + ", 3, 9)");
    entry.kind = 0;
    auto refused = store.exchangeFragments(id, 3, 10, entry);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.failed());
    // Kinds run from 0, so FRAGMENT_KINDS itself is the first value past the end.
    EXPECT_FALSE(store.exchangeFragments(id, FRAGMENT_KINDS, 1, entry)) << "no such fragment kind";
    EXPECT_EQ(store.exchangeHistory(id, 50)->size(), 1u);
    // Spending exactly what is held is allowed and leaves 0.
    auto left = store.exchangeFragments(id, 3, 9, entry);
    ASSERT_TRUE(left);
    EXPECT_EQ(*left, 0);
    EXPECT_EQ(store.findById(id)->fragments[3], 0);
    EXPECT_EQ(store.exchangeHistory(id, 50)->size(), 2u);
}

// A failing payment, as a broken disk would fail it, must leave the box and the hand untouched.
TEST_F(AccountStoreTest, AGiftBoxAndATaskRewardArePaidWithWhatTheyTake)
{
    uint32_t id = create("a", 1000, 0);
    file.run("UPDATE accounts SET gift_boxes = 2, games_to_gift_box = 5 WHERE user_id = " + std::to_string(id));
    // The trigger fails only updates that raise gold by exactly 300 (the box) or 200 (the task
    // reward). The hand's own 10 gets through first, so the store has something to undo. This
    // relies on the reward being a separate update: a single rise of 210 would not trip it.
    file.run(
        "CREATE TRIGGER broken_payment BEFORE UPDATE OF gold ON accounts "
        "WHEN NEW.gold - OLD.gold IN (300, 200) BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    auto opened = store.openGiftBox(id, {GiftReward::Kind::Gold, 300, 0});
    EXPECT_FALSE(opened);
    EXPECT_TRUE(opened.failed());
    EXPECT_EQ(store.findById(id)->giftBoxes, 2);

    HandRecord hand;
    hand.goldDelta = 10;
    hand.gamesPerBox = 5;
    hand.handsPerTask = 1;
    hand.taskRewardGold = 200;
    EXPECT_TRUE(store.recordHand(id, hand).failed());
    auto account = store.findById(id);
    // Still 1000 and not 1010: the hand's gold, its count and the box countdown are undone along
    // with the failed reward.
    EXPECT_EQ(account->gold, 1000);
    EXPECT_EQ(account->gamesPlayed, 0);
    EXPECT_EQ(account->gamesToGiftBox, 5);
    EXPECT_EQ(storageErrorsLogged(), 2u);
}

TEST_F(AccountStoreTest, AFullDiskIsAFailureNotARefusal)
{
    uint32_t id = create("a", 1000, 50);
    uint32_t other = create("b", 1000, 0);
    ExchangeEntry entry;
    struct Change {
        const char* name;
        bool failed;
    };
    std::vector<Change> changes;
    {
        // The outcomes are only collected while this object lives and are checked after its scope
        // has ended.
        servertest::FullDisk full;
        // A braced list is evaluated from left to right. The last entry passes the live `id` as
        // the output of createAccount, so the checks on `id` below also need a failed creation to
        // leave it alone.
        changes = {
            {"adjust", store.adjustBalance(id, 10, 0).failed()},
            {"transfer", store.transferGold(id, other, 10).failed()},
            {"stake", store.holdStake(id).failed()},
            {"hand", store.recordHand(id, HandRecord{}).failed()},
            {"relief", store.claimRelief(id, 5, 100).failed()},
            {"exchange", store.exchange(id, 10, 0, entry).failed()},
            {"account", store.createAccount(named("c"), id) == CreateResult::Failed},
        };
    }
    for (const Change& change : changes) EXPECT_TRUE(change.failed) << change.name;
    // At least one line per failed call; a call may log more than one.
    EXPECT_GE(storageErrorsLogged(), changes.size());
    // Nothing of it reached the file, and the store works again once there is room.
    EXPECT_EQ(store.findById(id)->gold, 1000);
    EXPECT_TRUE(store.transferGold(id, other, 10));
    // With room again, asking for more gold than is held is an ordinary refusal.
    EXPECT_FALSE(store.transferGold(id, other, 5000).failed());
}

TEST_F(AccountStoreTest, RegistrationsAreLimitedPerDeviceAndPerAddress)
{
    // Two accounts per device within a day and three per address within an hour, as the calls
    // below show.
    const RegistrationLimits limits{2, 3};
    const int64_t t0 = 1700000000;
    auto make = [&](const std::string& name, const std::string& device, const std::string& address, int64_t at) {
        NewAccount a;
        a.name = name;
        a.deviceId = device;
        a.address = address;
        a.createdAt = at;
        uint32_t id = 0;
        return store.createAccount(a, id, limits);
    };
    // Each call uses another address, so only the device limit can act. A day after t0 the first
    // account no longer counts and the one from t0 + 1 still does, which leaves room for one more.
    EXPECT_EQ(make("a1", "phone-1", "10.0.0.1", t0), CreateResult::Created);
    EXPECT_EQ(make("a2", "phone-1", "10.0.0.2", t0 + 1), CreateResult::Created);
    EXPECT_EQ(make("a3", "phone-1", "10.0.0.3", t0 + 2), CreateResult::TooManyFromDevice);
    EXPECT_EQ(make("a3", "phone-1", "10.0.0.3", t0 + 24 * 3600), CreateResult::Created);  // a day later
    // Here the devices differ instead, so only the address limit can act.
    EXPECT_EQ(make("b1", "phone-2", "10.0.0.9", t0), CreateResult::Created);
    EXPECT_EQ(make("b2", "phone-3", "10.0.0.9", t0), CreateResult::Created);
    EXPECT_EQ(make("b3", "phone-4", "10.0.0.9", t0), CreateResult::Created);
    EXPECT_EQ(make("b4", "phone-5", "10.0.0.9", t0 + 60), CreateResult::TooManyFromAddress);
    EXPECT_EQ(make("b4", "phone-5", "10.0.0.9", t0 + 3600), CreateResult::Created);  // an hour later
    // A client that sends no device id is limited by its address alone.
    EXPECT_EQ(make("c1", "", "10.0.0.7", t0), CreateResult::Created);
    EXPECT_EQ(make("c2", "", "10.0.0.8", t0), CreateResult::Created);
    EXPECT_EQ(make("c3", "", "10.0.0.6", t0), CreateResult::Created);
    // Neither limit is reached for this device and address, so the name decides the answer.
    EXPECT_EQ(make("c3", "phone-9", "10.0.0.6", t0), CreateResult::NameTaken);
}

TEST_F(AccountStoreTest, SignInsAreRememberedPerAddressForAWhile)
{
    uint32_t id = create("a");
    // The last argument is a cutoff: sign-ins older than it are dropped while this one is
    // recorded. With 0 nothing is dropped.
    ASSERT_TRUE(store.recordSignIn(id, "10.0.0.1", 1000, 0));
    EXPECT_TRUE(store.signedInFrom(id, "10.0.0.1", 900));
    // The third argument is the earliest time that counts, so a sign-in at 1000 is too old for
    // 1001. The limit is inclusive, as the final check with 5000 shows.
    EXPECT_FALSE(store.signedInFrom(id, "10.0.0.1", 1001));
    EXPECT_FALSE(store.signedInFrom(id, "10.0.0.2", 0));
    EXPECT_FALSE(store.signedInFrom(id + 1, "10.0.0.1", 0));
    ASSERT_TRUE(store.recordSignIn(id, "10.0.0.2", 5000, 2000));  // forgets the first
    EXPECT_FALSE(store.signedInFrom(id, "10.0.0.1", 0));
    EXPECT_TRUE(store.signedInFrom(id, "10.0.0.2", 5000));
}

TEST(AccountStoreFileTest, TheFileIsPrivateAndAnOlderOneIsUpgradedInPlace)
{
    servertest::DatabaseFile fresh;
    {
        AccountStore store;
        std::string error;
        ASSERT_TRUE(store.open(fresh.path(), error)) << error;
    }
    struct stat status {};
    ASSERT_EQ(::stat(fresh.path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // The tables of an older build, readable by everyone, with one account in them.
    servertest::DatabaseFile old;
    // The old `digest` column must come back as the account's credential after the upgrade.
    old.run(
        "CREATE TABLE accounts (user_id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, "
        "digest TEXT NOT NULL, face INTEGER NOT NULL, gender INTEGER NOT NULL, spreader TEXT NOT NULL, "
        "device_id TEXT NOT NULL, gold INTEGER NOT NULL, coupons INTEGER NOT NULL, phone TEXT NOT NULL DEFAULT '', "
        "phone_rewarded INTEGER NOT NULL DEFAULT 0, last_relief_day INTEGER NOT NULL DEFAULT -1, "
        "games_played INTEGER NOT NULL DEFAULT 0, games_won INTEGER NOT NULL DEFAULT 0, "
        "gift_boxes INTEGER NOT NULL DEFAULT 0, games_to_gift_box INTEGER NOT NULL DEFAULT 0);"
        "INSERT INTO accounts (name, digest, face, gender, spreader, device_id, gold, coupons) "
        "VALUES ('veteran', '0123456789abcdef0123456789abcdef', 1, 1, '', 'dev', 7000, 3);");
    // Open to all readers on purpose, so that opening the store has to narrow the mode to 0600.
    ASSERT_EQ(::chmod(old.path().c_str(), 0644), 0);
    AccountStore store;
    std::string error;
    ASSERT_TRUE(store.open(old.path(), error)) << error;
    ASSERT_EQ(::stat(old.path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    auto veteran = store.findByName("veteran");
    ASSERT_TRUE(veteran);
    EXPECT_EQ(veteran->gold, 7000);
    EXPECT_EQ(veteran->credential, "0123456789abcdef0123456789abcdef");
    // The old table has no column for a stake or an address, so these calls show that the upgraded
    // file supports the newer features. Even with limits of one each, the old account must not
    // count against the newcomer.
    EXPECT_EQ(store.holdStake(veteran->userId).valueOr(-1), 7000);
    uint32_t id = 0;
    EXPECT_EQ(store.createAccount(named("newcomer"), id, {1, 1}), CreateResult::Created);
}
