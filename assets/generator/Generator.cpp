/*
 * Turns three text lists of pictures, sounds and particle effects into a tree of asset files.
 * generateAssets reads and cross-checks the lists, paints pictures on its own thread while
 * renderSounds works in the background, then packs sheets and encodes plists and WAV data.
 * Everything is queued as PendingFile entries, and the output folder is touched only in the last
 * loop, so a failure before that leaves the previous output as it was. Each step reports failure
 * by returning false with a message in error.
 */
#include "Generator.h"

#include "Canvas.h"
#include "Manifest.h"
#include "Particles.h"
#include "Recipes.h"
#include "SheetPacker.h"
#include "Sound.h"
#include "Text.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace assetgen {

namespace {

bool readFile(const fs::path& path, std::string& text, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Libraries the generator needs for the whole run; no video device is ever opened.
class Libraries {
public:
    bool start(std::string& error)
    {
        // The || stops at the first failure, so ttf_ is set only once both calls have succeeded
        // and the destructor undoes just what was started.
        if (SDL_Init(0) != 0 || TTF_Init() != 0) {
            error = std::string("cannot start SDL: ") + SDL_GetError();
            return false;
        }
        ttf_ = true;
        int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
        // IMG_Init returns the formats it could load, possibly only some of those asked for, hence
        // the comparison with the whole mask.
        if ((IMG_Init(wanted) & wanted) != wanted) {
            error = std::string("cannot start SDL_image with PNG and JPEG: ") + IMG_GetError();
            return false;
        }
        img_ = true;
        return true;
    }
    ~Libraries()
    {
        if (img_) IMG_Quit();
        if (ttf_) TTF_Quit();
        SDL_Quit();
    }

private:
    bool ttf_ = false;
    bool img_ = false;
};

// One file of the output, made in memory and written when everything succeeded.
struct PendingFile {
    fs::path relative;
    std::vector<uint8_t> bytes;  // written as they are
    // Not owned: the canvas must stay alive and at the same address until the file is written.
    // When set, bytes is ignored.
    const Canvas* picture = nullptr;  // or encoded from this picture (PNG, or JPEG for .jpg)
};

// Writes beside the target and then renames over it, so a reader sees either the old file or the
// complete new one, never half of it.
bool writeAtomically(const fs::path& target, const PendingFile& file, std::string& error)
{
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
        error = "cannot create " + target.parent_path().string() + ": " + ec.message();
        return false;
    }
    fs::path temporary = target;
    // The temporary stays in the target's own folder because a rename cannot cross file systems;
    // the process id keeps two concurrent runs apart.
    temporary += ".partial-" + std::to_string(getpid());
    if (file.picture) {
        SDL_Surface* surface = file.picture->toSurface();
        // The comparison is exact: any extension other than .jpg gets PNG data.
        bool jpeg = target.extension() == ".jpg";
        int result = !surface ? -1
            : jpeg            ? IMG_SaveJPG(surface, temporary.c_str(), 92)
                              : IMG_SavePNG(surface, temporary.c_str());
        // Also reached with a null surface, which SDL_FreeSurface ignores.
        SDL_FreeSurface(surface);
        if (result != 0) {
            fs::remove(temporary, ec);
            error = "cannot write " + target.string() + ": " + IMG_GetError();
            return false;
        }
    } else {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
        // Closing flushes the buffer, so a full disk may only show up here; the stream is
        // therefore tested after the close.
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            error = "cannot write " + target.string();
            return false;
        }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        error = "cannot move " + target.string() + " into place: " + ec.message();
        return false;
    }
    return true;
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

struct Lists {
    std::vector<PictureEntry> pictures;
    std::vector<SoundEntry> sounds;
    std::vector<ParticleEntry> particles;
};

bool readLists(const fs::path& folder, Lists& lists, std::string& error)
{
    std::string pictures, sounds, particles;
    // The && chain stops at the first failure. All three files are read before any is parsed, so a
    // missing list is reported ahead of a syntax error in another.
    return readFile(folder / "pictures.txt", pictures, error) && readFile(folder / "sounds.txt", sounds, error) &&
        readFile(folder / "particles.txt", particles, error) && readPictures(pictures, lists.pictures, error) &&
        readSounds(sounds, lists.sounds, error) && readParticles(particles, lists.particles, error);
}

// Renders the sounds on worker threads; the speech synthesiser runs as separate processes.
bool renderSounds(const std::vector<SoundEntry>& sounds, const Speaker& speaker, std::vector<Pcm>& out,
                  std::string& error)
{
    out.assign(sounds.size(), Pcm{});
    // One slot per sound: each worker writes only the slots whose index it claimed, so neither
    // vector needs a lock, provided they are not resized while workers run.
    std::vector<std::string> errors(sounds.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment hands out every index once. With 3 sounds and 8 workers, three get
        // 0, 1 and 2, and the rest get 3 or more and stop at once.
        for (size_t i = next++; i < sounds.size(); i = next++) renderSound(sounds[i], speaker, out[i], errors[i]);
    };
    // hardware_concurrency may return 0 when the count is unknown; the lower bound still gives one
    // worker.
    unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < count; ++i) workers.emplace_back(work);
    for (std::thread& t : workers) t.join();
    // Scanned in list order, so the sound reported is the first failing one in the list, whichever
    // thread finished first.
    for (const std::string& e : errors) {
        if (!e.empty()) {
            error = e;
            return false;
        }
    }
    return true;
}

