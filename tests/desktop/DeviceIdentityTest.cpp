#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "host/desktop/DeviceIdentity.h"
#include "tests/support/TempDir.h"

using desktop::DeviceIdentity;

TEST(DeviceIdentityTest, MadeOnceAndKeptAcrossRuns)
{
    supporttest::TempDir data;
    const std::string first = DeviceIdentity::loadOrCreate(data.path());
    EXPECT_TRUE(DeviceIdentity::isWellFormed(first)) << first;
    EXPECT_EQ(DeviceIdentity::loadOrCreate(data.path()), first);
    EXPECT_EQ(DeviceIdentity::loadOrCreate(data.path() + "/"), first);

    supporttest::TempDir otherMachine;
    EXPECT_NE(DeviceIdentity::loadOrCreate(otherMachine.path()), first);
}

TEST(DeviceIdentityTest, ADamagedFileIsReplacedAndAnUnwritableFolderStillGivesAnId)
{
    supporttest::TempDir data;
    for (const char* damaged :
         {"", "not-an-id", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcde"}) {
        SCOPED_TRACE(damaged);
        data.write(DeviceIdentity::kFileName, damaged);
        const std::string id = DeviceIdentity::loadOrCreate(data.path());
        EXPECT_TRUE(DeviceIdentity::isWellFormed(id));
        EXPECT_EQ(DeviceIdentity::loadOrCreate(data.path()), id) << "the replacement is kept";
    }

    const std::string missing = data.file("no/such/folder");
    EXPECT_TRUE(DeviceIdentity::isWellFormed(DeviceIdentity::loadOrCreate(missing)));
}
