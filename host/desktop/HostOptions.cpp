/*
 * Turns environment variables and command-line arguments into one HostOptions, or into the first
 * reason to refuse them. A table of flags holds, for each name, whether it takes a value and a
 * function that checks the text and stores it; both sources go through that table, so a variable
 * obeys the same rules as its flag. The environment is applied first and the command line second,
 * which lets an argument overwrite a variable. After both, the choice of embedded servers is
 * settled and conflicting options are looked for, in that order.
 */
#include "host/desktop/HostOptions.h"

#include <cstdlib>

namespace desktop {

namespace {

// These limits serve both the range checks and the messages that quote them. They all fit in 32
// bits, so the casts to unsigned after a check lose nothing.
constexpr unsigned kMaxFrames = 10'000'000;
constexpr unsigned kMaxScreenshotEvery = 1'000'000;
constexpr unsigned long kMaxAutoplayHands = 100'000;
// One week, 604800 seconds.
constexpr unsigned long kMaxMonkeySeconds = 7 * 24 * 3600;
constexpr unsigned long kMaxSpeed = 16;

// A plain decimal number within [minimum, maximum]: digits only, so "-1", " 5", "0x10" and
// "12abc" are all refused rather than read as something the user did not write.
std::optional<unsigned long> wholeNumber(const std::string& text, unsigned long minimum, unsigned long maximum)
{
    // Ten digits are enough for 4294967295, the largest maximum passed in, and a 64-bit value
    // cannot overflow on so few.
    if (text.empty() || text.size() > 10) return std::nullopt;
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Digits are taken from the left: "480" goes through 4 and 48 to 480. Leading zeros are
        // accepted, so "007" is 7.
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value < minimum || value > maximum) return std::nullopt;
    return value;
}

bool isLoopbackName(const std::string& host)
{
    return host == "localhost" || host.rfind("127.", 0) == 0 || host == "::1";
}

// One row of the table. An empty string from apply means the value was accepted; other text is the
// reason shown to the user.
struct Flag {
    const char* name;
    bool takesValue;
    // Returns the reason when the value is refused.
    std::function<std::string(const std::string& value, HostOptions& options)> apply;
};

// Callers store the value before asking, so a refused one is already in the options; the parser
// stops at the reason and reports the error.
std::string noEmpty(const std::string& value, const char* what)
{
    return value.empty() ? std::string(what) + " must not be empty" : std::string();
}

// The two embedded-server rows keep a reference to embeddedChosen, so the caller's variable must
// outlive the returned table. It records that the user chose explicitly, which the value of
// embeddedServers alone cannot tell.
std::vector<Flag> flags(bool& embeddedChosen)
{
    return {
        {"--login-host", true,
         [](const std::string& v, HostOptions& o) {
             // The port has a flag of its own, and the host is checked for blanks alone: whether
             // it can be reached is not known here.
             if (v.empty() || v.find_first_of(" \t\r\n") != std::string::npos)
                 return std::string("a login host is a host name or address without spaces");
             o.loginHost = v;
             // These lambdas declare no return type, so every return in one must have the same
             // type: hence std::string() and not {} or a bare literal.
             return std::string();
         }},
        {"--login-port", true,
         [](const std::string& v, HostOptions& o) {
             auto port = wholeNumber(v, 1, 65535);
             if (!port) return "'" + v + "' is not a port (1..65535)";
             // The range check has already kept the number within 16 bits.
             o.loginPort = static_cast<std::uint16_t>(*port);
             return std::string();
         }},
        {"--embedded-servers", false,
         [&embeddedChosen](const std::string&, HostOptions& o) {
             o.embeddedServers = true;
             embeddedChosen = true;
             return std::string();
         }},
        {"--no-embedded-servers", false,
         [&embeddedChosen](const std::string&, HostOptions& o) {
             o.embeddedServers = false;
             // When both embedded-server flags are given, the later one wins, because each
             // overwrites the same option.
             embeddedChosen = true;
             return std::string();
         }},
        {"--offscreen", false,
         [](const std::string&, HostOptions& o) {
             o.offscreen = true;
             return std::string();
         }},
        {"--frames", true,
         [](const std::string& v, HostOptions& o) {
             auto count = wholeNumber(v, 1, kMaxFrames);
             if (!count) return "'" + v + "' is not a frame count (1.." + std::to_string(kMaxFrames) + ")";
             o.frames = static_cast<unsigned>(*count);
             return std::string();
         }},
        {"--screenshots", true,
         [](const std::string& v, HostOptions& o) {
             o.screenshotDir = v;
             return noEmpty(v, "the screenshot folder");
         }},
        {"--screenshot-every", true,
         [](const std::string& v, HostOptions& o) {
             auto every = wholeNumber(v, 1, kMaxScreenshotEvery);
             if (!every) return "'" + v + "' is not a frame count (1.." + std::to_string(kMaxScreenshotEvery) + ")";
             o.screenshotEvery = static_cast<unsigned>(*every);
             return std::string();
         }},
        {"--data-dir", true,
         [](const std::string& v, HostOptions& o) {
             o.dataDir = v;
             return noEmpty(v, "the data folder");
         }},
        {"--app-version", true,
         [](const std::string& v, HostOptions& o) {
             o.appVersion = v;
             return noEmpty(v, "the version");
         }},
        {"--channel", true,
         [](const std::string& v, HostOptions& o) {
             o.channel = v;
             return noEmpty(v, "the channel");
         }},
        {"--device-id", true,
         [](const std::string& v, HostOptions& o) {
             o.deviceId = v;
             return noEmpty(v, "the device id");
         }},
        {"--sandbox-payments", false,
         [](const std::string&, HostOptions& o) {
             o.sandboxPayments = true;
             return std::string();
         }},
        {"--replay", true,
         [](const std::string& v, HostOptions& o) {
             o.replayFile = v;
             return noEmpty(v, "the replay file");
         }},
        {"--bench-scene", false,
         [](const std::string&, HostOptions& o) {
             o.benchScene = true;
             return std::string();
         }},
        {"--measure", false,
         [](const std::string&, HostOptions& o) {
             o.measure = true;
             return std::string();
         }},
        {"--autoplay-hands", true,
         [](const std::string& v, HostOptions& o) {
             auto hands = wholeNumber(v, 0, kMaxAutoplayHands);
             if (!hands) return "'" + v + "' is not a number of hands (0.." + std::to_string(kMaxAutoplayHands) + ")";
             o.autoplayHands = static_cast<unsigned>(*hands);
             return std::string();
         }},
        {"--monkey", true,
         [](const std::string& v, HostOptions& o) {
             auto seconds = wholeNumber(v, 1, kMaxMonkeySeconds);
             if (!seconds)
                 return "'" + v + "' is not a number of seconds (1.." + std::to_string(kMaxMonkeySeconds) + ")";
             o.monkeySeconds = static_cast<unsigned>(*seconds);
             return std::string();
         }},
        {"--autoplay-seed", true,
         [](const std::string& v, HostOptions& o) {
             // The whole unsigned 32-bit range is open, 0 included.
             auto seed = wholeNumber(v, 0, 4294967295ul);
             if (!seed) return "'" + v + "' is not a seed (0..4294967295)";
             o.autoplaySeed = *seed;
             return std::string();
         }},
        {"--speed", true,
         [](const std::string& v, HostOptions& o) {
             auto speed = wholeNumber(v, 1, kMaxSpeed);
             if (!speed) return "'" + v + "' is not a speed (1.." + std::to_string(kMaxSpeed) + ")";
             o.speed = static_cast<double>(*speed);
             return std::string();
         }},
        {"--help", false,
         [](const std::string&, HostOptions& o) {
             o.helpRequested = true;
             return std::string();
         }},
    };
}

// Environment variables that stand for a flag's value.
struct EnvironmentFlag {
    const char* variable;
    const char* flag;
};
// Each flag named here must have a row in the table and take a value: the parser uses the row it
// finds without a null check and passes the variable's text to it.
constexpr EnvironmentFlag kEnvironmentFlags[] = {
    {"ZIPAI_LOGIN_HOST", "--login-host"},   {"ZIPAI_LOGIN_PORT", "--login-port"}, {"ZIPAI_DATA_DIR", "--data-dir"},
    {"ZIPAI_APP_VERSION", "--app-version"}, {"ZIPAI_CHANNEL", "--channel"},       {"ZIPAI_DEVICE_ID", "--device-id"},
};

// Names must match in full, with no abbreviations. The pointer leads into the table and is good as
// long as the table is neither changed nor destroyed.
const Flag* findFlag(const std::vector<Flag>& table, const std::string& name)
{
    for (const Flag& flag : table)
        if (name == flag.name) return &flag;
    return nullptr;
}

// Looks at the finished options, since a conflict may come from two flags in either order or from
// a variable and a flag. The first conflict found is the one reported; an empty string means there
// is none.
std::string checkCombination(const HostOptions& options)
{
    if (options.embeddedServers && options.loginHost && !isLoopbackName(*options.loginHost))
        return "the embedded servers listen on 127.0.0.1 only: drop --login-host " + *options.loginHost +
            " or add --no-embedded-servers";
    if (options.autoplayHands && options.monkeySeconds)
        return "--autoplay-hands and --monkey are two ways to play; pick one";
    // Speeds given by flag are whole numbers from 1 to 16, which a double holds exactly, so
    // comparing with 1 is exact and --speed 1 is accepted for a window too.
    if (options.speed != 1 && !options.offscreen) return "--speed is for offscreen runs; a window plays in real time";
    if (options.sandboxPayments && !options.embeddedServers)
        return "--sandbox-payments credits accounts of the embedded servers only; it cannot be used with another "
               "login server";
    return {};
}

}  // namespace

