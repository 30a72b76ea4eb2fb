// The replay file byte by byte: its header and entries as laid out, a hand read back as it
// was written, and every kind of bad file refused with its reason.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/ReplayEntries.h"
#include "tests/support/TempDir.h"
#include "tov/ReplayFile.h"

namespace {

using Bytes = std::vector<uint8_t>;
using replaytest::message;

// Fills the user record with marker values that tests can look for in the file. The negative gold
// makes a reader that loses the sign fail the round trip, and the name is multi-byte text. The
// code and payload keep their defaults, since a player entry carries the user record instead.
ReplayEntry player(ReplayEntryKind kind, uint32_t milliseconds, uint32_t userId, uint16_t chair)
{
    ReplayEntry entry;
    entry.kind = kind;
    entry.milliseconds = milliseconds;
    entry.user.dwUserID = userId;
    entry.user.wChairID = chair;
    entry.user.wTableID = 4;
    entry.user.cbGender = 1;
    entry.user.lGold = -5;
    entry.user.cbUserStatus = 2;
    std::strcpy(entry.user.szName, "玩家");
    return entry;
}

// Mixes player records, messages and a request so that one round trip crosses several entry
// layouts. The 264-byte payload (0x0108) needs both bytes of the 16-bit length. The last entry's
// time, 0x100, is earlier than the one before it, so reading back also shows that times need not
// ascend.
ReplayHand sampleHand()
{
    ReplayHand hand;
    hand.startedSeconds = 0x01020304;
    hand.entries.push_back(player(ReplayEntryKind::LocalPlayer, 0, 77, 1));
    hand.entries.push_back(player(ReplayEntryKind::SeatedPlayer, 5, 78, 2));
    hand.entries.push_back(message(ReplayEntryKind::SceneMessage, 10, 100, Bytes(264, 0xAB)));
    hand.entries.push_back(message(ReplayEntryKind::GameMessage, 0x0A0B0C0D, 5005, {0x01, 0x00, 0x13}));
    hand.entries.push_back(message(ReplayEntryKind::Request, 0x100, 4003, {0x13}));
    return hand;
}

// Compares the whole struct bytewise, so bytes behind a string's terminator count too, not just
// the visible text.
bool sameUser(const tagUserData& a, const tagUserData& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectSameHand(const ReplayHand& a, const ReplayHand& b)
{
    EXPECT_EQ(a.startedSeconds, b.startedSeconds);
    // Stops this helper before the loop could index past the shorter list; the calling test still
    // carries on.
    ASSERT_EQ(a.entries.size(), b.entries.size());
    for (size_t i = 0; i < a.entries.size(); ++i) {
        EXPECT_EQ(a.entries[i].kind, b.entries[i].kind) << i;
        EXPECT_EQ(a.entries[i].milliseconds, b.entries[i].milliseconds) << i;
        EXPECT_EQ(a.entries[i].code, b.entries[i].code) << i;
        EXPECT_EQ(a.entries[i].payload, b.entries[i].payload) << i;
        EXPECT_TRUE(sameUser(a.entries[i].user, b.entries[i].user)) << i;
    }
}

// Reads four bytes, lowest first: 04 03 02 01 gives 0x01020304. The caller must make sure that at
// + 3 is inside the buffer. The top byte is widened to unsigned before its shift, because a value
// of 0x80 or more would not fit a signed int.
uint32_t u32At(const Bytes& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

TEST(ReplayFile, HeaderAndEntriesAsLaidOut)
{
    ReplayHand hand;
    hand.startedSeconds = 0x01020304;
    hand.entries.push_back(message(ReplayEntryKind::GameMessage, 0x0A0B0C0D, 5005, {0x01, 0x00, 0x13}));
    hand.entries.push_back(message(ReplayEntryKind::SceneMessage, 2, 100, {0xEE}));
    const Bytes bytes = writeReplay(hand);
    const Bytes expected = {
        'Z',  'P',  'R',  'P',  0x01, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01, 0x02, 0x00, 0x00, 0x00,  // header
        0x01, 0x0D, 0x0C, 0x0B, 0x0A, 0x8D, 0x13, 0x03, 0x00, 0x01, 0x00, 0x13,  // game message 5005
        0x02, 0x02, 0x00, 0x00, 0x00, 100,  0x01, 0x00, 0xEE,  // scene of status 100
    };
    // 16 header bytes, 12 for the game message and 9 for the scene make 37, and the checksum adds
    // 4. The game message has a two-byte code (5005 is 8D 13), the scene a single byte. A wrong
    // size must end the test here, as the next lines count back from the end.
    ASSERT_EQ(bytes.size(), expected.size() + 4);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end() - 4), expected);
    // FNV-1a of everything before the checksum.
    uint32_t hash = 2166136261u;
    for (uint8_t byte : expected) hash = (hash ^ byte) * 16777619u;
    EXPECT_EQ(u32At(bytes, expected.size()), hash);
}

TEST(ReplayFile, UserRecordFieldByField)
{
    ReplayHand hand;
    hand.entries.push_back(player(ReplayEntryKind::SeatedPlayer, 1, 0x11223344, 2));
    const Bytes bytes = writeReplay(hand);
    // Header, then kind and time (1 + 4), the user record and the checksum. No length field
    // precedes the record, so its 251 bytes are fixed.
    ASSERT_EQ(bytes.size(), 16u + 5 + 251 + 4);
    const size_t user = 16 + 5;
    EXPECT_EQ(bytes[16], 3);  // seated player
    EXPECT_EQ(u32At(bytes, user + 2), 0x11223344u);  // after the 16-bit face id
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[user + 22])), "玩家");  // the name's 32 bytes
    // One past the record's last byte. Counting back, status takes one byte, and chair and table
    // two each, so their low bytes are at -3 and -5.
    const size_t tail = user + 251;
    EXPECT_EQ(bytes[tail - 1], 2);  // status
    EXPECT_EQ(bytes[tail - 3], 2);  // chair, low byte
    EXPECT_EQ(bytes[tail - 5], 4);  // table, low byte
}

