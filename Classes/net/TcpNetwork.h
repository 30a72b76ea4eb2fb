#pragma once
// The packet framer of one server connection: builds and scrambles outgoing packets,
// unscrambles and checks incoming ones, keeps the game connection alive, and reads the
// socket once per frame, handing every chunk to the event bus.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

#include "core/BaseObject.h"
#include "net/PacketLayout.h"
#include "net/SocketStream.h"

class ConnectInterrupt;

class ClientSock : public BaseObject {
public:
    // The login connection reports a lost connection to its owner; the game connection
    // reconnects and keeps itself alive.
    enum class Server { Login, Game };
    using Clock = std::function<std::time_t()>;

    // A game connection silent for more than this many seconds sends a keep-alive.
    static constexpr std::time_t KEEP_ALIVE_SECONDS = 50;

    // `clock` gives the current time in seconds; the wall clock when empty.
    explicit ClientSock(Server server, Clock clock = {});
    ~ClientSock() override;
    ClientSock(const ClientSock&) = delete;
    ClientSock& operator=(const ClientSock&) = delete;

    // Whether this framer's connection is the one the client is using (always, when unset):
    // a game connection closed on purpose must not reconnect by itself.
    void setCurrentCheck(std::function<bool()> isCurrent);
    // Asks the owner to open the game connection again, send its login, and log how that went
    // after `logPrefix`. True when the new connection is there to be read at once; an owner
    // that reconnects on another thread returns false, and the framer reads the new stream
    // from a later frame on. Without it a lost game connection stays lost.
    using Reconnect = std::function<bool(const char* logPrefix)>;
    void setReconnect(Reconnect reconnect);
    // Told when a connection is lost and not reconnected: the login connection's failed read or
    // broken stream, the game connection's failed keep-alive. The owner decides who hears of it.
    void setConnectionLost(std::function<void()> connectionLost);
    // Connects give up at once while `interrupt` is raised (null: they run their course).
    void setConnectInterrupt(const ConnectInterrupt* interrupt) { m_connectInterrupt = interrupt; }

    // Connects to a login or game server. 1 connected (cipher state fresh), 0 failed (no
    // stream held). An earlier stream is released either way; callers close first.
    int connectGameServer(const char* host, int port);
    void reset();
    bool isConectServer() const;

    // 1 sent, 0 send time-out, -1 no stream, payload above packet::MAX_PAYLOAD, or send error.
    // A failed send leaves the connection open.
    int sendData(std::uint16_t mainCmdId, std::uint16_t subCmdId);
    int sendData(std::uint16_t mainCmdId, std::uint16_t subCmdId, const void* data, std::size_t length);

    void closeSocket();

    // The per-frame read: reconnects or keeps the game connection alive, then reads every
    // chunk that is waiting and fires GBEVENT_SOCKET_RECV for each.
    void update();

    // Scrambles the plain packet of `packetSize` bytes (8..packet::MAX_PACKET) in place and
    // returns the size to send, 4 bytes more on a connection's first packet; 0 when the size
    // is out of range.
    std::size_t encryptBuffer(PacketBuffer& buffer, std::size_t packetSize);
    // Unscrambles a received packet in place; its size on success, 0 when it is refused (too
    // short or long, nothing sent yet on this connection, size field not matching, check code).
    std::size_t crevasseBuffer(PacketBuffer& buffer, std::size_t packetSize);

    // The receiver found the incoming stream beyond repair: closes the connection and reports
    // it the way a failed read is reported.
    void dropBrokenConnection();

    // Sends the keep-alive when the connection has been silent for more than
    // KEEP_ALIVE_SECONDS. False when that send failed; the connection is then closed and the
    // caller reports the loss.
    bool keepAliveIfSilent();
    // Game data arrived, so the keep-alive can wait.
    void markActive();
    std::time_t lastActive() const { return m_tLastActive; }
    std::uint32_t sentPacketCount() const { return m_dwSendPacketCount; }

private:
    bool isCurrent() const;
    void reportConnectionLost() const;
    std::time_t now() const;
    // After a lost connection: the login connection reports it, the game connection tries to
    // reconnect. True when a new connection can be read.
    bool recoverLostConnection();
    bool reconnect(const char* logPrefix);

    std::unique_ptr<IGC_SocketStream> m_pISocketStrem;
    std::uint8_t m_cbSendRound = 0;
    std::uint8_t m_cbRecvRound = 0;
    std::uint32_t m_dwSendXorKey = 0;
    std::uint32_t m_dwRecvXorKey = 0;
    std::uint32_t m_dwSendPacketCount = 0;
    std::time_t m_tLastActive = 0;

    Server m_server;
    Clock m_clock;
    std::function<bool()> m_isCurrent;
    Reconnect m_reconnect;
    std::function<void()> m_connectionLost;
    const ConnectInterrupt* m_connectInterrupt = nullptr;
};
