// Wire records against the byte offsets the client reads them at.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

#include "protocol/ByteStream.h"
#include "protocol/DescribedFields.h"
#include "protocol/GameProtocol.h"
#include "protocol/LoginProtocol.h"
#include "protocol/RoomProtocol.h"

using namespace protocol;

namespace {

// Joins two bytes low byte first, the order the records use on the wire. There is no bounds check
// here or in the two helpers below, so a test asserts the size of the buffer before it reads
// offsets.
uint16_t u16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t u32At(const std::vector<uint8_t>& b, size_t at)
{
    // The top byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted
    // by 24 would not fit in a signed int.
    return static_cast<uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                 (static_cast<uint32_t>(b[at + 3]) << 24));
}
std::string textAt(const std::vector<uint8_t>& b, size_t at)
{
    // Reads up to the first zero byte, so it suits only fields that have a terminator. A field
    // filled to its full width would run on into the next one.
    return std::string(reinterpret_cast<const char*>(&b[at]));
}

}  // namespace

TEST(ByteStream, ReaderRefusesToRunPastItsEnd)
{
    const uint8_t bytes[] = {1, 2, 3};
    ByteReader r(bytes, sizeof bytes);
    // The bytes 1, 2 read low byte first give 0x0201.
    EXPECT_EQ(r.u16(), 0x0201);
    EXPECT_EQ(r.u32(), 0u);  // only one byte left
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0);  // a failed reader stays failed
    ByteReader seeker(bytes, sizeof bytes);
    // Offset 3 is the end of the three bytes and a legal position, with nothing left to read; 4
    // lies beyond it.
    EXPECT_TRUE(seeker.seek(3));
    EXPECT_FALSE(seeker.seek(4));
}

TEST(ByteStream, TextFieldsAreTruncatedAndTerminated)
{
    ByteWriter w;
    // Both calls write exactly four bytes. terminatedText gives up the last one for the zero, so
    // "abcdef" becomes "abc" and a zero, while fixedText uses all four and pads with zeros only
    // when the text is shorter.
    w.terminatedText("abcdef", 4);
    w.fixedText("abcdef", 4);
    w.fixedText("ab", 4);
    const std::vector<uint8_t> expected = {'a', 'b', 'c', 0, 'a', 'b', 'c', 'd', 'a', 'b', 0, 0};
    EXPECT_EQ(w.data(), expected);
    ByteReader r(w.data());
    // Each read consumes the whole width of four even when the text ends earlier, which keeps the
    // next field aligned.
    EXPECT_EQ(r.text(4), "abc");
    EXPECT_EQ(r.text(4), "abcd");  // a full field has no terminator
    EXPECT_EQ(r.text(4), "ab");
}

TEST(DescribedFields, WalkStopsAtEndMarkAndAtTruncatedField)
{
    ByteWriter w;
    writeDescribedText(w, DTP_USER_NAME, "bob");
    writeDescribedEnd(w);
    // Written behind the end mark on purpose: the walker must not reach it, although the bytes are
    // well formed.
    writeDescribedText(w, DTP_TABLE_TEXT, "after the end");
    ByteReader r(w.data());
    DescribedFieldWalker walker(r);
    DescribedField field;
    ASSERT_TRUE(walker.next(field));
    EXPECT_EQ(field.type, DTP_USER_NAME);
    EXPECT_EQ(field.data, "bob");
    EXPECT_FALSE(walker.next(field));

    // Size comes first, then type, both as two low-first bytes: size 10, type 3.
    const uint8_t truncated[] = {10, 0, 3, 0, 'x', 'y'};  // announces 10 bytes, carries 2
    ByteReader shortReader(truncated, sizeof truncated);
    DescribedFieldWalker shortWalker(shortReader);
    // A field that is cut short is not handed out in part; next() just reports that there is no
    // more.
    EXPECT_FALSE(shortWalker.next(field));
}

