/*
 * Checks path clean-up and splitting on plain text, without needing the paths to exist. Both
 * accept either slash, but normalizing turns backslashes into forward slashes while splitting
 * leaves those inside the directory alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/AnsIO.h"
#include "foundation/AnsPath.h"

namespace {

using ans::AnsPath;

TEST(AnsPathNormalize, ResolvesSeparatorsDotsAndParents)
{
    struct Case {
        std::string path, expected;
    };
    // A parent step removes the name before it, or stays when there is none: a/../../x gives ../x.
    // A leading slash is dropped and a single dot is kept, so /a/./b/.. becomes a/. here.
    const Case cases[] = {
        {"a\\b//c/../d/", "a/b/d/"},
        {"../x", "../x"},
        {"/a/./b/..", "a/."},
        {"a////b", "a/b"},
        {"a/b/../../c", "c"},
        {"a/..", ""},
        {"../../x", "../../x"},
        {"a/../../x", "../x"},
        {"xml\\text.xml", "xml/text.xml"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The const reference picks the overload that returns a result; the plain string below
        // picks the one that edits in place.
        const std::string& path = c.path;
        EXPECT_EQ(AnsPath::normalizePath(path), c.expected) << '"' << c.path << '"';
        std::string inPlace = c.path;
        AnsPath::normalizePath(inPlace);
        EXPECT_EQ(inPlace, c.expected);
    }
}

TEST(AnsPathSplit, DirectoryAndNameAtTheLastSeparator)
{
    struct Case {
        std::string path, directory, name;
    };
    const Case cases[] = {
        {"a/b/c.png", "a/b", "c.png"}, {"a\\b/c", "a\\b", "c"}, {"a/b\\c", "a/b", "c"},
        {"c.png", "", "c.png"},        {"dir/", "dir", ""},
    };
    for (const Case& c : cases) {
        std::string directory = "old", name = "old";
        AnsPath::split(directory, name, c.path);
        EXPECT_EQ(directory, c.directory) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }

    // An empty path leaves both strings untouched, whereas the buffer form below empties its
    // outputs.
    std::string directory = "kept", name = "kept";
    AnsPath::split(directory, name, "");
    EXPECT_EQ(directory, "kept");
    EXPECT_EQ(name, "kept");
}

TEST(AnsPathSplit, BufferFormIsBoundedAndEmptiesOnEmptyPath)
{
    // The sizes include the terminator, so 4 and 5 bytes hold three and four characters.
    char directory[4], name[5];
    AnsPath::split(directory, sizeof directory, name, sizeof name, "long/dir/picture.png");
    EXPECT_STREQ(directory, "lon");
    EXPECT_STREQ(name, "pict");
    AnsPath::split(directory, sizeof directory, name, sizeof name, "");
    EXPECT_STREQ(directory, "");
    EXPECT_STREQ(name, "");
}

TEST(AnsIO, MkpathCreatesNothingAndSucceeds) { EXPECT_EQ(ans::AnsIO::mkpath("/nonexistent/zipai/never", 0755), 1); }

}  // namespace
