/*
 * Converts the messages of a running hand, the two scenes, tasks and expressions between structs
 * and byte records of fixed layout. An encode() writes its fields in offset order and fills the
 * gaps up to the next field; the matching decode() checks the length before it touches `out`, then
 * reads in the same order and seeks over the same gaps. No field carries a tag or a length of its
 * own, so both halves and the offset constants have to change together. The static_asserts tie
 * those constants to kSize at compile time. The converters share no state, so they can be called
 * in any order.
 */
#include "protocol/GameProtocol.h"

namespace protocol {
namespace {

// Closes a record whose last field ends before its fixed size: the tail is padded first, then the
// buffer is handed over. Records whose last field ends exactly at kSize call take() directly.
std::vector<uint8_t> finish(ByteWriter& writer, size_t size)
{
    writer.padTo(size);
    return writer.take();
}

}  // namespace

// ---- weaves
namespace {

// Goes through a buffer of kByteSize bytes because tagWeaveItem packs itself. Each weave thus
// takes the same room on the wire whatever padding the struct has in memory.
void writeWeave(ByteWriter& w, const tagWeaveItem& weave)
{
    uint8_t bytes[tagWeaveItem::kByteSize];
    weave.toBytes(bytes, sizeof bytes);
    w.bytes(bytes, sizeof bytes);
}

// Counterpart of writeWeave(). The buffer starts zeroed, so fromBytes() never sees indeterminate
// bytes, even if the reader should deliver fewer than asked for.
void readWeave(ByteReader& r, tagWeaveItem& weave)
{
    uint8_t bytes[tagWeaveItem::kByteSize] = {};
    r.bytes(bytes, sizeof bytes);
    tagWeaveItem::fromBytes(bytes, sizeof bytes, weave);
}

}  // namespace

// ---- CMD_S_CellScore
std::vector<uint8_t> CMD_S_CellScore::encode() const
{
    ByteWriter w(kSize);
    w.u16(wKind);
    // The kind fills bytes 0 and 1; the values start at 4, so bytes 2 and 3 are a gap that
    // decode() jumps with seek(4).
    w.padTo(4);
    w.i32(lValueA);
    w.i32(lValueB);
    return finish(w, kSize);
}

bool CMD_S_CellScore::decode(const uint8_t* data, size_t size, CMD_S_CellScore& out)
{
    // The last value ends at offset 12, yet at least 17 bytes are required: 16 is refused, while
    // 17, the full 20 and longer records pass. Bytes from 12 on are not read.
    if (size <= 16) return false;
    ByteReader r(data, size);
    out.wKind = r.u16();
    r.seek(4);
    out.lValueA = r.i32();
    out.lValueB = r.i32();
    return r.ok();
}

// ---- CMD_S_GameStart
namespace {
// Cards take bytes 4 to 23, the first card 24, delay A 25 and delay B 27, which is the last of the
// 28 bytes. The 20 in the assertion is the length of cbCardData and has to follow it.
constexpr size_t kStartCards = 4, kStartFirst = 24, kStartDelayB = 27;
static_assert(kStartCards + 20 == kStartFirst && kStartDelayB + 1 == CMD_S_GameStart::kSize);
}  // namespace

std::vector<uint8_t> CMD_S_GameStart::encode() const
{
    ByteWriter w(kSize);
    w.u16(wBankerUser);
    w.u16(wCurrentUser);
    w.bytes(cbCardData.data(), cbCardData.size());
    w.u8(cbFirstCard);
    w.u8(cbDelayA);
    // Steps over byte 26. Without this, delay B would land there and the record would end at 27
    // bytes, a length decode() refuses.
    w.padTo(kStartDelayB);
    w.u8(cbDelayB);
    return w.take();
}

bool CMD_S_GameStart::decode(const uint8_t* data, size_t size, CMD_S_GameStart& out)
{
    // Only the exact length passes, and `out` is still untouched when it does not. After this
    // point fields are stored as they are read, so a false from r.ok() can leave `out` partly
    // filled.
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.wBankerUser = r.u16();
    out.wCurrentUser = r.u16();
    r.bytes(out.cbCardData.data(), out.cbCardData.size());
    out.cbFirstCard = r.u8();
    out.cbDelayA = r.u8();
    r.seek(kStartDelayB);
    out.cbDelayB = r.u8();
    return r.ok();
}

// ---- CMD_S_UserActionCard
std::vector<uint8_t> CMD_S_UserActionCard::encode() const
{
    ByteWriter w(kSize);
    w.u16(wActionUser);
    w.u8(cbActionCard);
    w.u8(cbActionValue);
    // The fields end at offset 4; the last two of the 6 bytes are padding that decode() demands
    // through its length check but does not read.
    return finish(w, kSize);
}

bool CMD_S_UserActionCard::decode(const uint8_t* data, size_t size, CMD_S_UserActionCard& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.wActionUser = r.u16();
    out.cbActionCard = r.u8();
    out.cbActionValue = r.u8();
    return r.ok();
}

// ---- CMD_S_UserPengCard
std::vector<uint8_t> CMD_S_UserPengCard::encode() const
{
    ByteWriter w(kSize);
    w.u16(wActionUser);
    w.u8(cbActionCard);
    // One padding byte follows the card: 2 + 1 + 1 = 4.
    return finish(w, kSize);
}

bool CMD_S_UserPengCard::decode(const uint8_t* data, size_t size, CMD_S_UserPengCard& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.wActionUser = r.u16();
    out.cbActionCard = r.u8();
    return r.ok();
}

// ---- CMD_S_UserChiCard
static_assert(4 + 9 + 1 == CMD_S_UserChiCard::kSize);

std::vector<uint8_t> CMD_S_UserChiCard::encode() const
{
    ByteWriter w(kSize);
    w.u16(wActionUser);
    w.u8(cbActionCard);
    w.u8(cbResultCount);
    // All three groups are written whatever cbResultCount says, so the record keeps its length.
    // With one group in use, the other six bytes carry whatever the array holds, zero by default.
    for (const auto& group : cbCardData) w.bytes(group.data(), group.size());
    return finish(w, kSize);
}

bool CMD_S_UserChiCard::decode(const uint8_t* data, size_t size, CMD_S_UserChiCard& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.wActionUser = r.u16();
    out.cbActionCard = r.u8();
    out.cbResultCount = r.u8();
    // Reads all nine bytes regardless of the count; cbResultCount tells the caller how many of the
    // groups have a meaning.
    for (auto& group : out.cbCardData) r.bytes(group.data(), group.size());
    return r.ok();
}

// ---- CMD_S_OutCard
std::vector<uint8_t> CMD_S_OutCard::encode() const
{
    ByteWriter w(kSize);
    w.u16(wOutCardUser);
    w.u8(cbOutCardData);
    return finish(w, kSize);
}

bool CMD_S_OutCard::decode(const uint8_t* data, size_t size, CMD_S_OutCard& out)
{
    // The card is byte 2, so three bytes hold everything that is read. The fourth, which encode()
    // adds as padding, may be missing.
    if (size < 3) return false;
    ByteReader r(data, size);
    out.wOutCardUser = r.u16();
    out.cbOutCardData = r.u8();
    return r.ok();
}

// ---- CMD_S_SendCard
std::vector<uint8_t> CMD_S_SendCard::encode() const
{
    ByteWriter w(kSize);
    w.u8(cbCardData);
    // The card is a single byte but the chair starts at offset 2; byte 1 is filler. Without it the
    // chair would be read from the wrong pair of bytes.
    w.padTo(2);
    w.u16(wAttachUser);
    w.u8(cbShowCard);
    return finish(w, kSize);
}

bool CMD_S_SendCard::decode(const uint8_t* data, size_t size, CMD_S_SendCard& out)
{
    // Card at 0, chair at 2 and 3, show flag at 4: five bytes are enough, and the sixth that
    // encode() pads is optional.
    if (size < 5) return false;
    ByteReader r(data, size);
    out.cbCardData = r.u8();
    r.seek(2);
    out.wAttachUser = r.u16();
    out.cbShowCard = r.u8();
    return r.ok();
}

// ---- CMD_S_OutCardNotify
std::vector<uint8_t> CMD_S_OutCardNotify::encode() const
{
    ByteWriter w(kSize);
    w.u8(bOutCard);
    w.padTo(2);
    w.u16(wCurrentUser);
    return w.take();
}

bool CMD_S_OutCardNotify::decode(const uint8_t* data, size_t size, CMD_S_OutCardNotify& out)
{
    // A minimum, not an exact length: bytes beyond the fourth are accepted and ignored.
    if (size < kSize) return false;
    ByteReader r(data, size);
    out.bOutCard = r.u8();
    r.seek(2);
    out.wCurrentUser = r.u16();
    return r.ok();
}

// ---- CMD_S_OperateNotify
std::vector<uint8_t> CMD_S_OperateNotify::encode() const
{
    ByteWriter w(kSize);
    w.u16(wResumeUser);
    w.u8(cbActionCard);
    w.u8(cbOperateCode);
    return w.take();
}

bool CMD_S_OperateNotify::decode(const uint8_t* data, size_t size, CMD_S_OperateNotify& out)
{
    // The three fields fill the 4 bytes without a gap, hence no seek here and no padding in
    // encode().
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.wResumeUser = r.u16();
    out.cbActionCard = r.u8();
    out.cbOperateCode = r.u8();
    return r.ok();
}

// ---- CMD_S_SuppleCard
std::vector<uint8_t> CMD_S_SuppleCard::encode() const
{
    ByteWriter w(kSize);
    w.u16(wSuppleUser);
    w.u8(cbSuppleCard);
    // Three bytes of fields are padded to 6, twice their length; a record cut off after the card
    // is refused by decode().
    return finish(w, kSize);
}

bool CMD_S_SuppleCard::decode(const uint8_t* data, size_t size, CMD_S_SuppleCard& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.wSuppleUser = r.u16();
    out.cbSuppleCard = r.u8();
    return r.ok();
}

// ---- CMD_S_DealFirstCard
std::vector<uint8_t> CMD_S_DealFirstCard::encode() const
{
    ByteWriter w(kSize);
    w.u8(cbTakeFirstCard);
    return finish(w, kSize);
}

bool CMD_S_DealFirstCard::decode(const uint8_t* data, size_t size, CMD_S_DealFirstCard& out)
{
    if (size != kSize) return false;
    // Indexing the data directly relies on the length check above, which guarantees two bytes.
    // Only the first has a meaning; the second is padding.
    out.cbTakeFirstCard = data[0];
    return true;
}

// ---- CMD_S_GameEnd
namespace {
// Offsets of the fields inside the 124 bytes. Three scores of 4 bytes lead from 16 to 28, three
// counts to 31, 63 cards to 94, three 16-bit values to 100 and 20 remaining cards to 120. The last
// shown count is byte 121, and bytes 122 and 123 are padding.
constexpr size_t kEndHuCard = 1, kEndWinUser = 2, kEndExpense = 12, kEndScore = 16, kEndCardCount = 28,
                 kEndCardData = 31, kEndHuFlags = 94, kEndFan = 96, kEndTun = 98, kEndLeft = 100, kEndShowFours = 120,
                 kEndShowThrees = 121;
static_assert(kEndScore + 12 == kEndCardCount && kEndCardCount + 3 == kEndCardData);
static_assert(kEndCardData + 63 == kEndHuFlags && kEndLeft + 20 == kEndShowFours);
static_assert(kEndShowThrees + 3 == CMD_S_GameEnd::kSize);
}  // namespace

std::vector<uint8_t> CMD_S_GameEnd::encode() const
{
    ByteWriter w(kSize);
    // Byte 0 is unused, so the record starts with a filler byte.
    w.padTo(kEndHuCard);
    w.u8(cbHuCard);
    // The hu card already ends at offset 2, so this adds nothing; it only pins the winner to its
    // offset. decode() does without a seek at the same place.
    w.padTo(kEndWinUser);
    w.u16(wWinUser);
    // Fills bytes 4 to 11, the gap between the winner and the expense. From offset 12 on the
    // fields follow each other without a gap, so no more padding is needed until the tail.
    w.padTo(kEndExpense);
    w.i32(lExpense);
    for (int32_t score : lGameScore) w.i32(score);
    w.bytes(cbCardCount.data(), cbCardCount.size());
    w.bytes(cbCardData.data(), cbCardData.size());
    w.u16(wHuFlags);
    w.u16(wFanCount);
    w.u16(wTunCount);
    w.bytes(cbLeftCardData.data(), cbLeftCardData.size());
    w.u8(cbShowFours);
    w.u8(cbShowThrees);
    return finish(w, kSize);
}

bool CMD_S_GameEnd::decode(const uint8_t* data, size_t size, CMD_S_GameEnd& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    r.seek(kEndHuCard);
    out.cbHuCard = r.u8();
    out.wWinUser = r.u16();
    r.seek(kEndExpense);
    out.lExpense = r.i32();
    // The scores, counts, cards, flags and remaining cards are read back to back. Each offset
    // depends on the length of the arrays before it: one more score would move all that follows by
    // 4 bytes.
    for (int32_t& score : out.lGameScore) score = r.i32();
    r.bytes(out.cbCardCount.data(), out.cbCardCount.size());
    r.bytes(out.cbCardData.data(), out.cbCardData.size());
    out.wHuFlags = r.u16();
    out.wFanCount = r.u16();
    out.wTunCount = r.u16();
    r.bytes(out.cbLeftCardData.data(), out.cbLeftCardData.size());
    out.cbShowFours = r.u8();
    out.cbShowThrees = r.u8();
    return r.ok();
}
// Hu flags, fan and tun count are coded without padTo() or seek(), so their offsets must lie
// exactly two bytes apart: 94, 96, 98, then 100 for the remaining cards.
static_assert(kEndFan == kEndHuFlags + 2 && kEndTun == kEndFan + 2 && kEndLeft == kEndTun + 2);

// ---- CMD_C_OperateCard
std::vector<uint8_t> CMD_C_OperateCard::encode() const
{
    // The braces make a vector of exactly these four bytes, which must stay in the order of the
    // indices in decode() and match kSize in number.
    return {cbChiKind, cbOperateCode, cbSecondChiKind, cbThirdChiKind};
}

bool CMD_C_OperateCard::decode(const uint8_t* data, size_t size, CMD_C_OperateCard& out)
{
    if (size != kSize) return false;
    out.cbChiKind = data[0];
    out.cbOperateCode = data[1];
    out.cbSecondChiKind = data[2];
    out.cbThirdChiKind = data[3];
    return true;
}

// ---- CMD_C_OutCard
std::vector<uint8_t> CMD_C_OutCard::encode() const { return {cbCardData}; }

bool CMD_C_OutCard::decode(const uint8_t* data, size_t size, CMD_C_OutCard& out)
{
    // Exactly one byte, so an empty message is refused before data[0] is read.
    if (size != kSize) return false;
    out.cbCardData = data[0];
    return true;
}

// ---- CMD_S_StatusFree
std::vector<uint8_t> CMD_S_StatusFree::encode() const
{
    ByteWriter w(kSize);
    w.i32(lCellScore);
    // The cell score ends at 4 and the banker starts at 8; the four bytes between are filler, and
    // two more follow the banker to reach 12.
    w.padTo(8);
    w.u16(wBankerUser);
    return finish(w, kSize);
}

bool CMD_S_StatusFree::decode(const uint8_t* data, size_t size, CMD_S_StatusFree& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.lCellScore = r.i32();
    r.seek(8);
    out.wBankerUser = r.u16();
    return r.ok();
}

// ---- CMD_S_StatusPlay
namespace {
// The weaves start at 40 and take 3 chairs x 7 weaves x 7 bytes = 147, up to 187; two filler bytes
// lead to the discards at 189. Three rows of 21 bytes end at 252, three counts at 255, and nine
// bytes of padding complete the 264.
constexpr size_t kPlayLeft = 13, kPlayIndex = 14, kPlayCardCount = 34, kPlayWeaveCount = 37, kPlayWeaves = 40,
                 kPlayDiscards = 189, kPlayDiscardCount = 252;
constexpr size_t kDiscardStride = 21;
static_assert(kPlayIndex + CARD_KINDS == kPlayCardCount && kPlayWeaveCount + 3 == kPlayWeaves);
static_assert(kPlayWeaves + 3 * MAX_TABLE_WEAVES * tagWeaveItem::kByteSize + 2 == kPlayDiscards);
static_assert(kPlayDiscards + 3 * kDiscardStride == kPlayDiscardCount);
static_assert(kPlayDiscardCount + 3 + 9 == CMD_S_StatusPlay::kSize);
}  // namespace

std::vector<uint8_t> CMD_S_StatusPlay::encode() const
{
    ByteWriter w(kSize);
    w.i32(lCellScore);
    w.u16(wBankerUser);
    w.u16(wCurrentUser);
    // The acting chair ends at offset 8, so bytes 8 to 12 are filler before the count of cards
    // left.
    w.padTo(kPlayLeft);
    w.u8(cbLeftCardCount);
    w.bytes(cbCardIndex.data(), cbCardIndex.size());
    w.bytes(cbUserCardCount.data(), cbUserCardCount.size());
    w.bytes(cbWeaveCount.data(), cbWeaveCount.size());
    // Every weave slot of every chair is written, used or not; cbWeaveCount tells how many count.
    // Skipping empty slots would move the discards away from their fixed offset.
    for (const auto& chair : WeaveItemArray)
        for (const auto& weave : chair) writeWeave(w, weave);
    w.padTo(kPlayDiscards);
    for (const auto& row : cbDiscardCard) {
        w.bytes(row.data(), row.size());
        // A row holds 20 cards but takes 21 bytes. Without this one zero byte the second row would
        // start at 209 instead of 210.
        w.zeros(kDiscardStride - DISCARD_ROW);
    }
    w.bytes(cbDiscardCount.data(), cbDiscardCount.size());
    return finish(w, kSize);
}

bool CMD_S_StatusPlay::decode(const uint8_t* data, size_t size, CMD_S_StatusPlay& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.lCellScore = r.i32();
    out.wBankerUser = r.u16();
    out.wCurrentUser = r.u16();
    r.seek(kPlayLeft);
    out.cbLeftCardCount = r.u8();
    r.bytes(out.cbCardIndex.data(), out.cbCardIndex.size());
    r.bytes(out.cbUserCardCount.data(), out.cbUserCardCount.size());
    r.bytes(out.cbWeaveCount.data(), out.cbWeaveCount.size());
    for (auto& chair : out.WeaveItemArray)
        for (auto& weave : chair) readWeave(r, weave);
    // The weaves end at 187; this passes the two filler bytes so that the first discard row is
    // read from 189.
    r.seek(kPlayDiscards);
    for (auto& row : out.cbDiscardCard) {
        r.bytes(row.data(), row.size());
        // Passes the unused last byte of the row, the counterpart of the zero that encode()
        // writes.
        r.skip(kDiscardStride - DISCARD_ROW);
    }
    r.bytes(out.cbDiscardCount.data(), out.cbDiscardCount.size());
    return r.ok();
}

// ---- CMD_GF_EXPRESSION
std::vector<uint8_t> CMD_GF_EXPRESSION::encode() const
{
    ByteWriter w(kSize);
    w.u16(wKind);
    w.u16(wChairID);
    w.u16(wIndex);
    return w.take();
}

bool CMD_GF_EXPRESSION::decode(const uint8_t* data, size_t size, CMD_GF_EXPRESSION& out)
{
    // Three 16-bit values and nothing else, so the length is exactly 6 and no padding occurs.
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.wKind = r.u16();
    out.wChairID = r.u16();
    out.wIndex = r.u16();
    return r.ok();
}

// ---- CMD_S_Task
namespace {
// The values and the kind take bytes 8 to 19, bytes 20 to 27 are filler, and the text runs from 28
// to 283. The remaining 128 bytes up to 412 are padding.
constexpr size_t kTaskValueA = 8, kTaskText = 28, kTaskTextSize = 256;
static_assert(kTaskText + kTaskTextSize + 128 == CMD_S_Task::kSize);
}  // namespace

std::vector<uint8_t> CMD_S_Task::encode() const
{
    ByteWriter w(kSize);
    w.padTo(kTaskValueA);
    w.u32(dwValueA);
    w.u32(dwValueB);
    w.u32(dwKind);
    w.padTo(kTaskText);
    w.terminatedText(szText, kTaskTextSize);
    return finish(w, kSize);
}

bool CMD_S_Task::decode(const uint8_t* data, size_t size, CMD_S_Task& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    r.seek(kTaskValueA);
    out.dwValueA = r.u32();
    out.dwValueB = r.u32();
    out.dwKind = r.u32();
    r.seek(kTaskText);
    // Takes the text from its whole 256-byte field; the 128 bytes behind it are neither read nor
    // handed on.
    out.szText = r.text(kTaskTextSize);
    return r.ok();
}

}  // namespace protocol
