#pragma once
// What becomes of the game's payment requests on a desktop, where no payment provider exists:
// each request is logged and shown over the game for a few seconds as what would have been
// bought. Nothing is ever reported as bought: the game hears nothing back, as on a phone
// whose payment screen was closed.

#include <string>
#include <vector>

#include "core/HostBridge.h"

namespace engine {
class LabelTTF;
class LayerColor;
class Renderer;
}  // namespace engine

namespace desktop {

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

    const std::vector<PaymentRequest>& requests() const { return m_requests; }
    // The line shown for the latest request; empty when none is showing.
    std::string shownLine() const;

    // Real seconds pass for the on-screen line.
    void advance(double seconds);
    // Draws the line over whatever the frame holds.
    void draw(engine::Renderer& renderer);

    static std::string describe(const PaymentRequest& request);

private:
    static void route(const char* text, int amount, int kind);
    void receive(PaymentRequest request);
    void buildOverlay();

    std::vector<PaymentRequest> m_requests;
    host_bridge::PaymentRoute m_previousRoute = nullptr;
    double m_secondsLeft = 0;
    engine::LayerColor* m_strip = nullptr;
    engine::LabelTTF* m_label = nullptr;
};

}  // namespace desktop
