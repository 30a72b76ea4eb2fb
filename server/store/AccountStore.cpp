/*
 * Keeps the players' accounts, balances, gift boxes, fragments, exchange records and sign-ins in
 * an SQLite database, shared between threads under one mutex. A public call takes the mutex, then
 * runs its SQL through Statement, which keeps prepared texts, or inside inTransaction when several
 * changes must stand or fall together. Helpers such as findWhere, goldAfter and those ending in
 * Locked expect the mutex to be held already, since it is not recursive. Rules about money sit in
 * the WHERE and SET clauses themselves, and the count of changed rows then tells whether a rule
 * let the change through. Results separate a refusal (no such row, or a rule said no) from a
 * failure of the database, which goes to the logger. open() has to succeed before the other
 * operations are used.
 */
#include "server/store/AccountStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace zipai_server {

// A statement with bound parameters. Each text is prepared once and kept: preparing costs more
// than running the small statements of a hand. It is reset when it goes out of scope; a text
// already in use (a statement run within another of the same text) is prepared afresh.
class AccountStore::Statement {
public:
    // Looks the text up in the store's cache, which gains an empty entry the first time a text is
    // seen. The entry's address is kept until the destructor, so the cache must not move its
    // entries when other texts are added meanwhile.
    Statement(AccountStore& store, const std::string& sql)
    {
        PreparedStatement& prepared = store.m_prepared[sql];
        // Sharing one sqlite3_stmt would reset the outer query under its reader. payLocked needs
        // this: its `before` and `after` have the same text, so `after` gets a statement of its
        // own, finalized by the destructor.
        if (prepared.inUse) {
            m_ok = sqlite3_prepare_v2(store.m_db, sql.c_str(), -1, &m_stmt, nullptr) == SQLITE_OK;
            m_ownStatement = true;
            return;
        }
        // A text that fails to prepare leaves a null entry and m_ok false, so the next use of the
        // same text tries again.
        if (!prepared.statement &&
            sqlite3_prepare_v2(store.m_db, sql.c_str(), -1, &prepared.statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(prepared.statement);
            prepared.statement = nullptr;
            return;
        }
        prepared.inUse = true;
        m_prepared = &prepared;
        m_stmt = prepared.statement;
        m_ok = true;
    }
    // An own statement is finalized; a kept one is made ready for its next user. The reset ends a
    // SELECT left standing on a row, which would otherwise go on holding its read lock. Bindings
    // are cleared separately because a reset keeps them.
    ~Statement()
    {
        if (m_ownStatement) sqlite3_finalize(m_stmt);
        if (!m_prepared) return;
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_prepared->inUse = false;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The n-th bind fills parameter n, counted from 1, also where the text numbers its parameters,
    // so calls must follow that order. After one failure the remaining binds and the step do
    // nothing, which lets a whole chain be checked once at its end.
    Statement& bind(int64_t value)
    {
        if (m_ok) m_ok = sqlite3_bind_int64(m_stmt, ++m_index, value) == SQLITE_OK;
        return *this;
    }
    Statement& bind(const std::string& value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the string may be a
        // temporary that is gone before step().
        if (m_ok)
            m_ok = sqlite3_bind_text(m_stmt, ++m_index, value.data(), static_cast<int>(value.size()),
                                     SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    // True while a row is available; ok() tells a finished statement from a failed one.
    bool step()
    {
        if (!m_ok) return false;
        int result = sqlite3_step(m_stmt);
        if (result == SQLITE_ROW) return true;
        m_ok = result == SQLITE_DONE;
        return false;
    }
    // For statements whose rows, if there are some, are of no interest: true unless preparing,
    // binding or running failed. It says nothing about whether a row was changed; callers ask
    // sqlite3_changes for that.
    bool run()
    {
        step();
        return m_ok;
    }
    int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    // A NULL column reads as an empty string, and a text with a zero byte inside ends there.
    std::string text(int column) const
    {
        const unsigned char* value = sqlite3_column_text(m_stmt, column);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
    }
    bool ok() const { return m_ok; }

private:
    // Owned by this object when m_ownStatement is set, otherwise by the store's cache, which
    // finalizes it in ~AccountStore.
    sqlite3_stmt* m_stmt = nullptr;
    PreparedStatement* m_prepared = nullptr;  // the kept one, when it is that
    bool m_ownStatement = false;
    int m_index = 0;
    bool m_ok = false;
};

namespace {

// Run at each open, hence IF NOT EXISTS. AUTOINCREMENT does two jobs: a user id is not handed out
// again, and the sqlite_sequence table that kFirstUserId writes to exists. The two-column primary
// keys of fragments and sign_ins are what their ON CONFLICT upserts rely on. last_relief_day
// starts at -1 so that even day 0 counts as later.
constexpr const char* kTables = R"sql(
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
CREATE TABLE IF NOT EXISTS sign_ins (
  user_id INTEGER NOT NULL,
  address TEXT NOT NULL,
  time INTEGER NOT NULL,
  PRIMARY KEY (user_id, address)
);
)sql";

// Columns that files of older builds lack; added in place, with these defaults for old rows.
// (The column `digest` keeps its name: it now holds the credential, a hash in new rows.)
constexpr const char* kAddedColumns[][2] = {
    {"held_gold", "INTEGER NOT NULL DEFAULT 0"},
    {"created", "INTEGER NOT NULL DEFAULT 0"},
    {"registered_from", "TEXT NOT NULL DEFAULT ''"},
};

// Created after upgradeSchema, because two of them name columns that an older file gains there.
// The phone index is not UNIQUE: accounts without a phone share the empty string, so bindPhone
// itself keeps numbers apart.
constexpr const char* kIndexes = R"sql(
CREATE INDEX IF NOT EXISTS exchanges_by_user ON exchanges (user_id, id);
CREATE INDEX IF NOT EXISTS accounts_by_phone ON accounts (phone);
CREATE INDEX IF NOT EXISTS accounts_by_device ON accounts (device_id, created);
CREATE INDEX IF NOT EXISTS accounts_by_address ON accounts (registered_from, created);
)sql";

// User ids start at 10001 so that they never look like small counters on screen.
constexpr const char* kFirstUserId =
    "INSERT INTO sqlite_sequence (name, seq) SELECT 'accounts', 10000 "
    "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'accounts')";

// findWhere reads these by position, so a column added or moved here must be moved there too. The
// trailing space lets the WHERE clause be appended directly.
constexpr const char* kAccountColumns =
    "SELECT user_id, name, digest, face, gender, spreader, device_id, gold, coupons, phone, phone_rewarded, "
    "last_relief_day, games_played, games_won, gift_boxes, games_to_gift_box, held_gold FROM accounts ";

// In seconds, so NewAccount::createdAt has to be in seconds as well.
constexpr int64_t kDay = 24 * 60 * 60;
constexpr int64_t kHour = 60 * 60;

// What the wire can carry of a stored number.
int32_t toWire(int64_t value)
{
    // Clamps instead of cutting bits off: 3000000000 becomes 2147483647, where a plain cast would
    // turn it negative.
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// `column` raised by the first parameter, but never past the limit of the wire (a value an
// older build stored above it is left where it is).
std::string raised(const char* column)
{
    // The SQL text below spells the limit out, and this ties it to the type. With gold at
    // 2147483000 and ?1 = 1000 the result is 2147483647, a rise of 647. With gold at 3000000000 it
    // is MIN(3000001000, 3000000000), so nothing changes. A negative ?1 lowers the column as
    // usual.
    static_assert(std::numeric_limits<int32_t>::max() == 2147483647);
    return std::string("MIN(") + column + " + ?1, MAX(" + column + ", 2147483647))";
}

// An empty path gives SQLite a temporary database and ":memory:" one in memory, so there is no
// file to create or restrict. rfind from position 0 compares the start of the path only.
bool isFile(const std::string& path) { return !path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0; }

// The database holds every player's credential and phone number: only its owner may read it.
// SQLite gives its journal files the database's own mode.
bool makePrivate(const std::string& path, std::string& error)
{
    // Creates the file before SQLite would, so a new database has its owner-only mode from the
    // first moment.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        error = "cannot open " + path;
        return false;
    }
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0;
    // A file that already exists keeps its mode through open(), so group and other bits are taken
    // off here: 0644 becomes 0600. The owner's own bits stay as they were.
    if (ok && (status.st_mode & (S_IRWXG | S_IRWXO))) ok = ::fchmod(fd, status.st_mode & S_IRWXU) == 0;
    ::close(fd);
    if (!ok) error = "cannot make " + path + " private";
    return ok;
}

// How a transaction's body tells success (commit) from refusal or failure (roll back), and
// what the transaction answers when the database fails it.
template <class R>
struct Outcome;
// Anything without a value, refused or failed, rolls back. Outcome has no general definition, so a
// transaction body with a result type not listed here does not compile.
template <class T>
struct Outcome<StoreResult<T>> {
    static bool committed(const StoreResult<T>& r) { return static_cast<bool>(r); }
    static StoreResult<T> failed() { return StoreResult<T>::failure(); }
};
// Here a refusal such as NameTaken also rolls back; Created alone commits.
template <>
struct Outcome<CreateResult> {
    static bool committed(CreateResult r) { return r == CreateResult::Created; }
    static CreateResult failed() { return CreateResult::Failed; }
};
template <>
struct Outcome<BindResult> {
    static bool committed(BindResult r) { return r == BindResult::Bound; }
    static BindResult failed() { return BindResult::Failed; }
};
template <>
struct Outcome<bool> {
    static bool committed(bool r) { return r; }
    static bool failed() { return false; }
};

}  // namespace

AccountStore::AccountStore() = default;

// Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
// ones. Finalizing a null entry does nothing.
AccountStore::~AccountStore()
{
    for (auto& entry : m_prepared) sqlite3_finalize(entry.second.statement);
    if (m_db) sqlite3_close(m_db);
}

// The logger has a mutex of its own because fail() uses it while m_mutex is held. It is called
// with both locked, so a logger must not call back into the store.
void AccountStore::setLogger(Logger logger)
{
    std::lock_guard<std::mutex> lock(m_loggerMutex);
    m_logger = std::move(logger);
}

// Call it straight after the operation that failed: sqlite3_errmsg describes the connection's
// latest call, and a ROLLBACK in between would replace the message. It returns false so that
// callers can write `return ok || fail(...)`.
bool AccountStore::fail(const char* operation)
{
    const std::string line = std::string("storage error in ") + operation + ": " + sqlite3_errmsg(m_db);
    std::lock_guard<std::mutex> lock(m_loggerMutex);
    if (m_logger) m_logger(line);
    return false;
}

// Runs `body` between BEGIN and COMMIT and keeps its changes only if Outcome calls the result a
// success. The body reports its own errors; only BEGIN and COMMIT errors are logged here.
// Transactions do not nest in SQLite, so a body must use the Locked helpers and not another public
// method, which would also lock m_mutex twice.
template <class Body>
auto AccountStore::inTransaction(const char* operation, Body&& body) -> decltype(body())
{
    using Result = decltype(body());
    // IMMEDIATE takes the write lock at the start, so waiting for another connection happens here
    // and what the body reads cannot be changed by others before it writes.
    if (!execute("BEGIN IMMEDIATE")) {
        fail(operation);
        return Outcome<Result>::failed();
    }
    Result result = body();
    // Refusals need the rollback too, since the body may have written before it was refused:
    // transferGold has already debited the sender when the receiver turns out not to exist.
    if (!Outcome<Result>::committed(result)) {
        execute("ROLLBACK");
        return result;
    }
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail; the
    // rollback ends it. The error is logged first, while it is still the latest one.
    if (!execute("COMMIT")) {
        fail(operation);
        execute("ROLLBACK");
        return Outcome<Result>::failed();
    }
    return result;
}

bool AccountStore::execute(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Adds the columns that are missing and skips those present, so it can run at each open. It needs
// the accounts table to exist already.
bool AccountStore::upgradeSchema()
{
    for (const auto& column : kAddedColumns) {
        Statement present(*this, "SELECT 1 FROM pragma_table_info('accounts') WHERE name = ?");
        if (present.bind(std::string(column[0])).step()) continue;
        // No row means the column is missing, but an error gives no row either; without this check
        // a failed lookup would lead to an ALTER TABLE.
        if (!present.ok()) return false;
        // Names and types cannot be bound as parameters, so the text is joined from the constants
        // above.
        const std::string add = std::string("ALTER TABLE accounts ADD COLUMN ") + column[0] + " " + column[1];
        if (!execute(add.c_str())) return false;
    }
    return true;
}

// Returns false with the reason in `error`. The mode of the file is settled, and that descriptor
// closed, before SQLite opens it: closing a descriptor drops the process's POSIX locks on that
// file, including SQLite's.
bool AccountStore::open(const std::string& path, std::string& error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (isFile(path) && !makePrivate(path, error)) return false;
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. It carries the message and
        // still has to be closed; it is null only when there was no memory for it.
        error = m_db ? sqlite3_errmsg(m_db) : "cannot open the database";
        if (m_db) sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 2000);
    // The order matters: columns are added to a table that exists, indexes name the added columns,
    // and the id seed needs the sqlite_sequence table that creating the tables brings.
    if (!execute(kTables) || !upgradeSchema() || !execute(kIndexes) || !execute(kFirstUserId)) {
        error = sqlite3_errmsg(m_db);
        return false;
    }
    return true;
}

// Counts recent accounts from the same device and the same address. Created here means that
// nothing stands in the way, not that an account was made.
CreateResult AccountStore::limitsLocked(const NewAccount& a, const RegistrationLimits& limits)
{
    struct Limit {
        size_t most;
        const char* sql;
        // A reference into `a`, so the checks must not outlive the call.
        const std::string& key;
        int64_t window;
        CreateResult refusal;
    };
    const Limit checks[] = {
        {limits.perDevicePerDay, "SELECT COUNT(*) FROM accounts WHERE device_id = ? AND created > ?", a.deviceId, kDay,
         CreateResult::TooManyFromDevice},
        {limits.perAddressPerHour, "SELECT COUNT(*) FROM accounts WHERE registered_from = ? AND created > ?", a.address,
         kHour, CreateResult::TooManyFromAddress},
    };
    // A client that knows no device id or address is limited by the other one only.
    for (const Limit& check : checks) {
        // A limit of 0 switches that check off.
        if (check.most == 0 || check.key.empty()) continue;
        Statement count(*this, check.sql);
        // The window slides back from the new account's own time: with createdAt 100000 the hourly
        // check counts accounts created after 96400. COUNT(*) yields a row even when nothing
        // matches, so having no row here is an error.
        if (!count.bind(check.key).bind(a.createdAt - check.window).step()) {
            fail("counting new accounts");
            return CreateResult::Failed;
        }
        // The new account is not counted yet, so reaching the limit already refuses: with a limit
        // of 3 and three accounts in the window, the fourth is turned away.
        if (count.integer(0) >= static_cast<int64_t>(check.most)) return check.refusal;
    }
    return CreateResult::Created;
}

// Answers without creating anything. The answer may be outdated by the time of createAccount,
// which therefore checks again inside its transaction.
CreateResult AccountStore::registrationAllowed(const NewAccount& account, const RegistrationLimits& limits)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return limitsLocked(account, limits);
}

// The limits are checked before the name, so a client over its limit gets that answer even for a
// taken name. `userId` is meaningful only when the result is Created, as it is filled in before
// the commit.
CreateResult AccountStore::createAccount(const NewAccount& a, uint32_t& userId, const RegistrationLimits& limits)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return inTransaction("creating an account", [&]() -> CreateResult {
        const CreateResult allowed = limitsLocked(a, limits);
        if (allowed != CreateResult::Created) return allowed;
        Statement taken(*this, "SELECT 1 FROM accounts WHERE name = ?");
        if (taken.bind(a.name).step()) return CreateResult::NameTaken;
        Statement insert(*this,
                         "INSERT INTO accounts (name, digest, face, gender, spreader, device_id, gold, coupons, "
                         "games_to_gift_box, created, registered_from) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The binds follow the column list of the INSERT, across both lines; a new column needs
        // its bind at the same place.
        insert.bind(a.name).bind(a.credential).bind(a.faceId).bind(a.gender).bind(a.spreader).bind(a.deviceId);
        insert.bind(a.gold).bind(a.coupons).bind(a.gamesToGiftBox).bind(a.createdAt).bind(a.address);
        // `taken` without a row may also mean that the lookup failed, so its state is checked
        // before the insert runs.
        if (!taken.ok() || !insert.run()) {
            fail("creating an account");
            return CreateResult::Failed;
        }
        // user_id is the table's INTEGER PRIMARY KEY and thus its rowid. The held mutex keeps
        // another insert on this connection from coming in between.
        userId = static_cast<uint32_t>(sqlite3_last_insert_rowid(m_db));
        return CreateResult::Created;
    });
}

// `where` must contain exactly one placeholder: it receives `text` when that is given, otherwise
// `id`. An account that does not exist is a refusal, not a failure.
StoreResult<Account> AccountStore::findWhere(const char* where, const std::string* text, uint32_t id)
{
    Statement query(*this, std::string(kAccountColumns) + where);
    if (text)
        query.bind(*text);
    else
        query.bind(id);
    if (!query.step()) {
        if (query.ok()) return StoreResult<Account>::refusal();
        fail("reading an account");
        return StoreResult<Account>::failure();
    }
    Account a;
    a.userId = static_cast<uint32_t>(query.integer(0));
    a.name = query.text(1);
    a.credential = query.text(2);
    a.faceId = static_cast<uint16_t>(query.integer(3));
    a.gender = static_cast<uint8_t>(query.integer(4));
    a.spreader = query.text(5);
    a.deviceId = query.text(6);
    a.gold = toWire(query.integer(7));
    a.coupons = toWire(query.integer(8));
    a.phone = query.text(9);
    a.phoneRewarded = query.integer(10) != 0;
    a.lastReliefDay = query.integer(11);
    a.gamesPlayed = toWire(query.integer(12));
    a.gamesWon = toWire(query.integer(13));
    a.giftBoxes = toWire(query.integer(14));
    a.gamesToGiftBox = toWire(query.integer(15));
    a.heldGold = toWire(query.integer(16));
    Statement fragments(*this, "SELECT kind, count FROM fragments WHERE user_id = ?");
    fragments.bind(a.userId);
    while (fragments.step()) {
        int64_t kind = fragments.integer(0);
        // The kind becomes an array index, so rows with a kind outside the array are skipped.
        // Kinds without a row keep their initial value.
        if (kind >= 0 && kind < static_cast<int64_t>(FRAGMENT_KINDS))
            a.fragments[static_cast<size_t>(kind)] = toWire(fragments.integer(1));
    }
    // The loop ends the same way on an error as after the last row; without this check a partly
    // read account would pass for a complete one.
    if (!fragments.ok()) {
        fail("reading fragments");
        return StoreResult<Account>::failure();
    }
    return a;
}

StoreResult<Account> AccountStore::findByName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return findWhere("WHERE name = ?", &name, 0);
}

