/*
 * Checks how the words of a command line and the environment variables become the desktop host's
 * options. Each test sends its words through parse(), which hands them to parseHostOptions
 * together with a lookup over a map, so the variables a test sees are the ones it lists. The
 * result is read in a fixed order: ok() first, then either the options or the error text. The
 * larger tests are tables of cases run by one loop, with the command line put in the trace so that
 * a failure names its case.
 */
#include <gtest/gtest.h>

#include <map>

#include "host/desktop/HostOptions.h"

using desktop::HostOptions;
using desktop::ParsedOptions;
using desktop::parseHostOptions;

namespace {

// The lambda holds its own copy of the map, so the lookup stays usable after this function has
// returned and its parameter is gone.
desktop::EnvironmentLookup environmentOf(std::map<std::string, std::string> variables)
{
    return [variables](const char* name) -> std::optional<std::string> {
        auto found = variables.find(name);
        // A name that is not in the map counts as unset, which the caller can tell apart from a
        // variable set to an empty string.
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}

ParsedOptions parse(const std::vector<std::string>& arguments, std::map<std::string, std::string> variables = {})
{
    return parseHostOptions(arguments, environmentOf(std::move(variables)));
}

}  // namespace

TEST(HostOptionsTest, NothingGivenPlaysInAWindowWithEmbeddedServers)
{
    const ParsedOptions parsed = parse({});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const HostOptions& options = parsed.options;
    EXPECT_TRUE(options.embeddedServers);
    EXPECT_FALSE(options.offscreen);
    // A string has no truth value of its own, so this asks whether a login host was given at all,
    // not whether its text is empty.
    EXPECT_FALSE(options.loginHost);
    EXPECT_FALSE(options.loginPort);
    EXPECT_FALSE(options.frames);
    EXPECT_FALSE(options.deviceId);
    EXPECT_FALSE(options.sandboxPayments) << "purchases are never credited unless asked for";
    EXPECT_EQ(options.screenshotEvery, 30u);
    EXPECT_FALSE(options.helpRequested);
}

TEST(HostOptionsTest, GoodCommandLines)
{
    // A case brings its own check function, so it can look at just the fields its flags touch and
    // leave the others alone.
    struct Case {
        std::vector<std::string> arguments;
        std::function<void(const HostOptions&)> check;
    };
    const std::vector<Case> cases = {
        {{"--login-host", "10.1.2.3", "--login-port", "9001"},
         [](const HostOptions& o) {
             EXPECT_EQ(o.loginHost, "10.1.2.3");
             EXPECT_EQ(o.loginPort, 9001);
             EXPECT_FALSE(o.embeddedServers) << "another login server means no embedded ones";
         }},
        {{"--login-port=1"}, [](const HostOptions& o) { EXPECT_EQ(o.loginPort, 1); }},
        {{"--login-port", "65535", "--embedded-servers"},
         [](const HostOptions& o) {
             EXPECT_EQ(o.loginPort, 65535);
             // A login port alone turns the embedded servers off, which is why --sandbox-payments
             // with --login-port is refused in the table of bad lines. The explicit flag keeps
             // them on, here with the highest port allowed, 65535.
             EXPECT_TRUE(o.embeddedServers) << "asked for explicitly";
         }},
        {{"--embedded-servers", "--login-host", "localhost"},
         [](const HostOptions& o) { EXPECT_TRUE(o.embeddedServers); }},
        {{"--no-embedded-servers"}, [](const HostOptions& o) { EXPECT_FALSE(o.embeddedServers); }},
        {{"--offscreen", "--frames", "90", "--screenshots", "/tmp/shots", "--screenshot-every", "15"},
         [](const HostOptions& o) {
             EXPECT_TRUE(o.offscreen);
             EXPECT_EQ(o.frames, 90u);
             EXPECT_EQ(o.screenshotDir, "/tmp/shots");
             EXPECT_EQ(o.screenshotEvery, 15u);
         }},
        {{"--data-dir=/tmp/zipai data", "--app-version", "2.3.1", "--channel", "store7", "--device-id", "abc"},
         [](const HostOptions& o) {
             // Each element of the vector is one word, so the space belongs to the value. The part
             // after the equals sign is taken whole, while the other flags of this line take their
             // value from the next word.
             EXPECT_EQ(o.dataDir, "/tmp/zipai data");
             EXPECT_EQ(o.appVersion, "2.3.1");
             EXPECT_EQ(o.channel, "store7");
             EXPECT_EQ(o.deviceId, "abc");
         }},
        {{"--bench-scene"}, [](const HostOptions& o) { EXPECT_TRUE(o.benchScene); }},
        {{"--sandbox-payments"},
         [](const HostOptions& o) {
             EXPECT_TRUE(o.sandboxPayments);
             // The sandbox works with the embedded servers only, so asking for it must leave their
             // default in place.
             EXPECT_TRUE(o.embeddedServers);
         }},
        {{"-h"}, [](const HostOptions& o) { EXPECT_TRUE(o.helpRequested); }},
        {{"--frames", "3", "--frames", "7"},
         [](const HostOptions& o) { EXPECT_EQ(o.frames, 7u) << "the last one counts"; }},
        {{"--autoplay-hands", "2", "--autoplay-seed", "77", "--offscreen", "--speed", "4"},
         [](const HostOptions& o) {
             EXPECT_EQ(o.autoplayHands, 2u);
             EXPECT_EQ(o.autoplaySeed, 77u);
             // A speed is accepted here because --offscreen is on the same line; --speed 2 without
             // it is refused in the table of bad lines.
             EXPECT_EQ(o.speed, 4);
             EXPECT_FALSE(o.monkeySeconds);
         }},
        {{"--autoplay-hands=0"}, [](const HostOptions& o) { EXPECT_EQ(o.autoplayHands, 0u) << "into the lobby only"; }},
        {{"--monkey", "60"}, [](const HostOptions& o) { EXPECT_EQ(o.monkeySeconds, 60u); }},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& word : c.arguments) line += word + " ";
        SCOPED_TRACE(line);
        const ParsedOptions parsed = parse(c.arguments);
        // A line that is refused ends the whole test here, since its options would mean nothing to
        // the check. The checks themselves use EXPECT, so a wrong field still lets the later cases
        // run.
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        c.check(parsed.options);
    }
}

