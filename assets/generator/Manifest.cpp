/*
 * Turns the text of the three lists into checked entries. parseManifest strips comments and splits
 * each line into columns and parameters; readPictures, readSounds and readParticles then call it,
 * check the columns, refuse repeated names and append one entry per line. Reading stops at the
 * first bad line with a "file:line: " message, and entries accepted before it stay in the output
 * vector, so callers must rely on the result only after true. Parameter values stay text here;
 * Params::number converts one when it is asked for.
 */
#include "Manifest.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace assetgen {

namespace {

// The size message in readPictures spells this limit out as "1..2048", so the two change together.
constexpr int kMaxPictureSide = 2048;

std::string where(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

bool endsWith(const std::string& s, const std::string& suffix)
{
    // The length test must come first: the sizes are unsigned, so for a shorter s the subtraction
    // would wrap and compare would throw. A name that is nothing but the suffix passes.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Reads "640x480" as w = 640 and h = 480. Both are written before the range test, so after false
// they may hold refused values.
bool parseSize(const std::string& text, int& w, int& h)
{
    size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    // Only the first 'x' is exempt, so signs, spaces and a second 'x' are refused: "64x64x2"
    // fails.
    for (size_t i = 0; i < text.size(); ++i)
        if (i != x && (text[i] < '0' || text[i] > '9')) return false;
    // Four digits a side keep atoi within int, since its behaviour on overflow is undefined. The
    // count includes leading zeros, so "02048x64" is refused.
    if (x > 4 || text.size() - x - 1 > 4) return false;
    w = std::atoi(text.substr(0, x).c_str());
    h = std::atoi(text.substr(x + 1).c_str());
    return w >= 1 && h >= 1 && w <= kMaxPictureSide && h <= kMaxPictureSide;
}

// Appends one destination per comma-separated item: "file" gives the top folder, "file:icons" the
// folder icons, and a name from sheetNames() a sheet. An empty item between two commas matches
// none of them and fails. After false, earlier items may already be in `out`.
bool parseDestinations(const std::string& text, std::vector<Destination>& out)
{
    std::stringstream list(text);
    std::string item;
    const auto& sheets = sheetNames();
    while (std::getline(list, item, ',')) {
        if (item == "file") {
            out.push_back({false, ""});
        } else if (item.rfind("file:", 0) == 0 && item.size() > 5 && isSafeRelativePath(item.substr(5))) {
            out.push_back({false, item.substr(5)});
        } else if (std::find(sheets.begin(), sheets.end(), item) != sheets.end()) {
            out.push_back({true, item});
        } else {
            return false;
        }
    }
    return !out.empty();
}

}  // namespace

// A key given as "key=" counts as present and yields the empty string, not the fallback.
std::string Params::text(const std::string& key, const std::string& fallback) const
{
    auto found = values.find(key);
    return found == values.end() ? fallback : found->second;
}

// `ok` is only ever turned false, so the caller sets it to true first and may share one flag
// between several calls.
int Params::number(const std::string& key, int fallback, bool& ok) const
{
    auto found = values.find(key);
    if (found == values.end()) return fallback;
    // strtol reports overflow through errno but does not clear it on success, so an old error
    // would otherwise be taken for this one.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(found->second.c_str(), &end, 10);
    // An empty value needs its own test because strtol then leaves `end` on the terminating zero,
    // just as after a full parse. The `*end` test refuses trailing text such as "12px", and the
    // bounds make the cast from long to int exact.
    if (found->second.empty() || *end != '\0' || errno != 0 || v < -100000 || v > 100000) {
        ok = false;
        return fallback;
    }
    return int(v);
}

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// parseDestinations accepts only these names as sheets.
const std::vector<std::string>& sheetNames()
{
    static const std::vector<std::string> names = {"tov_userAndCard", "tov_uiAndTask", "tov_gameRun", "tov_gameOver",
                                                   "OpenGiftBox",     "HallPic",       "reward",      "bangdingshouji"};
    return names;
}

// Judges the path piece by piece: "a/b.png" passes, while "/a", "a/", "a//b" and "a/../b" fail.
bool isSafeRelativePath(const std::string& path)
{
    // The trailing slash must be caught here, because getline yields no empty last piece for "a/"
    // and the loop would miss it.
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == "." || part == "..") return false;
        // The cast matters where char is signed: bytes of non-ASCII UTF-8 names would be negative
        // and wrongly count as control characters.
        for (char c : part)
            if (static_cast<unsigned char>(c) < 0x20 || c == '\\') return false;
    }
    return true;
}

