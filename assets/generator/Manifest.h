// The committed lists of what is generated: pictures, sounds and particle effects. Each line
// holds positional columns followed by key=value parameters; '#' starts a comment.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct Params {
    std::map<std::string, std::string> values;

    bool has(const std::string& key) const { return values.count(key) != 0; }
    std::string text(const std::string& key, const std::string& fallback = "") const;
    // The integer value, or the fallback when absent; `ok` turns false when present but not a number.
    int number(const std::string& key, int fallback, bool& ok) const;
};

struct ManifestLine {
    int lineNumber = 0;
    std::vector<std::string> columns;
    Params params;
};

// Splits the text into lines; false (with `error`) on a malformed parameter.
bool parseManifest(const std::string& text, const std::string& fileName, std::vector<ManifestLine>& out,
                   std::string& error);

// Where a picture goes: into a named sheet, or a file in a folder of the output ("" = top).
struct Destination {
    bool isSheet = false;
    std::string name;  // sheet name without extension, or the folder
};

struct PictureEntry {
    int lineNumber = 0;
    std::string name;
    std::vector<Destination> destinations;
    int width = 0;
    int height = 0;
    std::string recipe;
    Params params;
};

struct SoundEntry {
    int lineNumber = 0;
    std::string path;  // relative to the output folder, ends in .wav
    std::string recipe;
    Params params;
};

struct ParticleEntry {
    int lineNumber = 0;
    std::string path;  // relative to the output folder, ends in .plist
    std::string style;
    std::string texture;  // a picture generated as a file beside the plist
    Params params;
};

// The sheets the loading screen decodes, in its order.
const std::vector<std::string>& sheetNames();

bool readPictures(const std::string& text, std::vector<PictureEntry>& out, std::string& error);
bool readSounds(const std::string& text, std::vector<SoundEntry>& out, std::string& error);
bool readParticles(const std::string& text, std::vector<ParticleEntry>& out, std::string& error);

// A relative output path that cannot leave the output folder.
bool isSafeRelativePath(const std::string& path);

}  // namespace assetgen