StoreResult<Account> AccountStore::findById(uint32_t userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return findWhere("WHERE user_id = ?", nullptr, userId);
}

bool AccountStore::setCredential(uint32_t userId, const std::string& credential)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement update(*this, "UPDATE accounts SET digest = ? WHERE user_id = ?");
    if (!update.bind(credential).bind(userId).run()) return fail("storing a credential");
    // An unknown id gives false with nothing logged. SQLite counts a matched row even if the new
    // value equals the old, so storing the same credential again still succeeds.
    return sqlite3_changes(m_db) == 1;
}

// Keeps one row per user and address, holding the latest time, and drops this user's rows from
// before `forgetBefore`; a row exactly that old stays.
bool AccountStore::recordSignIn(uint32_t userId, const std::string& address, int64_t now, int64_t forgetBefore)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return inTransaction("recording a sign-in", [&] {
        Statement upsert(*this,
                         "INSERT INTO sign_ins (user_id, address, time) VALUES (?1, ?2, ?3) "
                         "ON CONFLICT (user_id, address) DO UPDATE SET time = ?3");
        Statement forget(*this, "DELETE FROM sign_ins WHERE user_id = ? AND time < ?");
        if (!upsert.bind(userId).bind(address).bind(now).run() || !forget.bind(userId).bind(forgetBefore).run())
            return fail("recording a sign-in");
        return true;
    });
}

