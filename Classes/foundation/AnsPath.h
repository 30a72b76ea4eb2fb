#pragma once
// Path helpers. Both separators are accepted on input; "/" is the one produced.

#include <cstddef>
#include <string>

namespace ans {

class AnsPath {
public:
    static inline const std::string PATH_SPLITTER = "/";
    static inline const std::string PATH_ANTI_SPLITTER = "\\";

    // Splits at the last separator of either kind: `name` is what follows it, `directory`
    // what precedes it. Without a separator `directory` is "" and `name` the whole path. An
    // empty path leaves both outputs unchanged.
    static void split(std::string& directory, std::string& name, const std::string& path);
    // The same into bounded, always terminated buffers; an empty path empties both.
    static void split(char* directoryBuffer, std::size_t directorySize, char* nameBuffer, std::size_t nameSize,
                      const char* path);

    // Unifies separators, collapses repeated ones and resolves ".." against the pieces before
    // it. The result never starts with a separator and keeps a trailing one; "." pieces are
    // kept, and ".." pieces that cannot be resolved stay at the front ("../../x").
    static std::string normalizePath(const std::string& path);
    static void normalizePath(std::string& path);
};

}  // namespace ans
