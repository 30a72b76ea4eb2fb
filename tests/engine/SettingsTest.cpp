/*
 * Exercises the settings store against real files in a temporary folder: values are written
 * through one store, then read back through another or compared with the raw file. The main rule
 * under test is that damaged or missing data gives the caller's default and never stops the store
 * from opening or being written again. Secrets depend on a second file holding the key, so their
 * tests look at both files.
 */
#include "tests/support/TempDir.h"

#include "engine/Log.h"
#include "engine/UserSettings.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <fstream>
#include <iterator>

using namespace engine;
using supporttest::TempDir;

namespace {

// Binary mode keeps the bytes as they are, so contents can be compared exactly. A file that can't
// be opened gives an empty string.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Skips names starting with a dot, which covers the folder's own entry and its parent's. The order
// is whatever the system returns, and an unreadable folder gives an empty list.
std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

TEST(SettingsTest, TypedValuesPersistAcrossAReopenWithDefaultsForTheRest)
{
    TempDir dir;
    {
        // The inner scope destroys this store before the next one opens, so the values read later
        // must come from disk.
        UserSettings store;
        ASSERT_TRUE(store.open(dir.path()));
        EXPECT_TRUE(store.setBoolForKey("RVX_SOUNDSTATE", false));
        EXPECT_TRUE(store.setIntegerForKey("tov_key", -42));
        // Markup characters, both kinds of quote and non-ASCII text show that escaping survives
        // the round trip.
        EXPECT_TRUE(store.setStringForKey("QM_ACCOUNT", "玩家<&\">'"));
    }
    UserSettings reopened;
    ASSERT_TRUE(reopened.open(dir.path()));
    EXPECT_FALSE(reopened.getBoolForKey("RVX_SOUNDSTATE", true));
    EXPECT_EQ(reopened.getIntegerForKey("tov_key"), -42);
    EXPECT_EQ(reopened.getStringForKey("QM_ACCOUNT"), "玩家<&\">'");
    // Missing keys and keys read as another type give the caller's default.
    EXPECT_TRUE(reopened.getBoolForKey("missing", true));
    EXPECT_EQ(reopened.getIntegerForKey("QM_ACCOUNT", 5), 5);
    EXPECT_EQ(reopened.getStringForKey("tov_key", "d"), "d");
    // Only the settings file itself is left behind: no temporary file survives a write.
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"UserSettings.xml"});
}

