#pragma once

// The payment route into the host: calls the static Java method
// com.vy7.tov.pay.CommonPay.Common_Pay(String, int, int). Returns silently when there is no
// VM, or the class or the method is missing.
void javaPay(const char* text, int amount, int kind);