TEST(HostOptionsTest, BadCommandLinesAreRefusedWithTheReason)
{
    struct Case {
        std::vector<std::string> arguments;
        // A fragment to look for inside the error, so the words around it can change without
        // touching the table.
        std::string reasonContains;
    };
    // The values sit at or just past the edges: ports 0 and 65536 lie on either side of 1 to
    // 65535, and 4294967296 is one more than 32 bits hold. A number must be the whole word, so
    // "90o1" and " 9001" are refused instead of being read in part, and twenty digits must not
    // wrap round to a valid port. The remaining cases are flags that are fine alone but contradict
    // each other.
    const std::vector<Case> cases = {
        {{"--login-port", "0"}, "not a port"},
        {{"--login-port", "65536"}, "not a port"},
        {{"--login-port", "-1"}, "not a port"},
        {{"--login-port", "90o1"}, "not a port"},
        {{"--login-port", " 9001"}, "not a port"},
        {{"--login-port", "99999999999999999999"}, "not a port"},
        {{"--login-port"}, "needs a value"},
        {{"--frames", "0"}, "not a frame count"},
        {{"--frames", "ten"}, "not a frame count"},
        {{"--frames", "1.5"}, "not a frame count"},
        {{"--screenshot-every", "0"}, "not a frame count"},
        {{"--login-host", ""}, "without spaces"},
        {{"--login-host", "a host"}, "without spaces"},
        {{"--data-dir="}, "must not be empty"},
        {{"--device-id", ""}, "must not be empty"},
        {{"--offscreen=yes"}, "takes no value"},
        {{"--fullscreen"}, "unknown argument '--fullscreen'"},
        {{"stray"}, "unknown argument 'stray'"},
        {{"--embedded-servers", "--login-host", "192.0.2.7"}, "listen on 127.0.0.1 only"},
        {{"--sandbox-payments", "--no-embedded-servers"}, "embedded servers only"},
        {{"--sandbox-payments", "--login-port", "9001"}, "embedded servers only"},
        {{"--sandbox-payments=on"}, "takes no value"},
        {{"--autoplay-hands", "-1"}, "not a number of hands"},
        {{"--autoplay-hands", "100001"}, "not a number of hands"},
        {{"--monkey", "0"}, "not a number of seconds"},
        {{"--autoplay-seed", "4294967296"}, "not a seed"},
        {{"--autoplay-hands", "1", "--monkey", "5"}, "pick one"},
        {{"--speed", "2"}, "offscreen runs"},
        {{"--offscreen", "--speed", "17"}, "not a speed"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& word : c.arguments) line += "[" + word + "]";
        // Brackets make an empty word or a leading space visible in the trace: the empty host
        // shows as [--login-host][].
        SCOPED_TRACE(line);
        const ParsedOptions parsed = parse(c.arguments);
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.error.find(c.reasonContains), std::string::npos) << parsed.error;
    }
}

