/*
 * Reads the asset generator's inputs and results back into plain structures, with parsers of its
 * own, so that tests can compare them. List files become words and then picture rows, plists are
 * walked as key/value pairs, pictures become tightly packed RGBA bytes, and WAV files are walked
 * chunk by chunk. A sheet test would typically combine readSheet(), loadPicture() and
 * extractFrame() to recover a picture as it was before packing. runGenerator() starts the
 * generator as a child process, and TemporaryFolder and readTree() give it a place to write and
 * collect what it wrote.
 */
#include "AssetFiles.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>

// POSIX leaves it to the program to declare this variable; runGenerator() copies the child's
// environment from it.
extern char** environ;

namespace assettest {

fs::path listFolder() { return fs::path(ZIPAI_SOURCE_DIR) / "assets"; }
fs::path generatedFolder() { return fs::path(ZIPAI_ASSET_DIR); }

// A '#' starts a comment anywhere in a line, so no word can contain one. Without a '#', find()
// gives npos and substr() keeps the whole line. Blank and comment-only lines yield no row, and a
// file that cannot be opened yields an empty list.
std::vector<std::vector<std::string>> readListLines(const fs::path& file)
{
    std::vector<std::vector<std::string>> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream words(line.substr(0, line.find('#')));
        std::vector<std::string> parts;
        std::string word;
        while (words >> word) parts.push_back(word);
        if (!parts.empty()) out.push_back(parts);
    }
    return out;
}

// A row reads: name, comma-separated destinations, size, recipe, then any number of key=value
// words. For example "a.png HallPic,file 64x32 plain r=4" gives two destinations, width 64, height
// 32 and the parameter r with value "4". A row with fewer than four words makes at() throw, and a
// size that is not numeric makes stoi() throw, so a bad list stops the test.
std::vector<ListedPicture> readPictureList()
{
    std::vector<ListedPicture> out;
    for (const auto& parts : readListLines(listFolder() / "pictures.txt")) {
        ListedPicture p;
        p.name = parts.at(0);
        std::stringstream destinations(parts.at(1));
        std::string d;
        while (std::getline(destinations, d, ',')) p.destinations.push_back(d);
        std::string size = parts.at(2);
        p.width = std::stoi(size.substr(0, size.find('x')));
        p.height = std::stoi(size.substr(size.find('x') + 1));
        p.recipe = parts.at(3);
        for (size_t i = 4; i < parts.size(); ++i) {
            // Splits at the first '=', so a value may contain further ones.
            size_t eq = parts[i].find('=');
            p.params[parts[i].substr(0, eq)] = parts[i].substr(eq + 1);
        }
        out.push_back(p);
    }
    return out;
}

