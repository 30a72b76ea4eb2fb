#include "server/store/AccountStore.h"

#include <sqlite3.h>

namespace zipai_server {

// A prepared statement with bound parameters; finalised when it goes out of scope.
class AccountStore::Statement {
public:
    Statement(sqlite3* db, const char* sql) { m_ok = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int64_t value)
    {
        if (m_ok) m_ok = sqlite3_bind_int64(m_stmt, ++m_index, value) == SQLITE_OK;
        return *this;
    }
    Statement& bind(const std::string& value)
    {
        if (m_ok)
            m_ok = sqlite3_bind_text(m_stmt, ++m_index, value.data(), static_cast<int>(value.size()),
                                     SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    // True while a row is available.
    bool step()
    {
        if (!m_ok) return false;
        int result = sqlite3_step(m_stmt);
        if (result == SQLITE_ROW) return true;
        m_ok = result == SQLITE_DONE;
        return false;
    }
    bool run()
    {
        step();
        return m_ok;
    }
    int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::string text(int column) const
    {
        const unsigned char* value = sqlite3_column_text(m_stmt, column);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
    }
    bool ok() const { return m_ok; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_index = 0;
    bool m_ok = false;
};

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  user_id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE,
  digest TEXT NOT NULL,
  face INTEGER NOT NULL,
  gender INTEGER NOT NULL,
  spreader TEXT NOT NULL,
  device_id TEXT NOT NULL,
  gold INTEGER NOT NULL,
  coupons INTEGER NOT NULL,
  phone TEXT NOT NULL DEFAULT '',
  phone_rewarded INTEGER NOT NULL DEFAULT 0,
  last_relief_day INTEGER NOT NULL DEFAULT -1,
  games_played INTEGER NOT NULL DEFAULT 0,
  games_won INTEGER NOT NULL DEFAULT 0,
  gift_boxes INTEGER NOT NULL DEFAULT 0,
  games_to_gift_box INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS fragments (
  user_id INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY (user_id, kind)
);
CREATE TABLE IF NOT EXISTS exchanges (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  value INTEGER NOT NULL,
  amount INTEGER NOT NULL,
  time INTEGER NOT NULL,
  number TEXT NOT NULL,
  status INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS exchanges_by_user ON exchanges (user_id, id);
)sql";

// User ids start at 10001 so that they never look like small counters on screen.
constexpr const char* kFirstUserId =
    "INSERT INTO sqlite_sequence (name, seq) SELECT 'accounts', 10000 "
    "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'accounts')";

constexpr const char* kAccountColumns =
    "SELECT user_id, name, digest, face, gender, spreader, device_id, gold, coupons, phone, phone_rewarded, "
    "last_relief_day, games_played, games_won, gift_boxes, games_to_gift_box FROM accounts ";

// Runs `body` inside a transaction, committing when it returns true.
template <class Body>
auto inTransaction(sqlite3* db, Body&& body) -> decltype(body())
{
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    auto result = body();
    sqlite3_exec(db, result ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
}

}  // namespace

AccountStore::AccountStore() = default;

AccountStore::~AccountStore()
{
    if (m_db) sqlite3_close(m_db);
}

bool AccountStore::execute(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool AccountStore::open(const std::string& path, std::string& error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = m_db ? sqlite3_errmsg(m_db) : "cannot open the database";
        if (m_db) sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(m_db, 2000);
    if (!execute(kSchema) || !execute(kFirstUserId)) {
        error = sqlite3_errmsg(m_db);
        return false;
    }
    return true;
}

CreateResult AccountStore::createAccount(const NewAccount& a, uint32_t& userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement taken(m_db, "SELECT 1 FROM accounts WHERE name = ?");
    if (taken.bind(a.name).step()) return CreateResult::NameTaken;
    Statement insert(m_db,
                     "INSERT INTO accounts (name, digest, face, gender, spreader, device_id, gold, coupons, "
                     "games_to_gift_box) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(a.name).bind(a.digest).bind(a.faceId).bind(a.gender).bind(a.spreader).bind(a.deviceId);
    insert.bind(a.gold).bind(a.coupons).bind(a.gamesToGiftBox);
    if (!insert.run()) return CreateResult::Failed;
    userId = static_cast<uint32_t>(sqlite3_last_insert_rowid(m_db));
    return CreateResult::Created;
}

std::optional<Account> AccountStore::findWhere(const char* where, const std::string* text, uint32_t id)
{
    Statement query(m_db, (std::string(kAccountColumns) + where).c_str());
    if (text)
        query.bind(*text);
    else
        query.bind(id);
    if (!query.step()) return std::nullopt;
    Account a;
    a.userId = static_cast<uint32_t>(query.integer(0));
    a.name = query.text(1);
    a.digest = query.text(2);
    a.faceId = static_cast<uint16_t>(query.integer(3));
    a.gender = static_cast<uint8_t>(query.integer(4));
    a.spreader = query.text(5);
    a.deviceId = query.text(6);
    a.gold = static_cast<int32_t>(query.integer(7));
    a.coupons = static_cast<int32_t>(query.integer(8));
    a.phone = query.text(9);
    a.phoneRewarded = query.integer(10) != 0;
    a.lastReliefDay = query.integer(11);
    a.gamesPlayed = static_cast<int32_t>(query.integer(12));
    a.gamesWon = static_cast<int32_t>(query.integer(13));
    a.giftBoxes = static_cast<int32_t>(query.integer(14));
    a.gamesToGiftBox = static_cast<int32_t>(query.integer(15));
    Statement fragments(m_db, "SELECT kind, count FROM fragments WHERE user_id = ?");
    fragments.bind(a.userId);
    while (fragments.step()) {
        int64_t kind = fragments.integer(0);
        if (kind >= 0 && kind < static_cast<int64_t>(FRAGMENT_KINDS))
            a.fragments[static_cast<size_t>(kind)] = static_cast<int32_t>(fragments.integer(1));
    }
    return a;
}

std::optional<Account> AccountStore::findByName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return findWhere("WHERE name = ?", &name, 0);
}

std::optional<Account> AccountStore::findById(uint32_t userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return findWhere("WHERE user_id = ?", nullptr, userId);
}

bool AccountStore::setDigest(uint32_t userId, const std::string& digest)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement update(m_db, "UPDATE accounts SET digest = ? WHERE user_id = ?");
    return update.bind(digest).bind(userId).run() && sqlite3_changes(m_db) == 1;
}

std::optional<Balance> AccountStore::adjustLocked(uint32_t userId, int32_t goldDelta, int32_t couponDelta)
{
    Statement update(m_db,
                     "UPDATE accounts SET gold = gold + ?1, coupons = coupons + ?2 "
                     "WHERE user_id = ?3 AND gold + ?1 >= 0 AND coupons + ?2 >= 0");
    if (!update.bind(goldDelta).bind(couponDelta).bind(userId).run() || sqlite3_changes(m_db) != 1) return std::nullopt;
    Statement query(m_db, "SELECT gold, coupons FROM accounts WHERE user_id = ?");
    if (!query.bind(userId).step()) return std::nullopt;
    return Balance{static_cast<int32_t>(query.integer(0)), static_cast<int32_t>(query.integer(1))};
}

std::optional<Balance> AccountStore::adjustBalance(uint32_t userId, int32_t goldDelta, int32_t couponDelta)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return adjustLocked(userId, goldDelta, couponDelta);
}

std::optional<Balance> AccountStore::transferGold(uint32_t fromUserId, uint32_t toUserId, int32_t amount)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (amount <= 0 || fromUserId == toUserId) return std::nullopt;
    return inTransaction(m_db, [&]() -> std::optional<Balance> {
        auto from = adjustLocked(fromUserId, -amount, 0);
        if (!from || !adjustLocked(toUserId, amount, 0)) return std::nullopt;
        return from;
    });
}

std::optional<int32_t> AccountStore::bindPhone(uint32_t userId, const std::string& phone, int32_t reward,
                                               bool& rewarded)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return inTransaction(m_db, [&]() -> std::optional<int32_t> {
        Statement query(m_db, "SELECT phone_rewarded FROM accounts WHERE user_id = ?");
        if (!query.bind(userId).step()) return std::nullopt;
        rewarded = query.integer(0) == 0;
        Statement update(m_db, "UPDATE accounts SET phone = ?, phone_rewarded = 1, gold = gold + ? WHERE user_id = ?");
        if (!update.bind(phone).bind(rewarded ? reward : 0).bind(userId).run()) return std::nullopt;
        Statement gold(m_db, "SELECT gold FROM accounts WHERE user_id = ?");
        if (!gold.bind(userId).step()) return std::nullopt;
        return static_cast<int32_t>(gold.integer(0));
    });
}

std::optional<int32_t> AccountStore::claimRelief(uint32_t userId, int64_t day, int32_t amount)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement update(
        m_db, "UPDATE accounts SET gold = gold + ?, last_relief_day = ? WHERE user_id = ? AND last_relief_day < ?");
    if (!update.bind(amount).bind(day).bind(userId).bind(day).run() || sqlite3_changes(m_db) != 1) return std::nullopt;
    Statement gold(m_db, "SELECT gold FROM accounts WHERE user_id = ?");
    if (!gold.bind(userId).step()) return std::nullopt;
    return static_cast<int32_t>(gold.integer(0));
}

