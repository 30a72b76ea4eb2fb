#pragma once
// The client's single network front: owns the framers of the login and the game connection,
// knows which of the two is current, and turns the bytes the current one reads into whole,
// unscrambled commands.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/BaseObject.h"
#include "core/GBEventArg.h"
#include "net/PacketAssembler.h"
#include "net/TcpNetwork.h"

enum enLoginState : std::int32_t {
    LOGIN_STATE_NONE = 0,
    LOGIN_STATE_LOGIN = 1,
    LOGIN_STATE_GAME = 2,
};

class MsgDispatch : public BaseObject {
public:
    static constexpr std::size_t RECEIVE_BUFFER_SIZE = 81920;

    // Receives each decoded command that is not the transport's own, with the connection it
    // came from; the payload is valid during the call only.
    using CommandHandler =
        std::function<void(enLoginState connection, const CMD_Command& command, const std::uint8_t* payload,
                           std::size_t size)>;

    // `clock` drives both framers' keep-alive timing; the wall clock when empty.
    explicit MsgDispatch(ClientSock::Clock clock = {});
    ~MsgDispatch() override;
    MsgDispatch(const MsgDispatch&) = delete;
    MsgDispatch& operator=(const MsgDispatch&) = delete;

    void setLoginState(enLoginState state);
    enLoginState loginState() const { return m_enLoginState; }

    // Closes the current connection, then connects to the login server of the build settings.
    // 1 connected (state login), 0 failed (state none). Blocks for the connect.
    int connectLoginServer();
    // Close one framer, set the state to none and forget every buffered byte.
    void closeLoginSocket();
    void closeGameSocket();
    // Closes whichever connection is current.
    void ClearNetLink();

    ClientSock& loginSock() { return *m_pLoginSock; }
    ClientSock& gameSock() { return *m_pGameSock; }

    void setCommandHandler(CommandHandler handler);

    // GBEVENT_SOCKET_RECV: reassembles, unscrambles and delivers the packets of the current
    // connection, echoing the server's keep-alive.
    void onEventSocketRecv(const GBEventArg& arg);

    std::uint32_t receivedPacketCount() const { return m_dwRecvPacketCount; }
    std::size_t bufferedByteCount() const { return m_receiver.buffered(); }

private:
    ClientSock& currentSock();
    void handlePacket(ClientSock& sock, PacketBuffer& packet, std::size_t size);
    void clearReceiveState();

    std::unique_ptr<ClientSock> m_pLoginSock;
    std::unique_ptr<ClientSock> m_pGameSock;
    // Connect workers set it while the main thread pumps.
    std::atomic<enLoginState> m_enLoginState{LOGIN_STATE_NONE};
    std::uint32_t m_dwRecvPacketCount = 0;
    PacketAssembler m_receiver;
    CommandHandler m_commandHandler;
};
