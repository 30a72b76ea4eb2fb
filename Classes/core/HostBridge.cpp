/*
 * Keeps the host's VM pointer and payment callback in plain globals, and forwards payment requests
 * to the callback when one is installed.
 */
#include "core/HostBridge.h"

#include "engine/Log.h"

namespace {
void* g_javaVm = nullptr;
host_bridge::PaymentRoute g_paymentRoute = nullptr;
}  // namespace

namespace host_bridge {

void setJavaVm(void* vm) { g_javaVm = vm; }

void* javaVm() { return g_javaVm; }

PaymentRoute setPaymentRoute(PaymentRoute route)
{
    PaymentRoute previous = g_paymentRoute;
    // Null uninstalls the route; the returned one lets a caller restore it.
    g_paymentRoute = route;
    return previous;
}

}  // namespace host_bridge

extern "C" void pay(const char* text, int amount, int kind)
{
    if (!g_paymentRoute) {
        engine::log("pay: no host payment bridge, request of %d (kind %d) dropped", amount, kind);
        return;
    }
    // The route always receives a non-null text.
    g_paymentRoute(text ? text : "", amount, kind);
}
