// Reading back what the asset generator wrote: the committed lists, sheet descriptions,
// pictures and WAV files, and running the generator itself.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace assettest {

namespace fs = std::filesystem;

fs::path listFolder();  // the committed lists in the source tree
fs::path generatedFolder();  // what the build generated

struct ListedPicture {
    std::string name;
    std::vector<std::string> destinations;  // sheet names, "file" or "file:DIR"
    int width = 0, height = 0;
    std::string recipe;
    std::map<std::string, std::string> params;
};

// The non-comment lines of a list, split into words.
std::vector<std::vector<std::string>> readListLines(const fs::path& file);
std::vector<ListedPicture> readPictureList();

struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
    bool rotated = false;
    int offsetX = 0, offsetY = 0, sourceWidth = 0, sourceHeight = 0;
};

struct SheetDescription {
    std::string textureFileName;
    std::string size;  // "{w,h}"
    std::map<std::string, Frame> frames;
};

// False (with a reason) when the file is not a sheet plist of the expected shape.
bool readSheet(const fs::path& plist, SheetDescription& out, std::string& why);

// A top-level plist dict as key -> (element name, text), for particle effects.
bool readFlatPlist(const fs::path& plist, std::map<std::string, std::pair<std::string, std::string>>& out,
                   std::string& why);

// A decoded picture as RGBA bytes.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint8_t at(int x, int y, int channel) const { return rgba[(size_t(y) * width + x) * 4 + channel]; }
};

bool loadPicture(const fs::path& file, Picture& out);
// The untrimmed picture of a frame, turned upright again when it lies rotated in the sheet.
Picture extractFrame(const Picture& sheet, const Frame& frame);

struct Wav {
    int channels = 0, sampleRate = 0, bits = 0, format = 0;
    std::vector<int16_t> samples;
};
// False (with a reason) unless the file is a well-formed RIFF WAVE with its data chunk.
bool readWav(const fs::path& file, Wav& out, std::string& why);

struct RunResult {
    int exitCode = -1;
    std::string output;  // what it printed
    std::string errorOutput;  // what it complained of
};
// Runs the generator; `searchPath`, when given, replaces PATH for it (to hide programs).
RunResult runGenerator(const fs::path& lists, const fs::path& output, const std::string& searchPath = "");

// A fresh empty folder under the system's temporary folder, removed by the destructor.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Every regular file below the folder, by relative path, with its bytes.
std::map<std::string, std::vector<uint8_t>> readTree(const fs::path& folder);

}  // namespace assettest
