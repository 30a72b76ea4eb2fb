#include <gtest/gtest.h>

#include "server/store/AccountStore.h"

using namespace zipai_server;

namespace {

class AccountStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(store.open(":memory:", error)) << error;
    }
    uint32_t create(const std::string& name, int32_t gold = 1000, int32_t coupons = 10)
    {
        NewAccount a;
        a.name = name;
        a.digest = "d";
        a.gold = gold;
        a.coupons = coupons;
        a.gamesToGiftBox = 2;
        uint32_t id = 0;
        EXPECT_EQ(store.createAccount(a, id), CreateResult::Created);
        return id;
    }
    AccountStore store;
};

}  // namespace

TEST_F(AccountStoreTest, NamesAreUniqueAndTakenLiterally)
{
    uint32_t id = create("o'brien\"; DROP TABLE accounts; --");
    EXPECT_GT(id, 10000u);
    NewAccount again;
    again.name = "o'brien\"; DROP TABLE accounts; --";
    uint32_t other = 0;
    EXPECT_EQ(store.createAccount(again, other), CreateResult::NameTaken);
    auto found = store.findByName(again.name);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->userId, id);
    EXPECT_FALSE(store.findByName("o'brien"));
}

TEST_F(AccountStoreTest, BalancesNeverGoBelowZero)
{
    uint32_t id = create("a", 100, 5);
    EXPECT_FALSE(store.adjustBalance(id, -101, 0));
    EXPECT_FALSE(store.adjustBalance(id, 0, -6));
    auto balance = store.adjustBalance(id, -100, -5);
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->gold, 0);
    EXPECT_FALSE(store.adjustBalance(999999, 1, 0));
    uint32_t other = create("b", 0, 0);
    EXPECT_FALSE(store.transferGold(id, other, 1));
    EXPECT_TRUE(store.adjustBalance(id, 50, 0));
    auto left = store.transferGold(id, other, 20);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->gold, 30);
    EXPECT_EQ(store.findById(other)->gold, 20);
}

TEST_F(AccountStoreTest, ReliefOncePerDayAndPhoneRewardOncePerAccount)
{
    uint32_t id = create("a", 0, 0);
    EXPECT_EQ(store.claimRelief(id, 100, 2000).value_or(-1), 2000);
    EXPECT_FALSE(store.claimRelief(id, 100, 2000));
    EXPECT_EQ(store.claimRelief(id, 101, 2000).value_or(-1), 4000);

    bool rewarded = false;
    EXPECT_EQ(store.bindPhone(id, "13800000000", 500, rewarded).value_or(-1), 4500);
    EXPECT_TRUE(rewarded);
    EXPECT_EQ(store.bindPhone(id, "13900000000", 500, rewarded).value_or(-1), 4500);
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(store.findById(id)->phone, "13900000000");
}

TEST_F(AccountStoreTest, HandsCountDownToAGiftBox)
{
    uint32_t id = create("a", 100, 0);
    auto first = store.recordHand(id, -150, 2, false, 3);  // loses more than he has
    ASSERT_TRUE(first);
    EXPECT_EQ(first->balance.gold, 0);
    EXPECT_FALSE(first->giftBoxWon);
    EXPECT_EQ(first->gamesToGiftBox, 1);
    auto second = store.recordHand(id, 40, 0, true, 3);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->giftBoxWon);
    EXPECT_EQ(second->giftBoxes, 1);
    EXPECT_EQ(second->gamesToGiftBox, 3);
    EXPECT_TRUE(store.takeGiftBox(id));
    EXPECT_FALSE(store.takeGiftBox(id));
    EXPECT_EQ(store.findById(id)->gamesWon, 1);
}

TEST_F(AccountStoreTest, ExchangeIsAllOrNothing)
{
    uint32_t id = create("a", 0, 100);
    ExchangeEntry entry;
    entry.kind = 3;
    entry.value = 150;
    entry.number = "12345";
    EXPECT_FALSE(store.exchange(id, 150, 0, entry));
    EXPECT_TRUE(store.exchangeHistory(id, 50).empty());
    entry.value = 100;
    auto balance = store.exchange(id, 100, 1000, entry);
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->coupons, 0);
    EXPECT_EQ(balance->gold, 1000);
    auto history = store.exchangeHistory(id, 50);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].number, "12345");
    EXPECT_TRUE(store.addFragment(id, 3, 2));
    EXPECT_TRUE(store.addFragment(id, 3, 1));
    EXPECT_FALSE(store.addFragment(id, 11, 1));
    EXPECT_EQ(store.findById(id)->fragments[3], 3);
}