// `since` itself still counts. A database error is logged and answered with false, the same as an
// address not seen.
bool AccountStore::signedInFrom(uint32_t userId, const std::string& address, int64_t since)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement query(*this, "SELECT 1 FROM sign_ins WHERE user_id = ? AND address = ? AND time >= ?");
    if (query.bind(userId).bind(address).bind(since).step()) return true;
    if (!query.ok()) fail("reading sign-ins");
    return false;
}

StoreResult<Balance> AccountStore::balanceLocked(uint32_t userId)
{
    Statement query(*this, "SELECT gold, coupons FROM accounts WHERE user_id = ?");
    if (query.bind(userId).step()) return Balance{toWire(query.integer(0)), toWire(query.integer(1))};
    if (query.ok()) return StoreResult<Balance>::refusal();
    fail("reading a balance");
    return StoreResult<Balance>::failure();
}

// Runs an update the caller has already bound and answers with the gold afterwards. No changed row
// is a refusal: either the account does not exist or the update's own WHERE condition was not met.
// The count is read before another statement could write and replace it.
StoreResult<int32_t> AccountStore::goldAfter(Statement& update, const char* operation, uint32_t userId)
{
    if (!update.run()) {
        fail(operation);
        return StoreResult<int32_t>::failure();
    }
    if (sqlite3_changes(m_db) != 1) return StoreResult<int32_t>::refusal();
    auto balance = balanceLocked(userId);
    if (!balance) return balance.failed() ? StoreResult<int32_t>::failure() : StoreResult<int32_t>::refusal();
    return balance->gold;
}

