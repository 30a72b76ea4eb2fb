#pragma once
// The client's single network front: owns the framers of the login and the game connection,
// knows which of the two is current, pumps it once per frame, builds the login-server
// requests and the game-server login, routes every received command, and keeps the tables
// the login server sends at login (level thresholds, per-kind base values, server list).
//
// Threads: the pump and the handlers run on the main thread, which never waits on the
// network. Everything that blocks (connecting, the first request of a fresh connection, the
// game's reconnect, the keep-alive while the game is in the background) is a job of the
// dispatcher's one session worker, joined when the dispatcher is destroyed.
//
// The connection (both framers, the state and the receive buffer) has one owner at a time. A
// job owns it from its connect to the end of what follows its request, so the pump never
// reads a stream a job is replacing and no reply is handled before the job is done; the pump
// skips a frame rather than wait. Main-thread sends in that time fail as sends without a
// stream do, and a main-thread close or connect makes the job's connect give up at once
// instead of waiting it out.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/BaseObject.h"
#include "core/GBEvent.h"
#include "core/GBEventArg.h"
#include "core/ServerListMgr.h"
#include "engine/Ref.h"
#include "msgDispatch/SessionWorker.h"
#include "net/PacketAssembler.h"
#include "net/TcpNetwork.h"
#include "protocol/LoginProtocol.h"

enum enLoginState : std::int32_t {
    LOGIN_STATE_NONE = 0,
    LOGIN_STATE_LOGIN = 1,
    LOGIN_STATE_GAME = 2,
};

class MsgDispatch : public BaseObject, public engine::Ref {
public:
    static constexpr std::size_t RECEIVE_BUFFER_SIZE = 81920;
    static constexpr std::size_t LEVEL_COUNT = protocol::LEVEL_COUNT;
    // Base value reported for the game kind when the login server sent none.
    static constexpr std::int32_t DEFAULT_BASE_CELL = 500;
    // Main command of the game's own messages on the game connection.
    static constexpr std::uint16_t GAME_MESSAGE_MAIN = 100;
    // The value of the configuration request the interface itself defines.
    static constexpr std::uint32_t CONFIG_REQUEST_VALUE = 2;
    // The machine text of the interface's own password-recovery request.
    static constexpr const char* RECOVERY_MACHINE_TEXT = "123";
    // How often the worker looks at the keep-alive while the game is in the background.
    static constexpr std::chrono::milliseconds BACKGROUND_TICK{1000};

    // Replaces the routing of decoded commands (the transport's tests and fuzzers watch the
    // raw commands with it); the payload is valid during the call only.
    using CommandHandler = std::function<void(enLoginState connection, const CMD_Command& command,
                                              const std::uint8_t* payload, std::size_t size)>;
    using ConnectionLock = std::unique_lock<std::recursive_mutex>;
    // Runs on the main thread once a worker connect is over: whether it connected (and, for a
    // request, whether the request went out).
    using Outcome = std::function<void(bool)>;

    // `clock` drives both framers' keep-alive timing; the wall clock when empty.
    explicit MsgDispatch(ClientSock::Clock clock = {});
    ~MsgDispatch() override;
    MsgDispatch(const MsgDispatch&) = delete;
    MsgDispatch& operator=(const MsgDispatch&) = delete;

    // Schedules the per-frame pump on the director's scheduler; 1.
    int init();
    // One frame of network: reads the current connection. Skipped while a job owns it.
    void pump();

    // The connection for a job, from its connect to the end of what follows its request;
    // waits while another party owns it.
    ConnectionLock connectionLock() { return ConnectionLock(m_connectionMutex); }

