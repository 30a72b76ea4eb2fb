/*
 * Carries commands to a login or game server and raw received chunks to the event bus.
 * connectGameServer() must come first, then a sent packet: the first one through encryptBuffer()
 * sets the keys of both directions, and crevasseBuffer() refuses input until then. update() drives
 * the rest, handling a missing stream, then the keep-alive, then reading until nothing waits.
 * After a failed read the login connection reports the loss, while the game connection tries its
 * reconnect callback.
 */
#include "net/TcpNetwork.h"

#include "core/BuildSettings.h"
#include "core/GBEvent.h"
#include "engine/Log.h"
#include "net/PacketCipher.h"
#include "net/SocketConnector.h"

ClientSock::ClientSock(Server server, Clock clock) : m_server(server), m_clock(std::move(clock))
{
    m_tLastActive = now();
}

// The stream closes itself (with a reset) when it is released.
ClientSock::~ClientSock() = default;

void ClientSock::setCurrentCheck(std::function<bool()> isCurrent) { m_isCurrent = std::move(isCurrent); }

void ClientSock::setReconnect(Reconnect reconnect) { m_reconnect = std::move(reconnect); }

void ClientSock::setConnectionLost(std::function<void()> connectionLost)
{
    m_connectionLost = std::move(connectionLost);
}

void ClientSock::reportConnectionLost() const
{
    if (m_connectionLost) m_connectionLost();
}

std::time_t ClientSock::now() const { return m_clock ? m_clock() : std::time(nullptr); }

bool ClientSock::isCurrent() const { return !m_isCurrent || m_isCurrent(); }

int ClientSock::connectGameServer(const char* host, int port)
{
    m_pISocketStrem = GC_SocketConnector().Connect(host, port, m_connectInterrupt);
    if (!m_pISocketStrem) return 0;
    reset();
    // A fresh connection starts over with the first-packet key, whatever came before.
    m_dwSendPacketCount = 0;
    return 1;
}

// Leaves m_dwSendPacketCount alone, so calling this by itself does not make the next packet a
// first packet.
void ClientSock::reset()
{
    m_cbSendRound = 0;
    m_cbRecvRound = 0;
    m_dwSendXorKey = build_settings::INITIAL_XOR_KEY;
    m_dwRecvXorKey = build_settings::INITIAL_XOR_KEY;
}

bool ClientSock::isConectServer() const { return m_pISocketStrem != nullptr; }

int ClientSock::sendData(std::uint16_t mainCmdId, std::uint16_t subCmdId)
{
    return sendData(mainCmdId, subCmdId, nullptr, 0);
}

int ClientSock::sendData(std::uint16_t mainCmdId, std::uint16_t subCmdId, const void* data, std::size_t length)
{
    if (!m_pISocketStrem || !packet::isSendablePayload(data, length)) return -1;
    PacketBuffer buffer;
    // An 8-byte packet leaves as 12 bytes when it is the first of the connection and as 8
    // afterwards, so the returned size is the one to send.
    const std::size_t size = encryptBuffer(buffer, packet::layOutPlain(buffer, mainCmdId, subCmdId, data, length));
    engine::log("发送数据长度 ＝ %d", static_cast<int>(size));
    return m_pISocketStrem->Send(reinterpret_cast<const char*>(buffer), static_cast<int>(size));
}

std::size_t ClientSock::encryptBuffer(PacketBuffer& buffer, std::size_t packetSize)
{
    if (packetSize < packet::HEADER_SIZE || packetSize > packet::MAX_PACKET) return 0;
    const bool firstPacket = m_dwSendPacketCount == 0;
    const std::uint32_t firstKey = packet_cipher::firstPacketKey();
    if (firstPacket) {
        m_dwSendXorKey = firstKey;
        m_dwRecvXorKey = firstKey;
    }
    packet_cipher::scramble(buffer, packetSize, m_cbSendRound, m_dwSendXorKey);
    // Inserted after scrambling, so the scrambler does not run over the 4 key bytes.
    if (firstPacket) packetSize = packet_cipher::insertFirstKey(buffer, packetSize, firstKey);
    ++m_dwSendPacketCount;
    return packetSize;
}

