/*
 * Turns the game-server room messages into their fixed byte layouts and back. An encode() appends
 * fields in offset order to a ByteWriter and fills gaps with padTo(), while its decode() checks
 * the payload length first, then reads the same offsets through a ByteReader and reports its ok().
 * The two sides list the layout separately, so moving a field means changing both, along with the
 * static_asserts that add up the sizes. Fixed records refuse a wrong length, some accept extra
 * bytes at the end, and the user header and system message carry a variable tail.
 */
#include "protocol/RoomProtocol.h"

#include "protocol/DescribedFields.h"

namespace protocol {
namespace {

constexpr size_t kTextField = 128;

// Fills the rest of the record up to `size`, then hands over the bytes. Records whose last field
// stops short of kSize need it: without the padding they would go out too short for their own
// decode().
std::vector<uint8_t> finish(ByteWriter& writer, size_t size)
{
    writer.padTo(size);
    return writer.take();
}

}  // namespace

// ---- CMD_GR_LogonUserID
namespace {
constexpr size_t kLogonUser = 8, kLogonDigest = 12;
// The 33-byte digest field starts at 12 and ends at 45, so 3 bytes of padding bring the record to
// 48.
static_assert(kLogonDigest + 33 + 3 == CMD_GR_LogonUserID::kSize);
}  // namespace

std::vector<uint8_t> CMD_GR_LogonUserID::encode() const
{
    ByteWriter w(kSize);
    w.padTo(kLogonUser);
    w.u32(dwUserID);
    w.terminatedText(szPassword, 33);
    return finish(w, kSize);
}

// Only the exact size is accepted, and a refused length leaves `out` untouched.
bool CMD_GR_LogonUserID::decode(const uint8_t* data, size_t size, CMD_GR_LogonUserID& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    r.seek(kLogonUser);
    out.dwUserID = r.u32();
    out.szPassword = r.text(33);
    return r.ok();
}

// ---- CMD_GR_UserQueue
static_assert(36 + 4 == CMD_GR_UserQueue::kSize);

std::vector<uint8_t> CMD_GR_UserQueue::encode() const
{
    ByteWriter w(kSize);
    // The 36 bytes before the answer are written as zeros and skipped on decoding. The answer then
    // ends at 40, the full size, so no padding follows.
    w.padTo(36);
    w.u32(dwAnswer);
    return w.take();
}

bool CMD_GR_UserQueue::decode(const uint8_t* data, size_t size, CMD_GR_UserQueue& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    r.seek(36);
    out.dwAnswer = r.u32();
    return r.ok();
}

// ---- CMD_GR_UserStatus
static_assert(4 + 2 + 2 + 1 + 3 == CMD_GR_UserStatus::kSize);

std::vector<uint8_t> CMD_GR_UserStatus::encode() const
{
    ByteWriter w(kSize);
    w.u32(dwUserID);
    w.u16(wTableID);
    w.u16(wChairID);
    w.u8(cbUserStatus);
    return finish(w, kSize);
}

bool CMD_GR_UserStatus::decode(const uint8_t* data, size_t size, CMD_GR_UserStatus& out)
{
    // A longer payload is accepted and its extra bytes are ignored; a shorter one is refused even
    // if only the 3 padding bytes are missing.
    if (size < kSize) return false;
    ByteReader r(data, size);
    out.dwUserID = r.u32();
    out.wTableID = r.u16();
    out.wChairID = r.u16();
    out.cbUserStatus = r.u8();
    return r.ok();
}

// ---- CMD_GR_UserCome
namespace {
// Byte offsets inside the fixed header. Each one marks a place where a reader or writer jumps over
// a gap, or the start or end of a run of adjacent fields.
constexpr size_t kComeUserID = 4, kComeValue4 = 24, kComeGender = 28, kComeTable = 32, kComeStatus = 36, kComeSort = 40,
                 kComeGold = 44, kComeGameCount = 56, kComeLast = 84;
// The encoder and decoder walk these runs without seeking inside them.
static_assert(kComeUserID + 4 * 4 == 20 && kComeValue4 + 4 == kComeGender);
static_assert(kComeGold + 3 * 4 == kComeGameCount);
// Four 4-byte counters from 56 end at 72; the values at 72, 76, 80 and 84 follow without a gap and
// end at 88. The rest of the header is padding.
static_assert(kComeGameCount + 16 == 72 && kComeLast + 4 <= CMD_GR_UserCome::kHeaderSize);
}  // namespace

std::vector<uint8_t> CMD_GR_UserCome::encode() const
{
    // The extra 80 bytes are an allowance for the described fields after the header, not a limit
    // on their length.
    ByteWriter w(kHeaderSize + 80);
    w.u16(wFaceID);
    w.padTo(kComeUserID);
    w.u32(dwUserID);
    w.u32(dwUserValue1);
    w.u32(dwUserValue2);
    w.u32(dwUserValue3);
    w.padTo(kComeValue4);
    w.u32(dwUserValue4);
    w.u8(cbGender);
    w.u8(cbUserValue1);
    w.u8(cbUserValue2);
    w.padTo(kComeTable);
    w.u16(wTableID);
    w.u16(wChairID);
    // No padding is needed before the status: table at 32 and chair at 34 end exactly at
    // kComeStatus, 36.
    w.u8(cbUserStatus);
    w.padTo(kComeSort);
    w.u16(wSortID);
    w.padTo(kComeGold);
    w.i32(lGold);
    w.i32(lCoupon);
    w.u32(dwUserValue7);
    for (int32_t count : lGameCount) w.i32(count);
    w.i32(lUserValue8);
    w.i32(lMatchScore);
    w.u32(dwUserValue5);
    w.u32(dwUserValue6);
    // The described fields must start exactly at the end of the header, because the decoder begins
    // walking there.
    w.padTo(kHeaderSize);
    writeDescribedText(w, DTP_USER_NAME, szName);
    // An empty table text is left out altogether, whereas the name is written even when empty.
    if (!szTableText.empty()) writeDescribedText(w, DTP_TABLE_TEXT, szTableText);
    writeDescribedEnd(w);
    return w.take();
}

// Reads the fixed header by offset, then walks the described fields behind it. The header must be
// complete, but the tail may have any length.
bool CMD_GR_UserCome::decode(const uint8_t* data, size_t size, CMD_GR_UserCome& out)
{
    if (size < kHeaderSize) return false;
    ByteReader r(data, size);
    out.wFaceID = r.u16();
    r.seek(kComeUserID);
    out.dwUserID = r.u32();
    out.dwUserValue1 = r.u32();
    out.dwUserValue2 = r.u32();
    out.dwUserValue3 = r.u32();
    r.seek(kComeValue4);
    out.dwUserValue4 = r.u32();
    out.cbGender = r.u8();
    out.cbUserValue1 = r.u8();
    out.cbUserValue2 = r.u8();
    r.seek(kComeTable);
    out.wTableID = r.u16();
    out.wChairID = r.u16();
    r.seek(kComeStatus);
    out.cbUserStatus = r.u8();
    r.seek(kComeSort);
    out.wSortID = r.u16();
    r.seek(kComeGold);
    out.lGold = r.i32();
    out.lCoupon = r.i32();
    out.dwUserValue7 = r.u32();
    for (int32_t& count : out.lGameCount) count = r.i32();
    out.lUserValue8 = r.i32();
    out.lMatchScore = r.i32();
    out.dwUserValue5 = r.u32();
    out.dwUserValue6 = r.u32();
    r.seek(kHeaderSize);
    DescribedFieldWalker walker(r);
    DescribedField field;
    // Fields may come in any order and unknown types are passed over. If a type is repeated the
    // last one wins, and if it is absent the string in `out` keeps its earlier value, so pass a
    // fresh record when that matters.
    while (walker.next(field)) {
        if (field.type == DTP_USER_NAME) out.szName = field.data;
        if (field.type == DTP_TABLE_TEXT) out.szTableText = field.data;
    }
    return r.ok();
}

// ---- CMD_GR_UserScore
namespace {
constexpr size_t kScoreUser = 8, kScoreBody = 12;
// The score block is 40 bytes long and starts at 12, which gives 52.
static_assert(kScoreBody + 40 == CMD_GR_UserScore::kSize);
}  // namespace

std::vector<uint8_t> CMD_GR_UserScore::encode() const
{
    ByteWriter w(kSize);
    w.padTo(kScoreUser);
    w.u32(dwUserID);
    w.u16(wSortID);
    // Offsets in the score block count from kScoreBody: the sort id sits at 12, gold at 16 and
    // coupons at 20.
    w.padTo(kScoreBody + 4);
    w.i32(lGold);
    w.i32(lCoupon);
    // Bytes 24 to 27 are a gap between the coupons and the counters, which start at 28. The
    // decoder has to skip the same four bytes or each counter would shift by one place.
    w.padTo(kScoreBody + 16);
    for (int32_t count : lGameCount) w.i32(count);
    w.i32(lUserValue8);
    return finish(w, kSize);
}

bool CMD_GR_UserScore::decode(const uint8_t* data, size_t size, CMD_GR_UserScore& out)
{
    if (size < kSize) return false;
    ByteReader r(data, size);
    r.seek(kScoreUser);
    out.dwUserID = r.u32();
    out.wSortID = r.u16();
    r.seek(kScoreBody + 4);
    out.lGold = r.i32();
    out.lCoupon = r.i32();
    r.seek(kScoreBody + 16);
    for (int32_t& count : out.lGameCount) count = r.i32();
    out.lUserValue8 = r.i32();
    return r.ok();
}

// ---- CMD_GR_FragmentInfo
static_assert(11 * 4 + 4 + 4 == CMD_GR_FragmentInfo::kSize);

// Eleven counts take 44 bytes and the two game numbers 8 more, filling all 52 without padding.
std::vector<uint8_t> CMD_GR_FragmentInfo::encode() const
{
    ByteWriter w(kSize);
    for (int32_t count : lDebris) w.i32(count);
    w.u32(dwGamesLeft);
    w.u32(dwGamesPerBox);
    return w.take();
}

bool CMD_GR_FragmentInfo::decode(const uint8_t* data, size_t size, CMD_GR_FragmentInfo& out)
{
    if (size < kSize) return false;
    ByteReader r(data, size);
    for (int32_t& count : out.lDebris) count = r.i32();
    out.dwGamesLeft = r.u32();
    out.dwGamesPerBox = r.u32();
    return r.ok();
}

// ---- CMD_GR_GiftBoxWon
std::vector<uint8_t> CMD_GR_GiftBoxWon::encode() const
{
    ByteWriter w(kSize);
    w.u32(dwBoxCount);
    return w.take();
}

bool CMD_GR_GiftBoxWon::decode(const uint8_t* data, size_t size, CMD_GR_GiftBoxWon& out)
{
    // Nothing but the 4-byte count is accepted, unlike the fragment record, which tolerates
    // trailing bytes.
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.dwBoxCount = r.u32();
    return r.ok();
}

// ---- CMD_GR_OpenGiftBoxOk
static_assert(4 + 4 + 4 + 1 + 3 == CMD_GR_OpenGiftBoxOk::kSize);

std::vector<uint8_t> CMD_GR_OpenGiftBoxOk::encode() const
{
    ByteWriter w(kSize);
    w.u32(dwRewardType);
    w.u32(dwDebrisIdx);
    w.u32(dwMoneyNum);
    w.u8(cbPow);
    return finish(w, kSize);
}

bool CMD_GR_OpenGiftBoxOk::decode(const uint8_t* data, size_t size, CMD_GR_OpenGiftBoxOk& out)
{
    // At least 16 bytes are required although the last field read ends at 13; whatever follows it
    // is ignored.
    if (size < kSize) return false;
    ByteReader r(data, size);
    out.dwRewardType = r.u32();
    out.dwDebrisIdx = r.u32();
    out.dwMoneyNum = r.u32();
    out.cbPow = r.u8();
    return r.ok();
}

// ---- CMD_GR_OpenGiftBoxFail
std::vector<uint8_t> CMD_GR_OpenGiftBoxFail::encode() const
{
    ByteWriter w(kSize);
    // The text field spans the whole record, so kSize is both the field width and the record size.
    w.terminatedText(szMessage, kSize);
    return w.take();
}

bool CMD_GR_OpenGiftBoxFail::decode(const uint8_t* data, size_t size, CMD_GR_OpenGiftBoxFail& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.szMessage = r.text(kSize);
    return r.ok();
}

// ---- CMD_GR_DayGoldGet
std::vector<uint8_t> CMD_GR_DayGoldGet::encode() const
{
    ByteWriter w(kSize);
    w.u8(cbResult);
    w.u8(cbCount);
    // Bytes 2 and 3 are padding that puts the gold at offset 4.
    w.padTo(4);
    w.i32(lGold);
    return w.take();
}

bool CMD_GR_DayGoldGet::decode(const uint8_t* data, size_t size, CMD_GR_DayGoldGet& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.cbResult = r.u8();
    out.cbCount = r.u8();
    r.seek(4);
    out.lGold = r.i32();
    return r.ok();
}

// ---- CMD_GR_SystemMessage
std::vector<uint8_t> CMD_GR_SystemMessage::encode() const
{
    ByteWriter w(4 + szText.size() + 1);
    w.u16(wType);
    // The length counts the terminating zero: "abc" is sent with length 4, in a payload of 8
    // bytes.
    w.u16(static_cast<uint16_t>(szText.size() + 1));
    w.bytes(szText.data(), szText.size());
    w.u8(0);
    return w.take();
}

bool CMD_GR_SystemMessage::decode(const uint8_t* data, size_t size, CMD_GR_SystemMessage& out)
{
    // Four bytes would be a header with no text at all; even an empty text arrives with its
    // terminator, making 5.
    if (size <= 4) return false;
    ByteReader r(data, size);
    out.wType = r.u16();
    uint16_t length = r.u16();
    // The stated length must match the payload exactly, so both truncated and oversized messages
    // are refused. The type has already been stored in `out` by then.
    if (size != 4u + length) return false;
    out.szText = r.text(length);
    return r.ok();
}

// ---- CMD_GF_GameStatus
std::vector<uint8_t> CMD_GF_GameStatus::encode() const
{
    ByteWriter w(kSize);
    w.u8(cbGameStatus);
    w.u8(0);
    return w.take();
}

bool CMD_GF_GameStatus::decode(const uint8_t* data, size_t size, CMD_GF_GameStatus& out)
{
    if (size != kSize) return false;
    // The length check above guarantees both bytes are present. The second is not examined,
    // whatever it holds.
    out.cbGameStatus = data[0];
    return true;
}

// ---- CMD_GF_StartSignal
std::vector<uint8_t> CMD_GF_StartSignal::encode() const
{
    ByteWriter w(kSize);
    w.u8(kRaiseHand);
    w.u8(0);
    w.u8(kRaiseHand);
    return finish(w, kSize);
}

bool CMD_GF_StartSignal::isRaiseHand(const uint8_t* data, size_t size)
{
    // Accepts 35 bytes as well as the full 36, since a signal may arrive one byte short. Both
    // marker bytes must be 100; byte 1 and the padding are not checked.
    return size > 34 && data[0] == kRaiseHand && data[2] == kRaiseHand;
}

}  // namespace protocol
