/*
 * Carries out a purchase request against the local server: the text is parsed as a user id, the
 * amount is passed on to be credited to that account, and the outcome becomes one line that is
 * returned for display. A text that is no valid id is refused before the server is called.
 */
#include "host/desktop/SandboxPayments.h"

#include <limits>

#include "engine/Log.h"
#include "host/desktop/PayDisplay.h"
#include "server/ServerHost.h"

namespace desktop {

std::optional<std::uint32_t> SandboxPayments::buyerOf(const std::string& text)
{
    // Ten digits are enough for the largest 32-bit id, 4294967295, and keep the 64-bit sum from
    // overflowing.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Ten digits can still exceed 32 bits: 4294967296 is refused here instead of wrapping to 0 in
    // the cast.
    if (value == 0 || value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::string SandboxPayments::carryOut(const PaymentRequest& request)
{
    using Outcome = zipai_server::GameServer::SandboxCredit::Outcome;
    const std::string what = "Sandbox purchase of " + std::to_string(request.amount) + " (item kind " +
        std::to_string(request.kind) + ") for user " + request.text + ": ";
    const std::optional<std::uint32_t> buyer = buyerOf(request.text);
    if (!buyer) return what + "refused, no such user id. Nothing was bought.";
    const auto credit = m_servers.creditSandboxPurchase(*buyer, request.amount);
    std::string line;
    switch (credit.outcome) {
        case Outcome::Credited:
            line = what + "credited " + std::to_string(credit.credited) + " gold, now " + std::to_string(credit.gold) +
                ". No money was taken.";
            break;
        case Outcome::UnknownUser: line = what + "refused, the local server has no such account."; break;
        case Outcome::BadAmount: line = what + "refused, the amount is outside what the sandbox takes."; break;
        case Outcome::BalanceFull: line = what + "refused, the account's gold would pass its limit."; break;
    }
    engine::log("pay: %s", line.c_str());
    return line;
}

}  // namespace desktop