TEST(ReplayFile, ReadsBackWhatWasWritten)
{
    const ReplayHand hand = sampleHand();
    const Bytes bytes = writeReplay(hand);
    ReplayHand read;
    const ReplayReadResult result = readReplay(bytes.data(), bytes.size(), read);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_TRUE(result.message.empty());
    expectSameHand(hand, read);
    // Writing the read hand again must give identical bytes, which also covers anything the field
    // comparison leaves out.
    EXPECT_EQ(writeReplay(read), bytes);
}

TEST(ReplayFile, RefusesEveryCutAndEveryChangedByte)
{
    const Bytes bytes = writeReplay(sampleHand());
    ReplayHand untouched;
    untouched.startedSeconds = 99;
    for (size_t length = 0; length < bytes.size(); ++length) {
        const ReplayReadResult result = readReplay(bytes.data(), length, untouched);
        EXPECT_FALSE(result.ok()) << length;
        EXPECT_FALSE(result.message.empty()) << length;
        // Six bytes hold the mark and the 16-bit version. From there on the reader knows what file
        // it has and must say it is cut short; for shorter pieces only a refusal with some message
        // is required.
        if (length >= 6) { EXPECT_EQ(result.status, ReplayReadStatus::CutShort) << length << ": " << result.message; }
    }
    // From past the version, which has its own refusal.
    for (size_t at = 6; at < bytes.size(); ++at) {
        Bytes changed = bytes;
        // Flips one bit. Each FNV-1a step maps different hashes to different hashes, so a single
        // changed byte before the checksum always alters the result. The status is left open,
        // since a changed count or length can be refused for another reason.
        changed[at] ^= 0x40;
        const ReplayReadResult result = readReplay(changed.data(), changed.size(), untouched);
        EXPECT_FALSE(result.ok()) << at;
    }
    Bytes longer = bytes;
    longer.push_back(0);
    EXPECT_EQ(readReplay(longer.data(), longer.size(), untouched).status, ReplayReadStatus::Damaged);
    // A refused file leaves what the caller had.
    EXPECT_EQ(untouched.startedSeconds, 99u);
    EXPECT_TRUE(untouched.entries.empty());
}

TEST(ReplayFile, AnotherVersionIsNamed)
{
    Bytes bytes = writeReplay(sampleHand());
    // The low byte of the version. The checksum is not recomputed, so the expected status also
    // requires the version to be judged before the checksum.
    bytes[4] = 2;
    ReplayHand hand;
    const ReplayReadResult result = readReplay(bytes.data(), bytes.size(), hand);
    EXPECT_EQ(result.status, ReplayReadStatus::OtherVersion);
    EXPECT_EQ(result.version, 2);
    EXPECT_EQ(result.message, "The replay file is of version 2; this game reads version 1.");
}

TEST(ReplayFile, RandomBytesAreNoReplay)
{
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(7);
    Bytes noise(300);
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
    ReplayHand hand;
    const ReplayReadResult result = readReplay(noise.data(), noise.size(), hand);
    EXPECT_EQ(result.status, ReplayReadStatus::NotAReplay);
    EXPECT_EQ(result.message, "This is not a replay file.");
    // Random bytes behind a valid header are still refused.
    Bytes behindHeader = writeReplay(ReplayHand{});
    // An empty hand is 16 header bytes and 4 of checksum. Keeping 12 drops the entry count and the
    // checksum; a count of 3 follows, so the reader has to take the noise for entries.
    behindHeader.resize(12);
    behindHeader.insert(behindHeader.end(), {0x03, 0x00, 0x00, 0x00});
    behindHeader.insert(behindHeader.end(), noise.begin(), noise.end());
    EXPECT_FALSE(readReplay(behindHeader.data(), behindHeader.size(), hand).ok());
}

TEST(ReplayFile, SavedFileLoadsAndAMissingOneIsRefused)
{
    supporttest::TempDir folder;
    const std::string path = folder.path() + "/hand.zpr";
    std::string error;
    ASSERT_TRUE(saveReplayFile(path, sampleHand(), error)) << error;
    ReplayHand read;
    ASSERT_TRUE(loadReplayFile(path, read).ok());
    expectSameHand(sampleHand(), read);
    // No partial file may remain beside the finished one after a successful save.
    EXPECT_FALSE(std::ifstream(path + ".part").good());

    const ReplayReadResult missing = loadReplayFile(folder.path() + "/none.zpr", read);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.message, "The replay file cannot be opened.");
    // Saving does not create missing folders: it fails and fills in the error.
    EXPECT_FALSE(saveReplayFile(folder.path() + "/no/such/folder/hand.zpr", sampleHand(), error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