std::optional<AccountStore::HandOutcome> AccountStore::recordHand(uint32_t userId, int32_t goldDelta,
                                                                  int32_t couponDelta, bool won, int32_t gamesPerBox)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return inTransaction(m_db, [&]() -> std::optional<HandOutcome> {
        // Gold never goes below zero: the table caps what a player can lose at his gold.
        Statement update(m_db,
                         "UPDATE accounts SET gold = MAX(gold + ?1, 0), coupons = MAX(coupons + ?2, 0), "
                         "games_played = games_played + 1, games_won = games_won + ?3, "
                         "games_to_gift_box = games_to_gift_box - 1 WHERE user_id = ?4");
        if (!update.bind(goldDelta).bind(couponDelta).bind(won ? 1 : 0).bind(userId).run() ||
            sqlite3_changes(m_db) != 1)
            return std::nullopt;
        Statement query(
            m_db, "SELECT gold, coupons, gift_boxes, games_to_gift_box, games_played FROM accounts WHERE user_id = ?");
        if (!query.bind(userId).step()) return std::nullopt;
        HandOutcome outcome;
        outcome.balance = {static_cast<int32_t>(query.integer(0)), static_cast<int32_t>(query.integer(1))};
        outcome.giftBoxes = static_cast<int32_t>(query.integer(2));
        outcome.gamesToGiftBox = static_cast<int32_t>(query.integer(3));
        outcome.gamesPlayed = static_cast<int32_t>(query.integer(4));
        if (outcome.gamesToGiftBox <= 0) {
            outcome.giftBoxWon = true;
            outcome.giftBoxes += 1;
            outcome.gamesToGiftBox = gamesPerBox;
            Statement box(m_db, "UPDATE accounts SET gift_boxes = ?, games_to_gift_box = ? WHERE user_id = ?");
            if (!box.bind(outcome.giftBoxes).bind(outcome.gamesToGiftBox).bind(userId).run()) return std::nullopt;
        }
        return outcome;
    });
}

