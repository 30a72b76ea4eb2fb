package com.vy7.tov.activity;

/** The renderer's hook into the game library, called each time the drawing surface is created. */
public final class GameRenderer {
    private GameRenderer() {}

    public static native void nativeInit(int width, int height);
}