// Applies both deltas or neither. With 500 gold of which 300 are held, -200 passes and -201 is
// refused. A gain past the wire's limit is refused, not cut as in raised(), while the limit is
// ignored for a loss, so that a larger stored balance can still be spent.
StoreResult<Balance> AccountStore::adjustLocked(uint32_t userId, int64_t goldDelta, int64_t couponDelta)
{
    Statement update(*this,
                     "UPDATE accounts SET gold = gold + ?1, coupons = coupons + ?2 "
                     "WHERE user_id = ?3 AND gold + ?1 >= held_gold AND coupons + ?2 >= 0 "
                     "AND (?1 <= 0 OR gold + ?1 <= 2147483647) AND (?2 <= 0 OR coupons + ?2 <= 2147483647)");
    if (!update.bind(goldDelta).bind(couponDelta).bind(userId).run()) {
        fail("changing a balance");
        return StoreResult<Balance>::failure();
    }
    if (sqlite3_changes(m_db) != 1) return StoreResult<Balance>::refusal();
    return balanceLocked(userId);
}

// Pays as much as fits under the limit and returns what was really added: 1000 on top of
// 2147483000 gives 647. `column` becomes part of the SQL, so it must be a fixed column name, as
// the callers' literals are. Read and update belong together, so call it inside a transaction.
StoreResult<int32_t> AccountStore::payLocked(uint32_t userId, const char* column, int64_t amount)
{
    const std::string read = std::string("SELECT ") + column + " FROM accounts WHERE user_id = ?";
    Statement before(*this, read);
    Statement update(*this,
                     std::string("UPDATE accounts SET ") + column + " = " + raised(column) + " WHERE user_id = ?2");
    Statement after(*this, read);
    if (!before.bind(userId).step()) {
        if (before.ok()) return StoreResult<int32_t>::refusal();
        fail("paying a reward");
        return StoreResult<int32_t>::failure();
    }
    if (!update.bind(amount).bind(userId).run() || !after.bind(userId).step()) {
        fail("paying a reward");
        return StoreResult<int32_t>::failure();
    }
    // `before` still stands on its row and gives the old value although the update has run. That
    // holds until it is stepped or reset, which is why `after` must be a separate statement.
    return toWire(after.integer(0) - before.integer(0));
}