TEST(HostOptionsTest, EnvironmentGivesDefaultsThatFlagsOverride)
{
    const std::map<std::string, std::string> variables = {
        {"ZIPAI_LOGIN_HOST", "192.0.2.9"}, {"ZIPAI_LOGIN_PORT", "7000"}, {"ZIPAI_CHANNEL", "env-channel"},
        {"ZIPAI_DEVICE_ID", "env-device"}, {"ZIPAI_APP_VERSION", "9.9"}, {"ZIPAI_DATA_DIR", "/tmp/env-data"},
    };
    ParsedOptions parsed = parse({}, variables);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.options.loginHost, "192.0.2.9");
    EXPECT_EQ(parsed.options.loginPort, 7000);
    // A login server named by the environment switches the embedded servers off just as the flags
    // do.
    EXPECT_FALSE(parsed.options.embeddedServers);
    EXPECT_EQ(parsed.options.channel, "env-channel");
    EXPECT_EQ(parsed.options.deviceId, "env-device");
    EXPECT_EQ(parsed.options.appVersion, "9.9");
    EXPECT_EQ(parsed.options.dataDir, "/tmp/env-data");

    // The flags replace the port 7000 and the channel one by one; a flag for one setting does not
    // discard the variables for the others.
    parsed = parse({"--login-port", "7001", "--channel", "flag-channel"}, variables);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.options.loginPort, 7001);
    EXPECT_EQ(parsed.options.channel, "flag-channel");

    // A variable gets the same port check as the flag. The error has to name the variable, because
    // the user typed no argument that could be blamed.
    parsed = parse({}, {{"ZIPAI_LOGIN_PORT", "http"}});
    ASSERT_FALSE(parsed.ok());
    EXPECT_NE(parsed.error.find("ZIPAI_LOGIN_PORT"), std::string::npos) << parsed.error;
}

TEST(HostOptionsTest, UsageNamesEveryFlag)
{
    const std::string usage = desktop::usageText("zipai");
    // This is a plain substring search, yet --no-embedded-servers cannot stand in for
    // --embedded-servers: it has a single dash before "embedded", so both must be in the text.
    for (const char* flag :
         {"--login-host", "--login-port", "--embedded-servers", "--no-embedded-servers", "--offscreen", "--frames",
          "--screenshots", "--screenshot-every", "--data-dir", "--app-version", "--channel", "--device-id",
          "--sandbox-payments", "--bench-scene", "--help"})
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
}
