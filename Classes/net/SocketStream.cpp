/*
 * Wraps one connected IPv4 socket descriptor and turns poll, send and recv into results of 1, 0 or
 * -1. Send() and Recv() first wait in waitReady() for as long as the stored time-out allows, then
 * move the bytes, starting over when a signal interrupts them. The two check methods use the same
 * wait with the caller's own time-out. A descriptor of -1 marks the stream closed, and the socket
 * operations test for it first.
 */
#include "net/SocketStream.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <limits>

void closeWithReset(int socket)
{
    // l_onoff 1 with l_linger 0 makes close() drop unsent data and send a reset, so the connection
    // skips TIME_WAIT.
    const linger reset{1, 0};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    close(socket);
}

namespace {

// A null or negative time-out waits without limit; a huge one is cut to the longest poll.
int pollMilliseconds(const timeval* timeout)
{
    if (!timeout) return -1;
    // Fractions of a millisecond are cut: {0, 1500} gives 1, and {0, 500} gives 0, a poll that
    // returns at once.
    const long long milliseconds = static_cast<long long>(timeout->tv_sec) * 1000 + timeout->tv_usec / 1000;
    if (milliseconds < 0) return -1;
    return static_cast<int>(std::min<long long>(milliseconds, std::numeric_limits<int>::max()));
}

}  // namespace

GC_SocketStream::GC_SocketStream(int socket, const sockaddr_in& remoteAddress)
    : m_hSocket(socket), m_RemoteAddr(remoteAddress)
{
}

GC_SocketStream::~GC_SocketStream() { CloseSocket(); }

int GC_SocketStream::waitReady(short events, const timeval* timeout)
{
    if (m_hSocket < 0) return -1;
    pollfd entry{m_hSocket, events, 0};
    // poll() also reports errors and hang-ups that were not asked for, so 1 means the next send or
    // recv has something to report, not that it will succeed.
    const int result = poll(&entry, 1, pollMilliseconds(timeout));
    return result > 0 ? 1 : result;
}

int GC_SocketStream::checkReady(short events, const timeval* timeout)
{
    const int result = waitReady(events, timeout);
    if (result < 0) {
        // waitReady() leaves errno alone when the stream is closed, so EBADF is supplied here.
        m_nLastError = m_hSocket < 0 ? EBADF : errno;
        return -1;
    }
    return result;
}

const timeval* GC_SocketStream::streamTimeout() const { return m_Timeout.tv_sec == -1 ? nullptr : &m_Timeout; }

int GC_SocketStream::SetTimeout(const timeval* timeout)
{
    m_Timeout = timeout ? *timeout : timeval{-1, -1};
    return 1;
}

int GC_SocketStream::CheckCanSend(const timeval* timeout) { return checkReady(POLLOUT, timeout); }

int GC_SocketStream::CheckCanRecv(const timeval* timeout) { return checkReady(POLLIN, timeout); }

int GC_SocketStream::Send(const char* buffer, int length)
{
    if (!buffer || m_hSocket < 0 || length <= 0 || length > MAX_SEND) return -1;
    int sent = 0;
    while (sent < length) {
        // Each pass waits afresh, so the time-out limits the gap between partial sends, not the
        // whole call.
        const int ready = waitReady(POLLOUT, streamTimeout());
        if (ready == 0) {
            if (sent == 0) return 0;
            // Part of a packet is on the wire: the peer can no longer find packet boundaries.
            m_nLastError = ETIMEDOUT;
            return -1;
        }
        if (ready < 0) {
            if (errno == EINTR) continue;
            m_nLastError = errno;
            return -1;
        }
        // MSG_NOSIGNAL as well as the ignored SIGPIPE: a stream handed a descriptor from
        // elsewhere must not end the program either.
        const ssize_t result = send(m_hSocket, buffer + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (result > 0) {
            // The rest of a partial send follows: a packet cut short would corrupt the stream.
            sent += static_cast<int>(result);
            continue;
        }
        if (result == 0) return -1;
        if (errno == EINTR) continue;
        m_nLastError = errno;
        return -1;
    }
    return 1;
}

int GC_SocketStream::Recv(char* buffer, int* length)
{
    if (!buffer || !length || m_hSocket < 0 || *length <= 0 || *length > MAX_RECV) return -1;
    for (;;) {
        const int ready = waitReady(POLLIN, streamTimeout());
        if (ready == 0) return 0;
        if (ready < 0) {
            if (errno == EINTR) continue;
            m_nLastError = errno;
            return -1;
        }
        const ssize_t received = recv(m_hSocket, buffer, static_cast<size_t>(*length), 0);
        if (received > 0) {
            *length = static_cast<int>(received);
            return 1;
        }
        // An orderly close by the peer sets no errno, so m_nLastError keeps its earlier value.
        if (received == 0) return -1;
        if (errno == EINTR) continue;
        m_nLastError = errno;
        return -1;
    }
}

bool GC_SocketStream::IsAlive() { return m_hSocket >= 0 && send(m_hSocket, "", 0, MSG_NOSIGNAL | MSG_DONTWAIT) >= 0; }

int GC_SocketStream::GetRemoteAddress(in_addr* address, unsigned short* port)
{
    if (m_hSocket < 0) return 0;
    if (address) *address = m_RemoteAddr.sin_addr;
    if (port) *port = m_RemoteAddr.sin_port;
    return 1;
}

int GC_SocketStream::SetUserData(void* userData)
{
    m_pUserData = userData;
    return 1;
}

void* GC_SocketStream::GetUserData() { return m_pUserData; }

int GC_SocketStream::GetLastError() { return m_nLastError; }

void GC_SocketStream::CloseSocket()
{
    if (m_hSocket < 0) return;
    closeWithReset(m_hSocket);
    // Marks the descriptor as gone, so the destructor's call after an explicit close cannot close
    // a number the system has since given to another file.
    m_hSocket = -1;
}