TEST(LoginRecords, RequestsSitAtTheirOffsets)
{
    CMD_GP_LogonByAccounts logon;
    logon.szAccounts = std::string(40, 'a');  // longer than the field: the first 32 travel
    logon.szPassword = std::string(32, 'f');
    auto b = logon.encode();
    ASSERT_EQ(b.size(), 76u);
    // The 3 here and the 3001 at offset 4 are defaults of the record, since the test sets neither.
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(u32At(b, 4), 3001u);
    // The account fills bytes 8 to 39 completely and the password follows at 40 with no zero
    // between them. textAt would return both joined, so the length is given explicitly.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[8]), 32), std::string(32, 'a'));
    EXPECT_EQ(textAt(b, 40), std::string(32, 'f'));
    CMD_GP_LogonByAccounts back;
    ASSERT_TRUE(CMD_GP_LogonByAccounts::decode(b.data(), b.size(), back));
    EXPECT_EQ(back.szAccounts, std::string(32, 'a'));
    // One byte less than the 76 of the record is already refused.
    EXPECT_FALSE(CMD_GP_LogonByAccounts::decode(b.data(), 75, back));

    CMD_GP_RegisterAccounts reg;
    reg.wFaceID = 23;
    reg.cbGender = 2;
    reg.szSpreader = "chan";
    reg.szAccounts = "guest1";
    // Exactly 32 characters, the longest text that still leaves room for a terminator in its
    // 33-byte field.
    reg.szPassword = "0123456789abcdef0123456789abcdef";
    reg.szMachineID = "device-7";
    b = reg.encode();
    ASSERT_EQ(b.size(), 172u);
    EXPECT_EQ(u16At(b, 0), 23);
    EXPECT_EQ(b[2], 2);
    EXPECT_EQ(textAt(b, 8), "chan");
    EXPECT_EQ(textAt(b, 40), "guest1");
    EXPECT_EQ(textAt(b, 72), reg.szPassword);
    // The password takes 33 bytes from 72, 32 characters and a zero, which puts the machine id at
    // the odd offset 105.
    EXPECT_EQ(textAt(b, 105), "device-7");

    CMD_GP_Charge charge;
    charge.dwUserID = 77;
    charge.dwKind = EXCHANGE_QQ_COIN;
    charge.szNumber = "12345";
    charge.szPassword = reg.szPassword;
    charge.cbTier = 3;
    b = charge.encode();
    ASSERT_EQ(b.size(), 76u);
    EXPECT_EQ(u32At(b, 0), 77u);
    EXPECT_EQ(u32At(b, 4), 2u);
    EXPECT_EQ(textAt(b, 8), "12345");
    EXPECT_EQ(textAt(b, 41), reg.szPassword);
    // Two 33-byte texts follow the two leading numbers: 8 + 33 = 41 for the password and 41 + 33 =
    // 74 for the tier. No padding is inserted between them.
    EXPECT_EQ(b[74], 3);
}

TEST(LoginRecords, LogonSuccessFixedPartAndDescribedFields)
{
    CMD_GP_LogonSuccess ok;
    ok.wFaceID = 5;
    ok.cbGender = 1;
    ok.dwUserID = 1001;
    ok.dwGameID = 2001;
    // Negative on purpose, to show that the sign survives as two's complement; the check below
    // casts the raw 32 bits back to int32_t.
    ok.lGold = -7;
    ok.lCoupon = 40;
    ok.szTableText = "vip";
    ok.szName = "name";
    ok.szPassword = std::string(32, 'c');
    auto b = ok.encode();
    // Only a lower bound, because the described fields after the 228-byte fixed part vary with the
    // length of their texts.
    ASSERT_GT(b.size(), 228u);
    EXPECT_EQ(u16At(b, 0), 5);
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(u32At(b, 4), 1001u);
    EXPECT_EQ(u32At(b, 8), 2001u);
    EXPECT_EQ(static_cast<int32_t>(u32At(b, 12)), -7);
    EXPECT_EQ(u32At(b, 44), 40u);
    EXPECT_EQ(textAt(b, 67), "vip");
    // First described field: size 5 ("name" + terminator), type 3.
    EXPECT_EQ(u16At(b, 228), 5);
    // Each described field has a four-byte header, size at 228 and type at 230, so its data starts
    // at 232.
    EXPECT_EQ(u16At(b, 230), DTP_USER_NAME);
    EXPECT_EQ(textAt(b, 232), "name");
    CMD_GP_LogonSuccess back;
    ASSERT_TRUE(CMD_GP_LogonSuccess::decode(b.data(), b.size(), back));
    EXPECT_EQ(back.szName, "name");
    EXPECT_EQ(back.szPassword, ok.szPassword);
    EXPECT_EQ(back.lCoupon, 40);
}

