#pragma once
// The application object: the game's launch and its answers to the host's activity going to
// the background and coming back. Created by the renderer hook on the first drawing surface.

class AppDelegate {
public:
    static constexpr float kDesignWidth = 854;
    static constexpr float kDesignHeight = 480;
    static constexpr double kFrameInterval = 1.0 / 30;

    AppDelegate() = default;
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Sets up the design frame and the frame rate, creates the entities and the player's
    // record and own user item, and runs the first scene.
    bool applicationDidFinishLaunching();
    // The host's activity paused: no frames, no sound.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
};