std::size_t ClientSock::crevasseBuffer(PacketBuffer& buffer, std::size_t packetSize)
{
    if (packetSize < packet::HEADER_SIZE || packetSize > packet::MAX_PACKET || m_dwSendPacketCount == 0) {
        engine::log("data table error！");
        engine::log("m_dwSendPacketCount = %u,wDataSize = %d", m_dwSendPacketCount, static_cast<int>(packetSize));
        return 0;
    }
    // Checked before unscrambling, so a packet of the wrong length is refused without touching the
    // receive round and key.
    if (packet::declaredSize(buffer) != packetSize) {
        engine::log("data  error！");
        return 0;
    }
    if (!packet_cipher::unscramble(buffer, packetSize, m_cbRecvRound, m_dwRecvXorKey)) {
        engine::log("校验码错误");
        engine::log("wDataSize = %d", static_cast<int>(packetSize));
        return 0;
    }
    return packetSize;
}

void ClientSock::closeSocket()
{
    if (m_pISocketStrem) {
        engine::log("m_pISocketStrem=null");
        m_pISocketStrem->CloseSocket();
        m_pISocketStrem.reset();
    }
    m_cbSendRound = 0;
    m_cbRecvRound = 0;
    m_dwSendXorKey = 0;
    m_dwRecvXorKey = 0;
    // With the count at 0, crevasseBuffer() refuses input until the next connection has prepared
    // its first packet.
    m_dwSendPacketCount = 0;
    engine::log("close socket");
}

bool ClientSock::keepAliveIfSilent()
{
    const std::time_t current = now();
    // With the last activity at 1000, second 1050 still passes and 1051 sends.
    if (current - m_tLastActive <= KEEP_ALIVE_SECONDS) return true;
    // Only -1 counts as a failure; a time-out (0) also restarts the silent period.
    if (sendData(packet::MDM_KN_COMMAND, packet::SUB_KN_DETECT_SOCKET) == -1) {
        closeSocket();
        return false;
    }
    m_tLastActive = current;
    return true;
}

void ClientSock::markActive() { m_tLastActive = now(); }

bool ClientSock::reconnect(const char* logPrefix)
{
    if (m_reconnect) return m_reconnect(logPrefix);
    engine::log("%snetwork reconnect faild...", logPrefix);
    return false;
}

bool ClientSock::recoverLostConnection()
{
    if (m_server == Server::Login) {
        reportConnectionLost();
        return false;
    }
    return reconnect("");
}

void ClientSock::dropBrokenConnection()
{
    closeSocket();
    recoverLostConnection();
}

void ClientSock::update()
{
    for (;;) {
        // Tested again on each pass, since a handler of the event fired below may have closed the
        // connection.
        if (!m_pISocketStrem) {
            // The result is not needed: a stream opened here is read from the next call on.
            if (m_server == Server::Game && isCurrent()) reconnect("m_pISocketStrem ");
            return;
        }

        if (m_server == Server::Game && !keepAliveIfSilent()) {
            reportConnectionLost();
            return;
        }

        const timeval noWait{0, 0};
        if (m_pISocketStrem->CheckCanRecv(&noWait) != 1) return;

        GBEventArg arg;
        // Recv() writes straight into the event, so rawData must hold at least MAX_RECV bytes.
        char* bytes = reinterpret_cast<char*>(arg.raw.rawData);
        int length = IGC_SocketStream::MAX_RECV;
        if (m_pISocketStrem->Recv(bytes, &length) != 1) {
            closeSocket();
            // True means a new stream is ready to be read, so the loop starts over on it.
            if (!recoverLostConnection()) return;
            continue;
        }
        arg.raw.rawSize = static_cast<std::uint32_t>(length);
        GBEvent::instance()->fire(GBEVENT_SOCKET_RECV, arg);
    }
}
