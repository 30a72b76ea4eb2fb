#pragma once
// The accounts of both servers in one SQLite file: balances, the phone binding, daily relief,
// gift-box progress, fragments and the exchange history. Every statement is prepared with
// bound parameters. Passwords are kept only as their MD5 digest text.
//
// One store is shared by the login server and the game server, which run on different
// threads, so every call takes the store's lock; multi-step changes run in a transaction.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "protocol/LoginProtocol.h"

struct sqlite3;

namespace zipai_server {

constexpr size_t FRAGMENT_KINDS = protocol::DEBRIS_KINDS;

struct Account {
    uint32_t userId = 0;
    std::string name;  // UTF-8
    std::string digest;  // MD5 text of the password
    uint16_t faceId = 0;
    uint8_t gender = 0;
    std::string spreader;
    std::string deviceId;
    int32_t gold = 0;
    int32_t coupons = 0;
    std::string phone;
    bool phoneRewarded = false;
    int64_t lastReliefDay = -1;  // days since 1970 of the last relief grant
    int32_t gamesPlayed = 0;
    int32_t gamesWon = 0;
    int32_t giftBoxes = 0;  // boxes won and not yet opened
    int32_t gamesToGiftBox = 0;  // hands left before the next box
    std::array<int32_t, FRAGMENT_KINDS> fragments{};
};

struct NewAccount {
    std::string name;
    std::string digest;
    uint16_t faceId = 0;
    uint8_t gender = 0;
    std::string spreader;
    std::string deviceId;
    int32_t gold = 0;
    int32_t coupons = 0;
    int32_t gamesToGiftBox = 0;
};

struct ExchangeEntry {
    uint32_t id = 0;
    uint8_t kind = 0;
    int32_t value = 0;
    uint32_t amount = 0;
    uint32_t time = 0;
    std::string number;
    uint8_t status = 0;
};

struct Balance {
    int32_t gold = 0;
    int32_t coupons = 0;
};

enum class CreateResult { Created, NameTaken, Failed };

class AccountStore {
public:
    AccountStore();
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // Opens (creating when missing) the database at `path`; ":memory:" gives a private one.
    bool open(const std::string& path, std::string& error);

    CreateResult createAccount(const NewAccount& account, uint32_t& userId);
    std::optional<Account> findByName(const std::string& name);
    std::optional<Account> findById(uint32_t userId);
    bool setDigest(uint32_t userId, const std::string& digest);

    // Adds the deltas unless either balance would go below zero; the new balance, or nothing
    // when refused or the account is unknown.
    std::optional<Balance> adjustBalance(uint32_t userId, int32_t goldDelta, int32_t couponDelta);
    // Moves gold from one account to another in one transaction.
    std::optional<Balance> transferGold(uint32_t fromUserId, uint32_t toUserId, int32_t amount);

    // Binds the phone; the reward is paid the first time an account binds. The new gold.
    std::optional<int32_t> bindPhone(uint32_t userId, const std::string& phone, int32_t reward, bool& rewarded);

    // Grants `amount` when this is the first claim of `day`; the new gold, or nothing.
    std::optional<int32_t> claimRelief(uint32_t userId, int64_t day, int32_t amount);

    // Settles one played hand: balances, counters and the gift-box countdown (a box is won
    // when the countdown reaches zero, and it restarts at `gamesPerBox`).
    struct HandOutcome {
        Balance balance;
        bool giftBoxWon = false;
        int32_t giftBoxes = 0;
        int32_t gamesToGiftBox = 0;
        int32_t gamesPlayed = 0;
    };
    std::optional<HandOutcome> recordHand(uint32_t userId, int32_t goldDelta, int32_t couponDelta, bool won,
                                          int32_t gamesPerBox);

    // Takes one waiting gift box; false when there is none.
    bool takeGiftBox(uint32_t userId);
    bool addFragment(uint32_t userId, size_t kind, int32_t count);

    // Spends coupons (and gains gold) and records the exchange, all or nothing.
    std::optional<Balance> exchange(uint32_t userId, int32_t couponCost, int32_t goldGain, const ExchangeEntry& entry);
    std::vector<ExchangeEntry> exchangeHistory(uint32_t userId, size_t limit);

private:
    class Statement;
    bool execute(const char* sql);
    std::optional<Account> findWhere(const char* sql, const std::string* text, uint32_t id);
    std::optional<Balance> adjustLocked(uint32_t userId, int32_t goldDelta, int32_t couponDelta);

    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
};

}  // namespace zipai_server