namespace {

// The returned element belongs to `doc`, so the caller must keep the document alive while using
// it. Null means failure, with the reason in `why`.
const tinyxml2::XMLElement* topDict(tinyxml2::XMLDocument& doc, const fs::path& plist, std::string& why)
{
    if (doc.LoadFile(plist.c_str()) != tinyxml2::XML_SUCCESS) {
        why = "cannot parse " + plist.string();
        return nullptr;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
    const tinyxml2::XMLElement* dict = root ? root->FirstChildElement("dict") : nullptr;
    if (!dict) why = plist.string() + " has no plist/dict";
    return dict;
}

// Walks key/value pairs of a dict element.
template <typename Visit>
bool forEachEntry(const tinyxml2::XMLElement* dict, Visit visit)
{
    // A plist dict holds its keys and values as alternating siblings. The body moves `key` onto
    // the value and the loop's own step moves on to the next key. The walk stops with false at an
    // element that is not a key where one is due, at a key without a value, or when `visit`
    // returns false; an empty dict is accepted.
    for (const tinyxml2::XMLElement* key = dict->FirstChildElement(); key; key = key->NextSiblingElement()) {
        if (std::string(key->Name()) != "key") return false;
        const tinyxml2::XMLElement* value = key->NextSiblingElement();
        if (!value || !visit(std::string(key->GetText() ? key->GetText() : ""), value)) return false;
        key = value;
    }
    return true;
}

}  // namespace

// Three nested walks: the top dict, then its metadata or frames, then the keys of one frame. A
// false from the innermost visitor passes out through all of them and ends the reading. `out` is
// filled along the way, so after a failure it may hold part of the sheet.
bool readSheet(const fs::path& plist, SheetDescription& out, std::string& why)
{
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* dict = topDict(doc, plist, why);
    if (!dict) return false;
    bool ok = forEachEntry(dict, [&](const std::string& key, const tinyxml2::XMLElement* value) {
        if (key == "metadata") {
            return forEachEntry(value, [&](const std::string& k, const tinyxml2::XMLElement* v) {
                if (k == "textureFileName") out.textureFileName = v->GetText() ? v->GetText() : "";
                if (k == "size") out.size = v->GetText() ? v->GetText() : "";
                // Metadata values must all be strings, including those under keys that are not
                // kept.
                return std::string(v->Name()) == "string";
            });
        }
        // Other top-level keys are ignored, while an unknown key inside a frame makes the sheet
        // fail.
        if (key != "frames") return true;
        return forEachEntry(value, [&](const std::string& name, const tinyxml2::XMLElement* frameDict) {
            Frame f;
            // Maps each integer key to the field it fills, so a single lookup both recognises the
            // key and finds its target. A frame with only seven integer entries is refused by the
            // count after the walk.
            std::map<std::string, int*> integers = {{"x", &f.x},
                                                    {"y", &f.y},
                                                    {"width", &f.width},
                                                    {"height", &f.height},
                                                    {"offsetX", &f.offsetX},
                                                    {"offsetY", &f.offsetY},
                                                    {"sourceWidth", &f.sourceWidth},
                                                    {"sourceHeight", &f.sourceHeight}};
            size_t seen = 0;
            bool rotatedSeen = false;
            bool good = forEachEntry(frameDict, [&](const std::string& k, const tinyxml2::XMLElement* v) {
                std::string type = v->Name();
                if (k == "rotated") {
                    // A plist boolean is the element itself, true or false, without text, so the
                    // value is taken from the element's name.
                    rotatedSeen = type == "true" || type == "false";
                    f.rotated = type == "true";
                    return rotatedSeen;
                }
                auto found = integers.find(k);
                if (found == integers.end() || type != "integer") return false;
                ++seen;
                return v->QueryIntText(found->second) == tinyxml2::XML_SUCCESS;
            });
            if (!good || seen != integers.size() || !rotatedSeen) {
                why = "frame " + name + " lacks a key or has a wrongly typed one";
                return false;
            }
            out.frames[name] = f;
            return true;
        });
    });
    // A frame's failure has already left a more exact reason in `why`; this general one is for a
    // file whose structure is wrong elsewhere.
    if (!ok && why.empty()) why = plist.string() + " is not a well-formed sheet description";
    return ok && !out.textureFileName.empty();
}

// Values stay as text next to their element name, so the caller decides how to convert them. An
// element without text, such as a boolean, gives an empty string, and a repeated key keeps its
// last value.
bool readFlatPlist(const fs::path& plist, std::map<std::string, std::pair<std::string, std::string>>& out,
                   std::string& why)
{
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* dict = topDict(doc, plist, why);
    if (!dict) return false;
    return forEachEntry(dict, [&](const std::string& key, const tinyxml2::XMLElement* value) {
        out[key] = {value->Name(), value->GetText() ? value->GetText() : ""};
        return true;
    });
}

bool loadPicture(const fs::path& file, Picture& out)
{
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return false;
    // RGBA32 is SDL's name for the byte order R, G, B, A in memory on either endianness, which is
    // what Picture::at() relies on. The loaded surface is freed before the result is tested, so it
    // is released on failure too.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(size_t(out.width) * out.height * 4);
    for (int y = 0; y < rgba->h; ++y) {
        // A surface row may be padded, so `pitch` can exceed width * 4. Copying row by row drops
        // the padding and leaves the rows packed.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
        std::copy(row, row + size_t(out.width) * 4, out.rgba.begin() + long(size_t(y) * out.width * 4));
    }
    SDL_FreeSurface(rgba);
    return true;
}

// Undoes the packing: starts from a fully transparent picture of the source size and copies the
// trimmed rectangle back to its place. The frame must lie inside the sheet and its trimmed
// rectangle inside the source size, since the indexes are not checked.
Picture extractFrame(const Picture& sheet, const Frame& f)
{
    Picture out;
    out.width = f.sourceWidth;
    out.height = f.sourceHeight;
    out.rgba.assign(size_t(out.width) * out.height * 4, 0);
    // Width and height describe the rectangle as it lies in the sheet, so for a rotated frame they
    // swap to give the upright size.
    int trimmedW = f.rotated ? f.height : f.width, trimmedH = f.rotated ? f.width : f.height;
    // The trimmed rectangle's top-left corner within the source, from its centre offset (y up).
    int left = (f.sourceWidth - trimmedW) / 2 + f.offsetX;
    // The offset's y points up while rows count downwards, hence the minus. With a 100 x 60
    // source, a 40 x 20 trimmed rectangle and offset (5, 10), left is 30 + 5 = 35 and top is 20 -
    // 10 = 10.
    int top = (f.sourceHeight - trimmedH) / 2 - f.offsetY;
    for (int y = 0; y < trimmedH; ++y) {
        for (int x = 0; x < trimmedW; ++x) {
            // A rotated frame lies turned clockwise: source (x, y) sits at sheet (trimmedH - 1 - y, x).
            int sx = f.rotated ? f.x + (trimmedH - 1 - y) : f.x + x;
            // For an upright size of 3 x 2 at sheet origin (0, 0), a rotated frame's source pixel
            // (0, 0) is read from sheet (1, 0), and (2, 1) from (0, 2).
            int sy = f.rotated ? f.y + x : f.y + y;
            for (int ch = 0; ch < 4; ++ch)
                out.rgba[(size_t(top + y) * out.width + left + x) * 4 + ch] = sheet.at(sx, sy, ch);
        }
    }
    return out;
}

// Reads the whole file, checks the 12-byte RIFF header, then steps from chunk to chunk until the
// data chunk, where it returns. Chunks of other kinds are skipped, and anything after the data
// chunk is not looked at.
bool readWav(const fs::path& file, Wav& out, std::string& why)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Builds numbers from little-endian bytes whatever the host's order. Neither helper checks its
    // range, so callers make sure first that the bytes exist.
    auto u32 = [&](size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    };
    auto u16 = [&](size_t at) { return uint16_t(b[at] | b[at + 1] << 8); };
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        why = "not a RIFF WAVE file";
        return false;
    }
    // The RIFF size leaves out the 8 bytes of its own id and size field: a 44-byte file must
    // declare 36.
    if (u32(4) != b.size() - 8) {
        why = "the RIFF size does not match the file size";
        return false;
    }
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        size_t size = u32(at + 4), body = at + 8;
        // The loop condition keeps `body` within the file, so this subtraction cannot wrap. The
        // check must come before the chunk's content is read.
        if (size > b.size() - body) {
            why = "chunk " + id + " runs past the end";
            return false;
        }
        if (id == "fmt " && size >= 16) {
            out.format = u16(body);
            out.channels = u16(body + 2);
            out.sampleRate = int(u32(body + 4));
            out.bits = u16(body + 14);
            haveFormat = true;
        } else if (id == "data") {
            // The format must be known before samples are accepted. A fmt chunk shorter than 16
            // bytes is not taken, so it ends here as well.
            if (!haveFormat) {
                why = "data before fmt";
                return false;
            }
            // Bytes are paired into signed 16-bit samples whatever `bits` says, so a caller should
            // check that field before using them. An odd last byte is left out.
            for (size_t i = body; i + 1 < body + size; i += 2) out.samples.push_back(int16_t(u16(i)));
            return true;
        }
        // RIFF chunks are padded to an even length, and the pad byte is not part of the declared
        // size. A 5-byte chunk at 12 has its body at 20, and the next chunk starts at 26.
        at = body + size + (size & 1);
    }
    why = "no data chunk";
    return false;
}

