#pragma once
// The login server: accounts (login, registration, the anonymous account, password
// recovery), configuration and notice, the game-server list and level table, and the
// lobby's user requests (fragments and exchange history, exchanges, phone binding, gold
// presents). Texts go out in GB2312.
//
// Behaviour where the client leaves it open:
//  - A request of the wrong size, or an unknown command, drops the connection: the client
//    always sends fixed sizes, so anything else is not this client.
//  - Password recovery answers only a request from the device the account was registered
//    from, because the reply carries a password; the password is a fresh random one, and
//    only its digest is kept.
//  - Requests that carry a digest (exchange, present) are refused unless it matches the
//    account's. Phone binding, level table and history requests carry only a user id, as the
//    client sends them; they are answered for any existing account.
//  - Phone binding pays its reward the first time an account binds a phone; binding again
//    only changes the number.
//  - A present (4/400) moves `value` gold from the sender to the account named by the text.
#include <cstdint>
#include <functional>
#include <memory>

#include "server/common/ServerConfig.h"
#include "server/net/EventLoop.h"
#include "server/store/AccountStore.h"

namespace zipai_server {

class LoginServer {
public:
    struct GameServerInfo {
        uint16_t port = 0;
        std::function<uint32_t()> onlineCount;
    };

    // Sees every request as it arrived, before it is handled; on the loop thread.
    using RequestWatcher = std::function<void(const Packet&)>;

    LoginServer(EventLoop& loop, AccountStore& store, const ServerConfig& config, GameServerInfo gameServer);
    // Creates the anonymous account of the build settings when it is missing.
    bool prepare();
    uint16_t listen(uint16_t port);
    // Before listen(): in-process tests read what the client sent, byte by byte.
    void watchRequests(RequestWatcher watcher) { m_requestWatcher = std::move(watcher); }

private:
    class Session;
    friend class Session;

    EventLoop& m_loop;
    AccountStore& m_store;
    const ServerConfig& m_config;
    GameServerInfo m_gameServer;
    RequestWatcher m_requestWatcher;
};

}  // namespace zipai_server
