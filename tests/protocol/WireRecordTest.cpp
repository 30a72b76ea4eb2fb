// The field lists of the wire records against the sizes the records declare, and the rules
// the generic reading and writing streams apply to every record.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "protocol/GameProtocol.h"
#include "protocol/LoginProtocol.h"
#include "protocol/RoomProtocol.h"
#include "protocol/WireRecord.h"

using namespace protocol;

namespace {

// True when Probe<Record> is a valid type. It lets one check function serve records that offer
// different members, instead of failing to compile on a missing one.
template <class Record, template <class> class Probe>
constexpr bool declares = wire_detail::Declares<Record, Probe>::value;
// Valid only if encode() can be called on a const Record, so it serves as a probe for records
// without one.
template <class Record>
using EncodeOf = decltype(std::declval<const Record&>().encode());

// Every record and list entry of the protocol. A new record is added here once.
template <class... Records>
struct RecordList {
};
using AllRecords = RecordList<
    // login server
    CMD_GP_LogonByAccounts, CMD_GP_RegisterAccounts, CMD_GP_FindPassword, CMD_GP_GetConfig, CMD_GP_Config,
    CMD_GP_LogonSuccess, CMD_GP_LogonError, CMD_GP_FindPasswordResult, CMD_GP_UserList, CMD_GP_Notice, tagGameServer,
    CMD_GP_UserLevelResult, CMD_GP_RegistGameKind, CMD_GP_UserIDRequest, CMD_GP_DebrisInfo, tagExchangeRecord,
    CMD_GP_ExchangeHistory, CMD_GP_ExchangeDebrisResult, CMD_GP_BindPhone, CMD_GP_GoldResult, CMD_GP_ScoreGift,
    CMD_GP_Charge, CMD_GP_ChargeResult,
    // game server: room
    CMD_GR_LogonUserID, CMD_GR_UserQueue, CMD_GR_UserStatus, CMD_GR_UserCome, CMD_GR_UserScore, CMD_GR_FragmentInfo,
    CMD_GR_GiftBoxWon, CMD_GR_OpenGiftBoxOk, CMD_GR_OpenGiftBoxFail, CMD_GR_DayGoldGet, CMD_GR_SystemMessage,
    CMD_GF_GameStatus, CMD_GF_StartSignal,
    // game server: the hand
    CMD_S_CellScore, CMD_S_GameStart, CMD_S_UserActionCard, CMD_S_UserPengCard, CMD_S_UserChiCard, CMD_S_OutCard,
    CMD_S_SendCard, CMD_S_OutCardNotify, CMD_S_OperateNotify, CMD_S_SuppleCard, CMD_S_DealFirstCard, CMD_S_GameEnd,
    CMD_C_OperateCard, CMD_C_OutCard, CMD_S_StatusFree, CMD_S_StatusPlay, CMD_GF_EXPRESSION, CMD_S_Task>;

// Runs one record through measuring, writing and reading and compares the three with the size
// constants it declares. The name only labels failures.
template <class Record>
void expectFieldsMatchDeclaredSize(const char* name)
{
    // Walks the field list without any payload; the result holds the total size and the size of
    // the fixed part.
    const WireMeasure measure = measureRecord<Record>();
    EXPECT_TRUE(measure.ok()) << name << ": a padTo() lies before the fields that precede it";
    if constexpr (declares<Record, wire_detail::SizeOf>) { EXPECT_EQ(measure.size(), Record::kSize) << name; }
    if constexpr (declares<Record, wire_detail::FixedSizeOf>) {
        EXPECT_EQ(measure.fixedSize(), Record::kFixedSize) << name;
    }
    // Without this a record with neither constant would skip both size checks above and pass
    // unnoticed; now it does not compile.
    static_assert(declares<Record, wire_detail::SizeOf> || declares<Record, wire_detail::FixedSizeOf>,
                  "a record declares its size");
    // A record may accept payloads shorter than its full size, but the minimum must not exceed
    // that size.
    if constexpr (declares<Record, wire_detail::SizeOf> && declares<Record, wire_detail::MinSizeOf>) {
        EXPECT_LE(Record::kMinSize, Record::kSize) << name;
    }

    // What the writer produces is what was measured, and the reader takes it back.
    const Record record{};
    // The record is value-initialised, so this round trip covers sizes and acceptance; the values
    // at their offsets are checked in ProtocolRecordsTest.
    ByteWriter sink;
    EXPECT_TRUE(writeRecord(record, sink)) << name;
    const std::vector<uint8_t> bytes = sink.take();
    EXPECT_EQ(bytes.size(), measure.size()) << name;
    Record back{};
    EXPECT_TRUE(decodeRecord(bytes.data(), bytes.size(), back)) << name;
    // Records without encode() skip this. For the rest it shows that their own encode() gives the
    // same bytes as the generic writer.
    if constexpr (declares<Record, EncodeOf>) { EXPECT_EQ(record.encode(), bytes) << name; }
}

// The argument is an empty tag that only carries the type list. The fold calls the check once per
// record, in list order, and typeid supplies the label for each.
template <class... Records>
void expectAll(RecordList<Records...>)
{
    (expectFieldsMatchDeclaredSize<Records>(typeid(Records).name()), ...);
}

// An 8-byte record (0: first value; 4: second value) whose field list gained a byte. With
// padding after it the padding betrays it; without, only the size check does.
template <bool kPadded>
struct OneByteTooMany {
    // The layout promised to the client, while the fields below add up to 4 + 1 + 4 = 9.
    static constexpr size_t kSize = 8;
    uint32_t dwFirst = 0;
    uint8_t cbExtra = 0;
    uint32_t dwSecond = 0;
    template <class S>
    void fields(S& s)
    {
        s.u32(dwFirst);
        s.u8(cbExtra);
        // Five bytes are already placed here, so padding to 4 would mean moving backwards, and
        // that is what marks the list as broken.
        if constexpr (kPadded) s.padTo(4);
        s.u32(dwSecond);
    }
};

}  // namespace

