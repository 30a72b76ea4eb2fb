/*
 * Counts nested raises and mirrors them in an eventfd: the first raise() writes 1, which makes the
 * descriptor readable to a poll, and the last lower() reads it back to 0.
 */
#include "net/ConnectInterrupt.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

ConnectInterrupt::ConnectInterrupt() : m_descriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ConnectInterrupt::~ConnectInterrupt()
{
    if (m_descriptor >= 0) ::close(m_descriptor);
}

void ConnectInterrupt::raise()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_raised++ > 0 || m_descriptor < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_descriptor, &one, sizeof one);
}

void ConnectInterrupt::lower()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // After two raises the first lower leaves the descriptor readable; a lower without a raise
    // changes nothing.
    if (m_raised == 0 || --m_raised > 0 || m_descriptor < 0) return;
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_descriptor, &count, sizeof count);
}

bool ConnectInterrupt::isRaised() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_raised > 0;
}
