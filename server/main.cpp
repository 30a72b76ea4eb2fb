// zipai-server: the local login server and game server as one program, on 127.0.0.1.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include "core/BuildSettings.h"
#include "server/ServerHost.h"

namespace {

constexpr uint16_t kDefaultGamePort = 9002;

// The limits printed come from a fresh LoopLimits, so the text shows the built-in defaults even
// when earlier flags on the same command line have already changed the options.
void usage()
{
    const zipai_server::LoopLimits limits;
    std::cerr << "usage: zipai-server [--login-port N] [--game-port N] [--db PATH] [--seed N]\n"
                 "                    [--bot-delay MS] [--players-per-table 1..3] [--max-connections N]\n"
                 "                    [--max-per-address N] [--packet-deadline MS] [--login-deadline MS] [--quiet]\n"
                 "  ports default to "
              << build_settings::LOGIN_SERVER_PORT << " and " << kDefaultGamePort
              << " (0 picks a free port); the database defaults to zipai-server.db\n"
                 "  each server takes at most "
              << limits.maxConnections << " connections (fewer under the descriptor limit), "
              << limits.maxConnectionsPerPeer << " from one address;\n  a packet must be complete "
              << limits.packetDeadline.count() << " ms after its first byte, a login done "
              << limits.loginDeadline.count() << " ms after connecting\n";
}

// Accepts only text that is a whole decimal number up to `max`. A null `text` is refused, so a
// flag that ends the command line without its value lands in main()'s "bad argument" branch. `out`
// may be written even when the result is false.
bool parseNumber(const char* text, unsigned long long max, unsigned long long& out)
{
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtoull reports overflow through errno and never clears it, so an old error would otherwise
    // make a good number fail.
    errno = 0;
    out = std::strtoull(text, &end, 10);
    // strtoull takes a leading minus and wraps the value: "-1" would become the largest 64-bit
    // number, which --seed would accept. The test of the first character refuses it.
    return errno == 0 && *end == '\0' && out <= max && text[0] != '-';
}

}  // namespace

// Exit codes: 0 after a stop signal or --help, 1 when the host cannot start, 2 for a bad argument.
int main(int argc, char** argv)
{
    zipai_server::ServerHostOptions options;
    options.loginPort = build_settings::LOGIN_SERVER_PORT;
    options.gamePort = kDefaultGamePort;
    options.databasePath = "zipai-server.db";
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        // Null when the flag is the last argument; the branches below then fail their test instead
        // of reading past argv.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long long number = 0;
        if (flag == "--quiet") {
            quiet = true;
            continue;
        }
        if (flag == "--help" || flag == "-h") {
            usage();
            return 0;
        }
        if (flag == "--db" && value) {
            options.databasePath = value;
        } else if ((flag == "--login-port" || flag == "--game-port") && parseNumber(value, 65535, number)) {
            (flag == "--login-port" ? options.loginPort : options.gamePort) = static_cast<uint16_t>(number);
        } else if (flag == "--seed" && parseNumber(value, ~0ull, number)) {
            options.config.seed = number;
        } else if (flag == "--bot-delay" && parseNumber(value, 60000, number)) {
            options.config.timing.botDelay = std::chrono::milliseconds(number);
        } else if (flag == "--players-per-table" && parseNumber(value, 3, number) && number > 0) {
            options.config.humansPerTable = static_cast<size_t>(number);
        } else if (flag == "--max-connections" && parseNumber(value, 1000000, number) && number > 0) {
            options.limits.maxConnections = number;
        } else if (flag == "--max-per-address" && parseNumber(value, 1000000, number) && number > 0) {
            options.limits.maxConnectionsPerPeer = number;
        } else if (flag == "--packet-deadline" && parseNumber(value, 3600000, number) && number > 0) {
            options.limits.packetDeadline = std::chrono::milliseconds(number);
        } else if (flag == "--login-deadline" && parseNumber(value, 3600000, number) && number > 0) {
            options.limits.loginDeadline = std::chrono::milliseconds(number);
        } else {
            // Reached by an unknown flag and also by a known one whose value is missing or out of
            // range: "--login-port 70000" ends here because 70000 is above 65535.
            std::cerr << "zipai-server: bad argument " << flag << (value ? std::string(" ") + value : "") << "\n";
            usage();
            return 2;
        }
        // Steps over the value just used; --quiet has none and continues before this line.
        ++i;
    }
    if (!quiet) {
        // std::function needs a copyable callable and a mutex cannot be copied, so the lambda
        // holds a shared pointer and all its copies lock the same mutex.
        auto mutex = std::make_shared<std::mutex>();
        options.logger = [mutex](const std::string& line) {
            std::time_t now = std::time(nullptr);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
            std::lock_guard<std::mutex> lock(*mutex);
            std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
        };
    }

    // The loops' threads inherit the blocked signals, so only this thread takes them.
    sigset_t stopSignals;
    // sigwait() needs its signals blocked, and a signal that arrives while the host is starting
    // stays pending until then instead of killing the process.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a socket whose peer has gone would end the process by default; ignored, it makes
    // the write fail with EPIPE instead.
    signal(SIGPIPE, SIG_IGN);
    // A server's connections are its descriptors: take all the system allows this process.
    rlimit descriptors{};
    // Must come before the host is made: an EventLoop derives its connection cap from the soft
    // limit in its constructor. If raising it fails, the cap follows the old limit.
    if (getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur < descriptors.rlim_max) {
        descriptors.rlim_cur = descriptors.rlim_max;
        setrlimit(RLIMIT_NOFILE, &descriptors);
    }

    zipai_server::ServerHost host;
    std::string error;
    if (!host.start(options, error)) {
        std::cerr << "zipai-server: " << error << "\n";
        return 1;
    }
    // The ports are asked of the host, not read from the options, as port 0 there means that the
    // system chose one.
    std::printf("login server on 127.0.0.1:%u, game server on 127.0.0.1:%u, database %s\n", host.loginPort(),
                host.gamePort(), options.databasePath.c_str());
    // Into a pipe or a file stdout is buffered, and a program waiting for this line would not see
    // it while main() sleeps in sigwait().
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    host.stop();
    return 0;
}