// A record missing from AllRecords is not checked here.
TEST(WireRecord, EveryFieldListMatchesTheSizeItsRecordDeclares) { expectAll(AllRecords{}); }

TEST(WireRecord, MeasuringCatchesAFieldListThatLeftItsLayout)
{
    // dwFirst and cbExtra reach offset 5, past the padTo(4) that follows, so ok() turns false.
    const WireMeasure padded = measureRecord<OneByteTooMany<true>>();
    EXPECT_FALSE(padded.ok());
    ByteWriter sink;
    EXPECT_FALSE(writeRecord(OneByteTooMany<true>{}, sink)) << "the writer refuses it too";

    const WireMeasure unpadded = measureRecord<OneByteTooMany<false>>();
    // With no padding there is no position to contradict, so the walk itself looks fine; comparing
    // 9 with the declared 8 is what reveals the extra byte.
    EXPECT_TRUE(unpadded.ok());
    EXPECT_EQ(unpadded.size(), 9u) << "what the size check is there for";
}

TEST(WireRecord, LengthRulesAreCheckedBeforeAnyFieldIsRead)
{
    struct Case {
        const char* name;
        // A plain function pointer, so that decoders of different record types fit in one table.
        bool (*decode)(const std::vector<uint8_t>&);
        size_t size;
        bool accepted;
    };
    // The argument is used for its type alone. The inner lambda captures nothing, and the unary
    // plus turns it into the function pointer that Case stores.
    auto with = [](auto record) {
        using Record = decltype(record);
        return +[](const std::vector<uint8_t>& bytes) {
            Record out;
            return Record::decode(bytes.data(), bytes.size(), out);
        };
    };
    // The length rule differs by record. CMD_S_OutCard is written as four bytes with the card in
    // the third, so 3 bytes lose only padding and 2 lose the card. A system message of 4 bytes has
    // a length word of 0 that agrees with its empty text, yet it is refused.
    const Case cases[] = {
        {"exact: one byte short", with(CMD_GP_BindPhone{}), 67, false},
        {"exact: one byte long", with(CMD_GP_BindPhone{}), 69, false},
        {"exact", with(CMD_GP_BindPhone{}), 68, true},
        {"at least: the declared size", with(CMD_GP_Config{}), 172, true},
        {"at least: longer", with(CMD_GP_Config{}), 400, true},
        {"at least: shorter", with(CMD_GP_Config{}), 171, false},
        {"short payload ending in the padding", with(CMD_S_OutCard{}), 3, true},
        {"short payload ending in a field", with(CMD_S_OutCard{}), 2, false},
        {"cell score of 17 bytes", with(CMD_S_CellScore{}), 17, true},
        {"cell score of 16 bytes", with(CMD_S_CellScore{}), 16, false},
        {"error with its code alone", with(CMD_GP_LogonError{}), 4, true},
        {"system message with no text", with(CMD_GR_SystemMessage{}), 4, false},
        {"login reply with its fixed part alone", with(CMD_GP_LogonSuccess{}), 228, true},
        {"login reply cut inside its fixed part", with(CMD_GP_LogonSuccess{}), 227, false},
    };
    // The payloads are all zeros, so within a record only the length varies from case to case.
    for (const Case& c : cases) EXPECT_EQ(c.decode(std::vector<uint8_t>(c.size, 0)), c.accepted) << c.name;
}

