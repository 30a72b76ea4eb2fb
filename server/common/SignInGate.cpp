/*
 * Turns an offered password digest into a verdict without holding up the loop's thread. A check
 * asks the throttle first, books itself as a failure and hands the slow hash to the worker; the
 * finishing step then clears that failure, remembers the address and stores a fresh hash if one
 * was made. Verdicts that need no hash are posted through the same worker, so callers deal with
 * one asynchronous path. Remembered sign-ins feed back into the throttle's decision on later
 * checks.
 */
#include "server/common/SignInGate.h"

#include <ctime>

namespace zipai_server {

namespace {

int64_t secondsNow() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

SignInGate::SignInGate(EventLoop& loop, AccountStore& store, const AccountRules& rules, const std::string& serverName)
    : m_loop(loop),
      m_store(store),
      m_rules(rules),
      m_throttle(rules.logins),
      m_wrongLog(loop, serverName + ": wrong logins", rules.logins.loggedPerInterval, rules.logins.logInterval),
      m_worker(loop, rules.hashThreads, rules.hashQueue)
{
}

void SignInGate::answerLater(std::function<void(Verdict)> done, Verdict verdict, std::chrono::milliseconds delay)
{
    m_worker.post([done = std::move(done), verdict] { done(verdict); }, delay);
}

void SignInGate::wrong(const std::string& who, const std::string& address)
{
    m_wrongLog.line("wrong login for " + who + " from " + address);
}

bool SignInGate::signedInLately(uint32_t userId, const std::string& address)
{
    // The cutoff moves with the clock: with a lifetime of 3600, a proof made 3601 seconds ago lies
    // before it.
    return m_store.signedInFrom(userId, address, secondsNow() - m_rules.signInLasts.count());
}

void SignInGate::rememberSignIn(uint32_t userId, const std::string& address)
{
    const int64_t now = secondsNow();
    m_store.recordSignIn(userId, address, now, now - m_rules.signInLasts.count());
}

void SignInGate::check(const Account& account, const std::string& digest, const std::string& address,
                       std::function<void(Verdict)> done)
{
    const std::string key = "user " + std::to_string(account.userId);
    if (!m_throttle.mayCheck(key, signedInLately(account.userId, address), Clock::now())) {
        m_wrongLog.line("login for " + key + " from " + address + " not checked: too many wrong ones");
        return answerLater(std::move(done), Verdict::TooManyTries, m_rules.logins.refusalDelay);
    }
    // The check counts as a failure until it proves the password: the hash takes a while,
    // and guesses arriving meanwhile must already meet the back-off.
    m_throttle.failed(key, Clock::now());
    const CredentialLimits limits = m_rules.credentials;
    // The job runs on another thread, possibly after the caller's account object is gone, so it
    // works on copies.
    const std::string stored = account.credential;
    auto work = [stored, digest, limits] {
        Checked result;
        result.check = checkCredential(stored, digest, limits);
        // Hashing again in the same job keeps this second slow computation off the loop as well.
        if (result.check.needsRehash) result.rehashed = hashCredential(digest, limits);
        return result;
    };
    const uint32_t userId = account.userId;
    // Runs back on the loop's thread, which is why it may touch the throttle and the store.
    auto finish = [this, key, userId, address, done](const Checked& result) {
        if (!result.check.matches) {
            wrong(key, address);
            return done(Verdict::Wrong);
        }
        m_throttle.succeeded(key);
        rememberSignIn(userId, address);
        if (!result.rehashed.empty()) m_store.setCredential(userId, result.rehashed);
        done(Verdict::Proven);
    };
    // finish holds a copy of done, so the original can still be moved here when the queue refuses
    // the job.
    if (!m_worker.run<Checked>(work, finish)) answerLater(std::move(done), Verdict::Busy);
}

void SignInGate::checkUnknown(const std::string& who, const std::string& address, std::function<void(Verdict)> done)
{
    if (!m_throttle.mayCheck(who, false, Clock::now())) {
        m_wrongLog.line("login for an unknown account from " + address + " not checked: too many wrong ones");
        return answerLater(std::move(done), Verdict::TooManyTries, m_rules.logins.refusalDelay);
    }
    // Counted under the name the caller chose, while the log line says just that the account is
    // unknown.
    m_throttle.failed(who, Clock::now());
    wrong("an unknown account", address);
    answerLater(std::move(done), Verdict::Wrong);
}

void SignInGate::hash(const std::string& digest, std::function<void(const std::string&)> done)
{
    const CredentialLimits limits = m_rules.credentials;
    if (!m_worker.run<std::string>([digest, limits] { return hashCredential(digest, limits); }, done))
        m_worker.post([done] { done(std::string()); });
}

}  // namespace zipai_server