StoreResult<Balance> AccountStore::adjustBalance(uint32_t userId, int32_t goldDelta, int32_t couponDelta)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return adjustLocked(userId, goldDelta, couponDelta);
}

// Returns the sender's new balance. The sender cannot go below the stake held, and a receiver who
// is unknown or would pass the limit undoes the debit through the rollback.
StoreResult<Balance> AccountStore::transferGold(uint32_t fromUserId, uint32_t toUserId, int32_t amount)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A negative amount would move gold the other way, from an account that did not ask for it.
    if (amount <= 0 || fromUserId == toUserId) return StoreResult<Balance>::refusal();
    return inTransaction("moving gold", [&]() -> StoreResult<Balance> {
        auto from = adjustLocked(fromUserId, -int64_t{amount}, 0);
        if (!from) return from;
        auto to = adjustLocked(toUserId, amount, 0);
        return to ? from : to;
    });
}

// Binds a number to an account that has none, if no account uses it yet, and pays the reward the
// first time only. `gold` is set on success.
BindResult AccountStore::bindPhone(uint32_t userId, const std::string& phone, int32_t reward, int32_t& gold)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return inTransaction("binding a phone", [&]() -> BindResult {
        // The expressions in SET see the row as it was before the update, so the CASE still finds
        // the old phone_rewarded although the same statement sets it to 1.
        Statement update(*this,
                         "UPDATE accounts SET phone = ?2, phone_rewarded = 1, gold = CASE WHEN phone_rewarded = 0 "
                         "THEN " +
                             raised("gold") +
                             " ELSE gold END WHERE user_id = ?3 AND phone = '' "
                             "AND NOT EXISTS (SELECT 1 FROM accounts WHERE phone = ?2)");
        if (!update.bind(reward).bind(phone).bind(userId).run()) {
            fail("binding a phone");
            return BindResult::Failed;
        }
        if (sqlite3_changes(m_db) == 1) {
            auto balance = balanceLocked(userId);
            if (!balance) return BindResult::Failed;
            gold = balance->gold;
            return BindResult::Bound;
        }
        // Nothing was changed, so the row is read to learn which condition failed. If the account
        // has no phone yet, it was the number being in use elsewhere.
        Statement query(*this, "SELECT phone FROM accounts WHERE user_id = ?");
        if (query.bind(userId).step())
            return query.text(0).empty() ? BindResult::NumberTaken : BindResult::AlreadyBound;
        if (!query.ok()) {
            fail("binding a phone");
            return BindResult::Failed;
        }
        return BindResult::UnknownAccount;
    });
}

