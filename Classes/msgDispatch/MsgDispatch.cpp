/*
 * Joins the login and game connections to the rest of the program: it opens and closes them, sends
 * requests, and routes each received packet by connection and main command. The main thread polls
 * the current socket every frame, while connects that may take long run as jobs on the session
 * worker. Both work under m_connectionMutex, which has to be re-entrant because methods holding it
 * call others that take it. m_enLoginState names the connection in use and decides which socket is
 * polled and where packets go.
 */
#include "msgDispatch/MsgDispatch.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "core/BuildSettings.h"
#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/NotificationCenter.h"
#include "foundation/MD5.h"
#include "msgDispatch/ServerText.h"
#include "net/DataArchive.h"
#include "protocol/RoomProtocol.h"

namespace {

// The digest text the MD5 code writes is the field the requests carry.
static_assert(CMD5Encrypt::DIGEST_TEXT_SIZE == protocol::DIGEST_FIELD);

std::string digestOf(const std::string& text)
{
    char digest[CMD5Encrypt::DIGEST_TEXT_SIZE] = {};
    CMD5Encrypt::EncryptData(text.c_str(), digest);
    return digest;
}

std::uint32_t currentUserId()
{
    // Without a user record the requests carry user id 0.
    const tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData();
    return record ? record->dwUserID : 0;
}

void post(const char* name, engine::Ref* object = nullptr)
{
    engine::NotificationCenter::instance().postNotification(name, object);
}

void postOnMainThread(const char* name)
{
    // The job keeps the pointer, not a copy, so `name` must stay valid until the main thread runs
    // it.
    engine::MainThreadQueue::instance().post([name] { post(name); });
}

// What a granted reply changes in the player's record, and what its notice carries.
void applyGranted(const protocol::CMD_GP_GoldResult& reply, tagGlobalUserData& record) { record.lGold = reply.lGold; }
// The overloads are chosen by reply type, so onGoldReply can serve both layouts: a gold reply
// changes only the gold, a charge reply the coupons as well.
void applyGranted(const protocol::CMD_GP_ChargeResult& reply, tagGlobalUserData& record)
{
    record.lGold = reply.lGold;
    record.lCoupon = reply.lCoupon;
}
void fillNotice(const protocol::CMD_GP_GoldResult& reply, tagBindCellphone& notice)
{
    notice.dwResult = reply.dwResult;
}
void fillNotice(const protocol::CMD_GP_GoldResult& reply, tagScoreGifObj& notice)
{
    notice.dwResult = reply.dwResult;
    notice.lGold = reply.lGold;
}
void fillNotice(const protocol::CMD_GP_ChargeResult& reply, tagChargeObj& notice)
{
    notice.dwResult = reply.dwResult;
    notice.lGold = reply.lGold;
    notice.lCoupon = reply.lCoupon;
}

// The replies to phone binding, presents and charges: the login connection is closed before
// the length is checked, a granted result updates the player's gold, and the server's text
// reaches the screens converted.
template <class Reply, class Notice>
int onGoldReply(MsgDispatch& dispatch, const std::uint8_t* payload, std::size_t size, const char* name)
{
    dispatch.closeLoginSocket();
    Reply reply;
    if (!Reply::decode(payload, size, reply)) return 0;
    tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData();
    // A result of 0 means granted; on any other value the record keeps its old amounts while the
    // screens still get the notice.
    if (reply.dwResult == 0 && record) applyGranted(reply, *record);
    Notice notice;
    fillNotice(reply, notice);
    server_text::storeConverted(notice.szMessage, reply.szMessage.data(), reply.szMessage.size());
    // `notice` lives on this stack frame, so a listener that needs its contents later has to copy
    // them.
    post(name, &notice);
    return 1;
}

}  // namespace

MsgDispatch::MsgDispatch(ClientSock::Clock clock)
    : m_pLoginSock(std::make_unique<ClientSock>(ClientSock::Server::Login, clock)),
      m_pGameSock(std::make_unique<ClientSock>(ClientSock::Server::Game, clock)),
      m_receiver(RECEIVE_BUFFER_SIZE, packet::MAX_PACKET)
{
    // Both sockets share the worker's one interrupt, so raising it reaches a running connect
    // whichever server it is for.
    for (ClientSock* sock : {m_pLoginSock.get(), m_pGameSock.get()})
        sock->setConnectInterrupt(&m_worker.connectInterrupt());
    // Ties the game socket's idea of being current to the login state, which the close methods
    // reset to LOGIN_STATE_NONE.
    m_pGameSock->setCurrentCheck([this] { return m_enLoginState == LOGIN_STATE_GAME; });
    // The reconnect is the worker's: the framer reads the new stream from a later frame on.
    m_pGameSock->setReconnect([this](const char* logPrefix) {
        requestGameReconnect(logPrefix);
        return false;
    });
    // The framers only report a lost connection; telling the screens is the dispatcher's job.
    for (ClientSock* sock : {m_pLoginSock.get(), m_pGameSock.get()})
        sock->setConnectionLost([] { post(notice::MSG_UI_ANS_NETWORKSHUT); });
    GBEvent::instance()->regist(GBEVENT_SOCKET_RECV, this, &MsgDispatch::onEventSocketRecv);
}

