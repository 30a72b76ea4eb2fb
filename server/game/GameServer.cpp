/*
 * Runs a room of card tables, from login through queue, seating and hands to the closing of a
 * table. A Session passes each packet to a handler chosen by its main command, and the handlers
 * work on two linked maps: m_users for people and bots, m_tables for tables, joined by user id and
 * table id, so seating and dissolving must change both. The store owns people's balances and
 * RoomUser holds copies of them. A hand starts once all chairs are ready and the stakes are held;
 * the Table then reports its result through handEnded(), which leads to settle().
 */
#include "server/game/GameServer.h"

#include <algorithm>
#include <ctime>
#include <deque>
#include <limits>

#include "protocol/GameProtocol.h"
#include "protocol/RoomProtocol.h"
#include "server/common/Credentials.h"
#include "server/common/GbText.h"
#include "server/common/UserRecord.h"

namespace zipai_server {

using namespace protocol;

namespace {

// Ids from here upwards belong to bots; seat() counts up from this value.
constexpr uint32_t kFirstBotId = 3000000000u;
// What a bot brings to the table, and what settle() gives it again when a hand leaves it below the
// lowest threshold.
constexpr int32_t kBotGold = 1000000;
constexpr int32_t kLoginRefused = 1;
// Requests a connection may send behind its login before the login is answered.
constexpr size_t kMaxWaitingRequests = 8;
const char* const kStorageError = "数据保存失败，请稍后再试";
const char* const kBotNames[] = {"张三丰", "李逍遥", "赵灵儿", "王小虎", "林月如", "周伯通", "黄蓉儿", "郭小靖"};

// Whole days since the epoch, so the day changes at midnight UTC: second 86399 is day 0 and second
// 86400 is day 1.
int64_t today() { return static_cast<int64_t>(std::time(nullptr) / 86400); }

}  // namespace

// A person or a bot in the room. tableId and chair are set and cleared together. A person without
// a seat is forgotten when the connection closes; one in a hand stays without a connection until
// the table is dissolved.
struct GameServer::RoomUser {
    uint32_t userId = 0;
    bool bot = false;
    std::string name;  // UTF-8
    uint16_t faceId = 0;
    uint8_t gender = 0;
    // For a person, a copy of the store's balance; a bot's gold exists nowhere else.
    int32_t gold = 0;
    int32_t coupons = 0;
    int32_t gamesPlayed = 0;
    int32_t gamesWon = 0;
    // Zero for a bot, and for a person whose connection closed during a hand.
    ConnectionId connection = 0;
    uint16_t tableId = INVALID_TABLE;
    uint16_t chair = INVALID_CHAIR;
    uint8_t status = US_FREE;
    // Stays set for a bot; a person's is cleared when a hand starts, so it must be reported anew
    // for the next one.
    bool ready = false;
    bool stakeHeld = false;  // in the store, until the hand is recorded

    bool seated() const { return tableId != INVALID_TABLE; }
};

// Joins a Table, which thinks in chairs, to the room, which thinks in user ids and connections.
// The Table calls back through the TableHost methods below.
struct GameServer::GameTable : TableHost {
    GameTable(GameServer& server, uint16_t id, uint64_t seed)
        : server(server), id(id), table(*this, server.m_config.timing, seed, server.m_botStyle)
    {
    }

    void sendToChair(uint16_t chair, uint16_t sub, const std::vector<uint8_t>& payload) override
    {
        // Bots receive nothing, and their ids lie above every account's: no lookup for them.
        if (chair >= kChairs || users[chair] >= kFirstBotId) return;
        // Someone offline during a hand is still found here; send() then drops the packet for lack
        // of a connection.
        if (RoomUser* user = server.user(users[chair])) server.send(*user, MDM_GF_GAME, sub, payload);
    }
    uint64_t schedule(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        return server.m_loop.schedule(delay, std::move(task));
    }
    void cancel(uint64_t timer) override { server.m_loop.cancel(timer); }
    // Runs inside the Table's own call, so nothing reached from here may destroy this table
    // directly.
    void handEnded(const HandSummary& summary) override { server.settle(*this, summary); }

    GameServer& server;
    uint16_t id;
    // User ids by chair, filled by seat() and not changed afterwards. Their entries in m_users
    // last until dissolve(), which is why startHand() and settle() use user(id) without a null
    // test.
    std::array<uint32_t, kChairs> users{};
    // The configured notice goes to whoever asks for the scene first, once per table.
    bool noticeSent = false;
    size_t noticeTurn = 0;  // the next of the room's hand notices
    // Declared last, so the members that the host callbacks use are built before it and destroyed
    // after it.
    Table table;
};

// The packet handler of one connection. The loop receives ownership from the factory in listen(),
// while m_sessions keeps a plain pointer; the constructor adds it and the destructor removes it,
// so the map holds no dead session.
class GameServer::Session : public ConnectionHandler {
public:
    Session(GameServer& server, ConnectionId id) : m_server(server), m_id(id) { server.m_sessions[id] = this; }
    ~Session() override { m_server.m_sessions.erase(m_id); }

    void onPacket(const Packet& packet) override
    {
        if (packet.main == MDM_GR_LOGON && packet.sub == SUB_GR_LOGON_USERID) {
            if (loginAsked) return m_server.m_loop.close(m_id, "refused: a second login on one connection");
            // Set before the payload is decoded, so a refused or malformed login uses up the
            // connection's one attempt too.
            loginAsked = true;
            return m_server.onLogin(*this, packet.payload);
        }
        // A client sends its first request right behind the login; it waits for the login's
        // answer, which takes a password check off the loop's thread.
        if (loginAsked && !userId) {
            // The ninth request ahead of the answer closes the connection, which bounds the memory
            // a peer can take up while the hash runs.
            if (m_waiting.size() >= kMaxWaitingRequests)
                return m_server.m_loop.close(m_id, "refused: too many requests ahead of the login's answer");
            m_waiting.push_back(packet);
            return;
        }
        handle(packet);
    }

    // Once the login is proven: the requests that waited for it, in the order they came.
    void handleWaiting()
    {
        // A handled request may close the connection, and the requests behind it must then not
        // run.
        while (!m_waiting.empty() && m_server.m_loop.isOpen(m_id)) {
            Packet packet = std::move(m_waiting.front());
            m_waiting.pop_front();
            handle(packet);
        }
    }

