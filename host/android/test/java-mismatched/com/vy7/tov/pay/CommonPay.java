package com.vy7.tov.pay;

/** A host whose payment method has another signature than the library looks for. */
public final class CommonPay {
    public static int calls;

    private CommonPay() {}

    public static void Common_Pay(String text, long amount) {
        calls++;
    }
}
