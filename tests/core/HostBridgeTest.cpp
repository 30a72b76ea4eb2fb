/*
 * Checks that pay hands its arguments to the installed route and only logs when there is none. The
 * route is process-wide, so the test saves the previous one and puts it back.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/HostBridge.h"
#include "engine/Log.h"

namespace {

struct PaymentRecord {
    int calls = 0;
    std::string text;
    int amount = 0;
    int kind = 0;
};
// The route is a plain function pointer without a context argument, so recordPayment needs a
// global to write to.
PaymentRecord g_payments;

void recordPayment(const char* text, int amount, int kind)
{
    ++g_payments.calls;
    g_payments.text = text;
    g_payments.amount = amount;
    g_payments.kind = kind;
}

}  // namespace

TEST(HostBridgeTest, PayGoesThroughTheInstalledRouteAndOnlyLogsWithoutOne)
{
    const host_bridge::PaymentRoute previous = host_bridge::setPaymentRoute(nullptr);
    {
        engine::LogCapture log;
        pay("1234567", 600, 0);
        EXPECT_EQ(log.count("pay: no host payment bridge"), 1u);
    }

    host_bridge::setPaymentRoute(&recordPayment);
    g_payments = {};
    pay("1234567", 600, 2);
    EXPECT_EQ(g_payments.calls, 1);
    EXPECT_EQ(g_payments.text, "1234567");
    EXPECT_EQ(g_payments.amount, 600);
    EXPECT_EQ(g_payments.kind, 2);
    pay(nullptr, 1, 0);
    EXPECT_EQ(g_payments.text, "") << "a null text reaches the host as an empty one";

    // Returns the replaced route, so one call both restores and checks.
    EXPECT_EQ(host_bridge::setPaymentRoute(previous), &recordPayment);
}
