/*
 * Catches payment requests through a static route function, turns each into one line of text and
 * shows that line over the frame for a limited time. The route has no object argument, so a
 * file-level pointer leads it to the current display. A request is either handed to the sandbox or
 * merely described, then stored, and its arrival restarts the countdown that advance() runs down
 * and draw() checks. The strip and badge are built when first needed and kept until destruction.
 */
#include "host/desktop/PayDisplay.h"

#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "host/desktop/SandboxPayments.h"

namespace desktop {

namespace {

PayDisplay* g_active = nullptr;

constexpr float kDesignWidth = 854;
constexpr float kDesignHeight = 480;
constexpr float kStripHeight = 34;
constexpr const char* kFont = "HelveticaNeue-Bold";
constexpr float kFontSize = 16;
constexpr float kBadgeFontSize = 13;

}  // namespace

PayDisplay::PayDisplay()
{
    // Set before the route is installed, so a request arriving through it finds its display.
    g_active = this;
    m_previousRoute = host_bridge::setPaymentRoute(&PayDisplay::route);
}

PayDisplay::~PayDisplay()
{
    host_bridge::setPaymentRoute(m_previousRoute);
    if (g_active == this) g_active = nullptr;
    if (m_strip) m_strip->release();
    if (m_badge) m_badge->release();
}

void PayDisplay::route(const char* text, int amount, int kind)
{
    if (g_active) g_active->receive(PaymentRequest{text ? text : "", amount, kind});
}

std::string PayDisplay::describe(const PaymentRequest& request)
{
    return "No payment on the desktop: would buy item kind " + std::to_string(request.kind) + " for " +
        std::to_string(request.amount) + " (user " + request.text + "). Nothing was bought.";
}

void PayDisplay::useSandbox(SandboxPayments* sandbox)
{
    m_sandbox = sandbox;
    if (m_sandbox) buildBadge();
}

void PayDisplay::receive(PaymentRequest request)
{
    if (m_sandbox) {
        // The request has to be read here, before it is moved into m_requests below.
        m_line = m_sandbox->carryOut(request);
    } else {
        m_line = describe(request);
        engine::log("pay: %s", m_line.c_str());
    }
    m_requests.push_back(std::move(request));
    m_secondsLeft = kShowSeconds;
    buildOverlay();
    if (m_label) m_label->setString(m_line);
}

std::string PayDisplay::shownLine() const
{
    if (m_secondsLeft <= 0 || m_requests.empty()) return {};
    return m_line;
}

void PayDisplay::advance(double seconds)
{
    if (m_secondsLeft > 0) m_secondsLeft -= seconds;
}

void PayDisplay::buildOverlay()
{
    if (m_strip) return;
    m_strip = engine::LayerColor::create(engine::Color4B(0, 0, 0, 200), kDesignWidth, kStripHeight);
    m_label = engine::LabelTTF::create("", kFont, kFontSize);
    if (!m_strip || !m_label) {
        engine::log("pay: the on-screen line cannot be built; requests are only logged");
        // Both are cleared so that receive() and draw() skip them; the next request tries to build
        // them again.
        m_strip = nullptr;
        m_label = nullptr;
        return;
    }
    // Matched by the release in the destructor; the label is kept through the strip, its parent.
    m_strip->retain();
    m_strip->setPosition(engine::Vec2(0, kDesignHeight - kStripHeight));
    m_label->setPosition(engine::Vec2(kDesignWidth / 2, kStripHeight / 2));
    m_label->setColor(engine::Color3B(255, 220, 120));
    m_strip->addChild(m_label);
}

void PayDisplay::buildBadge()
{
    if (m_badge) return;
    engine::LabelTTF* label = engine::LabelTTF::create(SandboxPayments::kBadge, kFont, kBadgeFontSize);
    if (!label) return;
    const engine::Size size = label->getContentSize();
    // The padding is 8 on either side and 3 above and below: a 300 by 16 label gives a 316 by 22
    // badge at x 538, flush with the right edge.
    m_badge = engine::LayerColor::create(engine::Color4B(150, 20, 20, 220), size.width + 16, size.height + 6);
    if (!m_badge) return;
    m_badge->retain();
    m_badge->setPosition(engine::Vec2(kDesignWidth - size.width - 16, 0));
    label->setPosition(engine::Vec2((size.width + 16) / 2, (size.height + 6) / 2));
    label->setColor(engine::Color3B(255, 255, 255));
    m_badge->addChild(label);
}

void PayDisplay::draw(engine::Renderer& renderer)
{
    if (m_badge) m_badge->visit(renderer);
    if (m_secondsLeft <= 0 || !m_strip) return;
    m_strip->visit(renderer);
}

}  // namespace desktop
