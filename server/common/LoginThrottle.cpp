/*
 * Keeps a failure count and the time of the last failure for each account, and mayCheck() weighs
 * them against the time the caller passes in. A success erases the record, so counting starts
 * again from zero.
 */
#include "server/common/LoginThrottle.h"

#include <algorithm>

namespace zipai_server {

Clock::duration LoginThrottle::backOff(int failures) const
{
    const int doublings = std::min(failures - m_limits.failuresBeforeBackOff, 30);
    if (doublings < 0) return Clock::duration::zero();
    const auto longest = std::chrono::duration_cast<Clock::duration>(m_limits.longestBackOff);
    const auto first = std::chrono::duration_cast<Clock::duration>(m_limits.firstBackOff);
    // Shifting the limit down avoids overflowing the product below. With the defaults the 5th
    // failure gives 1 s, the 6th 2 s, the 13th 256 s, and from the 14th on it is 300 s.
    if (first.count() > 0 && first.count() > longest.count() >> doublings) return longest;
    return std::min(longest, first * (int64_t{1} << doublings));
}

bool LoginThrottle::mayCheck(const std::string& account, bool knownPeer, Clock::time_point now)
{
    auto found = m_records.find(account);
    if (found == m_records.end()) return true;
    const Record& record = found->second;
    if (now - record.lastFailure > m_limits.forgetAfter) {
        m_records.erase(found);
        return true;
    }
    return knownPeer || now - record.lastFailure >= backOff(record.failures);
}

void LoginThrottle::failed(const std::string& account, Clock::time_point now)
{
    auto found = m_records.find(account);
    if (found == m_records.end()) {
        if (m_records.size() >= m_limits.trackedAccounts) forgetQuiet(now);
        // If no quiet record could be dropped, the new account goes uncounted and those already
        // tracked keep their counts.
        if (m_records.size() >= m_limits.trackedAccounts) return;
        found = m_records.emplace(account, Record{}).first;
    }
    ++found->second.failures;
    found->second.lastFailure = now;
}

void LoginThrottle::forgetQuiet(Clock::time_point now)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (now - it->second.lastFailure > m_limits.forgetAfter)
            it = m_records.erase(it);
        else
            ++it;
    }
}

}  // namespace zipai_server
