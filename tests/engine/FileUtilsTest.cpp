/*
 * Checks how file names are looked up: in the resource root, then in the search paths in the order
 * they were added, with names that climb out of a folder refused. FileUtils is a shared instance,
 * so the fixture saves its root and search paths and restores them afterwards. The last test
 * covers the writable folder and needs no fixture.
 */
#include "tests/support/TempDir.h"

#include "engine/FileUtils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace engine;
using supporttest::TempDir;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedRoot = files.resourceRoot();
        m_savedPaths = files.searchPaths();
        ::mkdir(root.file("music").c_str(), 0700);
        // a.txt exists in both places with different text, so the text read back tells which copy
        // was found.
        root.write("a.txt", "root");
        root.write("music/a.txt", "music");
        root.write("music/b.txt", "music-b");
        other.write("c.txt", "absolute");
        files.setResourceRoot(root.path());
        files.setSearchPaths({});
    }
    void TearDown() override
    {
        files.setResourceRoot(m_savedRoot);
        files.setSearchPaths(m_savedPaths);
    }

    FileUtils& files = FileUtils::instance();
    TempDir root, other;
    std::string m_savedRoot;
    std::vector<std::string> m_savedPaths;
};

TEST_F(FileUtilsTest, RootFirstThenSearchPathsInOrder)
{
    // b.txt lies only in music, so it cannot be found until that folder is a search path.
    EXPECT_EQ(files.fullPathForFilename("b.txt"), "");
    files.addSearchPath("music");
    files.addSearchPath(other.path());
    EXPECT_EQ(*files.readString("a.txt"), "root");
    EXPECT_EQ(*files.readString("b.txt"), "music-b");
    EXPECT_EQ(*files.readString("c.txt"), "absolute");
    EXPECT_EQ(files.fullPathForFilename("c.txt"), other.file("c.txt"));
    // An absolute name is used directly.
    EXPECT_EQ(*files.readString(other.file("c.txt")), "absolute");
    EXPECT_FALSE(files.readBytes("missing.txt").has_value());
    EXPECT_FALSE(files.isFileExist("music"));  // a folder is not a file
}

TEST_F(FileUtilsTest, NamesThatClimbOutAreRefused)
{
    files.addSearchPath("music");
    // Goes up from the root and down into the other temporary folder by its last path part.
    const std::string outside = "../" + other.path().substr(other.path().rfind('/') + 1) + "/c.txt";
    // The name music/../a.txt would end up inside the root, yet it is refused too: a part that is
    // exactly ".." is enough.
    for (const std::string& name : {outside, std::string("music/../a.txt"), std::string(".."), std::string("x/..")}) {
        EXPECT_FALSE(FileUtils::isSafeRelativeName(name)) << name;
        EXPECT_EQ(files.fullPathForFilename(name), "") << name;
    }
    // Here the dots only begin a longer file name.
    EXPECT_TRUE(FileUtils::isSafeRelativeName("music/..a.txt"));
    // A climbing search path is dropped silently, leaving just music.
    files.addSearchPath("../");
    EXPECT_EQ(files.searchPaths().size(), 1u);
}

TEST(FileUtilsWritable, ExplicitFolderIsCreatedOnDemand)
{
    TempDir dir;
    FileUtils& files = FileUtils::instance();
    files.setWritablePath(dir.file("deep/data"));
    const std::string path = files.writablePath();
    // The path comes back with a slash added, and both missing levels exist by then.
    EXPECT_EQ(path, dir.file("deep/data") + "/");
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

}  // namespace
