/*
 * Gives a data folder one lasting id of 32 hex digits. loadOrCreate reads the first line of the
 * stored file, trims and lowercases it, and returns it when it passes the form check; otherwise
 * the unusable file is renamed away before a new id is generated and written. A failed write costs
 * persistence and nothing else, since the generated id is returned either way.
 */
#include "host/desktop/DeviceIdentity.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace desktop {

namespace {

constexpr std::size_t kIdLength = 32;

std::string joinPath(const std::string& folder, const char* name)
{
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// Whole file or nothing: a run cut short mid-write must not leave half an id behind.
bool writeAtomically(const std::string& path, const std::string& text)
{
    // The temporary sits in the target's own folder so that the rename stays on one file system,
    // and the process id in its name keeps two running programs from writing the same one.
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The mode is narrowed while the file is still empty, so the id is not in it under wider
        // permissions.
        if (!out || ::chmod(temporary.c_str(), S_IRUSR | S_IWUSR) != 0) return false;
        out << text << '\n';
        // Buffered text may fail to reach the file, on a full disk for instance; flushing brings
        // that out before the rename replaces the old file.
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool DeviceIdentity::isWellFormed(const std::string& id)
{
    if (id.size() != kIdLength) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string DeviceIdentity::normalised(const std::string& text)
{
    static const char kBlanks[] = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(kBlanks);
    // Blank or empty text ends here, because substr throws when its start is npos.
    if (first == std::string::npos) return {};
    std::string id = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
    for (char& c : id)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    return id;
}

std::string DeviceIdentity::generate()
{
    std::random_device source;
    static const char kDigits[] = "0123456789abcdef";
    std::string id;
    id.reserve(kIdLength);
    while (id.size() < kIdLength) {
        unsigned value = source();
        // Each draw gives up to eight digits, lowest nibble first: 0x1234abcd adds "dcba4321", so
        // four 32-bit draws fill the id.
        for (int nibble = 0; nibble < 8 && id.size() < kIdLength; ++nibble, value >>= 4) id += kDigits[value & 0xF];
    }
    return id;
}

std::string DeviceIdentity::loadOrCreate(const std::string& dataFolder)
{
    const std::string path = joinPath(dataFolder, kFileName);
    {
        std::ifstream in(path, std::ios::binary);
        if (in.is_open()) {
            std::string firstLine;
            std::getline(in, firstLine);
            const std::string id = normalised(firstLine);
            if (isWellFormed(id)) return id;
            const std::string aside = engine::FileUtils::asidePath(path);
            if (std::rename(path.c_str(), aside.c_str()) != 0) {
                // Replacing it would lose the device's only proof; this run goes without.
                engine::log("device id: %s holds no valid id and cannot be kept aside; using a new id for this run",
                            path.c_str());
                return generate();
            }
            engine::log("device id: %s holds no valid id; kept as %s, making a new one", path.c_str(), aside.c_str());
        }
    }
    std::string id = generate();
    if (!writeAtomically(path, id))
        engine::log("device id: cannot write %s; this run's id will not be kept", path.c_str());
    return id;
}

}  // namespace desktop
