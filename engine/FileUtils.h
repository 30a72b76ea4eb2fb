#pragma once
// Finding and reading the application's files.
//
// A relative name is looked up under the resource root first, then under each search path in
// the order they were added (a relative search path lies under the root, an absolute one
// stands alone). A relative name may not climb out of the folder it is looked up in: a name
// with a ".." component is refused. An absolute name is used as given.
//
// The writable path is the user's data folder: $ZIPAI_DATA_DIR if set, else
// $XDG_DATA_HOME/zipai, else ~/.local/share/zipai. It is created when first asked for.
//
// Safe to use from worker threads (the loading screen decodes pictures on one).

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& instance();

    void setResourceRoot(const std::string& root);
    std::string resourceRoot() const;

    void addSearchPath(const std::string& path);
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> searchPaths() const;

    // The full path of an existing regular file, or an empty string when there is none.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;

    std::optional<std::vector<unsigned char>> readBytes(const std::string& name) const;
    std::optional<std::string> readString(const std::string& name) const;

    // Ends with '/'. Empty when the folder could not be created (logged).
    std::string writablePath();
    // For tests and hosts: an explicit data folder (created on demand like the default one).
    void setWritablePath(const std::string& path);

    // `name` as a file in the folder holding `file` ("fx/glow.plist", "dot.png" -> "fx/dot.png"):
    // files that name others (particle descriptions, sheets) mean them beside themselves.
    // `name` unchanged when it is absolute or `file` lies in no folder.
    static std::string besideFile(const std::string& file, const std::string& name);
    // True when `name` is relative and none of its components is "..".
    static bool isSafeRelativeName(const std::string& name);
    // Creates `path` and its missing parents; true when it exists as a folder afterwards.
    static bool createDirectories(const std::string& path);
    // A free name beside `path` under which a refused file is kept for a person to look at:
    // "<path>.corrupt-<UTC date-time>", with "-<n>" added when that exists already.
    static std::string asidePath(const std::string& path);

private:
    FileUtils();
    std::string findLocked(const std::string& name) const;

    mutable std::mutex m_mutex;
    std::string m_root;
    std::vector<std::string> m_searchPaths;
    std::string m_writablePath;
};

}  // namespace engine
