#pragma once
// Ctrl-C and a polite kill (SIGINT, SIGTERM) end the program like closing its window: the
// loop stops at the next frame, the servers stop, the settings are flushed. Without this an
// offscreen run (no SDL video, so no SDL signal handling) would die on the spot.

namespace desktop {

class QuitSignal {
public:
    // Installs the handlers; SDL then leaves them in place.
    static void install();
    static bool received();
    // Forgets an earlier signal (tests).
    static void clear();
};

}  // namespace desktop
