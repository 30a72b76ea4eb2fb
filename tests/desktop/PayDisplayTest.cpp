/*
 * Checks the display that answers payment requests on the desktop. A call to pay() reaches it
 * through the payment route in host_bridge, which it holds while it lives; it records and logs the
 * request and shows a line for a while. Drawing goes to a recorder, so the tests can count fills
 * and quads without a screen.
 */
#include <gtest/gtest.h>

#include "core/HostBridge.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "host/desktop/PayDisplay.h"
#include "host/desktop/SandboxPayments.h"
#include "server/ServerHost.h"
#include "tests/engine/RenderRecorder.h"

using desktop::PayDisplay;

TEST(PayDisplayTest, RecordsLogsAndShowsWhatWouldBeBoughtForAWhile)
{
    engine::LogCapture log;
    PayDisplay display;
    pay("10086", 600, 3);
    // A null text must be stored as an empty string, and the request still counts.
    pay(nullptr, 100, 0);

    ASSERT_EQ(display.requests().size(), 2u);
    EXPECT_EQ(display.requests()[0].text, "10086");
    EXPECT_EQ(display.requests()[0].amount, 600);
    EXPECT_EQ(display.requests()[0].kind, 3);
    EXPECT_EQ(display.requests()[1].text, "");
    EXPECT_EQ(log.count("pay: "), 2u);
    EXPECT_EQ(log.count("10086"), 1u);

    const std::string line = display.shownLine();
    EXPECT_NE(line.find("100"), std::string::npos) << line;
    EXPECT_NE(line.find("Nothing was bought"), std::string::npos) << line;

    enginetest::RenderRecorder recorder;
    display.draw(recorder);
    EXPECT_FALSE(recorder.fills.empty()) << "the strip is drawn over the frame";
    EXPECT_FALSE(recorder.quads.empty()) << "and the line on it";

    // Goes slightly past the display time, so the check does not depend on what happens exactly at
    // the limit.
    display.advance(PayDisplay::kShowSeconds + 0.1);
    EXPECT_EQ(display.shownLine(), "");
    enginetest::RenderRecorder afterwards;
    display.draw(afterwards);
    EXPECT_TRUE(afterwards.fills.empty());
    EXPECT_TRUE(afterwards.quads.empty());
    engine::AutoreleasePool::current().drain();
}

TEST(PayDisplayTest, TheRouteIsTheDisplaysOnlyWhileItLives)
{
    // Setting a route returns the one before it, so the current route is read by swapping in null
    // and putting it back at once.
    const host_bridge::PaymentRoute before = host_bridge::setPaymentRoute(nullptr);
    host_bridge::setPaymentRoute(before);
    {
        PayDisplay display;
        pay("1", 1, 1);
        EXPECT_EQ(display.requests().size(), 1u);
    }
    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(host_bridge::setPaymentRoute(before), before) << "the route from before is back";
    engine::LogCapture log;
    pay("2", 2, 2);
    EXPECT_EQ(log.count("dropped"), 1u);
}

TEST(PayDisplayTest, TheSandboxIsNamedOnScreenTheWholeTime)
{
    zipai_server::ServerHost servers;
    desktop::SandboxPayments sandbox(servers);
    PayDisplay display;
    enginetest::RenderRecorder before;
    display.draw(before);
    EXPECT_TRUE(before.fills.empty()) << "without the sandbox nothing is drawn until a request comes";

    // The display is given a pointer to the sandbox, which is declared before it and so outlives
    // it. The servers are never started, as only the badge is tested.
    display.useSandbox(&sandbox);
    EXPECT_TRUE(display.usesSandbox());
    enginetest::RenderRecorder with;
    display.draw(with);
    EXPECT_FALSE(with.fills.empty()) << "the badge";
    EXPECT_FALSE(with.quads.empty()) << "and its words";
    display.useSandbox(nullptr);
    engine::AutoreleasePool::current().drain();
}