namespace {

// The error_code form of remove() does not throw, so a file that was never created simply gives an
// empty text.
std::string readAndRemove(const fs::path& file)
{
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    fs::remove(file, ec);
    return text;
}

}  // namespace

// Waits for the generator to finish and returns its exit code and both output streams. The code
// stays at -1 when the program could not be started or was ended by a signal.
RunResult runGenerator(const fs::path& lists, const fs::path& output, const std::string& searchPath)
{
    RunResult result;
    // The streams go to files beside the output folder, not in it, so they do not mix with the
    // generated assets: "t/out" gives "t/out.stdout". The parent folder must already exist. With
    // files there is no pipe to fill up while waitpid() waits.
    fs::path printed = output.parent_path() / (output.filename().string() + ".stdout");
    fs::path errors = output.parent_path() / (output.filename().string() + ".stderr");
    std::vector<std::string> args = {ZIPAI_ASSET_GENERATOR, "--lists", lists.string(), "--output", output.string()};
    // The pointers lead into the strings of `args`, so that vector must stay unchanged until the
    // spawn; the same holds for `environment` and `envp`. Both pointer lists must end with a null.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    // The inherited PATH is left out only when a replacement follows, so the child does not get
    // two. The test is for a prefix, so a variable such as MYPATH stays.
    for (char** e = environ; *e; ++e)
        if (searchPath.empty() || std::string(*e).rfind("PATH=", 0) != 0) environment.push_back(*e);
    if (!searchPath.empty()) environment.push_back("PATH=" + searchPath);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawn() takes the program as a path and does not search PATH, so a replaced PATH
    // affects what the generator can find, not whether it starts.
    if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.output = readAndRemove(printed);
    result.errorOutput = readAndRemove(errors);
    return result;
}

TemporaryFolder::TemporaryFolder()
{
    // The process id separates test programs running at the same time, and the counter separates
    // folders within one. An earlier process may have had the same id, so leftovers are removed
    // before the folder is created.
    static std::atomic<int> counter{0};
    path_ =
        fs::temp_directory_path() / ("zipai-asset-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder()
{
    // A destructor must not throw, so a failed removal is ignored.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// The map orders files by relative path, not by the order the system lists them, so two trees can
// be compared directly. Folders have no entry of their own, so an empty one leaves no trace. A
// missing folder throws.
std::map<std::string, std::vector<uint8_t>> readTree(const fs::path& folder)
{
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        out[fs::relative(entry.path(), folder).string()] =
            std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return out;
}

}  // namespace assettest
