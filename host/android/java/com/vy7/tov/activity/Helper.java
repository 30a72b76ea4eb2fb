package com.vy7.tov.activity;

/** Hands the device facts to the game library. */
public final class Helper {
    private Helper() {}

    public static native void setVersion(String version);

    public static native void setSpreader(String spreader);

    public static native void setDeviceId(String deviceId);
}