// Grants relief at most once per `day`, which must be a number that grows: the update matches only
// if the stored day is smaller, then stores the new one. A second claim on the same day changes no
// row and is refused. The result is the gold afterwards, not the amount granted.
StoreResult<int32_t> AccountStore::claimRelief(uint32_t userId, int64_t day, int32_t amount)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement update(*this,
                     "UPDATE accounts SET gold = " + raised("gold") +
                         ", last_relief_day = ?2 WHERE user_id = ?3 AND last_relief_day < ?2");
    update.bind(amount).bind(day).bind(userId);
    return goldAfter(update, "granting relief gold", userId);
}

// Holds all the gold the account has now. With 800 gold, adjustLocked then refuses to spend even
// 1; after a gain of 200, those 200 can be spent but the 800 cannot. recordHand or releaseStake
// ends the hold.
StoreResult<int32_t> AccountStore::holdStake(uint32_t userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement update(*this, "UPDATE accounts SET held_gold = MAX(gold, 0) WHERE user_id = ?");
    update.bind(userId);
    return goldAfter(update, "holding a stake", userId);
}

// Succeeds for an unknown account too, as the number of changed rows is not looked at.
bool AccountStore::releaseStake(uint32_t userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement update(*this, "UPDATE accounts SET held_gold = 0 WHERE user_id = ?");
    return update.bind(userId).run() || fail("releasing a stake");
}

// Ends the holds of all accounts at once; the condition spares rows that hold nothing from being
// rewritten.
bool AccountStore::releaseStakes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return execute("UPDATE accounts SET held_gold = 0 WHERE held_gold != 0") || fail("releasing stakes");
}