TEST(LoginRecords, RepliesSitAtTheirOffsets)
{
    CMD_GP_Config config;
    config.szConfigText = "cfg";
    config.dwConfigValue = 9;
    config.dwFreeRewardValue = 2000;
    // Four 32-bit prices from 156 on: the last is at 156 + 3 * 4 = 168 and ends the record at 172.
    config.dwCouponPrice = {100, 300, 500, 1000};
    auto b = config.encode();
    ASSERT_EQ(b.size(), 172u);
    EXPECT_EQ(textAt(b, 12), "cfg");
    EXPECT_EQ(u32At(b, 140), 9u);
    EXPECT_EQ(u32At(b, 152), 2000u);
    EXPECT_EQ(u32At(b, 156), 100u);
    EXPECT_EQ(u32At(b, 168), 1000u);

    tagGameServer server;
    server.wKindID = 500;
    server.wServerPort = 9002;
    // Already in network byte order, unlike the port next to it, so on a little-endian host the
    // address leaves as 127, 0, 0, 1: 127 at offset 12 and 1 at offset 15.
    server.dwServerAddr = htonl(INADDR_LOOPBACK);
    server.dwOnLineCount = 3;
    b = encodeServerList({server, server});
    // Two entries of 68 bytes with no header or count in front; the receiver derives the number of
    // servers from the length.
    ASSERT_EQ(b.size(), 136u);
    EXPECT_EQ(u16At(b, 2), 500);
    EXPECT_EQ(u16At(b, 8), 9002);
    EXPECT_EQ(b[12], 127);
    EXPECT_EQ(b[15], 1);
    EXPECT_EQ(u32At(b, 16), 3u);
    // The port of the second entry, offset 8 from its own start, proves the stride of 68.
    EXPECT_EQ(u16At(b, 68 + 8), 9002);
    std::vector<tagGameServer> list;
    EXPECT_TRUE(decodeServerList(b.data(), b.size(), list));
    EXPECT_EQ(list.size(), 2u);
    // 69 bytes hold one entry and a stray byte. The list is refused as a whole instead of being
    // rounded down to one server.
    EXPECT_FALSE(decodeServerList(b.data(), 69, list));

    CMD_GP_FindPasswordResult found;
    found.dwResult = 0;
    found.szPassword = "abc1234";
    found.szMessage = "ok";
    b = found.encode();
    // 4 for the result, 33 for the password and 128 for the message, so the message starts at 37
    // and nothing pads the end.
    ASSERT_EQ(b.size(), 165u);
    EXPECT_EQ(textAt(b, 4), "abc1234");
    EXPECT_EQ(textAt(b, 37), "ok");

    CMD_GP_ExchangeHistory history;
    tagExchangeRecord record;
    record.cbKind = HISTORY_QQ_COIN;
    record.lValue = 500;
    record.dwAmount = 50;
    record.dwTime = 1400000000;
    record.lNumber = 12;
    record.cbStatus = 1;
    history.records = {record, record};
    b = history.encode();
    // The size does not depend on how many records are filled. After the 8-byte header there is
    // room for (1608 - 8) / 32 = 50 entries, of which two are used here.
    ASSERT_EQ(b.size(), 1608u);
    // The number of filled entries, which tells the reader where the used ones stop.
    EXPECT_EQ(b[0], 2);
    // The offsets from here on are those of the second entry, 8 + 32 = 40 plus the position inside
    // the entry. Checking the second one covers the stride as well.
    EXPECT_EQ(b[8 + 32], HISTORY_QQ_COIN);
    EXPECT_EQ(u32At(b, 8 + 32 + 4), 500u);
    EXPECT_EQ(u32At(b, 8 + 32 + 8), 50u);
    EXPECT_EQ(u32At(b, 8 + 32 + 16), 1400000000u);
    EXPECT_EQ(u32At(b, 8 + 32 + 24), 12u);
    EXPECT_EQ(b[8 + 32 + 28], 1);

    CMD_GP_ChargeResult charged;
    charged.lGold = 10;
    charged.lCoupon = 20;
    charged.szMessage = "done";
    b = charged.encode();
    // The message starts at 12 and has 128 bytes, whatever the length of its text.
    ASSERT_EQ(b.size(), 140u);
    EXPECT_EQ(u32At(b, 4), 10u);
    EXPECT_EQ(u32At(b, 8), 20u);
    EXPECT_EQ(textAt(b, 12), "done");

    CMD_GP_UserLevelResult level;
    level.dwKindID = 500;
    level.lValues = {1, 2, 3, 4, 5, 6, 7, 8};
    b = level.encode();
    ASSERT_EQ(b.size(), 36u);
    EXPECT_EQ(u32At(b, 4), 1u);
    // Eighth of the eight values: 4 + 7 * 4 = 32, which ends the record at 36.
    EXPECT_EQ(u32At(b, 32), 8u);
}

