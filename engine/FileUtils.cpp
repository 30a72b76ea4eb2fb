/*
 * Turns file names into paths of existing files, reads those files whole, and keeps the user's
 * data folder. Lookups go from isFileExist and the read calls through fullPathForFilename, which
 * takes the mutex, into findLocked, which expects it to be held. The root, the search paths and
 * the data folder sit behind that one mutex; it is not recursive, so code that holds it must not
 * call a method that locks it again. Reading starts after the lock is dropped, on a copied path.
 */
#include "engine/FileUtils.h"

#include "engine/Log.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

// An empty path stays empty instead of becoming "/", so an empty root means the working directory
// and not the top of the file system.
std::string withSlash(std::string path)
{
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string defaultWritablePath()
{
    // A variable that is set but empty counts as unset, and the next candidate is tried.
    if (const char* dir = std::getenv("ZIPAI_DATA_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return withSlash(xdg) + "zipai";
    if (const char* home = std::getenv("HOME"); home && *home) return withSlash(home) + ".local/share/zipai";
    return "./zipai-data";
}

}  // namespace

FileUtils& FileUtils::instance()
{
    static FileUtils utils;
    return utils;
}

FileUtils::FileUtils()
#ifdef ZIPAI_ASSET_DIR
    : m_root(withSlash(ZIPAI_ASSET_DIR))
#endif
{
}

void FileUtils::setResourceRoot(const std::string& root)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_root = withSlash(root);
}

std::string FileUtils::resourceRoot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_root;
}

void FileUtils::addSearchPath(const std::string& path)
{
    if (path.empty()) return;
    if (path.front() != '/' && !isSafeRelativeName(path)) {
        log("FileUtils: refused search path \"%s\": it leaves the resource root", path.c_str());
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // The slash is added before comparing, so "fx" and "fx/" are one entry; a repeat keeps its
    // first place in the order.
    const std::string entry = withSlash(path);
    for (const std::string& existing : m_searchPaths)
        if (existing == entry) return;
    m_searchPaths.push_back(entry);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    {
        // Held for the clearing only: addSearchPath locks the same mutex for each entry in the
        // loop below.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_searchPaths.clear();
    }
    for (const std::string& path : paths) addSearchPath(path);
}

std::vector<std::string> FileUtils::searchPaths() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_searchPaths;
}

std::string FileUtils::besideFile(const std::string& file, const std::string& name)
{
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos || name.empty() || name.front() == '/') return name;
    return file.substr(0, slash + 1) + name;
}

// Walks the name one component at a time, so only a whole ".." is refused: "a/../b" fails at its
// second component, while "a..b" and "..x/y" pass.
bool FileUtils::isSafeRelativeName(const std::string& name)
{
    if (name.empty() || name.front() == '/') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// The caller holds m_mutex. The first match wins, so a file under the root hides one of the same
// name in a search path.
std::string FileUtils::findLocked(const std::string& name) const
{
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    if (!isSafeRelativeName(name)) {
        log("FileUtils: refused file name \"%s\": it leaves the resource folders", name.c_str());
        return {};
    }
    if (isRegularFile(m_root + name)) return m_root + name;
    for (const std::string& path : m_searchPaths) {
        const std::string base = path.front() == '/' ? path : m_root + path;
        if (isRegularFile(base + name)) return base + name;
    }
    return {};
}

std::string FileUtils::fullPathForFilename(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return findLocked(name);
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

// A file that exists but is empty gives an empty vector; nullopt means it was not found or could
// not be read.
std::optional<std::vector<unsigned char>> FileUtils::readBytes(const std::string& name) const
{
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("FileUtils: cannot open \"%s\": %s", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        log("FileUtils: cannot read \"%s\"", path.c_str());
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> FileUtils::readString(const std::string& name) const
{
    auto bytes = readBytes(name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::string FileUtils::asidePath(const std::string& path)
{
    // Eight digits, a dash and six digits make 15 characters plus the terminator, which fits in
    // 32.
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    std::string aside = path + ".corrupt-" + stamp;
    // Tries the bare stamp, then "-1", "-2" and so on until no entry has that name. Nothing is
    // created here.
    for (int n = 1; ::access(aside.c_str(), F_OK) == 0; ++n)
        aside = path + ".corrupt-" + stamp + "-" + std::to_string(n);
    return aside;
}

bool FileUtils::createDirectories(const std::string& path)
{
    if (path.empty()) return false;
    std::string partial;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        partial = path.substr(0, end);
        // For "/a/b" the prefixes are "", "/a" and "/a/b"; the empty one before the leading slash
        // is skipped. EEXIST is accepted whatever the entry is, so the stat after the loop is what
        // tells a folder from a file. New folders are open to their owner only.
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        start = end + 1;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FileUtils::writablePath()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Chosen from the environment on first use and then kept; setting an empty writable path
    // brings this choice back.
    if (m_writablePath.empty()) m_writablePath = withSlash(defaultWritablePath());
    // Repeated on each call, so a folder deleted while the program runs is made again.
    if (!createDirectories(m_writablePath)) {
        log("FileUtils: cannot create the data folder \"%s\": %s", m_writablePath.c_str(), std::strerror(errno));
        return {};
    }
    return m_writablePath;
}

void FileUtils::setWritablePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writablePath = withSlash(path);
}

}  // namespace engine
