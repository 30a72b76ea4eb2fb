/*
 * Checks CUserItem as a holder of one tagUserData record, together with the helpers around it: the
 * status table, the byte form of tagUserScore and setFixedText. The setter tests apply a change,
 * build the expected record from the same sampleUser() and compare the two with memcmp, so a
 * setter that touches a field it should leave alone fails as well. The byte and text tests check
 * that short buffers are refused and that text ends inside its field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "entity/UserItem.h"
#include "foundation/FixedText.h"

namespace {

tagUserData sampleUser()
{
    // The record starts zeroed, so fields not set below still have a known value when whole
    // records are compared.
    tagUserData user{};
    user.wFaceID = 7;
    user.dwUserID = 100234;
    setFixedText(user.szName, "玩家一");
    setFixedText(user.szTableText, "coupons 12");
    user.cbGender = 1;
    user.lGold = 5000;
    // The four counters add up to 3 + 4 + 0 + 1 = 8, the play count the getter test expects.
    user.lGameCount[0] = 3;
    user.lGameCount[1] = 4;
    user.lGameCount[2] = 0;
    user.lGameCount[3] = 1;
    user.lCoupon = 12;
    user.wSortID = 9;
    user.wTableID = 4;
    user.wChairID = 2;
    user.cbUserStatus = 5;
    return user;
}

TEST(UserItem, GettersReadTheRecordItWasMadeFrom)
{
    const tagUserData user = sampleUser();
    std::unique_ptr<IUserItem> item = std::make_unique<CUserItem>(user);
    EXPECT_EQ(item->getUserID(), 100234u);
    EXPECT_EQ(item->getFaceID(), 7);
    EXPECT_STREQ(item->getUserName(), "玩家一");
    EXPECT_EQ(item->getUserPlayCount(), 8);
    EXPECT_EQ(item->getChairID(), 2);
    EXPECT_EQ(item->getTableID(), 4);
    EXPECT_EQ(std::memcmp(item->getUserData(), &user, sizeof(user)), 0);
    // This compares addresses, not text: the name getter must point into the item's own record.
    EXPECT_EQ(item->getUserName(), item->getUserData()->szName);
}

TEST(UserItem, DefaultAndCleanedRecords)
{
    CUserItem item;
    const tagUserData zero{};
    EXPECT_EQ(std::memcmp(item.getUserData(), &zero, sizeof(zero)), 0);
    EXPECT_FALSE(item.IsActive());

    item.setUserDate(sampleUser());
    item.cleanData();
    tagUserData expected{};
    // A cleaned record is not all zero: table and chair become 0xFFFF, because 0 is a usable chair
    // number, as the status test below shows.
    expected.wTableID = 0xFFFF;
    expected.wChairID = 0xFFFF;
    EXPECT_EQ(std::memcmp(item.getUserData(), &expected, sizeof(expected)), 0);
}

TEST(UserItem, ScoreChangesOnlyScoreFields)
{
    CUserItem item(sampleUser());
    tagUserScore score{};
    score.wSortID = 77;
    score.lGold = -20;
    score.lCoupon = 99;
    // The two lUnused values have no counterpart in the expected record, so they must not leak
    // into it.
    score.lUnused1 = 123;
    // The counters are replaced as a whole: entries 1 and 2 stay 0 in the score, so the old 4 in
    // entry 1 must become 0 rather than survive.
    score.lGameCount[0] = 10;
    score.lGameCount[3] = 40;
    score.lUserValue8 = 8;
    score.lUnused2 = 456;
    item.setUserScore(score);

    tagUserData expected = sampleUser();
    expected.wSortID = 77;
    expected.lGold = -20;
    expected.lCoupon = 99;
    expected.lGameCount[0] = 10;
    expected.lGameCount[1] = 0;
    expected.lGameCount[2] = 0;
    expected.lGameCount[3] = 40;
    expected.lUserValue8 = 8;
    EXPECT_EQ(std::memcmp(item.getUserData(), &expected, sizeof(expected)), 0);
}

TEST(UserItem, GoldStatusSortMatchScoreAndChair)
{
    CUserItem item(sampleUser());
    // The four values land in lUserValue8, lGold, lCoupon and dwUserValue7 in that order; -4
    // stored in the unsigned last one reads 0xFFFFFFFC.
    item.setUserGold(tagUserGold{1, 2, 3, -4});
    // The first value, 0xABCD, leaves no trace in the record: only table, chair and status change.
    item.setUserStatus(tagUserStatus{0xABCD, 11, 0, 2});
    // Sort numbers are cut to 16 bits, so 0x12345 is kept as 0x2345.
    item.setUserSort(0x12345, MATCH_STATUS_NONE);
    item.setUserMatchScore(321);

    tagUserData expected = sampleUser();
    expected.lUserValue8 = 1;
    expected.lGold = 2;
    expected.lCoupon = 3;
    expected.dwUserValue7 = 0xFFFFFFFC;
    expected.wTableID = 11;
    expected.wChairID = 0;
    expected.cbUserStatus = 2;
    expected.wSortID = 0x2345;
    expected.lMatchScore = 321;
    EXPECT_EQ(std::memcmp(item.getUserData(), &expected, sizeof(expected)), 0);

    // The same cut applies to chairs: 0x10001 becomes 1.
    item.setChairID(0x10001);
    EXPECT_EQ(item.getChairID(), 1);
}

TEST(UserItem, PlayCountDoesNotOverflow)
{
    tagUserData user{};
    // Added from the left in 32 bits, INT32_MAX + 1 would overflow before the -1 brings the total
    // back into range, so the sum needs a wider type.
    user.lGameCount[0] = INT32_MAX;
    user.lGameCount[1] = 1;
    user.lGameCount[2] = -1;
    CUserItem item(user);
    EXPECT_EQ(item.getUserPlayCount(), INT32_MAX);
}

TEST(UserStatus, TableTreatmentOfEveryValue)
{
    // The index is the status value, so the order of these entries matters. Values 9 to 255 must
    // have no effect.
    const UserStatusEffect expected[] = {
        UserStatusEffect::LeftRoom,      UserStatusEffect::NotPlaying, UserStatusEffect::SeatedAtTable,
        UserStatusEffect::SeatedAtTable, UserStatusEffect::NotPlaying, UserStatusEffect::SeatedAtTable,
        UserStatusEffect::SeatedAtTable, UserStatusEffect::NotPlaying, UserStatusEffect::NotPlaying,
    };
    for (uint8_t status = 0; status < 9; ++status) EXPECT_EQ(userStatusEffect(status), expected[status]) << int(status);
    for (int status = 9; status < 256; ++status) {
        EXPECT_EQ(userStatusEffect(static_cast<uint8_t>(status)), UserStatusEffect::NoEffect) << status;
    }
}

TEST(UserScoreBytes, LittleEndianFieldsAtTheirOffsets)
{
    // Bytes not set here stay zero. The round trip below compares the whole buffer, so toBytes
    // must write zeros there too.
    uint8_t bytes[tagUserScore::kByteSize] = {};
    bytes[0] = 0x34;  // sort 0x1234
    bytes[1] = 0x12;
    bytes[4] = 0xFF;  // gold -1
    bytes[5] = 0xFF;
    bytes[6] = 0xFF;
    bytes[7] = 0xFF;
    bytes[8] = 0x10;  // coupons 16
    bytes[16] = 3;  // counters 3, 4, 0, 1
    bytes[20] = 4;
    bytes[28] = 1;
    bytes[32] = 0x00;  // value 0x01000000
    bytes[35] = 0x01;
    tagUserScore score{};
    ASSERT_TRUE(tagUserScore::fromBytes(bytes, sizeof(bytes), score));
    EXPECT_EQ(score.wSortID, 0x1234);
    EXPECT_EQ(score.lGold, -1);
    EXPECT_EQ(score.lCoupon, 16);
    EXPECT_EQ(score.lGameCount[0], 3);
    EXPECT_EQ(score.lGameCount[1], 4);
    EXPECT_EQ(score.lGameCount[2], 0);
    EXPECT_EQ(score.lGameCount[3], 1);
    EXPECT_EQ(score.lUserValue8, 0x01000000);

    uint8_t written[tagUserScore::kByteSize];
    ASSERT_TRUE(score.toBytes(written, sizeof(written)));
    EXPECT_EQ(std::memcmp(written, bytes, sizeof(bytes)), 0);
    EXPECT_FALSE(score.toBytes(written, sizeof(written) - 1));

    tagUserScore untouched{};
    // The 55 is a marker: a refused read must leave the output record as it was.
    untouched.lGold = 55;
    EXPECT_FALSE(tagUserScore::fromBytes(bytes, sizeof(bytes) - 1, untouched));
    EXPECT_EQ(untouched.lGold, 55);
}

TEST(FixedText, ZeroTerminatedAndNeverCutsACharacter)
{
    // Seven bytes hold at most six bytes of text and the closing zero.
    char field[7];
    setFixedText(field, "abc");
    EXPECT_EQ(std::string(field), "abc");
    EXPECT_EQ(field[6], 0);
    setFixedText(field, "abcdefghij");
    EXPECT_EQ(std::string(field), "abcdef");
    // Three-byte characters: two fit in six bytes, the third would be cut.
    setFixedText(field, "一二三");
    EXPECT_EQ(std::string(field), "一二");
    setFixedText(field, "a一二");  // 7 bytes: the second character would be cut at byte 6
    EXPECT_EQ(std::string(field), "a一");
    // Null text empties the field, so nothing of the previous text may remain readable.
    setFixedText(field, nullptr);
    EXPECT_EQ(std::string(field), "");
}

}  // namespace
