#pragma once
// The login server: accounts (login, registration, the anonymous account, password
// recovery), configuration and notice, the game-server list and level table, and the
// lobby's user requests (fragments and exchange history, exchanges, phone binding, gold
// presents). Texts go out in GB2312.
//
// Behaviour where the client leaves it open:
//  - A request of the wrong size, or an unknown command, drops the connection: the client
//    always sends fixed sizes, so anything else is not this client.
//  - Passwords are checked through the sign-in gate (SignInGate.h): off the loop's thread,
//    slowed down for guessers; a connection is dropped after a few wrong ones. Requests on a
//    connection are answered in the order they came, one after the other.
//  - Names are refused when blank, or when their GB2312 bytes do not convert exactly (the
//    conversion would drop a byte, and two names would be one account).
//  - Each device and each peer address may create only a few accounts a day and an hour, as
//    every account comes with free gold.
//  - Password recovery answers only a request from the device the account was registered
//    from, because the reply carries a password; the password is a fresh random one.
//  - Requests that carry a digest (exchange, present) are refused unless it proves the
//    account. The anonymous account's password is built into every client, so it can neither
//    present gold nor exchange.
//  - Phone binding and the exchange history carry only a user id, and the client sends them
//    on a fresh connection after its login has hung up; they are answered only on a peer
//    address that proved the account's password lately (a login here or at the game server).
//  - A phone is bound once: an account with a phone keeps it, a number bound to one account is
//    refused for another; the binding pays its reward.
//  - A present (4/400) moves `value` gold from the sender to the account named by the text,
//    never out of the stake of a hand he is playing, never past the receiver's 32-bit limit.
//  - A refusal never carries a balance; a failure of the database is answered as such.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "server/common/ServerConfig.h"
#include "server/common/SignInGate.h"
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
    ~LoginServer();
    // Creates the anonymous account of the build settings when it is missing.
    bool prepare();
    uint16_t listen(uint16_t port);
    // Before listen(): in-process tests read what the client sent, byte by byte.
    void watchRequests(RequestWatcher watcher) { m_requestWatcher = std::move(watcher); }

private:
    class Session;
    friend class Session;
    Session* session(ConnectionId id);

    EventLoop& m_loop;
    AccountStore& m_store;
    const ServerConfig& m_config;
    GameServerInfo m_gameServer;
    RequestWatcher m_requestWatcher;
    std::map<ConnectionId, Session*> m_sessions;
    SignInGate m_gate;  // last: its answers stop before the rest is destroyed
};

}  // namespace zipai_server