    // --- the session worker --------------------------------------------------------------
    // Queues `job` on the session worker. False once the dispatcher is being destroyed.
    bool runOnSessionWorker(SessionWorker::Job job);
    bool isSessionWorkerBusy() const { return m_worker.isBusy(); }
    // The loading screen's first connection: connects to the login server and, when that
    // worked, asks for the configuration with `query`. `outcome` (may be empty) hears whether
    // it connected.
    void askForConfiguration(std::uint32_t query, Outcome outcome);
    // The login dialog's password recovery: closes the login connection, connects again and
    // asks for the password of `account` from the device `machineId`; `outcome` hears whether
    // the request went out.
    void recoverPassword(const std::string& account, const std::string& machineId, Outcome outcome);
    // The charge box's game connection: when the game framer holds no stream, connects to the
    // listed game server and sends the game-server login.
    void ensureGameConnection();
    // A login-server request of the lobby and its popups, its record already written. Sent at
    // once when the login server is the current connection with its stream up and nothing
    // waits on the worker; otherwise a job connects first (closing the game connection) and
    // sends. True when the request went out or was queued. `outcome` (may be empty) hears on a
    // later frame whether it went out, also after a false; only a dispatcher being destroyed
    // drops it. Main thread.
    bool sendToLoginServer(std::uint16_t mainCmdId, std::uint16_t subCmdId, std::vector<std::uint8_t> record,
                           Outcome outcome);
    // The daily relief gold: on the game connection when it stands (at the table), otherwise
    // a job connects to the listed game server, logs in and asks. `outcome` hears on the main
    // thread whether the request went out; the answer comes as the room's daily-gold reply.
    void requestReliefGold(Outcome outcome);
    // In the background no frames run: the worker then keeps the current connection alive by
    // the clock (a keep-alive after KEEP_ALIVE_SECONDS of silence). Main thread.
    void setInBackground(bool background);
    bool isInBackground() const { return m_bInBackground; }

    void setLoginState(enLoginState state);
    enLoginState loginState() const { return m_enLoginState; }
    // The login server is the current connection and its stream is up (a lost stream leaves
    // the state as it was). False while a job is making a connection.
    bool isLoginServerConnected();
    // The same for the game server.
    bool isGameServerConnected();
    void setGameStatus(bool tableExists) { m_bGameStatus = tableExists; }
    bool gameStatus() const { return m_bGameStatus; }

    // --- connections ---------------------------------------------------------------------
    // Closes the current connection, then connects to the login server of the build settings.
    // 1 connected (state login), 0 failed (state none). Blocks for the connect.
    int connectLoginServer();
    // Closes the current connection, then connects to the listed server of this game's kind
    // and sets state game. 1 connected, 0 failed (state none).
    int connectGameServer();
    // Close one framer, set the state to none and forget every buffered byte.
    void closeLoginSocket();
    void closeGameSocket();
    // Closes whichever connection is current.
    void ClearNetLink();

    ClientSock& loginSock() { return *m_pLoginSock; }
    ClientSock& gameSock() { return *m_pGameSock; }

    // --- tables from the login server ----------------------------------------------------
    // The highest level 1..7 whose threshold `gold` reaches; 0 below the first.
    int getLevelbyScore(std::int64_t gold) const;
    // Value `index` (0..7, the first after the kind) of the first record of this game's kind;
    // DEFAULT_BASE_CELL when there is none or the index is out of range.
    std::int32_t getBaseCell(int index) const;
    std::uint32_t getServerOnLineCount() const;
    const CServerListMgr& serverList() const { return m_ServerList; }

    // --- sending -------------------------------------------------------------------------
    // On the game connection: 1 sent, 0 time-out, -1 no stream or payload too large.
    int sendSocketDate(std::uint16_t mainCmdId, std::uint16_t subCmdId);
    int sendSocketDate(std::uint16_t mainCmdId, std::uint16_t subCmdId, const void* data, std::size_t length);
    // The game's own messages (main command GAME_MESSAGE_MAIN).
    int sendSocketDate(std::uint16_t subCmdId);
    int sendSocketDate(std::uint16_t subCmdId, const void* data, std::size_t length);

    // Login-server requests; each returns the framer's send result (1, 0 or -1).
    int setUserLogin(const std::string& account, const std::string& password, bool anonymous);
    int setAnonymous();
    int setUserRegister(const std::string& account, const std::string& password, std::uint16_t face,
                        std::uint8_t gender);
    int findPassword(const std::string& account, const std::string& machineId = RECOVERY_MACHINE_TEXT);
    int sendGetConfigPacket(std::uint32_t value = CONFIG_REQUEST_VALUE);
    int BindingPhone(std::uint32_t userId, const std::string& phone);
    int sendScoreGiftPacket(const std::string& text, std::uint32_t value);
    int sendChargePacket(std::uint32_t value, const std::string& text);
    // Game-server requests.
    int sendLoginPacket();
    int sendQueuePacket(std::uint32_t value);

