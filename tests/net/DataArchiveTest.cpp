/*
 * Exercises the byte layer under the network messages. CDataArchive is a cursor over a caller's
 * buffer that moves whole transfers or nothing, CRecvPacketHelper walks fields that each carry a
 * size and type header, and ArchiveSink lets a protocol record write itself into an archive. The
 * cases sit at the limits: full buffers, null pointers, cut headers and records that do not fit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/DataArchive.h"
#include "net/RecvPacketHelper.h"
#include "protocol/LoginProtocol.h"

TEST(DataArchive, WritesUpToTheCapacityAndNotOneByteMore)
{
    std::uint8_t buffer[8] = {};
    CDataArchive archive(buffer, 8);
    const std::uint8_t bytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(archive.Write(bytes, 3), 1);
    EXPECT_EQ(archive.GetBufferOffset(), 3);
    // Five bytes are left, so a write of six is refused whole and the offset stays at 3. The write
    // of exactly five then fills the buffer.
    EXPECT_EQ(archive.Write(bytes, 6), 0);
    EXPECT_EQ(archive.GetBufferOffset(), 3);
    EXPECT_EQ(archive.Write(bytes, 5), 1);
    EXPECT_EQ(archive.GetLeftBufferLen(), 0);
    EXPECT_EQ(archive.Write(bytes, 1), 0);
    EXPECT_EQ(std::memcmp(buffer, "\x01\x02\x03\x01\x02\x03\x04\x05", 8), 0);
}

TEST(DataArchive, RefusesEmptyNullAndNegativeTransfers)
{
    std::uint8_t buffer[4] = {};
    CDataArchive archive(buffer, 4);
    std::uint8_t byte = 7;
    EXPECT_EQ(archive.Write(&byte, 0), 0);
    EXPECT_EQ(archive.Write(&byte, -1), 0);
    EXPECT_EQ(archive.Write(nullptr, 1), 0);
    EXPECT_EQ(archive.Read(nullptr, 1), 0);
    EXPECT_EQ(archive.GetBufferOffset(), 0);

    // A null buffer counts as having no room, whatever capacity is passed with it.
    CDataArchive empty(nullptr, 100);
    EXPECT_EQ(empty.GetLeftBufferLen(), 0);
    EXPECT_EQ(empty.Write(&byte, 1), 0);
    EXPECT_EQ(empty.GetBuffer(), nullptr);
}

TEST(DataArchive, ReadsBackWhatWasWrittenAfterSeeking)
{
    std::uint8_t buffer[6] = {};
    CDataArchive archive(buffer, 6);
    ASSERT_EQ(archive.Write("abcdef", 6), 1);
    // Seeking returns the offset before the move, here 6 after the write, and not the new one.
    EXPECT_EQ(archive.SeekTo(2), 6);
    EXPECT_EQ(archive.GetBuffer(), buffer + 2);
    // One byte longer than the read and zeroed, so the result is a terminated string.
    char out[5] = {};
    EXPECT_EQ(archive.Read(out, 4), 1);
    EXPECT_STREQ(out, "cdef");
    EXPECT_EQ(archive.Read(out, 1), 0);
}

TEST(DataArchive, SeeksOnlyWithinZeroToCapacity)
{
    std::uint8_t buffer[10] = {};
    CDataArchive archive(buffer, 10);
    struct Case {
        int delta;
        int result;
        int offsetAfter;
    };
    // Applied in order, starting from offset 0.
    const Case steps[] = {{4, 0, 4}, {-5, -1, 4}, {6, 4, 10}, {1, -1, 10}, {-10, 10, 0}, {2147483647, -1, 0}};
    for (const Case& step : steps) {
        EXPECT_EQ(archive.Seek(step.delta), step.result) << step.delta;
        EXPECT_EQ(archive.GetBufferOffset(), step.offsetAfter) << step.delta;
    }
    EXPECT_EQ(archive.SeekTo(-1), -1);
    EXPECT_EQ(archive.SeekTo(11), -1);
    EXPECT_EQ(archive.SeekTo(10), 0);
}

namespace {

std::vector<std::uint8_t> describedField(std::uint16_t type, const std::string& data)
{
    // The header is the size and then the type, each 16 bits with the low byte first. Type 301
    // with no data becomes 00 00 2D 01.
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(data.size()),
                                       static_cast<std::uint8_t>(data.size() >> 8), static_cast<std::uint8_t>(type),
                                       static_cast<std::uint8_t>(type >> 8)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

struct Field {
    std::uint16_t type;
    std::string data;
    // Lets EXPECT_EQ compare whole vectors of fields.
    bool operator==(const Field& other) const { return type == other.type && data == other.data; }
};

std::vector<Field> walk(const std::vector<std::uint8_t>& area)
{
    CRecvPacketHelper helper(area.data(), area.size());
    std::vector<Field> fields;
    for (;;) {
        tagDataDescribe describe;
        const std::uint8_t* data = helper.GetData(describe);
        // Type 0 stands both for the end mark and for an area that has run out. The pointer cannot
        // end the loop, because a field without data also returns null but has a type.
        if (describe.wDescType == 0) break;
        EXPECT_EQ(data == nullptr, describe.wDescSize == 0);
        fields.push_back({describe.wDescType, data ? std::string(data, data + describe.wDescSize) : std::string()});
    }
    return fields;
}

std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

TEST(RecvPacketHelper, WalksDescribedFieldsUntilTheEndMarkOrTheAreaRunsOut)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> area;
        std::vector<Field> expected;
    };
    const auto name = describedField(3, "player");
    const auto empty = describedField(301, "");
    const auto table = describedField(306, "t");
    auto truncated = describedField(9, "longer text");
    // The header still announces 11 bytes but only 10 follow, so the field must be dropped rather
    // than returned short.
    truncated.resize(truncated.size() - 1);
    // In the second case a valid field follows the end mark, to show that nothing after the mark
    // is read.
    const Case cases[] = {
        {"empty area", {}, {}},
        {"fields and end mark",
         concat({name, empty, table, describedField(0, ""), name}),
         {{3, "player"}, {301, ""}, {306, "t"}}},
        {"no end mark", concat({name, table}), {{3, "player"}, {306, "t"}}},
        {"field running past the end", concat({name, truncated}), {{3, "player"}}},
        {"header cut short", concat({name, {0x01, 0x00, 0x03}}), {{3, "player"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(c.area), c.expected) << c.name;
}

TEST(RecvPacketHelper, StaysAtTheEndOnceReached)
{
    const auto area = describedField(4, "abc");
    CRecvPacketHelper helper(area.data(), area.size());
    tagDataDescribe describe;
    ASSERT_NE(helper.GetData(describe), nullptr);
    for (int i = 0; i < 2; ++i) {
        // Filled with 99 so that the zeros checked below must have been written by this call. The
        // second pass shows that calling again at the end gives the same answer.
        describe.wDescSize = describe.wDescType = 99;
        EXPECT_EQ(helper.GetData(describe), nullptr);
        EXPECT_EQ(describe.wDescSize, 0);
        EXPECT_EQ(describe.wDescType, 0);
    }
}

TEST(ArchiveSink, ARequestWrittenThroughTheArchiveIsItsRecordsBytes)
{
    protocol::CMD_GP_Charge charge;
    charge.dwUserID = 1001;
    charge.dwKind = protocol::EXCHANGE_QQ_COIN;
    charge.szNumber = "12345";
    charge.szPassword = std::string(32, 'd');
    charge.cbTier = 2;

    std::uint8_t buffer[REQUEST_ARCHIVE_CAPACITY] = {};
    CDataArchive archive(buffer, sizeof buffer);
    ArchiveSink sink(archive);
    ASSERT_TRUE(protocol::writeRecord(charge, sink));
    EXPECT_EQ(archive.GetBufferOffset(), static_cast<int>(protocol::CMD_GP_Charge::kSize));
    // Writing through the sink and calling encode() must give the same bytes, so either way of
    // building a request can be used.
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + archive.GetBufferOffset()), charge.encode());
}

TEST(ArchiveSink, ARecordLargerThanTheArchiveIsRefused)
{
    struct Case {
        const char* name;
        int capacity;  // the charge request ends in padding (75..76) and has a field at 74
    };
    // The record is 77 bytes long. A capacity of 60 ends among the fields; 75 holds the last field
    // at 74 and lacks only the two padding bytes, which is refused as well.
    for (const Case& c : {Case{"field cut", 60}, Case{"padding cut", 75}}) {
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(c.capacity), 0);
        CDataArchive archive(buffer.data(), c.capacity);
        ArchiveSink sink(archive);
        EXPECT_FALSE(protocol::writeRecord(protocol::CMD_GP_Charge{}, sink)) << c.name;
        // Part of the record may already be written when it is refused, so only the upper bound of
        // the offset is checked.
        EXPECT_LE(archive.GetBufferOffset(), c.capacity) << c.name;
    }
}