TEST(RoomRecords, UserComeHeaderAndStatus)
{
    CMD_GR_UserCome come;
    come.wFaceID = 3;
    // Four different bytes, so that any swap in the byte order would show.
    come.dwUserID = 0x01020304;
    come.cbGender = 1;
    come.wTableID = 2;
    come.wChairID = 1;
    come.cbUserStatus = US_SIT;
    come.wSortID = 9;
    come.lGold = 5000;
    come.lCoupon = 12;
    come.lGameCount = {3, 4, 0, 1};
    come.szName = "bot";
    auto b = come.encode();
    // A fixed part of 152 bytes, then described fields, so the length again depends on the name.
    ASSERT_GT(b.size(), 152u);
    EXPECT_EQ(u16At(b, 0), 3);
    EXPECT_EQ(u32At(b, 4), 0x01020304u);
    EXPECT_EQ(b[28], 1);
    EXPECT_EQ(u16At(b, 32), 2);
    EXPECT_EQ(u16At(b, 34), 1);
    EXPECT_EQ(b[36], US_SIT);
    EXPECT_EQ(u16At(b, 40), 9);
    EXPECT_EQ(u32At(b, 44), 5000u);
    EXPECT_EQ(u32At(b, 48), 12u);
    EXPECT_EQ(u32At(b, 56), 3u);
    // Last of the four counts that start at 56: 56 + 3 * 4 = 68.
    EXPECT_EQ(u32At(b, 68), 1u);
    // The size of the first described field is at 152, its type at 154 and its text at 156.
    EXPECT_EQ(u16At(b, 154), DTP_USER_NAME);
    EXPECT_EQ(textAt(b, 156), "bot");

    CMD_GR_UserStatus status;
    status.dwUserID = 7;
    status.wTableID = 4;
    status.wChairID = 2;
    status.cbUserStatus = US_PLAY;
    b = status.encode();
    // Compared as a whole, so the three padding bytes after the status are pinned to zero too.
    const std::vector<uint8_t> expected = {7, 0, 0, 0, 4, 0, 2, 0, US_PLAY, 0, 0, 0};
    EXPECT_EQ(b, expected);

    CMD_GR_UserScore score;
    score.dwUserID = 7;
    score.wSortID = 1;
    score.lGold = 99;
    score.lCoupon = 3;
    score.lGameCount = {1, 2, 3, 4};
    score.lUserValue8 = 6;
    b = score.encode();
    ASSERT_EQ(b.size(), 52u);
    EXPECT_EQ(u32At(b, 8), 7u);
    EXPECT_EQ(u16At(b, 12), 1);
    EXPECT_EQ(u32At(b, 16), 99u);
    EXPECT_EQ(u32At(b, 20), 3u);
    EXPECT_EQ(u32At(b, 28), 1u);
    // The four counts occupy 28 to 43, so this value follows them directly at 44.
    EXPECT_EQ(u32At(b, 44), 6u);
}