// Books one finished hand in a single transaction: gold and coupons, the end of the hold, the game
// counters, a gift box when one is due and the task reward. If a later step fails, the hand's
// earlier changes are undone with it.
StoreResult<HandOutcome> AccountStore::recordHand(uint32_t userId, const HandRecord& hand)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    using Result = StoreResult<HandOutcome>;
    return inTransaction("recording a hand", [&]() -> Result {
        Statement before(*this, "SELECT gold FROM accounts WHERE user_id = ?");
        // Gold and coupons stay within what the wire carries; a loss is at most the stake held.
        Statement update(*this,
                         "UPDATE accounts SET gold = MAX(0, " + raised("gold") +
                             "), coupons = MAX(0, MIN(coupons + ?2, MAX(coupons, 2147483647))), "
                             "held_gold = 0, games_played = games_played + 1, games_won = games_won + ?3, "
                             "games_to_gift_box = games_to_gift_box - 1 WHERE user_id = ?4");
        Statement after(*this,
                        "SELECT gold, gift_boxes, games_to_gift_box, games_played FROM accounts WHERE user_id = ?");
        if (!before.bind(userId).step()) {
            if (before.ok()) return Result::refusal();
            fail("recording a hand");
            return Result::failure();
        }
        // Unlike adjustLocked, this update does not refuse a loss larger than the balance but
        // stops at 0, and it clears the hold in the same statement.
        if (!update.bind(hand.goldDelta).bind(hand.couponDelta).bind(hand.won ? 1 : 0).bind(userId).run() ||
            !after.bind(userId).step()) {
            fail("recording a hand");
            return Result::failure();
        }
        HandOutcome outcome;
        // What really moved, which may be less than asked: with 300 gold and a delta of -500 it is
        // -300. The task reward is reported apart from it.
        outcome.goldMoved = toWire(after.integer(0) - before.integer(0));
        outcome.giftBoxes = toWire(after.integer(1));
        outcome.gamesToGiftBox = toWire(after.integer(2));
        outcome.gamesPlayed = toWire(after.integer(3));
        // The counter was lowered by the update above, so a 1 has become 0 and earns a box, after
        // which it starts again from gamesPerBox. A counter that was already 0, the column's
        // default, is now -1 and earns one as well.
        if (outcome.gamesToGiftBox <= 0) {
            outcome.giftBoxWon = true;
            outcome.giftBoxes += 1;
            outcome.gamesToGiftBox = hand.gamesPerBox;
            Statement box(*this, "UPDATE accounts SET gift_boxes = ?, games_to_gift_box = ? WHERE user_id = ?");
            if (!box.bind(outcome.giftBoxes).bind(outcome.gamesToGiftBox).bind(userId).run()) {
                fail("recording a hand");
                return Result::failure();
            }
        }
        // The first test also keeps the remainder from dividing by zero. gamesPlayed includes this
        // hand, so with handsPerTask 10 the reward comes with the 10th, 20th and 30th game.
        if (hand.handsPerTask > 0 && outcome.gamesPlayed % hand.handsPerTask == 0) {
            auto paid = payLocked(userId, "gold", hand.taskRewardGold);
            // The account was found above in the same transaction, so even a refusal here counts
            // as a failure and undoes the hand.
            if (!paid) return Result::failure();
            outcome.taskRewardPaid = *paid;
        }
        // Read last, so that the balance includes the task reward.
        auto balance = balanceLocked(userId);
        if (!balance) return Result::failure();
        outcome.balance = *balance;
        return outcome;
    });
}

// Takes one box and pays the given reward in the same transaction, so a reward that cannot be paid
// gives the box back.
StoreResult<GiftOutcome> AccountStore::openGiftBox(uint32_t userId, const GiftReward& reward)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    using Result = StoreResult<GiftOutcome>;
    // findWhere skips kinds outside the array, so such a fragment would be stored but not seen
    // again.
    if (reward.kind == GiftReward::Kind::Fragment && reward.fragment >= FRAGMENT_KINDS) return Result::refusal();
    return inTransaction("opening a gift box", [&]() -> Result {
        // Checking for a box and taking it is one statement; no changed row means that there was
        // no box or no such account.
        Statement take(*this, "UPDATE accounts SET gift_boxes = gift_boxes - 1 WHERE user_id = ? AND gift_boxes > 0");
        if (!take.bind(userId).run()) {
            fail("opening a gift box");
            return Result::failure();
        }
        if (sqlite3_changes(m_db) != 1) return Result::refusal();
        GiftOutcome outcome;
        if (reward.kind == GiftReward::Kind::Fragment) {
            // The first fragment of a kind inserts its row; later ones add to the count, which
            // stops at the wire's limit.
            Statement upsert(*this,
                             "INSERT INTO fragments (user_id, kind, count) VALUES (?1, ?2, ?3) "
                             "ON CONFLICT (user_id, kind) DO UPDATE SET count = MIN(count + ?3, 2147483647)");
            if (!upsert.bind(userId).bind(static_cast<int64_t>(reward.fragment)).bind(reward.amount).run()) {
                fail("opening a gift box");
                return Result::failure();
            }
            outcome.paid = reward.amount;
        } else {
            auto paid = payLocked(userId, reward.kind == GiftReward::Kind::Gold ? "gold" : "coupons", reward.amount);
            if (!paid) return Result::failure();
            outcome.paid = *paid;
        }
        auto balance = balanceLocked(userId);
        if (!balance) return Result::failure();
        outcome.balance = *balance;
        return outcome;
    });
}

