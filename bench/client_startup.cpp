// What the desktop program costs from its start to an idle start screen, each figure against a
// baseline measured in the same run:
//   - start-up: process start until the start screen is drawn, over a process that only
//     decodes the same eight sheets with plain libpng, one after another (paired runs);
//   - peak resident memory of the whole offscreen run over the bytes of its decoded textures;
//   - the longest single frame (step and drawing) while the loading screen shows, and apart
//     from it the launch, which keeps the main thread busy before the first frame;
//   - the idle start screen's share of a core at 30 frames a second, over an empty loop that
//     clears and presents an offscreen target at the same pace.
// The program runs offscreen with --measure and prints its own frame and memory figures; this
// program starts it and times it from outside. Medians of --runs=N paired runs (default 5);
// --program=PATH measures another build of the program (an older one, to compare).
//
// Beside the memory ratio stands what no change to the program's own work can lower: its peak
// when it only loads its shared libraries and exits (--help).

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/Renderer.h"
#include "engine/SdlRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kSheets[] = {"tov_userAndCard.png", "tov_uiAndTask.png", "tov_gameRun.png", "tov_gameOver.png",
                               "OpenGiftBox.png",     "HallPic.png",       "reward.png",      "bangdingshouji.png"};
constexpr unsigned kFrames = 150;
constexpr double kFrameInterval = 1.0 / 30;

// The baseline process: decode each sheet into its own buffer with libpng's simplified API,
// the plainest correct decode there is.
int decodeSheets()
{
    for (const char* sheet : kSheets) {
        const std::string path = std::string(ZIPAI_ASSET_DIR) + "/" + sheet;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        image.format = PNG_FORMAT_RGBA;
        std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
            std::fprintf(stderr, "cannot decode %s: %s\n", path.c_str(), image.message);
            return 1;
        }
    }
    return 0;
}

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Seconds from fork to the exit of `arguments`; -1 when it could not run or failed. `peakBytes`,
// when given, learns the child's peak resident size.
double timeProcess(const std::vector<std::string>& arguments, double* peakBytes = nullptr)
{
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // What it prints (the usage text, say) is no part of the figures.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double taken = seconds(Clock::now() - start);
    if (peakBytes) *peakBytes = static_cast<double>(usage.ru_maxrss) * 1024;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? taken : -1;
}

struct GameRun {
    bool ok = false;
    double startScreenSeconds = 0;  // fork until the program says the start screen is drawn
    unsigned startScreenFrame = 0;
    double launchMs = 0;
    double longestLoadingFrameMs = 0;
    double longestLoadingIntervalMs = 0;  // between frame starts: 33.3 when every frame is on time
    double idleShare = 0;  // of one core, 0..1
    unsigned idleFrames = 0;
    unsigned idlePainted = 0;
    double peakOverTextures = 0;
    double peakMiB = 0;
    double texturesMiB = 0;
};

// Runs the game offscreen in a fresh data folder (a first start: no settings, no accounts),
// reading its figures as it prints them.
GameRun runGame(const std::string& program, const std::string& dataFolder)
{
    GameRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    const std::string frames = std::to_string(kFrames);
    const std::vector<std::string> arguments = {program,    "--offscreen", "--measure",
                                                "--frames", frames,        "--screenshot-every",
                                                "100000",   "--data-dir",  dataFolder};
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child < 0) return run;
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    FILE* output = fdopen(pipeFds[0], "r");
    char line[512];
    bool handedOver = false;
    bool idleSeen = false;
    bool memorySeen = false;
    while (output && std::fgets(line, sizeof line, output)) {
        unsigned frame = 0;
        double a = 0, b = 0, c = 0;
        if (!handedOver && std::sscanf(line, "measure: first scene handed over, next one drawn at frame %u", &frame)) {
            run.startScreenSeconds = seconds(Clock::now() - start);
            run.startScreenFrame = frame;
            handedOver = true;
        } else if (std::sscanf(line, "measure: launch before the first frame %lf ms", &a) == 1) {
            run.launchMs = a;
        } else if (std::sscanf(line, "measure: longest time from one frame's start to the next until then %lf ms",
                               &a) == 1) {
            run.longestLoadingIntervalMs = a;
        } else if (std::sscanf(line, "measure: longest frame until then %lf ms", &a) == 1) {
            run.longestLoadingFrameMs = a;
        } else if (std::sscanf(line, "measure: idle %u frames (%u painted), main thread %lf s of CPU in %lf s",
                               &run.idleFrames, &run.idlePainted, &a, &b) == 4) {
            run.idleShare = b > 0 ? a / b : 0;
            idleSeen = true;
        } else if (std::sscanf(line, "measure: peak resident %lf MiB, decoded textures %lf MiB: %lf x", &a, &b, &c) ==
                   3) {
            run.peakMiB = a;
            run.texturesMiB = b;
            run.peakOverTextures = c;
            memorySeen = true;
        }
    }
    if (output) std::fclose(output);
    int status = 0;
    waitpid(child, &status, 0);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && handedOver && idleSeen && memorySeen;
    return run;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The cheapest frame loop there is at 30 frames a second: clear the offscreen target, present