TEST(RoomRecords, SystemMessageLengthMustMatch)
{
    CMD_GR_SystemMessage message;
    message.wType = SMT_TASK_COMPLETE;
    message.szText = "reward 1200";
    auto b = message.encode();
    EXPECT_EQ(u16At(b, 0), SMT_TASK_COMPLETE);
    // The length word counts only what follows the two leading 16-bit fields, terminator included.
    EXPECT_EQ(u16At(b, 2), b.size() - 4);
    EXPECT_EQ(b.back(), 0);
    CMD_GR_SystemMessage back;
    EXPECT_TRUE(CMD_GR_SystemMessage::decode(b.data(), b.size(), back));
    EXPECT_EQ(back.szText, "reward 1200");
    // The text is still intact, but the length word is now one less than the bytes that follow it,
    // and decoding demands an exact match.
    b.push_back(0);
    EXPECT_FALSE(CMD_GR_SystemMessage::decode(b.data(), b.size(), back));
    // Nothing but the four header bytes, while the length word still announces text.
    EXPECT_FALSE(CMD_GR_SystemMessage::decode(b.data(), 4, back));

    auto signal = CMD_GF_StartSignal{}.encode();
    EXPECT_EQ(signal.size(), 36u);
    EXPECT_TRUE(CMD_GF_StartSignal::isRaiseHand(signal.data(), signal.size()));
    // Cut by two bytes the same content no longer counts as a raised hand.
    EXPECT_FALSE(CMD_GF_StartSignal::isRaiseHand(signal.data(), 34));
}

TEST(GameRecords, GameEndSitsAtItsOffsets)
{
    CMD_S_GameEnd end;
    end.cbHuCard = 0x17;
    end.wWinUser = 2;
    end.lExpense = 30;
    // Three scores of 32 bits at 16, 20 and 24; the negative ones need the cast back to int32_t
    // when checked.
    end.lGameScore = {-40, -40, 50};
    // One count per seat at 28 to 30. The cards of all seats share one array from 31 on, and 2 + 1
    // + 0 matches the three cards filled in below.
    end.cbCardCount = {2, 1, 0};
    end.cbCardData[0] = 0x01;
    end.cbCardData[1] = 0x02;
    end.cbCardData[2] = 0x1A;
    end.wHuFlags = HU_FLAG_SELF_DRAWN | HU_FLAG_RED;
    end.wFanCount = 2;
    end.wTunCount = 4;
    end.cbLeftCardData[0] = 0x05;
    // First and last of the 20 slots are set, so both ends of the array, 100 and 119, are checked.
    end.cbLeftCardData[19] = 0x15;
    end.cbShowThrees = 1;
    auto b = end.encode();
    ASSERT_EQ(b.size(), 124u);
    EXPECT_EQ(b[1], 0x17);
    EXPECT_EQ(u16At(b, 2), 2);
    EXPECT_EQ(u32At(b, 12), 30u);
    EXPECT_EQ(static_cast<int32_t>(u32At(b, 16)), -40);
    EXPECT_EQ(u32At(b, 24), 50u);
    EXPECT_EQ(b[28], 2);
    EXPECT_EQ(b[31], 0x01);
    EXPECT_EQ(b[33], 0x1A);
    // Both flags combined, 1 and 2 in either order.
    EXPECT_EQ(u16At(b, 94), 3);
    EXPECT_EQ(u16At(b, 96), 2);
    EXPECT_EQ(u16At(b, 98), 4);
    EXPECT_EQ(b[100], 0x05);
    EXPECT_EQ(b[119], 0x15);
    EXPECT_EQ(b[121], 1);
    CMD_S_GameEnd back;
    ASSERT_TRUE(CMD_S_GameEnd::decode(b.data(), b.size(), back));
    EXPECT_EQ(back.lGameScore, end.lGameScore);
    EXPECT_EQ(back.cbLeftCardData, end.cbLeftCardData);
}