bool AccountStore::takeGiftBox(uint32_t userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement update(m_db, "UPDATE accounts SET gift_boxes = gift_boxes - 1 WHERE user_id = ? AND gift_boxes > 0");
    return update.bind(userId).run() && sqlite3_changes(m_db) == 1;
}

bool AccountStore::addFragment(uint32_t userId, size_t kind, int32_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (kind >= FRAGMENT_KINDS) return false;
    Statement upsert(m_db,
                     "INSERT INTO fragments (user_id, kind, count) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT (user_id, kind) DO UPDATE SET count = count + ?3");
    return upsert.bind(userId).bind(static_cast<int64_t>(kind)).bind(count).run();
}

std::optional<Balance> AccountStore::exchange(uint32_t userId, int32_t couponCost, int32_t goldGain,
                                              const ExchangeEntry& e)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return inTransaction(m_db, [&]() -> std::optional<Balance> {
        auto balance = adjustLocked(userId, goldGain, -couponCost);
        if (!balance) return std::nullopt;
        Statement insert(m_db,
                         "INSERT INTO exchanges (user_id, kind, value, amount, time, number, status) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)");
        insert.bind(userId).bind(e.kind).bind(e.value).bind(e.amount).bind(e.time).bind(e.number).bind(e.status);
        if (!insert.run()) return std::nullopt;
        return balance;
    });
}

std::vector<ExchangeEntry> AccountStore::exchangeHistory(uint32_t userId, size_t limit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement query(m_db,
                    "SELECT id, kind, value, amount, time, number, status FROM exchanges WHERE user_id = ? "
                    "ORDER BY id DESC LIMIT ?");
    query.bind(userId).bind(static_cast<int64_t>(limit));
    std::vector<ExchangeEntry> entries;
    while (query.step()) {
        ExchangeEntry e;
        e.id = static_cast<uint32_t>(query.integer(0));
        e.kind = static_cast<uint8_t>(query.integer(1));
        e.value = static_cast<int32_t>(query.integer(2));
        e.amount = static_cast<uint32_t>(query.integer(3));
        e.time = static_cast<uint32_t>(query.integer(4));
        e.number = query.text(5);
        e.status = static_cast<uint8_t>(query.integer(6));
        entries.push_back(e);
    }
    return entries;
}

}  // namespace zipai_server