// Particle textures must be generated as files beside their effect.
bool checkParticleTextures(const Lists& lists, std::string& error)
{
    // Paths are normalised on both sides so that different spellings match: picture b.png sent to
    // folder "." and texture b.png of effect a.plist both become "b.png".
    std::set<std::string> files;
    for (const PictureEntry& p : lists.pictures)
        for (const Destination& d : p.destinations)
            if (!d.isSheet) files.insert((fs::path(d.name) / p.name).lexically_normal().string());
    for (const ParticleEntry& e : lists.particles) {
        std::string beside = (fs::path(e.path).parent_path() / e.texture).lexically_normal().string();
        if (!files.count(beside)) {
            error = "particles.txt:" + std::to_string(e.lineNumber) + ": texture " + e.texture +
                " is not generated as a file beside " + e.path;
            return false;
        }
    }
    return true;
}

}  // namespace

bool generateAssets(const GeneratorOptions& options, GeneratorReport& report, std::string& error)
{
    Lists lists;
    if (!readLists(options.listFolder, lists, error) || !checkParticleTextures(lists, error)) return false;

    // Declared before text, so it is destroyed after it and TTF_Quit runs last.
    Libraries libraries;
    if (!libraries.start(error)) return false;
    TextRenderer text;
    if (!text.open(options.fontPath, error)) return false;

    // Sounds run in the background while the pictures are painted.
    fs::path scratch = fs::temp_directory_path() / ("zipai-assets-" + std::to_string(getpid()));
    std::error_code ec;
    fs::create_directories(scratch, ec);
    Speaker speaker(scratch.string());
    std::vector<Pcm> sounds;
    // Kept apart from error, which the painting loop may write at the same time.
    std::string soundError;
    bool soundsOk = false;
    std::thread soundThread([&] { soundsOk = renderSounds(lists.sounds, speaker, sounds, soundError); });

    std::map<std::string, Canvas> pictures;
    bool picturesOk = true;
    for (const PictureEntry& entry : lists.pictures) {
        Canvas canvas(1, 1);
        if (!paintPicture(entry, text, canvas, error)) {
            picturesOk = false;
            // Leaves the loop rather than returning, because destroying a thread that has not been
            // joined ends the program.
            break;
        }
        pictures.emplace(entry.name, std::move(canvas));
    }
    // From here on soundsOk, sounds and soundError may be read, and the scratch folder is no
    // longer in use.
    soundThread.join();
    fs::remove_all(scratch, ec);
    if (!picturesOk) return false;
    if (!soundsOk) {
        error = soundError;
        return false;
    }

    std::vector<PendingFile> files;
    // Sized once up front, since the queued files keep pointers to the images inside; growing the
    // vector would leave them dangling. The pictures map needs no such care, as its nodes never
    // move.
    std::vector<PackedSheet> sheets(sheetNames().size());
    for (size_t s = 0; s < sheetNames().size(); ++s) {
        const std::string& sheet = sheetNames()[s];
        std::vector<NamedCanvas> members;
        for (const PictureEntry& entry : lists.pictures)
            for (const Destination& d : entry.destinations)
                if (d.isSheet && d.name == sheet) members.push_back({entry.name, &pictures.at(entry.name)});
        if (members.empty()) {
            error = "pictures.txt: the sheet " + sheet + " has no pictures";
            return false;
        }
        if (!packSheet(members, sheets[s], error)) {
            error = "pictures.txt: sheet " + sheet + ": " + error;
            return false;
        }
        files.push_back({sheet + ".png", {}, &sheets[s].image});
        files.push_back({sheet + ".plist", bytesOf(writePlist(sheetPlist(sheets[s], sheet + ".png"))), nullptr});
    }
    for (const PictureEntry& entry : lists.pictures) {
        for (const Destination& d : entry.destinations) {
            if (d.isSheet) continue;
            files.push_back({fs::path(d.name) / entry.name, {}, &pictures.at(entry.name)});
            // Counts only pictures written as separate files, not sheets, plists or sounds. It
            // adds to the value the caller passed in, whereas the fields below are assigned.
            ++report.files;
        }
    }
    for (const ParticleEntry& e : lists.particles) {
        PlistDict effect;
        if (!particlePlist(e.style, e.texture, effect, error)) {
            error = "particles.txt:" + std::to_string(e.lineNumber) + ": " + error;
            return false;
        }
        files.push_back({e.path, bytesOf(writePlist(effect)), nullptr});
    }
    // renderSounds kept list order, so the same index gives a sound's path and its samples.
    for (size_t i = 0; i < lists.sounds.size(); ++i)
        files.push_back({lists.sounds[i].path, encodeWav(sounds[i]), nullptr});

    for (const PendingFile& file : files)
        if (!writeAtomically(fs::path(options.outputFolder) / file.relative, file, error)) return false;

    report.pictures = int(lists.pictures.size());
    report.sheets = int(sheets.size());
    report.sounds = int(lists.sounds.size());
    report.particles = int(lists.particles.size());
    report.spokenVoices = speaker.available();
    return true;
}

}  // namespace assetgen
