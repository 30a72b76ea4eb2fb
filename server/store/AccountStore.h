#pragma once
// The accounts of both servers in one SQLite file: balances, the phone binding, daily relief,
// gift-box progress, fragments, the exchange history and where each account signed in from.
// Every statement is prepared with bound parameters. Passwords are kept only as a salted slow
// hash of their digest (see Credentials.h); rows of older files may still hold the digest.
//
// Balances travel as signed 32-bit numbers, so no change pushes one past 2^31 - 1 or below
// zero: a transfer or an exchange that would is refused, a reward or a win is paid up to the
// limit and the store tells what really moved. A balance stored above the limit by an older
// build is shown as the limit.
//
// Every change of several rows runs in one transaction, so an interrupted one leaves nothing
// half done. A call that the database itself fails (disk full, file read-only, locked) is
// logged and answered as a failure, which the servers report as a storage error, never as a
// refusal.
//
// One store is shared by the login server and the game server, which run on different
// threads, so every call takes the store's lock.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/LoginProtocol.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zipai_server {

constexpr size_t FRAGMENT_KINDS = protocol::DEBRIS_KINDS;

struct Account {
    uint32_t userId = 0;
    std::string name;  // UTF-8
    std::string credential;  // the hash of the password's digest (or, in an old row, the digest)
    uint16_t faceId = 0;
    uint8_t gender = 0;
    std::string spreader;
    std::string deviceId;
    int32_t gold = 0;
    int32_t coupons = 0;
    int32_t heldGold = 0;  // the stake of a hand being played, which cannot be given away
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
    std::string credential;
    uint16_t faceId = 0;
    uint8_t gender = 0;
    std::string spreader;
    std::string deviceId;
    std::string address;  // the peer address it was registered from
    int64_t createdAt = 0;  // seconds since 1970
    int32_t gold = 0;
    int32_t coupons = 0;
    int32_t gamesToGiftBox = 0;
};

// How many accounts one device and one peer address may create; 0 for no limit.
struct RegistrationLimits {
    size_t perDevicePerDay = 0;
    size_t perAddressPerHour = 0;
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

// The answer of a store call: a value, a refusal by the call's own rule (an unknown account,
// too little gold, nothing to take), or a failure of the database itself.
template <class T>
class StoreResult {
public:
    StoreResult(T value) : m_value(std::move(value)) {}
    static StoreResult refusal() { return StoreResult(false); }
    static StoreResult failure() { return StoreResult(true); }

    explicit operator bool() const { return m_value.has_value(); }
    bool failed() const { return m_failed; }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return &*m_value; }
    T valueOr(T fallback) const { return m_value.value_or(std::move(fallback)); }

private:
    explicit StoreResult(bool failed) : m_failed(failed) {}
    std::optional<T> m_value;
    bool m_failed = false;
};

enum class CreateResult { Created, NameTaken, TooManyFromDevice, TooManyFromAddress, Failed };
enum class BindResult { Bound, AlreadyBound, NumberTaken, UnknownAccount, Failed };

// What one played hand changed for a player.
struct HandRecord {
    int32_t goldDelta = 0;
    int32_t couponDelta = 0;
    bool won = false;
    int32_t gamesPerBox = 0;  // the gift-box countdown restarts here
    int32_t handsPerTask = 0;  // every this many hands pay the task reward; 0: no task
    int32_t taskRewardGold = 0;
};

struct HandOutcome {
    Balance balance;
    int32_t goldMoved = 0;  // the gold the hand really moved, the task reward aside
    int32_t taskRewardPaid = 0;  // 0 when this hand completed no task
    bool giftBoxWon = false;
    int32_t giftBoxes = 0;
    int32_t gamesToGiftBox = 0;
    int32_t gamesPlayed = 0;
};

struct GiftReward {
    enum class Kind { Coupons, Gold, Fragment } kind = Kind::Coupons;
    int32_t amount = 0;
    size_t fragment = 0;
};

struct GiftOutcome {
    Balance balance;
    int32_t paid = 0;  // what the box really paid (a balance at its limit takes less)
};

class AccountStore {
public:
    using Logger = std::function<void(const std::string&)>;