// Trades coupons for gold and writes the record with it. Too few coupons, or gold that would pass
// the limit, is refused by adjustLocked before a record is made; if the record cannot be written,
// the trade is undone.
StoreResult<Balance> AccountStore::exchange(uint32_t userId, int32_t couponCost, int32_t goldGain,
                                            const ExchangeEntry& e)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return inTransaction("recording an exchange", [&]() -> StoreResult<Balance> {
        auto balance = adjustLocked(userId, goldGain, -int64_t{couponCost});
        if (!balance) return balance;
        if (!recordExchangeLocked(userId, e)) return StoreResult<Balance>::failure();
        return balance;
    });
}

// Spends fragments of one kind, records the exchange and returns how many are left.
StoreResult<int32_t> AccountStore::exchangeFragments(uint32_t userId, size_t fragment, int32_t count,
                                                     const ExchangeEntry& entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    using Result = StoreResult<int32_t>;
    if (fragment >= FRAGMENT_KINDS || count <= 0) return Result::refusal();
    return inTransaction("recording a fragment exchange", [&]() -> Result {
        // The condition on count makes the spending all or nothing: with 4 fragments, asking for 5
        // changes no row and is refused, and so is a kind the player has no row for.
        Statement spend(*this,
                        "UPDATE fragments SET count = count - ?1 WHERE user_id = ?2 AND kind = ?3 AND count >= ?1");
        if (!spend.bind(count).bind(userId).bind(static_cast<int64_t>(fragment)).run()) {
            fail("recording a fragment exchange");
            return Result::failure();
        }
        if (sqlite3_changes(m_db) != 1) return Result::refusal();
        if (!recordExchangeLocked(userId, entry)) return Result::failure();
        Statement left(*this, "SELECT count FROM fragments WHERE user_id = ? AND kind = ?");
        left.bind(userId).bind(static_cast<int64_t>(fragment));
        // The update has just changed this row, and a count of 0 leaves it in place, so not
        // finding it is a failure and not a refusal.
        if (!left.step()) {
            fail("recording a fragment exchange");
            return Result::failure();
        }
        return toWire(left.integer(0));
    });
}

// Takes part in the caller's transaction, which must roll back when this returns false. The
// entry's own id is ignored; the table assigns one.
bool AccountStore::recordExchangeLocked(uint32_t userId, const ExchangeEntry& e)
{
    Statement insert(*this,
                     "INSERT INTO exchanges (user_id, kind, value, amount, time, number, status) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind(userId).bind(e.kind).bind(e.value).bind(e.amount).bind(e.time).bind(e.number).bind(e.status);
    if (insert.run()) return true;
    fail("recording an exchange");
    return false;
}

// Returns up to `limit` entries, newest first: ids grow with each insert, so their order is the
// order of recording. A player without exchanges gets an empty list, not a refusal.
StoreResult<std::vector<ExchangeEntry>> AccountStore::exchangeHistory(uint32_t userId, size_t limit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement query(*this,
                    "SELECT id, kind, value, amount, time, number, status FROM exchanges WHERE user_id = ? "
                    "ORDER BY id DESC LIMIT ?");
    query.bind(userId).bind(static_cast<int64_t>(limit));
    std::vector<ExchangeEntry> entries;
    while (query.step()) {
        ExchangeEntry e;
        e.id = static_cast<uint32_t>(query.integer(0));
        e.kind = static_cast<uint8_t>(query.integer(1));
        e.value = toWire(query.integer(2));
        e.amount = static_cast<uint32_t>(query.integer(3));
        e.time = static_cast<uint32_t>(query.integer(4));
        e.number = query.text(5);
        e.status = static_cast<uint8_t>(query.integer(6));
        entries.push_back(e);
    }
    // As with the fragments, an error in the middle would otherwise pass for a shorter history.
    if (!query.ok()) {
        fail("reading the exchange history");
        return StoreResult<std::vector<ExchangeEntry>>::failure();
    }
    return entries;
}

}  // namespace zipai_server