TEST(WireRecord, NestedRecordsCountTheirOffsetsFromTheirOwnStart)
{
    CMD_GP_ExchangeHistory history;
    history.records.resize(2);
    // The second entry is used because the first could not show whether offsets restart for each
    // entry.
    history.records[1].cbKind = HISTORY_QQ_COIN;
    history.records[1].lNumber = 77;
    const std::vector<uint8_t> bytes = history.encode();
    ASSERT_EQ(bytes.size(), CMD_GP_ExchangeHistory::kSize);
    // 8 + 32 = 40, so lNumber at 24 inside the entry is byte 64 of the message. Padding counted
    // from the start of the message would already lie behind the cursor here.
    const size_t second = 8 + tagExchangeRecord::kSize;
    EXPECT_EQ(bytes[second], HISTORY_QQ_COIN);
    EXPECT_EQ(bytes[second + 24], 77);

    std::vector<uint8_t> tooMany = bytes;
    // Only the count byte changes and the length stays right, so the refusal comes from the count
    // exceeding the number of entries the record can hold.
    tooMany[0] = EXCHANGE_HISTORY_MAX + 1;
    CMD_GP_ExchangeHistory refused;
    EXPECT_FALSE(CMD_GP_ExchangeHistory::decode(tooMany.data(), tooMany.size(), refused));
}

TEST(WireRecord, DescribedTailKeepsEveryFieldAsAnnouncedAndAReplacedFixedText)
{
    CMD_GP_LogonSuccess reply;
    reply.szTableText = "fixed";
    reply.szName = "name";
    std::vector<uint8_t> bytes = reply.encode();
    // The writer repeats the fixed table text as field 306; put a longer one after it.
    bytes.resize(bytes.size() - DESCRIBE_SIZE);  // drop the end mark
    // The new field goes where the end mark was and no new mark follows, so the walk has to finish
    // cleanly at the end of the data.
    ByteWriter longer;
    writeDescribedText(longer, DTP_TABLE_TEXT, std::string(40, 't'));
    bytes.insert(bytes.end(), longer.data().begin(), longer.data().end());

    CMD_GP_LogonSuccess back;
    ASSERT_TRUE(CMD_GP_LogonSuccess::decode(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.szTableText, std::string(40, 't')) << "the last field 306 replaces the fixed text";
    // The text of the fixed part stays available separately after szTableText has been replaced.
    EXPECT_EQ(back.szFixedTableText, "fixed");
    EXPECT_EQ(back.szName, "name");
    // Three fields from the writer and the one appended here; both 306 fields are kept, in the
    // order they arrived.
    ASSERT_EQ(back.described.size(), 4u);
    EXPECT_EQ(back.described[0].type, DTP_USER_NAME);
    EXPECT_EQ(back.described[0].size, 5) << "the announced size, terminator included";
    EXPECT_EQ(back.described[2].type, DTP_TABLE_TEXT);
    EXPECT_EQ(back.described[2].data, "fixed");
    // 40 characters and the terminator.
    EXPECT_EQ(back.described[3].size, 41);
}
