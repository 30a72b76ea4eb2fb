#pragma once
// The library's side of the seam with the host application: where the host's Java VM is
// kept, and the payment request that goes from the game to the host.
//
// It sits below the screens because the shop and the level-change screen ask for payments.
// The VM is stored opaquely here (the JNI headers of different platforms name its type
// differently) so that only the JNI bridge needs them; the bridge installs the payment route
// when the host loads the library. Without a host (the desktop program, the tests) no route
// is installed and a payment request only logs.

#include "core/Export.h"

namespace host_bridge {

// The JavaVM* of the host.
void setJavaVm(void* vm);
void* javaVm();

using PaymentRoute = void (*)(const char* text, int amount, int kind);
// Returns the route installed before.
PaymentRoute setPaymentRoute(PaymentRoute route);

}  // namespace host_bridge

// Asks the host to carry out a purchase. Reports no outcome: the host tells the game server
// about the purchase on its own.
extern "C" ZIPAI_EXPORT void pay(const char* text, int amount, int kind);
