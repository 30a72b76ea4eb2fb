#pragma once
// The desktop program's payment sandbox, for development only (--sandbox-payments): a pretend
// payment provider that takes no money and credits a purchase's gold to the buyer's account
// on the embedded local servers, so that the whole road of a purchase (the shop's offer, the
// payment request, the credit, the gold the client shows) can be played and tested.
//
// The credit goes through the game server's own in-process call, never through anything a
// client can send: only this program, holding the servers, can make it.

#include <cstdint>
#include <optional>
#include <string>

namespace zipai_server {
class ServerHost;
}

namespace desktop {

struct PaymentRequest;

class SandboxPayments {
public:
    // Always on screen while the sandbox is in use, so nobody takes it for real payment.
    static constexpr const char* kBadge = "PAYMENT SANDBOX - test purchases, no money is taken";

    explicit SandboxPayments(zipai_server::ServerHost& servers) : m_servers(servers) {}

    // Credits `request` and says what happened, as the line to show.
    std::string carryOut(const PaymentRequest& request);

    // The buyer named by a request's text: a user id in plain decimal digits, not 0.
    static std::optional<std::uint32_t> buyerOf(const std::string& text);

private:
    zipai_server::ServerHost& m_servers;
};

}  // namespace desktop
