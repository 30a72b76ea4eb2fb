#pragma once
// Opens a TCP connection to a named host and hands it over as a stream the caller owns.

#include <netinet/in.h>
#include <memory>

#include "net/SocketStream.h"

class ConnectInterrupt;

class GC_SocketConnector {
public:
    GC_SocketConnector();

    // Blocks for the name lookup and the connect; the connect gives up after CONNECT_TIMEOUT,
    // or at once while `interrupt` (when given) is raised. Null when the host is null or does
    // not resolve, the port is outside 0..65535, or the connection cannot be made. Safe to
    // call from several threads at once.
    std::unique_ptr<IGC_SocketStream> Connect(const char* host, int port, const ConnectInterrupt* interrupt = nullptr);

    static constexpr int CONNECT_TIMEOUT_SECONDS = 5;
    static constexpr int SEND_TIMEOUT_SECONDS = 75;

private:
    sockaddr_in m_LocalAddr;
};
