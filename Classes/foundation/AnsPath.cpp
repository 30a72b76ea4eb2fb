/*
 * Splits paths into directory and name, and reduces them to a regular form with "/" separators.
 * The work is done on standard strings with the AnsString helpers; the buffer version of split
 * only copies the results out, cut to size. No call looks at the file system, so ".." is resolved
 * purely by text.
 */
#include "foundation/AnsPath.h"

#include <cstring>
#include <vector>

#include "foundation/AnsString.h"

namespace ans {

namespace {

void copyBounded(char* buffer, std::size_t size, const std::string& text)
{
    if (!buffer || size == 0) return;
    const std::size_t count = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

}  // namespace

void AnsPath::split(std::string& directory, std::string& name, const std::string& path)
{
    if (path.empty()) return;
    // Matches either character of the joined set: "a/b\c.txt" gives "a/b" and "c.txt".
    const std::string::size_type last = path.find_last_of(PATH_SPLITTER + PATH_ANTI_SPLITTER);
    if (last == std::string::npos) {
        directory.clear();
        name = path;
        return;
    }
    directory = path.substr(0, last);
    name = path.substr(last + 1);
}

void AnsPath::split(char* directoryBuffer, std::size_t directorySize, char* nameBuffer, std::size_t nameSize,
                    const char* path)
{
    std::string directory;
    std::string name;
    split(directory, name, std::string(path ? path : ""));
    copyBounded(directoryBuffer, directorySize, directory);
    copyBounded(nameBuffer, nameSize, name);
}

std::string AnsPath::normalizePath(const std::string& path)
{
    std::string unified = AnsString::replace(path, PATH_ANTI_SPLITTER, PATH_SPLITTER);
    const std::string doubled = PATH_SPLITTER + PATH_SPLITTER;
    std::string::size_type previousLength;
    // One pass is not enough, as scanning resumes after each inserted separator: "////" becomes
    // "//" and only then "/".
    do {
        previousLength = unified.size();
        AnsString::replace(unified, doubled, PATH_SPLITTER);
    } while (unified.size() != previousLength);

    std::vector<std::string> pieces;
    AnsString::split(pieces, unified, PATH_SPLITTER);
    // split adds at least one piece for a non-empty delimiter, so back() is valid even for an
    // empty path.
    const bool endsWithSeparator = pieces.back().empty();

    std::vector<std::string> kept;
    // "a/b/../c/" keeps a and b, drops b at "..", then keeps c.
    for (const std::string& piece : pieces) {
        if (piece.empty()) continue;
        if (piece == ".." && !kept.empty() && kept.back() != "..") {
            kept.pop_back();
        } else {
            kept.push_back(piece);
        }
    }
    // The empty last piece makes join end with a separator, giving "a/c/".
    if (endsWithSeparator) kept.emplace_back();
    return AnsString::join(PATH_SPLITTER, kept.begin(), kept.end());
}

void AnsPath::normalizePath(std::string& path)
{
    // The const reference selects the overload that returns a string instead of this one.
    const std::string& unchanged = path;
    path = normalizePath(unchanged);
}

}  // namespace ans