    AccountStore();
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // Opens (creating when missing, readable by its owner only) the database at `path`, and
    // brings an older file's tables up to date; ":memory:" gives a private one.
    bool open(const std::string& path, std::string& error);
    // Where storage errors are told; any thread may call it. None when empty.
    void setLogger(Logger logger);

    CreateResult createAccount(const NewAccount& account, uint32_t& userId, const RegistrationLimits& limits = {});
    // Whether `createAccount` would refuse for the limits alone (checked again when creating).
    CreateResult registrationAllowed(const NewAccount& account, const RegistrationLimits& limits);
    StoreResult<Account> findByName(const std::string& name);
    StoreResult<Account> findById(uint32_t userId);
    bool setCredential(uint32_t userId, const std::string& credential);

    // Remembers that `address` proved the account's password at `now`; sign-ins older than
    // `forgetBefore` are dropped.
    bool recordSignIn(uint32_t userId, const std::string& address, int64_t now, int64_t forgetBefore);
    bool signedInFrom(uint32_t userId, const std::string& address, int64_t since);

    // Adds the deltas unless a balance would leave its range or the gold fall below the stake
    // held; the new balance.
    StoreResult<Balance> adjustBalance(uint32_t userId, int32_t goldDelta, int32_t couponDelta);
    // Moves gold from one account to another, all or nothing; the sender's new balance.
    StoreResult<Balance> transferGold(uint32_t fromUserId, uint32_t toUserId, int32_t amount);

    // Binds a phone to an account that has none, with a number no other account has, and pays
    // `reward` the first time; `gold` is the new gold.
    BindResult bindPhone(uint32_t userId, const std::string& phone, int32_t reward, int32_t& gold);

    // Grants `amount` when this is the first claim of `day`; the new gold.
    StoreResult<int32_t> claimRelief(uint32_t userId, int64_t day, int32_t amount);

    // Holds the player's whole gold as the stake of the hand about to start: until the hand is
    // recorded none of it can be given away. The gold held, read fresh from the database.
    StoreResult<int32_t> holdStake(uint32_t userId);
    // Frees the stake of a hand that could not be recorded.
    bool releaseStake(uint32_t userId);
    // A game server that starts has no hand under way: every stake is free again.
    bool releaseStakes();
    // Settles one played hand: balances, counters, the gift-box countdown (a box is won when
    // it reaches zero), the task reward, and the stake released, in one transaction.
    StoreResult<HandOutcome> recordHand(uint32_t userId, const HandRecord& hand);

    // Takes one waiting gift box and pays its reward, both or neither; refused without a box.
    StoreResult<GiftOutcome> openGiftBox(uint32_t userId, const GiftReward& reward);

    // Spends coupons (and gains gold) and records the exchange, all or nothing.
    StoreResult<Balance> exchange(uint32_t userId, int32_t couponCost, int32_t goldGain, const ExchangeEntry& entry);
    // Spends `count` fragments of kind `fragment` and records the exchange, all or nothing;
    // refused when the account holds fewer. The fragments of that kind left.
    StoreResult<int32_t> exchangeFragments(uint32_t userId, size_t fragment, int32_t count, const ExchangeEntry& entry);
    StoreResult<std::vector<ExchangeEntry>> exchangeHistory(uint32_t userId, size_t limit);

private:
    class Statement;
    struct PreparedStatement {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    bool execute(const char* sql);
    bool upgradeSchema();
    bool fail(const char* operation);
    template <class Body>
    auto inTransaction(const char* operation, Body&& body) -> decltype(body());
    StoreResult<Account> findWhere(const char* where, const std::string* text, uint32_t id);
    StoreResult<Balance> balanceLocked(uint32_t userId);
    // Runs an update of one account's row, then reads its gold; refused when no row changed.
    StoreResult<int32_t> goldAfter(Statement& update, const char* operation, uint32_t userId);
    StoreResult<Balance> adjustLocked(uint32_t userId, int64_t goldDelta, int64_t couponDelta);
    StoreResult<int32_t> payLocked(uint32_t userId, const char* column, int64_t amount);
    CreateResult limitsLocked(const NewAccount& account, const RegistrationLimits& limits);
    bool recordExchangeLocked(uint32_t userId, const ExchangeEntry& entry);

    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, PreparedStatement> m_prepared;  // by text, see Statement
    std::mutex m_loggerMutex;
    Logger m_logger;
};

}  // namespace zipai_server
