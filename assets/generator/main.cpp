// zipai_asset_generator --lists DIR --output DIR [--font FILE]
// Run by the build; prints one summary line, or one error line and exits 1.
#include "Generator.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Stored in the options before the arguments are read, so a --font on the command line replaces
// it.
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Gives main its exit status for a bad command line: 2, distinct from the 1 of a failed
// generation.
int usage()
{
    std::fprintf(stderr, "usage: zipai_asset_generator --lists DIR --output DIR [--font FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    assetgen::GeneratorOptions options;
    options.fontPath = kDefaultFont;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        // Every flag needs a value, and this is checked before the flag's name, so a lone --help
        // also ends in the usage text.
        if (i + 1 >= argc) return usage();
        // Steps i past the value, so the loop's own ++i lands on the next flag; a repeated flag
        // keeps its last value.
        std::string value = argv[++i];
        if (flag == "--lists") {
            options.listFolder = value;
        } else if (flag == "--output") {
            options.outputFolder = value;
        } else if (flag == "--font") {
            options.fontPath = value;
        } else {
            return usage();
        }
    }
    // Catches an omitted folder and one passed as an empty string alike.
    if (options.listFolder.empty() || options.outputFolder.empty()) return usage();

    // A monotonic clock, so a change of system time cannot distort the reported seconds.
    auto started = std::chrono::steady_clock::now();
    assetgen::GeneratorReport report;
    std::string error;
    if (!assetgen::generateAssets(options, report, error)) {
        std::fprintf(stderr, "zipai_asset_generator: error: %s\n", error.c_str());
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "zipai_asset_generator: %d pictures (%d sheets, %d files), %d particle effects, %d sounds (%s) in %.1f s\n",
        report.pictures, report.sheets, report.files, report.particles, report.sounds,
        report.spokenVoices ? "spoken voices" : "synthesised voices", seconds);
    return 0;
}
