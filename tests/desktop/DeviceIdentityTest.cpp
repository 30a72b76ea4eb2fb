/*
 * Checks how the device id is kept in a file of a data folder: made once, then read back by later
 * calls. The cases work in temporary folders, plant a file where needed, call loadOrCreate, and
 * look at the returned id and the files left behind. Content that still yields an id produces no
 * side file, while unusable content is kept under another name and a new id takes its place.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "host/desktop/DeviceIdentity.h"
#include "tests/support/TempDir.h"

using desktop::DeviceIdentity;

namespace {

// The files kept aside in `data`, by name.
std::vector<std::string> asideFiles(const supporttest::TempDir& data)
{
    std::vector<std::string> names;
    if (DIR* folder = opendir(data.path().c_str())) {
        while (const dirent* entry = readdir(folder))
            if (std::string(entry->d_name).rfind(std::string(DeviceIdentity::kFileName) + ".corrupt-", 0) == 0)
                names.push_back(entry->d_name);
        closedir(folder);
    }
    return names;
}

std::string fileText(const std::string& path)
{
    // Binary mode keeps line ends as stored, so the comparison is byte for byte.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(DeviceIdentityTest, MadeOnceAndKeptAcrossRuns)
{
    supporttest::TempDir data;
    const std::string first = DeviceIdentity::loadOrCreate(data.path());
    EXPECT_TRUE(DeviceIdentity::isWellFormed(first)) << first;
    EXPECT_EQ(DeviceIdentity::loadOrCreate(data.path()), first);
    // A trailing slash must lead to the same file, not to a second id.
    EXPECT_EQ(DeviceIdentity::loadOrCreate(data.path() + "/"), first);

    supporttest::TempDir otherMachine;
    EXPECT_NE(DeviceIdentity::loadOrCreate(otherMachine.path()), first);
}

// The id is the device's only proof for a password recovery: a file that was merely touched
// (a line end from another system, upper-case digits, blanks) still gives the same id.
TEST(DeviceIdentityTest, AStoredIdIsReadThroughLineEndsCaseAndBlanks)
{
    const std::string id = "0123456789abcdef0123456789abcdef";
    const std::string stored[] = {id + "\r\n", "0123456789ABCDEF0123456789ABCDEF\n", "  " + id + "\t \n", id,
                                  id + "\nwritten by something else\n"};
    for (const std::string& text : stored) {
        SCOPED_TRACE(text);
        supporttest::TempDir data;
        data.write(DeviceIdentity::kFileName, text);
        EXPECT_EQ(DeviceIdentity::loadOrCreate(data.path()), id);
        EXPECT_EQ(asideFiles(data), std::vector<std::string>{});
    }
}

TEST(DeviceIdentityTest, AFileHoldingNoIdIsKeptAsideAndAnUnwritableFolderStillGivesAnId)
{
    // The bad contents are an empty file, plain words, 31 hex digits, and 32 characters whose last
    // one, g, is no hex digit.
    for (const char* damaged :
         {"", "not-an-id", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdeg"}) {
        SCOPED_TRACE(damaged);
        supporttest::TempDir data;
        data.write(DeviceIdentity::kFileName, damaged);
        const std::string id = DeviceIdentity::loadOrCreate(data.path());
        EXPECT_TRUE(DeviceIdentity::isWellFormed(id));
        EXPECT_EQ(DeviceIdentity::loadOrCreate(data.path()), id) << "the replacement is kept";
        const std::vector<std::string> aside = asideFiles(data);
        // Still one side file after two calls, so the second call accepted the replacement and set
        // nothing aside.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fileText(data.file(aside[0])), damaged);
    }

    supporttest::TempDir data;
    // The parent folders do not exist. Only a well-formed id is asked for here, not the same one
    // on a second call.
    const std::string missing = data.file("no/such/folder");
    EXPECT_TRUE(DeviceIdentity::isWellFormed(DeviceIdentity::loadOrCreate(missing)));
}