// it, sleep until the next frame. Share of one core.
double emptyLoopShare(unsigned frames)
{
    auto renderer = engine::SdlRenderer::createOffscreen(854, 480);
    if (!renderer) return -1;
    const double cpuStart = threadCpuSeconds();
    const auto wallStart = Clock::now();
    auto deadline = wallStart;
    for (unsigned i = 0; i < frames; ++i) {
        renderer->beginFrame(engine::Color4B(0, 0, 0, 255));
        renderer->endFrame();
        deadline += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameInterval));
        std::this_thread::sleep_until(deadline);
    }
    const double wall = seconds(Clock::now() - wallStart);
    return wall > 0 ? (threadCpuSeconds() - cpuStart) / wall : -1;
}

std::string makeDataFolder()
{
    char folder[] = "/tmp/zipai-bench-startup-XXXXXX";
    return mkdtemp(folder) ? folder : "";
}

void removeFolder(const std::string& folder)
{
    if (folder.empty()) return;
    timeProcess({"/bin/rm", "-rf", folder});
}

void printRatio(const char* label, double value, double baseline, const char* unit, double goal)
{
    const double ratio = baseline > 0 ? value / baseline : 0;
    std::printf("  %-58s %9.3f %s over %9.3f %s: %6.2f x   (goal <= %.1f x: %s)\n", label, value, unit, baseline, unit,
                ratio, goal, ratio <= goal ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--decode-sheets") == 0) return decodeSheets();
    int runs = 5;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::max(1, std::atoi(argv[i] + 7));
    std::string program = ZIPAI_PROGRAM;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--program=", 10) == 0) program = argv[i] + 10;
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return 1;
    self[length] = 0;

    std::vector<double> decodes, startUps, startUpRatios, longestFrames, longestIntervals, launches, idleShares,
        emptyShares, memory, floors;
    unsigned firstFrame = ~0u, lastFrame = 0;
    GameRun last;
    for (int i = 0; i < runs; ++i) {
        // Paired: the baseline right before each start, so both see the same machine state.
        const double decode = timeProcess({self, "--decode-sheets"});
        const std::string folder = makeDataFolder();
        const GameRun run = runGame(program, folder);
        removeFolder(folder);
        if (decode <= 0 || !run.ok) {
            std::fprintf(stderr, "ERROR OCCURRED: run %d: %s\n", i + 1,
                         decode <= 0 ? "the sheets could not be decoded" : "the program failed or printed no figures");
            return 1;
        }
        double floorBytes = 0;
        timeProcess({program, "--help"}, &floorBytes);
        const double floor = floorBytes / (1024.0 * 1024.0);
        const double empty = emptyLoopShare(run.idleFrames);
        floors.push_back(floor);
        launches.push_back(run.launchMs);
        longestIntervals.push_back(run.longestLoadingIntervalMs);
        firstFrame = std::min(firstFrame, run.startScreenFrame);
        lastFrame = std::max(lastFrame, run.startScreenFrame);
        decodes.push_back(decode);
        startUps.push_back(run.startScreenSeconds);
        startUpRatios.push_back(run.startScreenSeconds / decode);
        longestFrames.push_back(run.longestLoadingFrameMs);
        idleShares.push_back(run.idleShare);
        emptyShares.push_back(empty);
        memory.push_back(run.peakOverTextures);
        last = run;
        std::printf(
            "run %d: start screen %.3f s at frame %u, sheets decoded %.3f s (%.2f x); launch %.2f ms, longest "
            "loading frame %.2f ms (%.2f ms to the next); idle %.3f%% of a core (%u of %u frames painted), empty loop "
            "%.3f%%; peak "
            "%.1f MiB over textures %.1f MiB (%.2f x), libraries alone %.1f MiB\n",
            i + 1, run.startScreenSeconds, run.startScreenFrame, decode, run.startScreenSeconds / decode, run.launchMs,
            run.longestLoadingFrameMs, run.longestLoadingIntervalMs, 100 * run.idleShare, run.idlePainted,
            run.idleFrames, 100 * empty, run.peakMiB, run.texturesMiB, run.peakOverTextures, floor);
        std::fflush(stdout);
    }
    std::printf("\nClient start-up summary, median of %d paired runs (first run: %.2f x)\n", runs, startUpRatios[0]);
    printRatio("process start -> start screen drawn / plain decode", median(startUps), median(decodes), "s ", 1.2);
    std::printf("  %-58s %9u to %u\n", "start screen drawn at frame", firstFrame, lastFrame);
    std::printf("  %-58s %9.2f x   (goal <= 1.5 x: %s)\n", "peak resident memory / decoded texture bytes",
                median(memory), median(memory) <= 1.5 ? "met" : "NOT met");
    const double texturesMiB = last.texturesMiB;
    std::printf("  %-58s %9.2f x   (%.1f MiB of shared libraries alone, at --help)\n",
                "the same less the program's libraries alone",
                texturesMiB > 0 ? (last.peakMiB - median(floors)) / texturesMiB : 0, median(floors));
    std::printf("  %-58s %9.2f ms  (goal <= 8 ms: %s)\n", "longest single frame while loading", median(longestFrames),
                median(longestFrames) <= 8 ? "met" : "NOT met");
    std::printf("  %-58s %9.2f ms  (%.1f ms when no frame is late)\n",
                "longest from a frame's start to the next, loading", median(longestIntervals), 1000 * kFrameInterval);
    std::printf("  %-58s %9.2f ms\n", "launch, before the first frame", median(launches));
    printRatio("idle start screen / empty clear-and-present loop, % of a core", 100 * median(idleShares),
               100 * median(emptyShares), "% ", 1.2);
    return 0;
}