TEST(SettingsTest, SecretIsSealedAtRestAndKeyFileIsPrivate)
{
    TempDir dir;
    const std::string password = "hunter2-secret-password";
    {
        UserSettings store;
        ASSERT_TRUE(store.open(dir.path()));
        ASSERT_TRUE(store.setSecretForKey("QM_PASSWORD", password));
        EXPECT_EQ(store.getSecretForKey("QM_PASSWORD"), password);
    }
    const std::string file = slurp(dir.file("UserSettings.xml"));
    // The name of a secret stays readable in the file; only its value is sealed.
    EXPECT_NE(file.find("QM_PASSWORD"), std::string::npos);
    EXPECT_EQ(file.find(password), std::string::npos);
    EXPECT_EQ(file.find("hunter2"), std::string::npos);

    struct stat info {};
    ASSERT_EQ(::stat(dir.file("UserSettings.key").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);

    UserSettings reopened;
    ASSERT_TRUE(reopened.open(dir.path()));
    EXPECT_EQ(reopened.getSecretForKey("QM_PASSWORD"), password);
    // A fresh nonce per write: the same secret stored twice never looks the same.
    reopened.setSecretForKey("QM_PASSWORD", password);
    const std::string again = slurp(dir.file("UserSettings.xml"));
    EXPECT_NE(again, file);
}

TEST(SettingsTest, SecretWithALostKeyReadsAsDefaultWithOneLogLine)
{
    TempDir dir;
    UserSettings store;
    ASSERT_TRUE(store.open(dir.path()));
    ASSERT_TRUE(store.setSecretForKey("QM_PASSWORD", "abc123"));
    // Removed while the store is open, so the read below must notice the loss instead of relying
    // on a key kept in memory.
    ASSERT_EQ(::unlink(dir.file("UserSettings.key").c_str()), 0);

    // Created after the setup, so it counts only what the failed read logs.
    LogCapture capture;
    EXPECT_EQ(store.getSecretForKey("QM_PASSWORD", "fallback"), "fallback");
    EXPECT_EQ(capture.count("QM_PASSWORD"), 1u);

    // Storing again makes a new key and the value opens again.
    ASSERT_TRUE(store.setSecretForKey("QM_PASSWORD", "new"));
    EXPECT_EQ(store.getSecretForKey("QM_PASSWORD"), "new");
}

TEST(SettingsTest, CorruptFileGivesDefaultsLogsOnceAndIsKeptAside)
{
    // Three kinds of damage: XML cut short, text that isn't XML, and well-formed XML with the
    // wrong root element.
    const std::vector<std::string> damaged = {
        "<settings><entry key=\"a\" type=\"bool\">true</entry",  // cut off mid-write by an old writer
        "\x01\x02 not xml at all",
        "<other><entry key=\"a\" type=\"bool\">true</entry></other>",
    };
    for (const std::string& content : damaged) {
        TempDir dir;
        dir.write("UserSettings.xml", content);
        LogCapture capture;
        UserSettings store;
        ASSERT_TRUE(store.open(dir.path()));
        // Asking with both defaults proves that the answer is the caller's, not the stored true or
        // a fixed value. Two reads still leave one log line in total.
        EXPECT_TRUE(store.getBoolForKey("a", true));
        EXPECT_FALSE(store.getBoolForKey("a", false));
        EXPECT_EQ(capture.lines().size(), 1u) << content;

        std::string aside;
        for (const std::string& name : folderEntries(dir.path()))
            if (name.rfind("UserSettings.xml.corrupt-", 0) == 0) aside = name;
        ASSERT_FALSE(aside.empty()) << content;
        EXPECT_EQ(slurp(dir.file(aside)), content);

        // The next write makes a fresh file and leaves the kept copy alone.
        EXPECT_TRUE(store.setBoolForKey("a", false));
        EXPECT_EQ(slurp(dir.file(aside)), content);
        UserSettings reopened;
        reopened.open(dir.path());
        EXPECT_FALSE(reopened.getBoolForKey("a", true));
    }
}

TEST(SettingsTest, DamagedValuesInAValidFileFallBackToDefaults)
{
    TempDir dir;
    // Each bad entry fails alone: trailing letters after 12, a number beyond the 32-bit maximum of
    // 2147483647, a word that is no bool, a secret that can't be opened, an entry without a key.
    // The valid 7 at the end must still be read.
    dir.write("UserSettings.xml",
              "<settings>"
              "<entry key=\"n\" type=\"integer\">12abc</entry>"
              "<entry key=\"big\" type=\"integer\">99999999999</entry>"
              "<entry key=\"b\" type=\"bool\">maybe</entry>"
              "<entry key=\"s\" type=\"secret\">zz</entry>"
              "<entry type=\"string\">no key</entry>"
              "<entry key=\"ok\" type=\"integer\">7</entry>"
              "</settings>");
    UserSettings store;
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.getIntegerForKey("n", 3), 3);
    EXPECT_EQ(store.getIntegerForKey("big", 3), 3);
    EXPECT_TRUE(store.getBoolForKey("b", true));
    EXPECT_EQ(store.getSecretForKey("s", "d"), "d");
    EXPECT_EQ(store.getIntegerForKey("ok"), 7);
}

TEST(SettingsTest, UnwritableFolderReportsFailureAndKeepsTheValueInMemory)
{
    TempDir dir;
    const std::string folder = dir.file("data");
    UserSettings store;
    // Opening creates the missing folder. It must stay empty until the first write, or the rmdir
    // below would fail.
    ASSERT_TRUE(store.open(folder));
    // The folder vanishes under the store and a plain file takes its place.
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    // A plain file in the folder's place makes writes fail even for root, which removing
    // permissions would not.
    dir.write("data", "not a folder");
    // The result reports only whether the value was saved; the new value still replaces the old
    // one in memory.
    EXPECT_FALSE(store.setIntegerForKey("k", 1));
    EXPECT_EQ(store.getIntegerForKey("k"), 1);
}

}  // namespace
