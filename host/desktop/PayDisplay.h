#pragma once
// What becomes of the game's payment requests on a desktop, where no payment provider exists:
// each request is logged and shown over the game for a few seconds as what would have been
// bought. Nothing is ever reported as bought: the game hears nothing back, as on a phone
// whose payment screen was closed.
//
// With the development sandbox (SandboxPayments) the request is credited instead and the line
// says what the sandbox did; a badge naming the sandbox stays on screen the whole time.

#include <string>
#include <vector>

#include "core/HostBridge.h"

namespace engine {
class LabelTTF;
class LayerColor;
class Renderer;
}  // namespace engine

namespace desktop {

class SandboxPayments;

struct PaymentRequest {
    std::string text;  // what the game passes: the buyer's user id in decimal
    int amount = 0;
    int kind = 0;
};

class PayDisplay {
public:
    static constexpr float kShowSeconds = 6;

    // Installs itself as the host's payment route until destroyed (one display at a time).
    PayDisplay();
    ~PayDisplay();
    PayDisplay(const PayDisplay&) = delete;
    PayDisplay& operator=(const PayDisplay&) = delete;

    // Requests go to `sandbox` from now on (null: refused again). It must outlive the display.
    void useSandbox(SandboxPayments* sandbox);
    bool usesSandbox() const { return m_sandbox != nullptr; }

    const std::vector<PaymentRequest>& requests() const { return m_requests; }
    // The line shown for the latest request; empty when none is showing.
    std::string shownLine() const;

    // Real seconds pass for the on-screen line.
    void advance(double seconds);
    // Draws the line (and the sandbox's badge) over whatever the frame holds.
    void draw(engine::Renderer& renderer);

    static std::string describe(const PaymentRequest& request);

private:
    static void route(const char* text, int amount, int kind);
    void receive(PaymentRequest request);
    void buildOverlay();
    void buildBadge();

    std::vector<PaymentRequest> m_requests;
    std::string m_line;
    SandboxPayments* m_sandbox = nullptr;
    engine::LayerColor* m_badge = nullptr;
    host_bridge::PaymentRoute m_previousRoute = nullptr;
    double m_secondsLeft = 0;
    engine::LayerColor* m_strip = nullptr;
    engine::LabelTTF* m_label = nullptr;
};

}  // namespace desktop
