#include "msgDispatch/MsgDispatch.h"

#include <algorithm>

#include "core/BuildSettings.h"
#include "core/GBEvent.h"
#include "engine/Log.h"

MsgDispatch::MsgDispatch(ClientSock::Clock clock)
    : m_pLoginSock(std::make_unique<ClientSock>(ClientSock::Server::Login, clock)),
      m_pGameSock(std::make_unique<ClientSock>(ClientSock::Server::Game, clock)),
      m_receiver(RECEIVE_BUFFER_SIZE, packet::MAX_PACKET) {
    m_pGameSock->setCurrentCheck([this] { return m_enLoginState == LOGIN_STATE_GAME; });
    GBEvent::instance()->regist(GBEVENT_SOCKET_RECV, this, &MsgDispatch::onEventSocketRecv);
}

MsgDispatch::~MsgDispatch() {
    GBEvent::instance()->unregist(GBEVENT_SOCKET_RECV, this, &MsgDispatch::onEventSocketRecv);
}

void MsgDispatch::setLoginState(enLoginState state) { m_enLoginState = state; }

void MsgDispatch::setCommandHandler(CommandHandler handler) { m_commandHandler = std::move(handler); }

int MsgDispatch::connectLoginServer() {
    ClearNetLink();
    const std::string host = build_settings::loginServerHost();
    if (!m_pLoginSock->connectGameServer(host.c_str(), build_settings::loginServerPort())) {
        engine::log("connect login server faild! file(%s) line(%d)", __FILE__, __LINE__);
        return 0;
    }
    m_enLoginState = LOGIN_STATE_LOGIN;
    return 1;
}

void MsgDispatch::closeLoginSocket() {
    m_pLoginSock->closeSocket();
    m_enLoginState = LOGIN_STATE_NONE;
    clearReceiveState();
}

void MsgDispatch::closeGameSocket() {
    engine::log(" MsgDispatch::closeGameSocket ....");
    m_pGameSock->closeSocket();
    m_enLoginState = LOGIN_STATE_NONE;
    clearReceiveState();
}

void MsgDispatch::ClearNetLink() {
    switch (m_enLoginState.load()) {
        case LOGIN_STATE_LOGIN: closeLoginSocket(); break;
        case LOGIN_STATE_GAME: closeGameSocket(); break;
        case LOGIN_STATE_NONE: break;
    }
}

void MsgDispatch::clearReceiveState() {
    m_receiver.clear();
    m_dwRecvPacketCount = 0;
}

ClientSock& MsgDispatch::currentSock() {
    return m_enLoginState == LOGIN_STATE_LOGIN ? *m_pLoginSock : *m_pGameSock;
}

void MsgDispatch::onEventSocketRecv(const GBEventArg& arg) {
    const std::size_t size = std::min<std::size_t>(arg.raw.rawSize, GBEventRawView::kCapacity);
    ClientSock& sock = currentSock();
    const packet::HeaderFault fault =
        m_receiver.feed(arg.raw.rawData, size, [&](PacketBuffer& packet, std::size_t packetSize) {
            handlePacket(sock, packet, packetSize);
        });
    if (fault == packet::HeaderFault::None) return;

    switch (fault) {
        case packet::HeaderFault::SizeBelowHeader: engine::log("数据包非法,小于包头大小"); break;
        case packet::HeaderFault::BadVersion: engine::log("版本错误"); break;
        default: engine::log("数据包非法,大于最大包长"); break;
    }
    // No packet boundary can be found after a bad header, so the connection is lost.
    clearReceiveState();
    sock.dropBrokenConnection();
}

void MsgDispatch::handlePacket(ClientSock& sock, PacketBuffer& packet, std::size_t size) {
    ++m_dwRecvPacketCount;
    if (!sock.crevasseBuffer(packet, size)) return;
    if (m_enLoginState == LOGIN_STATE_GAME) m_pGameSock->markActive();

    const CMD_Command command = packet::commandOf(packet);
    const std::uint8_t* payload = packet + packet::HEADER_SIZE;
    const std::size_t payloadSize = size - packet::HEADER_SIZE;
    if (command.wMainCmdID == packet::MDM_KN_COMMAND) {
        if (command.wSubCmdID == packet::SUB_KN_DETECT_SOCKET)
            sock.sendData(packet::MDM_KN_COMMAND, packet::SUB_KN_DETECT_SOCKET, payload, payloadSize);
        return;
    }
    engine::log("wMainCmdID = %d,wSubCmdID = %d", command.wMainCmdID, command.wSubCmdID);
    if (m_commandHandler) m_commandHandler(m_enLoginState, command, payload, payloadSize);
}