    void handle(const Packet& packet)
    {
        RoomUser* user = userId ? m_server.user(userId) : nullptr;
        // The user must also still belong to this connection: after a login from elsewhere,
        // user->connection names the newer one and packets from the old session are refused.
        if (!user || user->connection != m_id) {
            m_server.m_loop.close(m_id, "refused: request before login");
            return;
        }
        switch (packet.main) {
            case MDM_GR_USER: return m_server.onUserRequest(*user, packet.sub, packet.payload, m_id);
            case MDM_GF_FRAME: return m_server.onFrameRequest(*user, packet.sub, packet.payload, m_id);
            case MDM_GF_GAME: return m_server.onGameRequest(*user, packet.sub, packet.payload, m_id);
            default: m_server.m_loop.close(m_id, "refused: unknown main command " + std::to_string(packet.main));
        }
    }

    void onClosed() override
    {
        // Without a finished login there is no user to take care of. The connection id lets
        // onDisconnect() recognise a session that a newer login has replaced.
        if (userId) m_server.onDisconnect(userId, m_id);
    }

    ConnectionId id() const { return m_id; }

    bool loginAsked = false;
    uint32_t userId = 0;  // once logged in

private:
    GameServer& m_server;
    ConnectionId m_id;
    std::deque<Packet> m_waiting;
};

// One generator, seeded from the configuration, draws chairs, bots, first bankers, gift rewards
// and the seed of each table. Adding or reordering draws therefore changes what follows for the
// same seed.
GameServer::GameServer(EventLoop& loop, AccountStore& store, const ServerConfig& config, BotStyle botStyle)
    : m_loop(loop),
      m_store(store),
      m_config(config),
      m_botStyle(botStyle),
      m_rng(config.seed),
      m_gate(loop, store, config.accounts, "game")
{
}

// Defaulted at a point where the nested types are complete, as destroying a unique_ptr to them
// requires.
GameServer::~GameServer() = default;

uint16_t GameServer::listen(uint16_t port)
{
    // No hand survives the server that played it: stakes held by an earlier run are free.
    m_store.releaseStakes();
    return m_loop.listen(port, "game", [this](ConnectionId id) { return std::make_unique<Session>(*this, id); });
}

GameServer::Session* GameServer::session(ConnectionId id)
{
    // Null once the session is gone; the login's late answer depends on that.
    auto found = m_sessions.find(id);
    return found == m_sessions.end() ? nullptr : found->second;
}

GameServer::RoomUser* GameServer::user(uint32_t userId)
{
    auto found = m_users.find(userId);
    return found == m_users.end() ? nullptr : found->second.get();
}

const Table* GameServer::tableOf(uint32_t userId) const
{
    // Null for an unknown user and for one without a seat, so send() can ask about anybody.
    auto found = m_users.find(userId);
    if (found == m_users.end() || !found->second->seated()) return nullptr;
    auto table = m_tables.find(found->second->tableId);
    return table == m_tables.end() ? nullptr : &table->second->table;
}

void GameServer::send(const RoomUser& user, uint16_t main, uint16_t sub, const std::vector<uint8_t>& payload)
{
    // Bots and offline people are skipped here, so callers can address a whole table without
    // testing each user.
    if (user.bot || !user.connection) return;
    if (m_tableObserver) {
        const Table* table = tableOf(user.userId);
        // A local copy of the state: the pointer handed to the observer is good just for the
        // duration of its call.
        const std::optional<TableState> state = table ? std::optional<TableState>(table->state()) : std::nullopt;
        m_tableObserver(user.userId, main, sub, state ? &*state : nullptr);
    }
    m_loop.send(user.connection, main, sub, payload);
}

bool GameServer::dropConnection(uint32_t userId)
{
    RoomUser* online = user(userId);
    // Also false for someone who is seated but already offline.
    if (!online || !online->connection) return false;
    m_loop.close(online->connection, "dropped by the server");
    return true;
}

// Checks the amount, the account and the range of the new balance before the store is changed. The
// early returns without an outcome of their own leave the struct's initial one in place.
GameServer::SandboxCredit GameServer::creditSandboxPurchase(uint32_t userId, int32_t amount)
{
    using Outcome = SandboxCredit::Outcome;
    const Economy& economy = m_config.economy;
    SandboxCredit result;
    if (amount <= 0 || amount > economy.sandboxLargestAmount) {
        result.outcome = Outcome::BadAmount;
        return result;
    }
    auto account = m_store.findById(userId);
    if (!account) return result;
    // Widened before multiplying, because 3000 units at 1000000 gold each make 3000000000, more
    // than an int32_t holds. The sum with the old balance is compared in 64 bits for the same
    // reason.
    const int64_t gold = static_cast<int64_t>(amount) * economy.sandboxGoldPerUnit;
    if (account->gold + gold > std::numeric_limits<int32_t>::max()) {
        result.outcome = Outcome::BalanceFull;
        return result;
    }
    auto balance = m_store.adjustBalance(userId, static_cast<int32_t>(gold), 0);
    if (!balance) return result;
    result.outcome = Outcome::Credited;
    result.credited = static_cast<int32_t>(gold);
    result.gold = balance->gold;
    toldOfGold(userId, GoldMove::Source::SandboxPurchase, result.credited);
    m_loop.log("sandbox purchase of " + std::to_string(amount) + " credited " + std::to_string(gold) +
               " gold to user " + std::to_string(userId));
    // The room has its own copy of the balance, which would otherwise show the old amount until
    // the next refresh.
    if (RoomUser* inRoom = user(userId)) {
        refreshFromStore(*inRoom);
        sendScore(*inRoom, *inRoom);
    }
    return result;
}

void GameServer::refreshFromStore(RoomUser& user)
{
    // If the account cannot be read, the previous values stay. Seat, connection and stake flag are
    // not touched either way.
    auto account = m_store.findById(user.userId);
    if (!account) return;
    user.name = account->name;
    user.faceId = account->faceId;
    user.gender = account->gender;
    user.gold = account->gold;
    user.coupons = account->coupons;
    user.gamesPlayed = account->gamesPlayed;
    user.gamesWon = account->gamesWon;
}

void GameServer::releaseStake(RoomUser& user)
{
    // The flag falls when the store confirms the release, so a failed attempt is repeated at the
    // next call, such as the one in dissolve().
    if (user.stakeHeld && m_store.releaseStake(user.userId)) user.stakeHeld = false;
}

// Decodes the request and looks up the account, then leaves the password to the gate. The verdict
// arrives in a later loop task, so the callbacks carry ids and no reference to the session.
void GameServer::onLogin(Session& session, const std::vector<uint8_t>& payload)
{
    const ConnectionId connection = session.id();
    CMD_GR_LogonUserID request;
    if (!CMD_GR_LogonUserID::decode(payload.data(), payload.size(), request)) {
        m_loop.close(connection, "refused: login of " + std::to_string(payload.size()) + " bytes");
        return;
    }
    // The error packet goes out ahead of the close, so the client can be given a reason.
    auto refuse = [this, connection](const std::string& text, const std::string& why) {
        CMD_GR_LogonError error;
        error.lErrorCode = kLoginRefused;
        error.szErrorDescribe = utf8ToGb(text);
        m_loop.send(connection, MDM_GR_LOGON, SUB_GR_LOGON_ERROR, error.encode());
        m_loop.close(connection, "refused: " + why);
    };
    auto account = m_store.findById(request.dwUserID);
    // A failing store is kept apart from a missing account: it must not count as a wrong login.
    if (account.failed()) return refuse(kStorageError, "the account cannot be read");
    const uint32_t userId = request.dwUserID;
    auto then = [this, connection, userId, refuse](SignInGate::Verdict verdict) {
        // The connection may have closed while the hash ran, so the session is looked up again by
        // its id.
        Session* session = this->session(connection);
        if (!session) return;
        switch (verdict) {
            case SignInGate::Verdict::Proven: return loggedIn(*session, userId);
            case SignInGate::Verdict::Wrong:
                return refuse("帐号或密码错误，请重新登录", "wrong login for user " + std::to_string(userId));
            case SignInGate::Verdict::TooManyTries:
                return refuse("尝试次数过多，请稍后再试", "too many wrong logins for user " + std::to_string(userId));
            case SignInGate::Verdict::Busy: return refuse("服务器繁忙，请稍后再试", "busy");
        }
    };
    const std::string address = m_loop.peerAddress(connection);
    // An unknown id takes the same route and gets the same texts as a wrong password, so the reply
    // does not tell which ids exist.
    if (account)
        m_gate.check(*account, request.szPassword, address, then);
    else
        m_gate.checkUnknown("user " + std::to_string(userId), address, then);
}

// Binds the connection to the user, replaces an older connection if there is one, and sends the
// login's packets between SUCCESS and FINISH. Requests that waited run last: they need
// session.userId, and their replies must not land among the login's own packets.
void GameServer::loggedIn(Session& session, uint32_t userId)
{
    const ConnectionId connection = session.id();
    // Read afresh, since the row seen by onLogin() dates from before the password check.
    auto account = m_store.findById(userId);
    if (!account) {
        m_loop.close(connection, "refused: the account cannot be read");
        return;
    }
    // An entry exists already if the user is logged in elsewhere or went offline during a hand. It
    // is kept, and the seat with it.
    auto& slot = m_users[account->userId];
    if (!slot) {
        slot = std::make_unique<RoomUser>();
        slot->userId = account->userId;
    }
    RoomUser& user = *slot;
    if (user.connection && user.connection != connection) {
        m_loop.close(user.connection, "the user logged in again");
    } else if (!user.connection) {
        // m_online counts people with a connection, so taking over from an older connection leaves
        // it unchanged, while a return from offline adds one.
        ++m_online;
    }
    // From here on the replaced session's id no longer matches, and onDisconnect() ignores its
    // closing.
    user.connection = connection;
    session.userId = user.userId;
    m_loop.markAuthenticated(connection);
    refreshFromStore(user);
    // A stake left by a hand that could not be recorded is freed once nothing is at stake.
    const bool playing = user.seated() && m_tables.at(user.tableId)->table.isPlaying();
    if (account->heldGold > 0 && !playing) {
        // releaseStake() acts on marked users, and a newly made RoomUser carries no mark for a
        // stake held earlier.
        user.stakeHeld = true;
        releaseStake(user);
    }

    send(user, MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS, {});
    sendUserCome(user, user);
    sendFragments(user);
    if (user.seated()) {
        GameTable& table = *m_tables.at(user.tableId);
        // Replaces the US_OFFLINE set by onDisconnect(); the next line takes the chair back from
        // the automatic play that playForOffline() may have started.
        user.status = table.table.isPlaying() ? US_PLAY : US_SIT;
        table.table.setAutomatic(user.chair, false);
        sendTableUsers(user);
        m_loop.log("user " + std::to_string(user.userId) + " is back at table " + std::to_string(user.tableId));
    }
    send(user, MDM_GR_LOGON, SUB_GR_LOGON_FINISH, {});
    session.handleWaiting();
}

// What happens depends on where the user is: without a seat he is forgotten, in a hand he stays as
// offline so that the hand can be finished, and between hands the whole table closes.
void GameServer::onDisconnect(uint32_t userId, ConnectionId connection)
{
    RoomUser* u = user(userId);
    if (!u || u->connection != connection) return;
    u->connection = 0;
    --m_online;
    if (!u->seated()) {
        // queueForTable() turns queued ids into pointers without a test, so an id must leave the
        // queue before its user is erased.
        m_queuedPlayers.erase(std::remove(m_queuedPlayers.begin(), m_queuedPlayers.end(), userId),
                              m_queuedPlayers.end());
        m_users.erase(userId);
        return;
    }
    GameTable& table = *m_tables.at(u->tableId);
    if (table.table.isPlaying()) {
        u->status = US_OFFLINE;
        // Without a grace period automatic play begins at once. Otherwise a player who is back in
        // time keeps control, because playForOffline() looks at the connection again.
        if (m_config.timing.offlineGrace.count() == 0)
            playForOffline(userId);
        else
            m_loop.schedule(m_config.timing.offlineGrace, [this, userId] { playForOffline(userId); });
        m_loop.log("user " + std::to_string(userId) + " went offline during a hand at table " +
                   std::to_string(table.id));
        return;
    }
    // May erase the user and destroys the table, so neither u nor table can be used after this
    // call.
    dissolve(table.id);
}

void GameServer::playForOffline(uint32_t userId)
{
    RoomUser* offline = user(userId);
    // The timer is not cancelled when the player returns or the table closes, so everything it
    // relies on is tested when it fires.
    if (!offline || offline->connection || !offline->seated()) return;
    m_tables.at(offline->tableId)->table.setAutomatic(offline->chair, true);
}

void GameServer::onUserRequest(RoomUser& user, uint16_t sub, const std::vector<uint8_t>& payload,
                               ConnectionId connection)
{
    // In this and the next two handlers, break leads to the close at the end, for an unknown sub
    // command or a payload that does not fit. A return means the request was handled or ignored
    // without penalty.
    switch (sub) {
        case SUB_GR_USER_QUEUE: {
            CMD_GR_UserQueue request;
            if (!CMD_GR_UserQueue::decode(payload.data(), payload.size(), request)) break;
            if (request.dwAnswer != QUEUE_JOIN) return;
            // Asking again while seated repeats the table's users instead of taking a second seat.
            if (user.seated()) return sendTableUsers(user);
            // Level 0 keeps a user out of the queue; it is the same level that entitles him to
            // relief in grantRelief().
            if (levelOfGold(m_config.economy, user.gold) == 0) {
                CMD_GR_SystemMessage message;
                message.szText = utf8ToGb("您的金币不足，无法进入房间");
                return send(user, MDM_GR_USER, SUB_GR_SIT_FAILED, message.encode());
            }
            return queueForTable(user);
        }
        case SUB_GR_OPEN_GIFT_BOX:
            if (!payload.empty()) break;
            return openGiftBox(user);
        case SUB_GR_DAY_GOLD_REQ:
            if (!payload.empty()) break;
            return grantRelief(user);
    }
    m_loop.close(connection,
                 "refused: user request " + std::to_string(sub) + " of " + std::to_string(payload.size()) + " bytes");
}

void GameServer::onFrameRequest(RoomUser& user, uint16_t sub, const std::vector<uint8_t>& payload,
                                ConnectionId connection)
{
    switch (sub) {
        case SUB_GF_SCENE_REQUEST:
            // Just the length matters; the byte itself is not read.
            if (payload.size() != 1) break;
            if (user.seated()) sendScene(user);
            return;
        case SUB_GF_USER_READY:
            if (!payload.empty()) break;
            return markReady(user);
        case SUB_GF_NEXT_HAND:
            if (!payload.empty()) break;
            // During a hand the request is ignored without a reply.
            if (user.seated() && !m_tables.at(user.tableId)->table.isPlaying())
                send(user, MDM_GF_FRAME, SUB_GF_START_SIGNAL, CMD_GF_StartSignal{}.encode());
            return;
    }
    m_loop.close(connection,
                 "refused: frame request " + std::to_string(sub) + " of " + std::to_string(payload.size()) + " bytes");
}

void GameServer::onGameRequest(RoomUser& user, uint16_t sub, const std::vector<uint8_t>& payload,
                               ConnectionId connection)
{
    // Null without a seat. A request that arrives just after its table closed is then ignored, and
    // the connection stays open.
    Table* table = user.seated() ? &m_tables.at(user.tableId)->table : nullptr;
    switch (sub) {
        // These reports change nothing here. They are listed so that a client sending them is not
        // closed for an unknown command.
        case SUB_C_CLIENT_STARTED:
        case SUB_C_CLIENT_START_GAME:
        case SUB_C_PREFETCH:
        case SUB_C_DEAL_OVER:
            if (!payload.empty()) break;
            return;
        case SUB_C_PREFETCH_DONE:
            if (!payload.empty()) break;
            if (table) table->onPrefetchDone(user.chair);
            return;
        case SUB_C_CONTINUE_CARD:
            if (!payload.empty()) break;
            if (table) table->onContinue(user.chair);
            return;
        case SUB_C_OUT_CARD: {
            CMD_C_OutCard request;
            if (!CMD_C_OutCard::decode(payload.data(), payload.size(), request)) break;
            // A card the table does not accept is logged and dropped; unlike a malformed packet it
            // does not cost the connection.
            if (table && !table->onOutCard(user.chair, request.cbCardData))
                m_loop.log("ignored card " + std::to_string(request.cbCardData) + " from user " +
                           std::to_string(user.userId));
            return;
        }
        case SUB_C_OPERATE_CARD: {
            CMD_C_OperateCard request;
            if (!CMD_C_OperateCard::decode(payload.data(), payload.size(), request)) break;
            if (table) table->onOperate(user.chair, request);
            return;
        }
        case SUB_GF_EXPRESSION:
            if (payload.size() != CMD_GF_EXPRESSION::kSize) break;
            return relayExpression(user, payload);
    }
    m_loop.close(connection,
                 "refused: game request " + std::to_string(sub) + " of " + std::to_string(payload.size()) + " bytes");
}

// Seats a lone player at once when tables take one person, and otherwise collects people until a
// table's worth is waiting. With humansPerTable at 2, the first request just queues and the second
// seats both.
void GameServer::queueForTable(RoomUser& human)
{
    if (m_config.humansPerTable <= 1) return seat({&human});
    // A repeated request must not queue the same user twice, or he would be given two chairs.
    if (std::find(m_queuedPlayers.begin(), m_queuedPlayers.end(), human.userId) == m_queuedPlayers.end())
        m_queuedPlayers.push_back(human.userId);
    // Capped by the chairs: a setting of 5 at a table of 3 chairs gathers 3 people.
    const size_t together = std::min(m_config.humansPerTable, kChairs);
    if (m_queuedPlayers.size() < together) return;
    std::vector<RoomUser*> humans;
    for (size_t i = 0; i < together; ++i) humans.push_back(user(m_queuedPlayers[i]));
    m_queuedPlayers.erase(m_queuedPlayers.begin(), m_queuedPlayers.begin() + static_cast<std::ptrdiff_t>(together));
    seat(humans);
}

// Expects people without a seat, and no more of them than there are chairs: with one too many, the
// search for a free chair would not end.
void GameServer::seat(const std::vector<RoomUser*>& humans)
{
    while (m_tables.count(m_nextTableId) || m_nextTableId == INVALID_TABLE) ++m_nextTableId;
    // Ids in use and the invalid marker have been skipped above, so the new entry cannot replace a
    // table that still exists.
    const uint16_t tableId = m_nextTableId++;
    auto table = std::make_unique<GameTable>(*this, tableId, m_rng());
    // The players' chairs, at random; bots take the others.
    std::array<RoomUser*, kChairs> seated{};
    uint16_t chair = static_cast<uint16_t>(m_rng() % kChairs);
    for (RoomUser* human : humans) {
        while (seated[chair]) chair = static_cast<uint16_t>((chair + 1 + m_rng() % 2) % kChairs);
        // The search starts at the previous player's chair and moves on by one or two places until
        // a chair is free. From chair 2 of 3 it reaches 0 or 1, so the second player may sit on
        // either side of the first.
        seated[chair] = human;
    }
    std::string names;
    for (chair = 0; chair < kChairs; ++chair) {
        if (RoomUser* human = seated[chair]) {
            table->users[chair] = human->userId;
            human->tableId = tableId;
            human->chair = chair;
            human->status = US_SIT;
            human->ready = false;
            names += " user " + std::to_string(human->userId) + " at chair " + std::to_string(chair);
            continue;
        }
        auto bot = std::make_unique<RoomUser>();
        // The counter is shared by all tables, which keeps bot ids apart from one another.
        bot->userId = kFirstBotId + m_nextBotId++;
        bot->bot = true;
        bot->name = std::string(kBotNames[m_rng() % (sizeof kBotNames / sizeof kBotNames[0])]);
        bot->gender = static_cast<uint8_t>(m_rng() % 2 ? 1 : 2);
        // The face range follows the gender: 1 to 8 for gender 1, 21 to 28 for gender 2.
        bot->faceId = static_cast<uint16_t>(bot->gender == 1 ? 1 + m_rng() % 8 : 21 + m_rng() % 8);
        bot->gold = kBotGold;
        bot->tableId = tableId;
        bot->chair = chair;
        bot->status = US_READY;
        // Ready from the start, so markReady() waits just for people.
        bot->ready = true;
        table->users[chair] = bot->userId;
        // The same automatic play that takes over for an offline person.
        table->table.setAutomatic(chair, true);
        // The map holds owning pointers, so growing it does not move the RoomUser objects that
        // humans points to.
        m_users[bot->userId] = std::move(bot);
    }
    table->table.setNextBanker(static_cast<uint16_t>(m_rng() % kChairs));
    // Must happen before the users are sent, because sendTableUsers() finds the table through the
    // map.
    m_tables[tableId] = std::move(table);
    m_loop.log("table " + std::to_string(tableId) + ":" + names + " seated, bots in the other chairs");
    for (RoomUser* human : humans) sendTableUsers(*human);
}

std::vector<GameServer::RoomUser*> GameServer::humansAt(const GameTable& table)
{
    std::vector<RoomUser*> humans;
    // In chair order, and including people who are offline; callers that need a connection test it
    // themselves.
    for (uint32_t id : table.users)
        if (RoomUser* seated = user(id); seated && !seated->bot) humans.push_back(seated);
    return humans;
}

void GameServer::sendTableUsers(const RoomUser& to)
{
    const GameTable& table = *m_tables.at(to.tableId);
    for (uint32_t id : table.users) {
        const RoomUser* other = user(id);
        if (!other || id == to.userId) continue;
        // The record goes ahead of the status, so the client has heard of the user the status
        // refers to.
        sendUserCome(to, *other);
        sendStatus(to, *other);
    }
    // The player's own status comes last: it starts his client's handshake.
    sendStatus(to, to);
}

// Serves a newly seated player as well as one returning to a running hand. The prompt is repeated
// after the scene, so that the client already has the position it belongs to.
void GameServer::sendScene(RoomUser& user)
{
    GameTable& table = *m_tables.at(user.tableId);
    const bool playing = table.table.isPlaying();
    send(user, MDM_GF_FRAME, SUB_GF_GAME_STATUS, CMD_GF_GameStatus{playing ? GS_PLAYING : GS_FREE}.encode());
    if (playing) {
        send(user, MDM_GF_FRAME, SUB_GF_GAME_SCENE, table.table.playScene(user.chair).encode());
    } else {
        // The cell score this user's own gold would give. The coming hand may be played for less,
        // since startHand() takes the lowest level at the table.
        int32_t cell = m_config.economy.cellScores[levelOfGold(m_config.economy, user.gold)];
        send(user, MDM_GF_FRAME, SUB_GF_GAME_SCENE, CMD_S_StatusFree{cell, table.table.banker()}.encode());
    }
    send(user, MDM_GF_GAME, SUB_S_CLIENT_STARTED, {});
    if (playing) table.table.repeatPrompt(user.chair);
    if (!table.noticeSent) {
        table.noticeSent = true;
        sendSystemMessage(user, SMT_INFO, m_config.noticeText);
    }
}

// The last player to report ready starts the hand. During a hand, or without a seat, the report
// has no effect.
void GameServer::markReady(RoomUser& user)
{
    if (!user.seated()) return;
    GameTable& table = *m_tables.at(user.tableId);
    if (table.table.isPlaying()) return;
    user.ready = true;
    user.status = US_READY;
    sendStatus(user, user);
    // One chair that is not ready is enough to stop. With two people and a bot, the first report
    // returns here and the second gets through to startHand().
    for (uint32_t id : table.users) {
        const RoomUser* seated = this->user(id);
        if (!seated || !seated->ready) return;
    }
    startHand(table);
}

// Holds the stakes, settles on a level and tells everyone the new statuses before the Table
// starts, so clients see US_PLAY ahead of the hand's own packets.
void GameServer::startHand(GameTable& table)
{
    const std::vector<RoomUser*> humans = humansAt(table);
    if (humans.empty()) return;
    // The hand is played for the gold in the store, held until the hand is recorded; a hand
    // whose stakes cannot all be held could not be recorded either, so it does not start.
    for (RoomUser* human : humans) {
        auto stake = m_store.holdStake(human->userId);
        if (stake) {
            // The amount the store holds replaces the room's copy and is what setGold() passes to
            // the Table below.
            human->gold = *stake;
            human->stakeHeld = true;
            continue;
        }
        m_loop.log("table " + std::to_string(table.id) + ": no hand for user " + std::to_string(human->userId) +
                   ", the stake cannot be held");
        for (RoomUser* seated : humans) {
            // Undoes the start for everyone. People whose stake was not reached yet carry no mark
            // and are passed over inside releaseStake(); all have to report ready again.
            releaseStake(*seated);
            seated->ready = false;
            seated->status = US_SIT;
            for (RoomUser* told : humans) sendStatus(*told, *seated);
            sendSystemMessage(*seated, SMT_INFO, "数据保存失败，暂时无法开始牌局，请稍后再试");
        }
        return;
    }
    int level = levelOfGold(m_config.economy, humans.front()->gold);
    // The poorest person sets the level: 3, 1 and 2 give 1. Bots have no say in it.
    for (RoomUser* human : humans) level = std::min(level, levelOfGold(m_config.economy, human->gold));
    for (uint16_t chair = 0; chair < kChairs; ++chair) {
        RoomUser& seated = *user(table.users[chair]);
        table.table.setGold(chair, seated.gold);
        seated.status = US_PLAY;
        if (!seated.bot) seated.ready = false;
    }
    for (RoomUser* human : humans)
        for (uint32_t id : table.users) sendStatus(*human, *user(id));
    sendHandNotice(table);
    if (m_preparedDeck) {
        // A prepared deck serves one hand, the next to start at whichever table, and is then
        // dropped.
        table.table.setPreparedDeck(*m_preparedDeck);
        m_preparedDeck.reset();
    }
    // Nobody plays above the room his gold reaches.
    table.table.startHand(m_config.economy.cellScores[level]);
}

// Books a finished hand: each person's result goes to the store, the scores are corrected to what
// it moved, and the end is sent to the table. After that the table is either scheduled to close or
// gets its follow-up messages.
void GameServer::settle(GameTable& table, const HandSummary& summary)
{
    ++m_handsPlayed;
    const Economy& economy = m_config.economy;
    CMD_S_GameEnd end = summary.end;
    // A refusal is the starting value, so a chair without a recorded hand cannot pass for a
    // successful one.
    std::array<StoreResult<HandOutcome>, kChairs> outcomes = {
        StoreResult<HandOutcome>::refusal(), StoreResult<HandOutcome>::refusal(), StoreResult<HandOutcome>::refusal()};
    for (uint16_t chair = 0; chair < kChairs; ++chair) {
        RoomUser& seated = *user(table.users[chair]);
        if (seated.bot) {
            // A bot's gold stops at zero and is topped up below the lowest threshold: 1000 gold
            // and a loss of 1500 give 0, which becomes kBotGold if that threshold is above 0.
            seated.gold = std::max(0, seated.gold + summary.goldDelta[chair]);
            if (seated.gold < economy.levelThresholds[0]) seated.gold = kBotGold;
            continue;
        }
        StoreResult<HandOutcome>& outcome = outcomes[chair];
        // Taken before the gold is overwritten below, for the comparison at the end of this loop.
        const int oldLevel = levelOfGold(economy, seated.gold);
        HandRecord record;
        record.goldDelta = summary.goldDelta[chair];
        record.couponDelta = summary.couponDelta[chair];
        record.won = summary.winner == chair;
        record.gamesPerBox = economy.gamesPerGiftBox;
        record.handsPerTask = economy.handsPerTask;
        record.taskRewardGold = economy.taskRewardGold;
        outcome = m_store.recordHand(seated.userId, record);
        // The player is told what really moved: nothing when the hand could not be recorded.
        end.lGameScore[chair] = outcome ? outcome->goldMoved : 0;
        if (outcome) {
            toldOfGold(seated.userId, GoldMove::Source::Hand, outcome->goldMoved + outcome->taskRewardPaid);
            // Recording the hand ends the hold in the store too, so no separate release follows.
            seated.stakeHeld = false;
            seated.gold = outcome->balance.gold;
            seated.coupons = outcome->balance.coupons;
            seated.gamesPlayed = outcome->gamesPlayed;
            if (summary.winner == chair) ++seated.gamesWon;
        } else {
            m_loop.log("table " + std::to_string(table.id) + ": the hand of user " + std::to_string(seated.userId) +
                       " could not be recorded");
            // The balance has not moved; freeing the stake keeps it from staying locked behind a
            // hand that is over.
            releaseStake(seated);
        }
        // The task reward is left out, so the notice reflects the hand alone. From 900 gold, a win
        // of 50 and a reward of 200 make 1150, but 950 is compared, and a threshold at 1000 is not
        // reported as reached.
        const int newLevel =
            levelOfGold(economy, outcome ? outcome->balance.gold - outcome->taskRewardPaid : seated.gold);
        if (newLevel != oldLevel) {
            CMD_S_CellScore notice;
            notice.wKind = newLevel > oldLevel ? CELL_KIND_LEVEL_UP : CELL_KIND_LEVEL_DOWN;
            notice.lValueA = oldLevel;
            notice.lValueB = newLevel;
            send(seated, MDM_GF_GAME, SUB_S_CELL_SCORE, notice.encode());
        }
    }
    // Encoded after the loop, because each player receives the scores of all chairs and these are
    // final just now.
    const std::vector<uint8_t> endPayload = end.encode();
    for (uint16_t chair = 0; chair < kChairs; ++chair) table.sendToChair(chair, SUB_S_GAME_END, endPayload);
    m_loop.log("table " + std::to_string(table.id) + " hand over: winner " +
               (summary.winner < 0 ? std::string("none") : "chair " + std::to_string(summary.winner)) + ", scores " +
               std::to_string(end.lGameScore[0]) + " " + std::to_string(end.lGameScore[1]) + " " +
               std::to_string(end.lGameScore[2]));
    const std::vector<RoomUser*> humans = humansAt(table);
    if (humans.empty()) return;

    for (uint32_t id : table.users) {
        RoomUser& seated = *user(id);
        // Back to the state between hands; a bot counts as ready again at once.
        seated.status = seated.bot ? US_READY : US_SIT;
    }
    const bool someoneGone =
        std::any_of(humans.begin(), humans.end(), [](const RoomUser* human) { return !human->connection; });
    if (someoneGone) {
        // A table without all its players does not play on: it closes once the hand's own call
        // stack is done.
        uint16_t tableId = table.id;
        // Carries the id and no reference: if the table has closed by then, dissolve() finds
        // nothing and returns.
        m_loop.schedule(std::chrono::milliseconds(0), [this, tableId] { dissolve(tableId); });
        return;
    }
    for (RoomUser* human : humans) sendHandEnd(table, *human, outcomes[human->chair]);
    announceBigWinner(table, summary);
    botsReact(table, summary);
}

// Brings one player up to date after a hand: statuses and scores of the table, then fragments,
// gift box and task. When the hand was not recorded he gets the message and the unchanged figures,
// but no box or task news.
void GameServer::sendHandEnd(GameTable& table, RoomUser& human, const StoreResult<HandOutcome>& outcome)
{
    if (!outcome) sendSystemMessage(human, SMT_INFO, "数据保存失败，本局结果未能记录，金币没有变动");
    for (uint32_t id : table.users) {
        sendStatus(human, *user(id));
        sendScore(human, *user(id));
    }
    sendFragments(human);
    if (outcome && outcome->giftBoxWon)
        send(human, MDM_GR_USER, SUB_GR_GIFT_BOX_WON,
             CMD_GR_GiftBoxWon{static_cast<uint32_t>(outcome->giftBoxes)}.encode());
    if (!outcome) return;
    const Economy& economy = m_config.economy;
    CMD_S_Task task;
    // A paid reward takes the place of the progress message for this hand.
    if (outcome->taskRewardPaid > 0) {
        task.dwValueA = static_cast<uint32_t>(outcome->taskRewardPaid);
        task.dwValueB = static_cast<uint32_t>(outcome->gamesPlayed);
        task.dwKind = CMD_S_Task::kReward;
        task.szText = utf8ToGb("牌局任务完成");
        send(human, MDM_GF_GAME, SUB_S_TASK, task.encode());
        sendSystemMessage(human, SMT_TASK_COMPLETE,
                          "恭喜完成牌局任务，奖励" + std::to_string(outcome->taskRewardPaid) + "金币");
    } else if (economy.handsPerTask > 0) {
        // Progress starts over with each task: with 10 hands per task, 23 games played show as
        // 3/10.
        const int32_t done = outcome->gamesPlayed % economy.handsPerTask;
        task.dwValueA = static_cast<uint32_t>(done);
        task.dwValueB = static_cast<uint32_t>(economy.handsPerTask);
        task.dwKind = CMD_S_Task::kProgress;
        task.szText = utf8ToGb("牌局任务进度 " + std::to_string(done) + "/" + std::to_string(economy.handsPerTask));
        send(human, MDM_GF_GAME, SUB_S_TASK, task.encode());
    }
    const int32_t matchEvery = m_config.talk.handsPerMatchOffer;
    // With a setting of 5 the offer comes after games 5, 10 and 15. Zero turns it off, and testing
    // that first also prevents a division by zero.
    if (matchEvery > 0 && outcome->gamesPlayed % matchEvery == 0)
        sendSystemMessage(human, SMT_GLOBAL, "比赛即将开始，是否报名参加？");
}

void GameServer::sendHandNotice(GameTable& table)
{
    const std::vector<std::string>& notices = m_config.talk.handNotices;
    if (notices.empty()) return;
    // Each table goes round the list on its own: with three notices, its first four hands show
    // entries 0, 1, 2 and 0. The test for an empty list above protects the modulo.
    const std::string& text = notices[table.noticeTurn++ % notices.size()];
    for (RoomUser* human : humansAt(table)) sendSystemMessage(*human, SMT_NOTICE, text);
}

void GameServer::announceBigWinner(const GameTable& table, const HandSummary& summary)
{
    // A negative winner means a drawn hand and must be caught before it is used as an index.
    if (summary.winner < 0) return;
    const int32_t won = summary.goldDelta[summary.winner];
    if (won < m_config.talk.bigWinnerGold) return;
    // The table's notice shows the digits of the text, so the amount is its only number.
    const std::string text = "恭喜本局大赢家赢得" + std::to_string(won) + "金币";
    for (RoomUser* human : humansAt(table)) sendSystemMessage(*human, SMT_BIG_WINNER, text);
}

bool GameServer::chance(double probability)
{
    // Draws from the half-open range from 0 to 1, so a probability of 0 never succeeds and 0.25
    // does about one time in four.
    return std::uniform_real_distribution<double>(0, 1)(m_rng) < probability;
}

void GameServer::botsReact(const GameTable& table, const HandSummary& summary)
{
    constexpr uint16_t kFaces = 8;
    constexpr uint16_t kWellPlayed = 3;
    constexpr uint16_t kTillDawn = 2;
    // A bot who won shows a face; one who lost praises the winner, or after a drawn hand asks
    // for another.
    for (uint16_t chair = 0; chair < kChairs; ++chair) {
        const RoomUser* seated = user(table.users[chair]);
        // Every bot draws for itself, so after one hand none, one or several may react.
        if (!seated || !seated->bot || !chance(m_config.talk.botExpressionChance)) continue;
        if (summary.winner == chair)
            sendExpression(table, chair, 1, static_cast<uint16_t>(m_rng() % kFaces));
        else
            sendExpression(table, chair, 2, summary.winner < 0 ? kTillDawn : kWellPlayed);
    }
}

// Lets a bot reply to a person's expression after a delay. There is one draw for the whole table,
// and the first bot in chair order does the talking.
void GameServer::botAnswers(const RoomUser& sender)
{
    if (!sender.seated() || !chance(m_config.talk.botExpressionChance)) return;
    const uint16_t tableId = sender.tableId;
    const uint16_t face = static_cast<uint16_t>(m_rng() % 8);
    // The table may close during the delay and the timer is not cancelled, so the task carries the
    // table's id and looks it up again.
    m_loop.schedule(m_config.talk.botAnswerDelay, [this, tableId, face] {
        auto found = m_tables.find(tableId);
        if (found == m_tables.end()) return;
        const GameTable& table = *found->second;
        for (uint16_t chair = 0; chair < kChairs; ++chair)
            if (const RoomUser* seated = user(table.users[chair]); seated && seated->bot)
                return sendExpression(table, chair, 1, face);
    });
}

void GameServer::sendExpression(const GameTable& table, uint16_t chair, uint16_t kind, uint16_t index)
{
    // One payload for the whole table, the speaker included; chair tells the clients who speaks.
    const auto payload = CMD_GF_EXPRESSION{kind, chair, index}.encode();
    for (uint32_t id : table.users)
        if (const RoomUser* seated = user(id)) send(*seated, MDM_GF_GAME, SUB_GF_EXPRESSION, payload);
}

// Closes a table. Connected people go back to the room without a seat, while bots and offline
// people are erased from it. An unknown id is ignored, as a table may already be closed when a
// scheduled call arrives.
void GameServer::dissolve(uint16_t tableId)
{
    auto found = m_tables.find(tableId);
    if (found == m_tables.end()) return;
    // The players who stay see the others leave the room before they leave the table themselves.
    std::vector<RoomUser*> staying = humansAt(*found->second);
    staying.erase(
        std::remove_if(staying.begin(), staying.end(), [](const RoomUser* human) { return !human->connection; }),
        staying.end());
    for (uint32_t id : found->second->users) {
        RoomUser* seated = user(id);
        if (!seated) continue;
        // Covers stakes still marked as held, such as one whose release failed after the hand.
        releaseStake(*seated);
        if (std::find(staying.begin(), staying.end(), seated) != staying.end()) continue;
        seated->tableId = INVALID_TABLE;
        seated->chair = INVALID_CHAIR;
        seated->status = US_NULL;
        // Must come before the erase below, since the packet is built from the RoomUser that is
        // about to be destroyed.
        for (const RoomUser* human : staying) sendStatus(*human, *seated);
        m_users.erase(id);
    }
    for (RoomUser* human : staying) {
        human->tableId = INVALID_TABLE;
        human->chair = INVALID_CHAIR;
        human->status = US_FREE;
        sendStatus(*human, *human);
    }
    // Last, because the loops above still read the table's list of users.
    m_tables.erase(found);
    m_loop.log("table " + std::to_string(tableId) + " closed");
}

// Draws the reward here and leaves it to the store to take the box and pay in one call. Messages
// and the gold observer follow once that has worked.
void GameServer::openGiftBox(RoomUser& user)
{
    auto fail = [&](const std::string& text) {
        CMD_GR_OpenGiftBoxFail message;
        message.szMessage = utf8ToGb(text);
        send(user, MDM_GR_USER, SUB_GR_OPEN_GIFT_BOX_FAIL, message.encode());
    };
    auto account = m_store.findById(user.userId);
    if (!account) return fail(kStorageError);
    if (account->giftBoxes <= 0) return fail("没有可以打开的宝箱");
    static const uint32_t kCoupons[] = {10, 20, 50};
    // Listing 1 twice makes it come up two times in five, and each of the others once in five.
    static const uint8_t kMultipliers[] = {1, 1, 2, 4, 10};
    CMD_GR_OpenGiftBoxOk message;
    GiftReward reward;
    // Of ten equal rolls, 0 to 4 give coupons, 5 to 7 gold and 8 or 9 a fragment.
    uint64_t roll = m_rng() % 10;
    if (roll < 5) {
        message.dwRewardType = GIFT_REWARD_COUPON;
        message.cbPow = 1;
        reward.kind = GiftReward::Kind::Coupons;
        reward.amount = static_cast<int32_t>(kCoupons[m_rng() % 3]);
    } else if (roll < 8) {
        message.dwRewardType = GIFT_REWARD_GOLD;
        message.cbPow = kMultipliers[m_rng() % 5];
        reward.kind = GiftReward::Kind::Gold;
        // A multiple of 100 from 100 to 500, times the multiplier: 400 with a multiplier of 4 pays
        // 1600, and the largest reward is 5000.
        reward.amount = static_cast<int32_t>(100 * (1 + m_rng() % 5)) * message.cbPow;
    } else {
        message.dwRewardType = GIFT_REWARD_FRAGMENT;
        message.dwDebrisIdx = static_cast<uint32_t>(m_rng() % 4);
        reward.kind = GiftReward::Kind::Fragment;
        // The index sent to the client and the one booked in the store must be the same.
        reward.fragment = message.dwDebrisIdx;
        reward.amount = 1;
    }
    auto opened = m_store.openGiftBox(user.userId, reward);
    // The count was tested above, but the store has the last word and may still refuse or fail.
    if (!opened) return fail(opened.failed() ? kStorageError : "没有可以打开的宝箱");
    // The client is told what the store paid, not what was drawn.
    message.dwMoneyNum = static_cast<uint32_t>(opened->paid);
    if (reward.kind == GiftReward::Kind::Gold) toldOfGold(user.userId, GoldMove::Source::GiftBox, opened->paid);
    refreshFromStore(user);
    send(user, MDM_GR_USER, SUB_GR_OPEN_GIFT_BOX_OK, message.encode());
    sendScore(user, user);
}

void GameServer::toldOfGold(uint32_t userId, GoldMove::Source source, int32_t gold)
{
    // Callers get here after the store has accepted the change, so an observer hears of gold that
    // has moved, not of attempts.
    if (m_goldObserver) m_goldObserver(userId, GoldMove{source, gold});
}

void GameServer::grantRelief(RoomUser& user)
{
    // The level test below has to see the store's current balance, not the room's copy.
    refreshFromStore(user);
    CMD_GR_DayGoldGet reply;
    // Stands for a refusal until the store grants the claim. A user with too much gold and one
    // whose claim is turned down get the same reply.
    reply.cbResult = 1;
    if (levelOfGold(m_config.economy, user.gold) == 0) {
        // The day number goes along with the claim, so the store can tell one day's relief from
        // the next.
        if (auto gold = m_store.claimRelief(user.userId, today(), m_config.economy.reliefGold)) {
            user.gold = *gold;
            reply.cbResult = 0;
            reply.lGold = m_config.economy.reliefGold;
            toldOfGold(user.userId, GoldMove::Source::Relief, m_config.economy.reliefGold);
        }
    }
    send(user, MDM_GR_USER, SUB_GR_DAY_GOLD_GET, reply.encode());
    if (reply.cbResult == 0) sendScore(user, user);
}

void GameServer::relayExpression(RoomUser& sender, const std::vector<uint8_t>& payload)
{
    CMD_GF_EXPRESSION expression;
    // The size was checked by onGameRequest(); an expression from someone without a seat is
    // dropped silently.
    if (!sender.seated() || !CMD_GF_EXPRESSION::decode(payload.data(), payload.size(), expression)) return;
    // The chair is taken from the sender's seat and not from the packet, so a client cannot speak
    // for another chair.
    sendExpression(*m_tables.at(sender.tableId), sender.chair, expression.wKind, expression.wIndex);
    // Kind 1 gets no answer, and the bots' own answers are of that kind.
    if (expression.wKind != 1) botAnswers(sender);
}

void GameServer::sendUserCome(const RoomUser& to, const RoomUser& about)
{
    CMD_GR_UserCome come;
    fillUserRecord(come, about);
    come.wTableID = about.tableId;
    come.wChairID = about.chair;
    come.cbUserStatus = about.status;
    // The second figure is derived: 40 games with 15 won are sent as 15, 25, 0, 0.
    come.lGameCount = {about.gamesWon, about.gamesPlayed - about.gamesWon, 0, 0};
    send(to, MDM_GR_USER, SUB_GR_USER_COME, come.encode());
}

// Reports the fields as they stand at the call, so callers change seat and status first and send
// afterwards.
void GameServer::sendStatus(const RoomUser& to, const RoomUser& about)
{
    CMD_GR_UserStatus status;
    status.dwUserID = about.userId;
    status.wTableID = about.tableId;
    status.wChairID = about.chair;
    status.cbUserStatus = about.status;
    send(to, MDM_GR_USER, SUB_GR_USER_STATUS, status.encode());
}

void GameServer::sendScore(const RoomUser& to, const RoomUser& about)
{
    CMD_GR_UserScore score;
    score.dwUserID = about.userId;
    // Taken from the room's copy; after a change in the store that copy has to be brought up to
    // date before this is sent.
    score.lGold = about.gold;
    score.lCoupon = about.coupons;
    score.lGameCount = {about.gamesWon, about.gamesPlayed - about.gamesWon, 0, 0};
    send(to, MDM_GR_USER, SUB_GR_USER_SCORE, score.encode());
}

void GameServer::sendFragments(const RoomUser& user)
{
    // Read from the store at each call, because RoomUser keeps no copy of fragments or of the
    // games left to the next box.
    auto account = m_store.findById(user.userId);
    if (!account) return;
    CMD_GR_FragmentInfo info;
    for (size_t i = 0; i < info.lDebris.size(); ++i) info.lDebris[i] = account->fragments[i];
    // Clipped at zero before the cast, as -1 would turn into 4294967295.
    info.dwGamesLeft = static_cast<uint32_t>(std::max(0, account->gamesToGiftBox));
    info.dwGamesPerBox = static_cast<uint32_t>(m_config.economy.gamesPerGiftBox);
    send(user, MDM_GR_USER, SUB_GR_FRAGMENT_INFO, info.encode());
}

void GameServer::sendSystemMessage(const RoomUser& user, uint16_t type, const std::string& utf8Text)
{
    CMD_GR_SystemMessage message;
    message.wType = type;
    // Texts stay UTF-8 throughout the server and are converted here, just before they are encoded
    // for the client.
    message.szText = utf8ToGb(utf8Text);
    send(user, MDM_GF_FRAME, SUB_GF_SYSTEM_MESSAGE, message.encode());
}

}  // namespace zipai_server