TEST(GameRecords, StatusPlaySitsAtItsOffsets)
{
    CMD_S_StatusPlay play;
    play.lCellScore = 10;
    play.wBankerUser = 1;
    play.wCurrentUser = 2;
    play.cbLeftCardCount = 17;
    play.cbCardIndex[0] = 2;
    // The counts per card kind occupy 14 to 33, one byte for each of 20 kinds; setting the first
    // and the last pins both ends.
    play.cbCardIndex[19] = 3;
    play.cbUserCardCount = {14, 17, 20};
    play.cbWeaveCount = {1, 0, 2};
    // A weave travels as seven bytes: kind, card count, centre card and four card slots, of which
    // a weave of three leaves the last at zero.
    play.WeaveItemArray[0][0] = {0x20, 3, 0x05, {0x05, 0x05, 0x05, 0}};
    play.WeaveItemArray[2][1] = {0x08, 3, 0x11, {0x11, 0x12, 0x13, 0}};
    play.cbDiscardCard[1][0] = 0x09;
    play.cbDiscardCard[2][19] = 0x1A;
    // Seat 2 has 20 discards, in agreement with the slot 19 filled above.
    play.cbDiscardCount = {0, 1, 20};
    auto b = play.encode();
    ASSERT_EQ(b.size(), 264u);
    EXPECT_EQ(u32At(b, 0), 10u);
    EXPECT_EQ(u16At(b, 4), 1);
    EXPECT_EQ(u16At(b, 6), 2);
    EXPECT_EQ(b[13], 17);
    EXPECT_EQ(b[14], 2);
    EXPECT_EQ(b[33], 3);
    EXPECT_EQ(b[34], 14);
    EXPECT_EQ(b[36], 20);
    EXPECT_EQ(b[37], 1);
    EXPECT_EQ(b[39], 2);
    EXPECT_EQ(b[40], 0x20);
    EXPECT_EQ(b[42], 0x05);
    // Seven weave slots are reserved per seat, used or not. Seat 2, weave 1 is slot 2 * 7 + 1 =
    // 15, so it starts at 40 + 15 * 7 = 145, and its third card is at 145 + 5 = 150.
    const size_t weave21 = 40 + (2 * 7 + 1) * 7;
    EXPECT_EQ(b[weave21], 0x08);
    EXPECT_EQ(b[weave21 + 5], 0x13);
    // Discards start at 189 with 21 bytes per seat: seat 1 at 210 and seat 2 at 231.
    EXPECT_EQ(b[189 + 21], 0x09);
    EXPECT_EQ(b[189 + 42 + 19], 0x1A);
    // Three seats of 21 discards end at 189 + 63 = 252, where the three counts begin; this one is
    // seat 1.
    EXPECT_EQ(b[253], 1);
    EXPECT_EQ(b[254], 20);
    CMD_S_StatusPlay back;
    ASSERT_TRUE(CMD_S_StatusPlay::decode(b.data(), b.size(), back));
    // Only the bytes that travel are compared, as raw memory of the two structs.
    EXPECT_EQ(std::memcmp(&back.WeaveItemArray[2][1], &play.WeaveItemArray[2][1], tagWeaveItem::kByteSize), 0);
    EXPECT_EQ(back.cbDiscardCard, play.cbDiscardCard);
}

