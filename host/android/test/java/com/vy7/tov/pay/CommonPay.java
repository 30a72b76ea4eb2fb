package com.vy7.tov.pay;

/** Stands in for the host's payment screen: remembers every request it was given. */
public final class CommonPay {
    public static int calls;
    public static String lastText;
    public static int lastAmount;
    public static int lastKind;
    public static String lastThread;

    private CommonPay() {}

    public static void Common_Pay(String text, int amount, int kind) {
        calls++;
        lastText = text;
        lastAmount = amount;
        lastKind = kind;
        lastThread = Thread.currentThread().getName();
    }
}