// A line such as "ok.png file 64x32 panel style=dark # note" becomes four columns and one
// parameter. Words are split at white space, so neither a column nor a value can contain a space.
bool parseManifest(const std::string& text, const std::string& fileName, std::vector<ManifestLine>& out,
                   std::string& error)
{
    std::stringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        // Without a '#', find returns npos and substr keeps the whole line. A '#' inside a value
        // also starts a comment.
        std::string line = raw.substr(0, raw.find('#'));
        std::stringstream words(line);
        std::string word;
        ManifestLine parsed;
        parsed.lineNumber = number;
        while (words >> word) {
            size_t eq = word.find('=');
            if (eq == std::string::npos) {
                // Once a parameter has been read, a word without '=' is an error. This catches
                // values written with a space, as in "title=Big win".
                if (!parsed.params.values.empty()) {
                    error = where(fileName, number) + "column \"" + word + "\" after the parameters";
                    return false;
                }
                parsed.columns.push_back(word);
                continue;
            }
            std::string key = word.substr(0, eq);
            if (key.empty() || parsed.params.has(key)) {
                error = where(fileName, number) + "empty or repeated parameter in \"" + word + "\"";
                return false;
            }
            // Only the first '=' separates, so "a=b=c" stores "b=c" under a.
            parsed.params.values[key] = word.substr(eq + 1);
        }
        // Blank and comment-only lines produce no entry but were counted, so lineNumber still
        // matches the file.
        if (!parsed.columns.empty() || !parsed.params.values.empty()) out.push_back(std::move(parsed));
    }
    return true;
}

bool readPictures(const std::string& text, std::vector<PictureEntry>& out, std::string& error)
{
    std::vector<ManifestLine> lines;
    if (!parseManifest(text, "pictures.txt", lines, error)) return false;
    // Maps each name to its line so that the duplicate message can point to the first one.
    std::map<std::string, int> seen;
    for (ManifestLine& line : lines) {
        std::string at = where("pictures.txt", line.lineNumber);
        if (line.columns.size() != 4) {
            error = at + "expected: name destinations WIDTHxHEIGHT recipe [key=value ...]";
            return false;
        }
        PictureEntry entry;
        entry.lineNumber = line.lineNumber;
        entry.name = line.columns[0];
        // A name may not contain a folder, because the destinations column decides the folder.
        if (!(endsWith(entry.name, ".png") || endsWith(entry.name, ".jpg")) || !isSafeRelativePath(entry.name) ||
            entry.name.find('/') != std::string::npos) {
            error = at + "picture name \"" + entry.name + "\" must be a plain .png or .jpg file name";
            return false;
        }
        // emplace leaves an existing element alone, so `seen` still holds the first line number
        // for the message.
        if (!seen.emplace(entry.name, line.lineNumber).second) {
            error = at + "picture \"" + entry.name + "\" is listed twice (first on line " +
                std::to_string(seen[entry.name]) + ")";
            return false;
        }
        if (!parseDestinations(line.columns[1], entry.destinations)) {
            error = at + "unknown destination in \"" + line.columns[1] + "\" (a sheet name, file or file:DIR)";
            return false;
        }
        if (!parseSize(line.columns[2], entry.width, entry.height)) {
            error = at + "size \"" + line.columns[2] + "\" is not WIDTHxHEIGHT within 1..2048";
            return false;
        }
        entry.recipe = line.columns[3];
        entry.params = std::move(line.params);
        out.push_back(std::move(entry));
    }
    return true;
}

bool readSounds(const std::string& text, std::vector<SoundEntry>& out, std::string& error)
{
    std::vector<ManifestLine> lines;
    if (!parseManifest(text, "sounds.txt", lines, error)) return false;
    std::set<std::string> seen;
    for (ManifestLine& line : lines) {
        std::string at = where("sounds.txt", line.lineNumber);
        // The count is tested first, since the later tests read columns[0]. Unlike a picture name,
        // a sound path may contain folders.
        if (line.columns.size() != 2 || !endsWith(line.columns[0], ".wav") || !isSafeRelativePath(line.columns[0])) {
            error = at + "expected: relative/path.wav recipe [key=value ...]";
            return false;
        }
        if (!seen.insert(line.columns[0]).second) {
            error = at + "sound \"" + line.columns[0] + "\" is listed twice";
            return false;
        }
        out.push_back({line.lineNumber, line.columns[0], line.columns[1], std::move(line.params)});
    }
    return true;
}

bool readParticles(const std::string& text, std::vector<ParticleEntry>& out, std::string& error)
{
    std::vector<ManifestLine> lines;
    if (!parseManifest(text, "particles.txt", lines, error)) return false;
    std::set<std::string> seen;
    for (ManifestLine& line : lines) {
        std::string at = where("particles.txt", line.lineNumber);
        // An absent texture reads as "" and is refused below together with the column errors.
        std::string texture = line.params.text("texture");
        if (line.columns.size() != 2 || !endsWith(line.columns[0], ".plist") || !isSafeRelativePath(line.columns[0]) ||
            texture.empty() || texture.find('/') != std::string::npos) {
            error = at + "expected: relative/path.plist style texture=picture.png [key=value ...]";
            return false;
        }
        if (!seen.insert(line.columns[0]).second) {
            error = at + "particle effect \"" + line.columns[0] + "\" is listed twice";
            return false;
        }
        // `texture` is a separate copy, so moving the parameters in the same list does not disturb
        // it; the key also stays in params.
        out.push_back({line.lineNumber, line.columns[0], line.columns[1], texture, std::move(line.params)});
    }
    return true;
}

}  // namespace assetgen