TEST(GameRecords, SmallMessagesSitAtTheirOffsets)
{
    // These records are short enough to compare byte for byte, which also pins their padding and
    // rejects any extra byte.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> expected;
    };
    CMD_S_GameStart start;
    start.wBankerUser = 2;
    start.wCurrentUser = 2;
    start.cbCardData.fill(0x03);
    start.cbFirstCard = 0x1A;
    start.cbDelayA = 1;
    start.cbDelayB = 4;
    auto startBytes = start.encode();
    std::vector<uint8_t> startExpected = {2, 0, 2, 0};
    startExpected.insert(startExpected.end(), 20, 0x03);
    // A zero byte lies between the two delay values, so the tail after the 20 cards is first card,
    // cbDelayA, padding, cbDelayB.
    startExpected.insert(startExpected.end(), {0x1A, 1, 0, 4});

    CMD_S_UserChiCard chi;
    chi.wActionUser = 1;
    chi.cbActionCard = 0x01;
    // Two of the three rows are used. The unused one still travels as zeros, and one padding byte
    // brings the record to 4 + 9 + 1 = 14 bytes.
    chi.cbResultCount = 2;
    chi.cbCardData[0] = {0x01, 0x02, 0x03};
    chi.cbCardData[1] = {0x01, 0x02, 0x03};

    // Card and flag bytes can be read off directly: 0x28 in "operate" is OPERATE_CHI, 0x08, joined
    // with OPERATE_PENG, 0x20. A 16-bit 0xFFFF becomes two 0xFF bytes.
    const Case cases[] = {
        {"ti", CMD_S_UserTiCard{1, 0x05, 4}.encode(), {1, 0, 0x05, 4, 0, 0}},
        {"peng", CMD_S_UserPengCard{2, 0x13}.encode(), {2, 0, 0x13, 0}},
        {"chi", chi.encode(), {1, 0, 0x01, 2, 1, 2, 3, 1, 2, 3, 0, 0, 0, 0}},
        {"out card", CMD_S_OutCard{2, 0x07}.encode(), {2, 0, 0x07, 0}},
        {"send card", CMD_S_SendCard{0x12, 1, 1}.encode(), {0x12, 0, 1, 0, 1, 0}},
        {"out notify", CMD_S_OutCardNotify{1, 2}.encode(), {1, 0, 2, 0}},
        {"operate", CMD_S_OperateNotify{0xFFFF, 0x04, OPERATE_CHI | OPERATE_PENG}.encode(), {0xFF, 0xFF, 0x04, 0x28}},
        {"supple", CMD_S_SuppleCard{0, 0x0A}.encode(), {0, 0, 0x0A, 0, 0, 0}},
        {"first card", CMD_S_DealFirstCard{1}.encode(), {1, 0}},
        {"cell score", CMD_S_CellScore{CELL_KIND_LEVEL_DOWN, 3, 2}.encode(), {7, 0, 0, 0, 3, 0, 0, 0, 2, 0,
                                                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"expression", CMD_GF_EXPRESSION{2, 1, 5}.encode(), {2, 0, 1, 0, 5, 0}},
        {"operate request", CMD_C_OperateCard{0x10, OPERATE_CHI, 0x10, 0}.encode(), {0x10, 0x08, 0x10, 0}},
        {"free scene", CMD_S_StatusFree{20, 1}.encode(), {20, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"game start", startBytes, startExpected},
    };
    for (const auto& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.name;

    CMD_S_Task task;
    task.dwValueA = 200;
    task.dwValueB = 3;
    task.dwKind = CMD_S_Task::kReward;
    task.szText = "task";
    auto b = task.encode();
    // The text starts at 28 and the record keeps its full 412 bytes even for a four-letter text.
    ASSERT_EQ(b.size(), 412u);
    EXPECT_EQ(u32At(b, 8), 200u);
    EXPECT_EQ(u32At(b, 12), 3u);
    EXPECT_EQ(u32At(b, 16), 1u);
    EXPECT_EQ(textAt(b, 28), "task");
}
