/*
 * Holds the login server's address for the whole program, starting from the built-in defaults and
 * replaceable at run time. Writers and readers share one record and its mutex.
 */
#include "core/BuildSettings.h"

#include <mutex>

namespace build_settings {
namespace {

struct LoginServerAddress {
    std::mutex mutex;
    std::string host = DEFAULT_LOGIN_HOST;
    std::uint16_t port = LOGIN_SERVER_PORT;
};

// Connect workers read the address while the main thread runs, hence the lock.
LoginServerAddress& loginServer()
{
    // Built on first use, which the language makes thread-safe, so whichever thread asks first
    // gets a complete record.
    static LoginServerAddress address;
    return address;
}

}  // namespace

void overrideLoginServer(const std::string& host, std::uint16_t port)
{
    auto& address = loginServer();
    std::lock_guard<std::mutex> lock(address.mutex);
    address.host = host;
    address.port = port;
}

void clearLoginServerOverride() { overrideLoginServer(DEFAULT_LOGIN_HOST, LOGIN_SERVER_PORT); }

std::string loginServerHost()
{
    auto& address = loginServer();
    std::lock_guard<std::mutex> lock(address.mutex);
    // The copy is made while the lock is held; a returned reference would be read after its
    // release.
    return address.host;
}

std::uint16_t loginServerPort()
{
    auto& address = loginServer();
    std::lock_guard<std::mutex> lock(address.mutex);
    return address.port;
}

}  // namespace build_settings
