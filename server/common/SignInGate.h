#pragma once
// How both servers take a password. The slow hash runs off the loop's thread; guessing is
// slowed down per account (LoginThrottle) and its log lines are rate-limited; each proof is
// remembered with the peer address it came from, which is what later lets that address use
// the requests that carry only a user id, and what keeps the owner checked while a stranger
// guesses. A proven credential of an older form is stored again as a fresh hash.
//
// Loop thread only; every answer comes back on the loop's thread, never inside the call.
#include <functional>
#include <string>

#include "server/common/BackgroundWorker.h"
#include "server/common/Credentials.h"
#include "server/common/LoginThrottle.h"
#include "server/common/RateLimitedLog.h"
#include "server/common/ServerConfig.h"
#include "server/net/EventLoop.h"
#include "server/store/AccountStore.h"

namespace zipai_server {

class SignInGate {
public:
    enum class Verdict { Proven, Wrong, TooManyTries, Busy };

    SignInGate(EventLoop& loop, AccountStore& store, const AccountRules& rules, const std::string& serverName);

    // Checks the digest a client offered for `account` from `address`.
    void check(const Account& account, const std::string& digest, const std::string& address,
               std::function<void(Verdict)> done);
    // A digest offered for an account that does not exist (`who` names what was asked for):
    // counted like a wrong password, so names and ids cannot be probed at full speed; answered
    // Wrong or TooManyTries.
    void checkUnknown(const std::string& who, const std::string& address, std::function<void(Verdict)> done);
    // The stored form of a new digest; empty when the hash could not be made or the queue is
    // full.
    void hash(const std::string& digest, std::function<void(const std::string&)> done);
    // A proof of the account's password came from this address lately.
    bool signedInLately(uint32_t userId, const std::string& address);
    // Remembers a proof made here without a check, as a registration's.
    void rememberSignIn(uint32_t userId, const std::string& address);

private:
    struct Checked {
        CredentialCheck check;
        std::string rehashed;
    };

    void answerLater(std::function<void(Verdict)> done, Verdict verdict,
                     std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    void wrong(const std::string& who, const std::string& address);

    EventLoop& m_loop;
    AccountStore& m_store;
    const AccountRules& m_rules;
    LoginThrottle m_throttle;
    RateLimitedLog m_wrongLog;
    BackgroundWorker m_worker;  // last: destroyed first, so no answer comes for a gate being destroyed
};

}  // namespace zipai_server