EnvironmentLookup processEnvironment()
{
    return [](const char* name) -> std::optional<std::string> {
        // A variable set to nothing still yields a value, the empty string, so an empty
        // ZIPAI_DATA_DIR is refused with a message and not ignored.
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

// Stops at the first problem with the error filled in, so the options mean something only when the
// error is empty. The lookup is passed in, which lets a caller supply an environment other than
// the process's own.
ParsedOptions parseHostOptions(const std::vector<std::string>& arguments, const EnvironmentLookup& environment)
{
    ParsedOptions parsed;
    HostOptions& options = parsed.options;
    // Declared before the table, whose functions refer to it.
    bool embeddedChosen = false;
    const std::vector<Flag> table = flags(embeddedChosen);

    for (const EnvironmentFlag& entry : kEnvironmentFlags) {
        // A caller may pass an empty lookup; then no variable is read.
        const std::optional<std::string> value = environment ? environment(entry.variable) : std::nullopt;
        if (!value) continue;
        std::string why = findFlag(table, entry.flag)->apply(*value, options);
        if (!why.empty()) {
            // The message names the variable, not the flag, so the user knows which of the two
            // places to correct.
            parsed.error = std::string(entry.variable) + ": " + why;
            return parsed;
        }
    }

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        // The short form is replaced before the lookup, as the table has no row for it.
        if (name == "-h") name = "--help";
        // The split is at the first '=', so --data-dir=/tmp/a=b gives the value /tmp/a=b. With
        // --frames= the value is present but empty, and it is refused as a number instead of the
        // next argument being taken.
        if (const std::size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const Flag* flag = findFlag(table, name);
        if (!flag) {
            // The argument is quoted as typed, because name may have lost its "=value" part by
            // now.
            parsed.error = "unknown argument '" + arguments[i] + "'";
            return parsed;
        }
        if (flag->takesValue && !value) {
            // The value was not attached, so it has to be the next argument, and the last argument
            // has none.
            if (i + 1 >= arguments.size()) {
                parsed.error = name + " needs a value";
                return parsed;
            }
            // Stepping i here keeps the loop from reading the value as a flag. The text is taken
            // as it is, so a value may begin with dashes.
            value = arguments[++i];
        } else if (!flag->takesValue && value) {
            // A switch given a value, as in --offscreen=1, is refused, so that --offscreen=0 is
            // not mistaken for turning it off.
            parsed.error = name + " takes no value";
            return parsed;
        }
        // Switches get an empty string, which their functions ignore.
        std::string why = flag->apply(value.value_or(std::string()), options);
        if (!why.empty()) {
            parsed.error = name + ": " + why;
            return parsed;
        }
    }

    // Pointing the client at another login server means that server is the one wanted.
    if (!embeddedChosen && (options.loginHost || options.loginPort)) options.embeddedServers = false;
    // Has to follow the line above: --login-port 7000 with --sandbox-payments first turns the
    // embedded servers off, and the check then refuses the payments. Checked earlier, the pair
    // would still look fine.
    parsed.error = checkCombination(options);
    return parsed;
}

std::string usageText(const std::string& programName)
{
    // The program name and the offscreen frame count are filled in at run time. The other numbers,
    // such as the port range and the default of 30 for --screenshot-every, are plain text and must
    // be changed by hand along with the code.
    return "usage: " + programName +
        " [options]\n"
        "Plays the game in a window, with the local login and game servers started inside the program.\n"
        "\n"
        "  --login-host HOST       log in at HOST (env ZIPAI_LOGIN_HOST); no embedded servers then\n"
        "  --login-port N          log in at port N, 1..65535 (env ZIPAI_LOGIN_PORT); with\n"
        "                          --embedded-servers the embedded login server listens on N\n"
        "  --embedded-servers      start the local servers even with --login-host/--login-port\n"
        "  --no-embedded-servers   never start the local servers\n"
        "  --offscreen             no window: draw into a surface and write screenshots\n"
        "  --frames N              stop after N frames (offscreen default " +
        std::to_string(kDefaultOffscreenFrames) +
        ")\n"
        "  --screenshots DIR       write PNG screenshots into DIR\n"
        "  --screenshot-every K    a screenshot every K frames and after the last one (default 30)\n"
        "  --data-dir DIR          stored settings, log, device id and server database (env ZIPAI_DATA_DIR)\n"
        "  --app-version TEXT      the version the host reports (env ZIPAI_APP_VERSION)\n"
        "  --channel TEXT          the distribution channel (env ZIPAI_CHANNEL)\n"
        "  --device-id TEXT        the device id (env ZIPAI_DEVICE_ID; else one made once and kept)\n"
        "  --sandbox-payments      development: a purchase credits its gold to the buyer's account on\n"
        "                          the embedded servers instead of being refused (no money is taken)\n"
        "  --replay FILE           play back the recorded hand FILE (the data folder's replays/ keeps\n"
        "                          the last 50) instead of the game; no server is started\n"
        "  --bench-scene           show the rendering benchmark's busy scene instead of the game\n"
        "  --measure               print start-up, frame time, idle and memory figures (benchmarks)\n"
        "  --autoplay-hands N      the game plays itself: quick start, N hands at the table, back out;\n"
        "                          the run ends then (exit status 0, or 3 with the reason if it got stuck)\n"
        "  --monkey SECONDS        random taps, drags, back keys and typing for that many game seconds\n"
        "                          instead (with --speed N offscreen, N times faster); exit status 3\n"
        "                          with the seed and the last events if anything went wrong\n"
        "  --autoplay-seed N       the seed of the player's and the monkey's choices (default 1)\n"
        "  --speed N               offscreen: run the game clock N times faster than real time\n"
        "  --help                  this text\n"
        "\n"
        "Mouse: one finger. Esc: the back key. Typing goes into the focused text field;\n"
        "Backspace deletes, Enter finishes the field.\n";
}

}  // namespace desktop