    bool isAnonymous() const { return m_bAnonymous; }
    // A registration is under way: read and cleared by the login entity and the lobby.
    bool isRegistering() const { return m_bRegistering; }
    void setRegistering(bool registering) { m_bRegistering = registering; }
    const std::string& lastBoundPhone() const { return m_strPhone; }
    std::uint32_t lastBoundUserId() const { return m_dwBindUserID; }

    // --- receiving -----------------------------------------------------------------------
    // GBEVENT_SOCKET_RECV: reassembles, unscrambles and delivers the packets of the current
    // connection, echoing the server's keep-alive.
    void onEventSocketRecv(const GBEventArg& arg);
    void setCommandHandler(CommandHandler handler);

    // Routing of decoded commands; each returns the handler's result (1 taken, 0 refused).
    int onEventTcpLoginRead(const CMD_Command& command, const std::uint8_t* payload, std::size_t size);
    int OnEventTcpGameRead(const CMD_Command& command, const std::uint8_t* payload, std::size_t size);
    int onSocketMainLogin(const CMD_Command& command, const std::uint8_t* payload, std::size_t size);
    int onSocketMainServerList(const CMD_Command& command, const std::uint8_t* payload, std::size_t size);
    int onSocketMainUser(const CMD_Command& command, const std::uint8_t* payload, std::size_t size);
    // Fires `event` with a message view of the command.
    void dispEntityMsg(const CMD_Command& command, const std::uint8_t* payload, std::size_t size, GBEVENT_ID event);

    std::uint32_t receivedPacketCount() const { return m_dwRecvPacketCount; }
    std::size_t bufferedByteCount() const { return m_receiver.buffered(); }

private:
    ClientSock& currentSock();
    void handlePacket(ClientSock& sock, PacketBuffer& packet, std::size_t size);
    void clearReceiveState();
    // The connection for a connect or a close: see the header's note on ownership.
    ConnectionLock takeConnection();
    // The connection for a send; not owned when the main thread would have to wait for a job.
    ConnectionLock connectionForSend();
    // Jobs of the session worker.
    void requestGameReconnect(const char* logPrefix);
    void reconnectGame(const std::string& logPrefix);
    bool connectAndLogInToGame();
    bool isLoginStreamUp() const;
    void keepAliveInBackground();
    static void deliver(Outcome outcome, bool result);
    template <class Record>
    int sendRecord(ClientSock& sock, std::uint16_t mainCmdId, std::uint16_t subCmdId, const Record& record);
    std::string passwordDigest() const;

    // User commands of the login server.
    int onDebrisInfo(const std::uint8_t* payload, std::size_t size);
    int onExchangeDebrisResult(const std::uint8_t* payload, std::size_t size);
    int onExchangeHistory(const std::uint8_t* payload, std::size_t size);
    int onUserLevel(const std::uint8_t* payload, std::size_t size);

    std::int32_t m_lLevelScore[LEVEL_COUNT] = {};
    std::unique_ptr<ClientSock> m_pLoginSock;
    std::unique_ptr<ClientSock> m_pGameSock;
    std::atomic<enLoginState> m_enLoginState{LOGIN_STATE_NONE};
    std::atomic<bool> m_bAnonymous{false};
    std::atomic<bool> m_bRegistering{false};
    std::uint32_t m_dwRecvPacketCount = 0;
    PacketAssembler m_receiver;
    CServerListMgr m_ServerList;
    std::vector<protocol::CMD_GP_UserLevelResult> m_vecKindCell;
    std::string m_strPassword;  // memory only, never logged
    std::string m_strPhone;
    std::atomic<bool> m_bGameStatus{false};
    std::uint32_t m_dwBindUserID = 0;

    std::recursive_mutex m_connectionMutex;
    std::atomic<bool> m_reconnectQueued{false};
    bool m_bInBackground = false;
    CommandHandler m_commandHandler;
    // Last: its thread is joined before anything it uses goes.
    SessionWorker m_worker;
};
