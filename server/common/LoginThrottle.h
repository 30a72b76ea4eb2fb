#pragma once
// Password guessing, slowed down. Each account counts its wrong logins; after a few it backs
// off, for a time that doubles with every further failure, and while it does, logins from
// peers that never signed in to it are refused without being checked. A peer that proved the
// password before is always checked, so the owner still gets in while a stranger guesses.
//
// Loop thread only. Accounts quiet for a while are forgotten, and at most a fixed number is
// tracked, so a guesser cycling through names costs bounded memory.
#include <string>
#include <unordered_map>

#include "server/common/ServerConfig.h"
#include "server/net/EventLoop.h"

namespace zipai_server {

class LoginThrottle {
public:
    explicit LoginThrottle(const LoginLimits& limits) : m_limits(limits) {}

    bool mayCheck(const std::string& account, bool knownPeer, Clock::time_point now);
    void failed(const std::string& account, Clock::time_point now);
    void succeeded(const std::string& account) { m_records.erase(account); }
    size_t trackedAccounts() const { return m_records.size(); }

private:
    struct Record {
        int failures = 0;
        Clock::time_point lastFailure;
    };

    Clock::duration backOff(int failures) const;
    void forgetQuiet(Clock::time_point now);

    const LoginLimits& m_limits;
    std::unordered_map<std::string, Record> m_records;
};

}  // namespace zipai_server
