#pragma once
// A blocking TCP client socket behind a small interface. The framer polls it once per frame
// with a zero time-out before it reads, so the main thread never waits for data.
//
// Results follow one rule: 1 success, 0 time-out, -1 failure (errno kept for GetLastError).

#include <netinet/in.h>
#include <sys/time.h>

class IGC_SocketStream {
public:
    // Waits of Send and Recv; null (or tv_sec == -1) waits without limit.
    virtual int SetTimeout(const timeval* timeout) = 0;
    virtual int CheckCanSend(const timeval* timeout) = 0;
    // Refuses a null buffer, a closed socket, and a length that is not within 1..MAX_SEND.
    // Sends every byte: 0 only when the wait ran out before anything went, -1 when it ran out
    // half-way (the stream is then unusable).
    virtual int Send(const char* buffer, int length) = 0;
    virtual int CheckCanRecv(const timeval* timeout) = 0;
    // Reads at most *length bytes (1..MAX_RECV) into buffer and sets *length to the count.
    // A peer that closed the connection gives -1.
    virtual int Recv(char* buffer, int* length) = 0;
    virtual bool IsAlive() = 0;
    // Peer IPv4 address and port in network byte order; 0 when closed.
    virtual int GetRemoteAddress(in_addr* address, unsigned short* port) = 0;
    virtual int SetUserData(void* userData) = 0;
    virtual void* GetUserData() = 0;
    virtual int GetLastError() = 0;
    // Resets the connection rather than lingering, so a closed stream never holds the port.
    virtual void CloseSocket() = 0;

    // Owners release streams through this interface.
    virtual ~IGC_SocketStream() = default;

    static constexpr int MAX_SEND = 65500;
    static constexpr int MAX_RECV = 4096;
};

class GC_SocketStream : public IGC_SocketStream {
public:
    // Takes ownership of the connected descriptor.
    GC_SocketStream(int socket, const sockaddr_in& remoteAddress);
    ~GC_SocketStream() override;
    GC_SocketStream(const GC_SocketStream&) = delete;
    GC_SocketStream& operator=(const GC_SocketStream&) = delete;

    int SetTimeout(const timeval* timeout) override;
    int CheckCanSend(const timeval* timeout) override;
    int Send(const char* buffer, int length) override;
    int CheckCanRecv(const timeval* timeout) override;
    int Recv(char* buffer, int* length) override;
    bool IsAlive() override;
    int GetRemoteAddress(in_addr* address, unsigned short* port) override;
    int SetUserData(void* userData) override;
    void* GetUserData() override;
    int GetLastError() override;
    void CloseSocket() override;

private:
    int waitReady(short events, const timeval* timeout);
    int checkReady(short events, const timeval* timeout);
    const timeval* streamTimeout() const;

    int m_hSocket;
    timeval m_Timeout{-1, -1};
    sockaddr_in m_RemoteAddr;
    void* m_pUserData = nullptr;
    int m_nLastError = 0;
};

// Sets linger on with a zero time-out and closes: the close resets instead of lingering.
void closeWithReset(int socket);
