#pragma once
// What the person starting the desktop program asked for: the flags of the command line and
// the environment variables standing in for the phone host's device facts.
//
// A flag wins over its environment variable. Values may follow their flag as the next word or
// after '=' (--frames=90). Anything that cannot be honoured exactly (an unknown flag, a port
// outside 1..65535, a count that is not a whole number) is refused with the reason; nothing
// is half-applied.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct HostOptions {
    // Where the client logs in. Unset: the embedded login server.
    std::optional<std::string> loginHost;
    std::optional<std::uint16_t> loginPort;
    // Start the local login and game servers in this process. On unless the client is
    // pointed at another login server.
    bool embeddedServers = true;

    // No window: frames are drawn into a surface and written as screenshots.
    bool offscreen = false;
    // Stop after this many frames (offscreen runs always stop; see kDefaultOffscreenFrames).
    std::optional<unsigned> frames;
    // Screenshots go here, every `screenshotEvery` frames and after the last frame.
    std::optional<std::string> screenshotDir;
    unsigned screenshotEvery = 30;

    // The user's data folder: stored settings, log, device id, the servers' database.
    std::optional<std::string> dataDir;

    // The device facts the phone host hands over.
    std::string appVersion = "1.0.0";
    std::string channel = "desktop";
    std::optional<std::string> deviceId;

    // Development only: purchases are not refused but credited, as a pretend payment, to the
    // buyer's account on the embedded servers. Off unless asked for; never takes money.
    bool sandboxPayments = false;

    // Play back a recorded hand instead of the game, with no server.
    std::optional<std::string> replayFile;

    // Show the rendering benchmark's busy scene instead of the game.
    bool benchScene = false;
    // Print the run's figures for the benchmarks: when the first scene handed over, its longest
    // frame, the idle cost after it, the peak memory over the texture bytes.
    bool measure = false;

    // Play by itself: the scripted player goes in by quick start, plays this many hands and
    // comes back out, then the run ends (0 when all went well). A window shows it playing.
    std::optional<unsigned> autoplayHands;
    // Let the monkey loose for this many seconds instead: random taps, drags, keys and text.
    std::optional<unsigned> monkeySeconds;
    // The players' draws (which card, where the monkey taps) follow this seed.
    std::uint64_t autoplaySeed = 1;
    // Offscreen only: game seconds per real second (the frames are stepped this much faster).
    double speed = 1;

    bool helpRequested = false;
};

struct ParsedOptions {
    HostOptions options;
    // Empty when the command line was accepted.
    std::string error;

    bool ok() const { return error.empty(); }
};

// Reads an environment variable; empty optional when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
EnvironmentLookup processEnvironment();

// `arguments` excludes the program name.
ParsedOptions parseHostOptions(const std::vector<std::string>& arguments, const EnvironmentLookup& environment);

std::string usageText(const std::string& programName);

constexpr unsigned kDefaultOffscreenFrames = 150;

}  // namespace desktop