MsgDispatch::~MsgDispatch()
{
    // First of all: a job still running uses the framers and the tables.
    m_worker.stop();
    // The event bus and the scheduler hold callbacks into this object, so both must let go before
    // its members are destroyed.
    GBEvent::instance()->unregist(GBEVENT_SOCKET_RECV, this, &MsgDispatch::onEventSocketRecv);
    engine::Director::instance().getScheduler().unscheduleUpdate(this);
}

int MsgDispatch::init()
{
    // `this` is also the key under which the destructor removes the update.
    engine::Director::instance().getScheduler().scheduleUpdate(this, 0, false, [this](float) { pump(); });
    return 1;
}

void MsgDispatch::pump()
{
    // A frame must not wait for a job that may be connecting; when the lock is taken, polling is
    // left to a later frame.
    ConnectionLock lock(m_connectionMutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    switch (m_enLoginState.load()) {
        case LOGIN_STATE_LOGIN: m_pLoginSock->update(); break;
        case LOGIN_STATE_GAME: m_pGameSock->update(); break;
        case LOGIN_STATE_NONE: break;
    }
}

void MsgDispatch::setLoginState(enLoginState state) { m_enLoginState = state; }

bool MsgDispatch::isLoginServerConnected()
{
    // While another thread holds the connection the answer is false, so false means not usable at
    // the moment rather than certainly disconnected.
    ConnectionLock lock(m_connectionMutex, std::try_to_lock);
    return lock.owns_lock() && isLoginStreamUp();
}

bool MsgDispatch::isGameServerConnected()
{
    ConnectionLock lock(m_connectionMutex, std::try_to_lock);
    return lock.owns_lock() && m_enLoginState == LOGIN_STATE_GAME && m_pGameSock->isConectServer();
}

// Once set, the handler receives the packets in place of the built-in routing; handlePacket still
// answers the kernel commands itself.
void MsgDispatch::setCommandHandler(CommandHandler handler) { m_commandHandler = std::move(handler); }

// --- connections -----------------------------------------------------------------------

MsgDispatch::ConnectionLock MsgDispatch::takeConnection()
{
    // Succeeds at once when the connection is free or this thread already holds it, which is how
    // nested calls such as ClearNetLink inside connectLoginServer pass through.
    ConnectionLock lock(m_connectionMutex, std::try_to_lock);
    if (lock.owns_lock()) return lock;
    if (!engine::isMainThread()) {
        lock.lock();
        return lock;
    }
    // A job may be connecting: what the main thread does now replaces that connection, so the
    // job's connect gives up at once and the wait is only for the job's last steps.
    ConnectInterrupt::Raised giveUp(m_worker.connectInterrupt());
    // `giveUp` lives until the function returns, so the interrupt covers the whole wait.
    lock.lock();
    return lock;
}

MsgDispatch::ConnectionLock MsgDispatch::connectionForSend()
{
    // Unlike takeConnection, this never interrupts a running job. The returned lock may therefore
    // be unowned, and each caller must test owns_lock() before it touches a socket or a member.
    ConnectionLock lock(m_connectionMutex, std::try_to_lock);
    if (lock.owns_lock()) return lock;
    // The main thread does not wait for a job, which may be connecting. Only the main thread
    // queues jobs, so none can start between this look and the wait, which is then only for
    // the background keep-alive's moment.
    if (!engine::isMainThread() || !m_worker.isBusy()) lock.lock();
    return lock;
}

int MsgDispatch::connectLoginServer()
{
    // Held across closing, connecting and the state change, so that pump cannot see a half-made
    // connection.
    ConnectionLock lock = takeConnection();
    ClearNetLink();
    const std::string host = build_settings::loginServerHost();
    if (!m_pLoginSock->connectGameServer(host.c_str(), build_settings::loginServerPort())) {
        engine::log("connect login server faild! file(%s) line(%d)", __FILE__, __LINE__);
        return 0;
    }
    // Set only after success. ClearNetLink has already left the state at LOGIN_STATE_NONE, so
    // after a failed connect no socket is polled.
    m_enLoginState = LOGIN_STATE_LOGIN;
    return 1;
}

int MsgDispatch::connectGameServer()
{
    ConnectionLock lock = takeConnection();
    ClearNetLink();
    const tagGameServer server = m_ServerList.getGameServer(build_settings::GAME_KIND_ID);
    // ClearNetLink closes only the socket the state names; the game socket can still be open under
    // another state.
    if (m_pGameSock->isConectServer()) m_pGameSock->closeSocket();
    char address[INET_ADDRSTRLEN] = {};
    in_addr in{};
    // The address is taken over unchanged, so the server list must hold it in network byte order,
    // which inet_ntop expects.
    in.s_addr = server.dwServerAddr;
    inet_ntop(AF_INET, &in, address, sizeof(address));
    engine::log("connectGameServer! ip(%s) port(%d)", address, server.wServerPort);
    if (!m_pGameSock->connectGameServer(address, server.wServerPort)) {
        engine::log("连接游戏服务器数据失败! file(%s) line(%d)", __FILE__, __LINE__);
        return 0;
    }
    m_enLoginState = LOGIN_STATE_GAME;
    return 1;
}

void MsgDispatch::closeLoginSocket()
{
    ConnectionLock lock = takeConnection();
    m_pLoginSock->closeSocket();
    // With this state pump polls neither socket, and sendToLoginServer connects anew before
    // sending.
    m_enLoginState = LOGIN_STATE_NONE;
    clearReceiveState();
}

void MsgDispatch::closeGameSocket()
{
    ConnectionLock lock = takeConnection();
    engine::log(" MsgDispatch::closeGameSocket ....");
    m_pGameSock->closeSocket();
    m_enLoginState = LOGIN_STATE_NONE;
    clearReceiveState();
}

void MsgDispatch::ClearNetLink()
{
    ConnectionLock lock = takeConnection();
    // Each close method resets the state itself; when no connection is current, nothing is
    // touched.
    switch (m_enLoginState.load()) {
        case LOGIN_STATE_LOGIN: closeLoginSocket(); break;
        case LOGIN_STATE_GAME: closeGameSocket(); break;
        case LOGIN_STATE_NONE: break;
    }
}

void MsgDispatch::clearReceiveState()
{
    // A partial packet of the old stream must go, or the first bytes of the next stream would be
    // taken for its continuation.
    m_receiver.clear();
    m_dwRecvPacketCount = 0;
}

// Every state but login yields the game socket, LOGIN_STATE_NONE included, so
// keepAliveInBackground rules that state out before asking.
ClientSock& MsgDispatch::currentSock() { return m_enLoginState == LOGIN_STATE_LOGIN ? *m_pLoginSock : *m_pGameSock; }

// --- the session worker --------------------------------------------------------------

bool MsgDispatch::runOnSessionWorker(SessionWorker::Job job) { return m_worker.post(std::move(job)); }

void MsgDispatch::deliver(Outcome outcome, bool result)
{
    // An empty outcome is allowed and queues nothing. Otherwise the callback goes through the main
    // thread's queue even when the caller is on that thread, so it may touch the screens but does
    // not run inside the request.
    if (outcome) engine::MainThreadQueue::instance().post([outcome = std::move(outcome), result] { outcome(result); });
}

void MsgDispatch::askForConfiguration(std::uint32_t query, Outcome outcome)
{
    runOnSessionWorker([this, query, outcome = std::move(outcome)]() mutable {
        ConnectionLock lock = connectionLock();
        const bool connected = connectLoginServer() == 1;
        // The outcome reports the connection only; the result of this send is not part of it.
        if (connected) sendGetConfigPacket(query);
        // Releases the connection before the outcome is queued, so the main thread can use it as
        // soon as the callback runs.
        lock.unlock();
        deliver(std::move(outcome), connected);
    });
}

void MsgDispatch::recoverPassword(const std::string& account, const std::string& machineId, Outcome outcome)
{
    runOnSessionWorker([this, account, machineId, outcome = std::move(outcome)]() mutable {
        ConnectionLock lock = connectionLock();
        closeLoginSocket();
        // The request goes out only on a fresh connection. Both calls signal success with 1, so 0
        // and -1 alike count as not sent.
        const bool sent = connectLoginServer() == 1 && findPassword(account, machineId) == 1;
        lock.unlock();
        deliver(std::move(outcome), sent);
    });
}

void MsgDispatch::ensureGameConnection()
{
    // Whether a connection is needed is decided when the job runs, not when it is queued: after
    // two requests in a row, the second job finds the first one's connection and does nothing.
    runOnSessionWorker([this] {
        ConnectionLock lock = connectionLock();
        if (!m_pGameSock->isConectServer()) connectAndLogInToGame();
    });
}

bool MsgDispatch::sendToLoginServer(std::uint16_t mainCmdId, std::uint16_t subCmdId, std::vector<std::uint8_t> record,
                                    Outcome outcome)
{
    // A queued job may be about to replace the connection: the request then goes after it.
    // Only the main thread queues jobs, so none can start between this look and the send.
    if (!m_worker.isBusy()) {
        ConnectionLock lock(m_connectionMutex, std::try_to_lock);
        // On this path the record is sent directly and not moved from, so the job below still has
        // it when the stream turns out to be down or the lock is taken.
        if (lock.owns_lock() && isLoginStreamUp()) {
            const bool sent = m_pLoginSock->sendData(mainCmdId, subCmdId, record.data(), record.size()) == 1;
            lock.unlock();
            deliver(std::move(outcome), sent);
            return sent;
        }
    }
    // Here the return value is the worker's answer to the post; whether the record went out is
    // known only through `outcome`.
    return runOnSessionWorker([this, mainCmdId, subCmdId, record = std::move(record),
                               outcome = std::move(outcome)]() mutable {
        ConnectionLock lock = connectionLock();
        // Looks again inside the job, since an earlier job may have connected in the meantime.
        const bool connected = isLoginStreamUp() || connectLoginServer() == 1;
        const bool sent = connected && m_pLoginSock->sendData(mainCmdId, subCmdId, record.data(), record.size()) == 1;
        lock.unlock();
        deliver(std::move(outcome), sent);
    });
}

bool MsgDispatch::isLoginStreamUp() const
{
    // Both parts are needed, because the state tells which connection is in use and the socket
    // whether it still stands. The caller must hold the connection lock, as the callers here do.
    return m_enLoginState == LOGIN_STATE_LOGIN && m_pLoginSock->isConectServer();
}

void MsgDispatch::requestReliefGold(Outcome outcome)
{
    // Shared by the direct path and the job. sendSocketDate gives -1 when it cannot get the
    // connection, which counts as not sent.
    auto ask = [this] { return sendSocketDate(protocol::MDM_GR_USER, protocol::SUB_GR_DAY_GOLD_REQ) == 1; };
    // At the table the game connection stands: the request goes on it at once, unless a queued
    // job may be about to replace it, when the request goes after that job.
    if (!m_worker.isBusy() && m_enLoginState == LOGIN_STATE_GAME && m_pGameSock->isConectServer())
        return deliver(std::move(outcome), ask());
    runOnSessionWorker([this, ask, outcome = std::move(outcome)]() mutable {
        ConnectionLock lock = connectionLock();
        // An existing game connection is reused; otherwise the logon packet has to be sent before
        // the request.
        const bool connected =
            (m_enLoginState == LOGIN_STATE_GAME && m_pGameSock->isConectServer()) || connectAndLogInToGame();
        const bool sent = connected && ask();
        lock.unlock();
        deliver(std::move(outcome), sent);
    });
}

// The logon goes out only on a connection that was made, and success needs 1 from both steps.
bool MsgDispatch::connectAndLogInToGame() { return connectGameServer() == 1 && sendLoginPacket() == 1; }

// The exchange sets the flag and reads its old value in one step, so of repeated calls only the
// first queues a job until reconnectGame clears the flag.
void MsgDispatch::requestGameReconnect(const char* logPrefix)
{
    // Asked again every frame until the job has run.
    if (m_reconnectQueued.exchange(true)) return;
    // The prefix is copied into a string because the caller's pointer may be gone when the job
    // runs.
    runOnSessionWorker([this, prefix = std::string(logPrefix)] { reconnectGame(prefix); });
}

void MsgDispatch::reconnectGame(const std::string& logPrefix)
{
    ConnectionLock lock = connectionLock();
    // Cleared before the checks below, so that a job which returns early does not block the next
    // reconnect request.
    m_reconnectQueued = false;
    // Since the request the game connection may have been closed on purpose, or made again.
    if (m_enLoginState != LOGIN_STATE_GAME || m_pGameSock->isConectServer()) return;
    const bool connected = connectAndLogInToGame();
    engine::log("%snetwork reconnect %s...", logPrefix.c_str(), connected ? "success" : "faild");
}

void MsgDispatch::setInBackground(bool background)
{
    // While in the background the worker's tick stands in for the frame updates in keeping the
    // connection alive; coming back removes the tick.
    m_bInBackground = background;
    if (background)
        m_worker.setTick([this] { keepAliveInBackground(); }, BACKGROUND_TICK);
    else
        m_worker.clearTick();
}

void MsgDispatch::keepAliveInBackground()
{
    // The main thread holds the connection only for moments; this tick can wait for the next.
    ConnectionLock lock(m_connectionMutex, std::try_to_lock);
    if (!lock.owns_lock() || m_enLoginState == LOGIN_STATE_NONE) return;
    ClientSock& sock = currentSock();
    // Nothing is reported for a socket that is already closed, or when keepAliveIfSilent answers
    // true.
    if (!sock.isConectServer() || sock.keepAliveIfSilent()) return;
    // The tick runs on the worker, while notices go to the screens, so the post is handed to the
    // main thread.
    postOnMainThread(notice::MSG_UI_ANS_NETWORKSHUT);
}

// --- tables ----------------------------------------------------------------------------

int MsgDispatch::getLevelbyScore(std::int64_t gold) const
{
    // The last threshold reached decides, so the table has to ascend. With thresholds 0, 100, 500
    // and higher ones after them, 250 gold passes the first two and gives level 2; gold below the
    // first threshold gives 0.
    int level = 0;
    for (std::size_t i = 0; i < LEVEL_COUNT; ++i)
        if (gold >= m_lLevelScore[i]) level = static_cast<int>(i + 1);
    return level;
}

std::int32_t MsgDispatch::getBaseCell(int index) const
{
    // The first record of this game's kind is used; the records stand in the order onUserLevel
    // appended them.
    const auto record = std::find_if(m_vecKindCell.begin(), m_vecKindCell.end(),
                                     [](const auto& cell) { return cell.dwKindID == build_settings::GAME_KIND_ID; });
    // The missing record is tested first, because the size is read through the iterator; a
    // negative index is caught before the cast below would turn it into a huge one.
    if (record == m_vecKindCell.end() || index < 0 || index >= static_cast<int>(record->lValues.size()))
        return DEFAULT_BASE_CELL;
    return record->lValues[static_cast<std::size_t>(index)];
}

std::uint32_t MsgDispatch::getServerOnLineCount() const { return m_ServerList.getServerOnLineCount(); }

// --- sending ---------------------------------------------------------------------------

int MsgDispatch::sendSocketDate(std::uint16_t mainCmdId, std::uint16_t subCmdId)
{
    return sendSocketDate(mainCmdId, subCmdId, nullptr, 0);
}

int MsgDispatch::sendSocketDate(std::uint16_t mainCmdId, std::uint16_t subCmdId, const void* data, std::size_t length)
{
    ConnectionLock lock = connectionForSend();
    // The connection is in a job's hands; the request is dropped, not queued, and the caller
    // learns it from -1.
    if (!lock.owns_lock()) return -1;
    // These overloads send on the game socket whatever the login state is; login requests go
    // through sendRecord with m_pLoginSock.
    return m_pGameSock->sendData(mainCmdId, subCmdId, data, length);
}

int MsgDispatch::sendSocketDate(std::uint16_t subCmdId) { return sendSocketDate(GAME_MESSAGE_MAIN, subCmdId); }

int MsgDispatch::sendSocketDate(std::uint16_t subCmdId, const void* data, std::size_t length)
{
    return sendSocketDate(GAME_MESSAGE_MAIN, subCmdId, data, length);
}

// Requests are written through the packet archive into a zeroed buffer, and the bytes
// written are sent.
template <class Record>
int MsgDispatch::sendRecord(ClientSock& sock, std::uint16_t mainCmdId, std::uint16_t subCmdId, const Record& record)
{
    // The record is encoded before the lock is taken, which keeps the connection free during that
    // work.
    std::uint8_t buffer[REQUEST_ARCHIVE_CAPACITY] = {};
    CDataArchive archive(buffer, sizeof buffer);
    ArchiveSink sink(archive);
    // A record that cannot be written completely is not sent in part.
    if (!protocol::writeRecord(record, sink)) return -1;
    ConnectionLock lock = connectionForSend();
    if (!lock.owns_lock()) return -1;
    return sock.sendData(mainCmdId, subCmdId, buffer, sink.size());
}

// The plain password is kept and digested for each request, so a new m_strPassword takes effect at
// once.
std::string MsgDispatch::passwordDigest() const { return digestOf(m_strPassword); }

int MsgDispatch::setUserLogin(const std::string& account, const std::string& password, bool anonymous)
{
    // Taken before the members change, so a request refused with -1 leaves the stored password and
    // flags as they were. sendRecord takes the lock again on the same thread.
    ConnectionLock lock = connectionForSend();
    if (!lock.owns_lock()) return -1;
    // An anonymous logon leaves the stored password alone; the digest sent below comes from the
    // argument in both cases.
    if (!anonymous) m_strPassword = password;
    m_bAnonymous = anonymous;
    protocol::CMD_GP_LogonByAccounts record;
    record.szAccounts = server_text::accountToGb(account, protocol::ACCOUNT_FIELD);
    record.szPassword = digestOf(password);
    return sendRecord(*m_pLoginSock, protocol::MDM_GP_LOGON, protocol::SUB_GP_LOGON_ACCOUNTS, record);
}

int MsgDispatch::setAnonymous()
{
    return setUserLogin(build_settings::ANONYMOUS_ACCOUNT, build_settings::ANONYMOUS_PASSWORD, true);
}

int MsgDispatch::setUserRegister(const std::string& account, const std::string& password, std::uint16_t face,
                                 std::uint8_t gender)
{
    // As in setUserLogin, the lock comes before the password and the flags, so they describe a
    // request that had the connection.
    ConnectionLock lock = connectionForSend();
    if (!lock.owns_lock()) return -1;
    m_strPassword = password;
    m_bAnonymous = false;
    m_bRegistering = true;
    const EntityMgr& manager = *EntityMgr::instance();
    protocol::CMD_GP_RegisterAccounts record;
    record.wFaceID = face;
    record.cbGender = gender;
    record.szSpreader = manager.m_strSpreader;
    record.szAccounts = server_text::accountToGb(account, protocol::ACCOUNT_FIELD);
    record.szPassword = digestOf(password);
    record.szMachineID = manager.m_strDeviceId;
    return sendRecord(*m_pLoginSock, protocol::MDM_GP_LOGON, protocol::SUB_GP_REGISTER_ACCOUNTS, record);
}

int MsgDispatch::findPassword(const std::string& account, const std::string& machineId)
{
    // No member changes here, so the lock that sendRecord takes is enough.
    protocol::CMD_GP_FindPassword record;
    record.szAccounts = server_text::accountToGb(account, protocol::ACCOUNT_FIELD);
    record.szMachineID = machineId;
    return sendRecord(*m_pLoginSock, protocol::MDM_GP_LOGON, protocol::SUB_GP_FIND_PASSWORD, record);
}

int MsgDispatch::sendGetConfigPacket(std::uint32_t value)
{
    protocol::CMD_GP_GetConfig record;
    record.dwValue = value;
    return sendRecord(*m_pLoginSock, protocol::MDM_GP_LOGON, protocol::SUB_GP_CONFIG, record);
}

int MsgDispatch::BindingPhone(std::uint32_t userId, const std::string& phone)
{
    // The phone number and user id are stored only once the connection is held, so a refused
    // request does not replace those of an earlier one.
    ConnectionLock lock = connectionForSend();
    if (!lock.owns_lock()) return -1;
    m_strPhone = phone;
    m_dwBindUserID = userId;
    protocol::CMD_GP_BindPhone record;
    record.dwUserID = userId;
    record.szPhone = phone;
    // The record carries the number twice; both copies come from the same argument, so comparing
    // two entries is up to the caller.
    record.szPhoneAgain = phone;
    return sendRecord(*m_pLoginSock, protocol::MDM_GP_USER, protocol::SUB_GP_BIND_PHONE, record);
}

int MsgDispatch::sendScoreGiftPacket(const std::string& text, std::uint32_t value)
{
    // Covers the reading of m_strPassword as well as the send, because setUserLogin and
    // setUserRegister write that member under the same lock.
    ConnectionLock lock = connectionForSend();
    if (!lock.owns_lock()) return -1;
    protocol::CMD_GP_ScoreGift record;
    record.dwUserID = currentUserId();
    record.dwValue = value;
    record.szText = text;
    record.szPassword = passwordDigest();
    return sendRecord(*m_pLoginSock, protocol::MDM_GP_USER, protocol::SUB_GP_SCORE_GIFT, record);
}

int MsgDispatch::sendChargePacket(std::uint32_t value, const std::string& text)
{
    // Held from the password digest to the send, as in sendScoreGiftPacket.
    ConnectionLock lock = connectionForSend();
    if (!lock.owns_lock()) return -1;
    protocol::CMD_GP_Charge record;
    record.dwUserID = currentUserId();
    record.dwKind = value;
    record.szNumber = text;
    record.szPassword = passwordDigest();
    return sendRecord(*m_pLoginSock, protocol::MDM_GP_USER, protocol::SUB_GP_CHARGE, record);
}

int MsgDispatch::sendLoginPacket()
{
    // Jobs reach this on the worker through connectAndLogInToGame, already holding the lock; it
    // keeps the main thread from changing m_strPassword while the digest is made.
    ConnectionLock lock = connectionForSend();
    if (!lock.owns_lock()) return -1;
    protocol::CMD_GR_LogonUserID record;
    record.dwUserID = currentUserId();
    record.szPassword = passwordDigest();
    return sendRecord(*m_pGameSock, protocol::MDM_GR_LOGON, protocol::SUB_GR_LOGON_USERID, record);
}

int MsgDispatch::sendQueuePacket(std::uint32_t value)
{
    engine::log("排队请求! file(%s) line(%d)", __FILE__, __LINE__);
    protocol::CMD_GR_UserQueue record;
    record.dwAnswer = value;
    return sendRecord(*m_pGameSock, protocol::MDM_GR_USER, protocol::SUB_GR_USER_QUEUE, record);
}

// --- receiving -------------------------------------------------------------------------

void MsgDispatch::onEventSocketRecv(const GBEventArg& arg)
{
    ConnectionLock lock = connectionLock();
    // Clipped to the view's capacity, so a larger rawSize cannot make the receiver read past the
    // array.
    const std::size_t size = std::min<std::size_t>(arg.raw.rawSize, GBEventRawView::kCapacity);
    // Chosen once, before any packet is handled: a handler may close the connection and change the
    // state, but the bytes still belong to this socket.
    ClientSock& sock = currentSock();
    const packet::HeaderFault fault =
        m_receiver.feed(arg.raw.rawData, size,
                        [&](PacketBuffer& packet, std::size_t packetSize) { handlePacket(sock, packet, packetSize); });
    if (fault == packet::HeaderFault::None) return;

    switch (fault) {
        case packet::HeaderFault::SizeBelowHeader: engine::log("数据包非法,小于包头大小"); break;
        case packet::HeaderFault::BadVersion: engine::log("版本错误"); break;
        default: engine::log("数据包非法,大于最大包长"); break;
    }
    // No packet boundary can be found after a bad header, so the connection is lost.
    clearReceiveState();
    // Uses the socket chosen at the start, since currentSock() could name the other one after a
    // packet handled above.
    sock.dropBrokenConnection();
}

void MsgDispatch::handlePacket(ClientSock& sock, PacketBuffer& packet, std::size_t size)
{
    ++m_dwRecvPacketCount;
    // A packet that cannot be decoded is dropped here, although it has already been counted.
    if (!sock.crevasseBuffer(packet, size)) return;
    // Read once, so that the routing below follows the connection the packet came in on even if
    // the state changes meanwhile.
    const enLoginState connection = m_enLoginState;
    if (connection == LOGIN_STATE_GAME) m_pGameSock->markActive();

    const CMD_Command command = packet::commandOf(packet);
    const std::uint8_t* payload = packet + packet::HEADER_SIZE;
    // Unsigned subtraction: it relies on the receiver reporting a size below the header as a fault
    // instead of passing the packet on.
    const std::size_t payloadSize = size - packet::HEADER_SIZE;
    // Kernel commands end here and reach neither the handler nor the events. A socket probe is
    // answered by sending its own payload back.
    if (command.wMainCmdID == packet::MDM_KN_COMMAND) {
        if (command.wSubCmdID == packet::SUB_KN_DETECT_SOCKET)
            sock.sendData(packet::MDM_KN_COMMAND, packet::SUB_KN_DETECT_SOCKET, payload, payloadSize);
        return;
    }
    engine::log("wMainCmdID = %d,wSubCmdID = %d", command.wMainCmdID, command.wSubCmdID);
    if (m_commandHandler) {
        m_commandHandler(connection, command, payload, payloadSize);
        return;
    }
    switch (connection) {
        case LOGIN_STATE_LOGIN: onEventTcpLoginRead(command, payload, payloadSize); break;
        case LOGIN_STATE_GAME: OnEventTcpGameRead(command, payload, payloadSize); break;
        case LOGIN_STATE_NONE: break;
    }
}

void MsgDispatch::dispEntityMsg(const CMD_Command& command, const std::uint8_t* payload, std::size_t size,
                                GBEVENT_ID event)
{
    GBEventArg arg;
    // When the argument does not accept the message, no event is fired, so listeners never see a
    // partly filled one.
    if (!arg.setMessage(command, payload, size)) return;
    GBEvent::instance()->fire(event, arg);
}

int MsgDispatch::onEventTcpLoginRead(const CMD_Command& command, const std::uint8_t* payload, std::size_t size)
{
    // The main command selects the family. Logon replies go on as events, while server lists and
    // user replies are decoded in this class.
    switch (command.wMainCmdID) {
        case protocol::MDM_GP_LOGON: return onSocketMainLogin(command, payload, size);
        case protocol::MDM_GP_SERVER_LIST: return onSocketMainServerList(command, payload, size);
        case protocol::MDM_GP_USER: return onSocketMainUser(command, payload, size);
        default: return 1;  // the system commands and anything newer are not for this client
    }
}

int MsgDispatch::OnEventTcpGameRead(const CMD_Command& command, const std::uint8_t* payload, std::size_t size)
{
    // Room packets are passed on undecoded; their layout is the listeners' concern, and the result
    // is 1 even when nothing was fired.
    dispEntityMsg(command, payload, size, GBEVENT_ROOM_MSG);
    return 1;
}

int MsgDispatch::onSocketMainLogin(const CMD_Command& command, const std::uint8_t* payload, std::size_t size)
{
    // Like the room packets, logon replies leave here undecoded, under an event of their own.
    dispEntityMsg(command, payload, size, GBEVENT_LOGIN_MSG);
    return 1;
}

int MsgDispatch::onSocketMainServerList(const CMD_Command& command, const std::uint8_t* payload, std::size_t size)
{
    switch (command.wSubCmdID) {
        case protocol::SUB_GP_LIST_TYPE: engine::log("获取游戏类型信息! file(%s) line(%d)", __FILE__, __LINE__); break;
        case protocol::SUB_GP_LIST_KIND: engine::log("获取游戏种类信息! file(%s) line(%d)", __FILE__, __LINE__); break;
        case protocol::SUB_GP_LIST_STATION:
            engine::log("获取游戏站点信息! file(%s) line(%d)", __FILE__, __LINE__);
            break;
        case protocol::SUB_GP_LIST_SERVER:
            // The payload must be whole records. The test comes before clearItem, so a torn list
            // leaves the old one in place; an empty payload passes and empties the list.
            if (size % protocol::tagGameServer::kSize != 0) return 0;
            m_ServerList.clearItem();
            m_ServerList.insertBytes(payload, size);
            engine::log("获取游戏服务器列表! file(%s) line(%d)", __FILE__, __LINE__);
            break;
        default: break;
    }
    return 1;
}

int MsgDispatch::onSocketMainUser(const CMD_Command& command, const std::uint8_t* payload, std::size_t size)
{
    switch (command.wSubCmdID) {
        case protocol::SUB_GP_BIND_PHONE_RESULT:
            // The template arguments pair the wire layout with the notice the screens expect:
            // phone binding and presents share one reply layout but fill different notices.
            return onGoldReply<protocol::CMD_GP_GoldResult, tagBindCellphone>(*this, payload, size,
                                                                              notice::MSG_UI_BIND_CELLPHONE);
        case protocol::SUB_GP_DEBRIS_INFO: return onDebrisInfo(payload, size);
        case protocol::SUB_GP_EXCHANGE_DEBRIS_RESULT: return onExchangeDebrisResult(payload, size);
        case protocol::SUB_GP_EXCHANGE_HISTORY: return onExchangeHistory(payload, size);
        case protocol::SUB_GP_PRESENT_RESULT:
            return onGoldReply<protocol::CMD_GP_GoldResult, tagScoreGifObj>(*this, payload, size,
                                                                            notice::MSG_UI_ANS_PRESENT);
        case protocol::SUB_GP_CHARGE_RESULT:
            return onGoldReply<protocol::CMD_GP_ChargeResult, tagChargeObj>(*this, payload, size,
                                                                            notice::MSG_UI_ANS_CHARGE);
        case protocol::SUB_GP_USER_LEVEL: return onUserLevel(payload, size);
        default: return 1;
    }
}

int MsgDispatch::onDebrisInfo(const std::uint8_t* payload, std::size_t size)
{
    protocol::CMD_GP_DebrisInfo reply;
    if (!protocol::CMD_GP_DebrisInfo::decode(payload, size, reply)) return 0;
    // Without a user record the amounts are dropped, yet the notice below still goes out.
    if (tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData())
        std::copy(reply.lDebris.begin(), reply.lDebris.end(), record->lDebris);
    post(notice::MSG_UI_ANS_LOADDEBRIS);
    return 1;
}

int MsgDispatch::onExchangeDebrisResult(const std::uint8_t* payload, std::size_t size)
{
    protocol::CMD_GP_ExchangeDebrisResult reply;
    if (!protocol::CMD_GP_ExchangeDebrisResult::decode(payload, size, reply)) return 0;
    tagExchangeDebrisObj notice;
    notice.cbResult = reply.cbResult;
    // Copies at most one byte less than the field holds, leaving its last byte as the notice was
    // constructed. Unlike in onGoldReply, the text is passed on without conversion.
    std::memcpy(notice.szMessage, reply.szMessage.data(),
                std::min(reply.szMessage.size(), sizeof(notice.szMessage) - 1));
    notice.dwValue = reply.dwValue;
    notice.cbValue1 = reply.cbValue1;
    notice.cbValue2 = reply.cbValue2;
    post(notice::MSG_UI_ANS_EXCHAGEDEBRIS, &notice);
    return 1;
}

int MsgDispatch::onExchangeHistory(const std::uint8_t* payload, std::size_t size)
{
    protocol::CMD_GP_ExchangeHistory reply;
    if (!protocol::CMD_GP_ExchangeHistory::decode(payload, size, reply)) return 0;
    if (tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData()) {
        // The records go on as sent; the exchange screens read them in their own layout.
        constexpr std::size_t kRecordsAt =
            protocol::CMD_GP_ExchangeHistory::kSize - tagGlobalUserData::kExchangeHistoryBytes;
        // These raw reads rely on the decode above having accepted the payload's size.
        record->cbExchangeCount = payload[0];
        // The records are the tail of the message, so their offset is the full size less their own
        // bytes: 101 bytes in all with 100 of records would start the copy at 1.
        std::memcpy(record->cbExchangeHistory, payload + kRecordsAt, tagGlobalUserData::kExchangeHistoryBytes);
    }
    post(notice::MSG_UI_ANS_EXCHAGEHISTORY);
    return 1;
}

int MsgDispatch::onUserLevel(const std::uint8_t* payload, std::size_t size)
{
    protocol::CMD_GP_UserLevelResult reply;
    if (!protocol::CMD_GP_UserLevelResult::decode(payload, size, reply)) return 0;
    if (reply.dwKindID == 0) {
        // Kind 0 carries the level thresholds for getLevelbyScore. The first value is skipped, so
        // lValues[1] lands in m_lLevelScore[0], and the target must have room for one value less
        // than the reply holds.
        std::copy(reply.lValues.begin() + 1, reply.lValues.end(), m_lLevelScore);
    } else {
        // Records of the other kinds are collected whole; getBaseCell picks out the one for this
        // game.
        m_vecKindCell.push_back(reply);
    }
    return 1;
}
