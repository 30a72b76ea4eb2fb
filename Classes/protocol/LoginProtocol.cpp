/*
 * Converts the account messages, from logon and registration to exchange and charging, between
 * structs and byte records. Requests and replies use fixed offsets: encode() writes in offset
 * order and pads the gaps, decode() checks the length first and reads the same fields back. The
 * logon success reply adds a tail of described fields of varying length after its fixed part.
 * Server entries and exchange records are parts of larger messages, so they take the shared reader
 * or writer and count offsets from where they start. Widths and offsets are checked by
 * static_asserts, and both halves of a message must be changed together.
 */
#include "protocol/LoginProtocol.h"

#include "protocol/DescribedFields.h"

namespace protocol {
namespace {

// Field widths in bytes that several messages share. Changing one moves the fields behind it in
// each message that uses it; the static_asserts then stop the build where the sum no longer fits
// kSize.
constexpr size_t kAccountField = 32;
constexpr size_t kDigestField = 33;
constexpr size_t kTextField = 128;

// Pads the record to its fixed size before handing over the buffer; without it, a record with
// unused tail bytes would be too short for the exact length check in its decode().
std::vector<uint8_t> finish(ByteWriter& writer, size_t size)
{
    writer.padTo(size);
    return writer.take();
}

}  // namespace

// ---- CMD_GP_LogonByAccounts
namespace {
// The account takes bytes 8 to 39, the password field 40 to 72, and three bytes of padding
// complete the 76.
constexpr size_t kLogonAccount = 8, kLogonDigest = 40;
static_assert(kLogonDigest + kDigestField + 3 == CMD_GP_LogonByAccounts::kSize);
}  // namespace

std::vector<uint8_t> CMD_GP_LogonByAccounts::encode() const
{
    ByteWriter w(kSize);
    // The record opens with the constant byte 3 and, from offset 4, the plaza version. Neither
    // comes from the struct.
    w.u8(3);
    w.padTo(4);
    w.u32(LOGON_PLAZA_VERSION);
    w.padTo(kLogonAccount);
    w.fixedText(szAccounts, kAccountField);
    w.padTo(kLogonDigest);
    w.terminatedText(szPassword, kDigestField);
    return finish(w, kSize);
}

bool CMD_GP_LogonByAccounts::decode(const uint8_t* data, size_t size, CMD_GP_LogonByAccounts& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    // Starts at the account, so the leading byte and the version are neither checked nor handed to
    // the caller. No second seek is needed, because 8 + 32 is already the offset of the password.
    r.seek(kLogonAccount);
    out.szAccounts = r.text(kAccountField);
    out.szPassword = r.text(kDigestField);
    return r.ok();
}

// ---- CMD_GP_RegisterAccounts
namespace {
// Four text fields follow each other from offset 8: 32 bytes to 40, 32 to 72, 33 to 105 and 32 to
// 137. Another 35 bytes of padding make 172.
constexpr size_t kRegSpreader = 8, kRegAccount = 40, kRegDigest = 72, kRegMachine = 105;
static_assert(kRegAccount == kRegSpreader + 32 && kRegDigest == kRegAccount + 32);
static_assert(kRegMachine == kRegDigest + kDigestField);
static_assert(kRegMachine + 32 + 35 == CMD_GP_RegisterAccounts::kSize);
}  // namespace

std::vector<uint8_t> CMD_GP_RegisterAccounts::encode() const
{
    ByteWriter w(kSize);
    w.u16(wFaceID);
    w.u8(cbGender);
    // Face and gender end at offset 3; bytes 3 to 7 are filler.
    w.padTo(kRegSpreader);
    w.fixedText(szSpreader, 32);
    w.fixedText(szAccounts, kAccountField);
    w.terminatedText(szPassword, kDigestField);
    w.fixedText(szMachineID, 32);
    return finish(w, kSize);
}

bool CMD_GP_RegisterAccounts::decode(const uint8_t* data, size_t size, CMD_GP_RegisterAccounts& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.wFaceID = r.u16();
    out.cbGender = r.u8();
    r.seek(kRegSpreader);
    out.szSpreader = r.text(32);
    out.szAccounts = r.text(kAccountField);
    out.szPassword = r.text(kDigestField);
    // The four texts are read without seeks, so their order and widths must be those of encode().
    // Swapping the 32-byte and 33-byte fields would shift the text after them by one byte.
    out.szMachineID = r.text(32);
    return r.ok();
}

// ---- CMD_GP_FindPassword
std::vector<uint8_t> CMD_GP_FindPassword::encode() const
{
    ByteWriter w(kSize);
    // Both texts have a fixed width of 32 bytes, so the machine ID starts at 32 however short the
    // account is.
    w.fixedText(szAccounts, kAccountField);
    w.fixedText(szMachineID, 32);
    return finish(w, kSize);
}

bool CMD_GP_FindPassword::decode(const uint8_t* data, size_t size, CMD_GP_FindPassword& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.szAccounts = r.text(kAccountField);
    out.szMachineID = r.text(32);
    return r.ok();
}

// ---- CMD_GP_GetConfig
std::vector<uint8_t> CMD_GP_GetConfig::encode() const
{
    ByteWriter w(kSize);
    w.u32(dwValue);
    return w.take();
}

bool CMD_GP_GetConfig::decode(const uint8_t* data, size_t size, CMD_GP_GetConfig& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.dwValue = r.u32();
    return r.ok();
}

// ---- CMD_GP_Config
namespace {
// The text runs from 12 to 139, the value is at 140, bytes 144 to 151 are filler, the free reward
// is at 152 and the prices follow from 156, 4 bytes for each coupon tier.
constexpr size_t kConfigText = 12, kConfigValue = 140, kConfigFreeReward = 152, kConfigPrices = 156;
static_assert(kConfigText + kTextField == kConfigValue);
static_assert(kConfigPrices + 4 * COUPON_TIERS == CMD_GP_Config::kSize);
}  // namespace

std::vector<uint8_t> CMD_GP_Config::encode() const
{
    ByteWriter w(kSize);
    // The first 12 bytes carry nothing from the struct; decode() seeks past them.
    w.padTo(kConfigText);
    w.terminatedText(szConfigText, kTextField);
    w.u32(dwConfigValue);
    w.padTo(kConfigFreeReward);
    w.u32(dwFreeRewardValue);
    // One price per tier in array order; the position is the only thing that ties a price to its
    // tier.
    for (uint32_t price : dwCouponPrice) w.u32(price);
    return finish(w, kSize);
}

bool CMD_GP_Config::decode(const uint8_t* data, size_t size, CMD_GP_Config& out)
{
    // Longer replies are accepted and their extra bytes ignored; a shorter one could not hold all
    // the prices.
    if (size < kSize) return false;
    ByteReader r(data, size);
    r.seek(kConfigText);
    out.szConfigText = r.text(kTextField);
    out.dwConfigValue = r.u32();
    r.seek(kConfigFreeReward);
    out.dwFreeRewardValue = r.u32();
    for (uint32_t& price : out.dwCouponPrice) price = r.u32();
    return r.ok();
}

// ---- CMD_GP_LogonSuccess
namespace {
// The index in the table is the index in dwLogonValue, the entry its offset in the record. The
// values do not lie in index order: value 4 is at 16, value 0 at 36, and value 8 at 48, right
// behind the coupon at 44. The table text takes 67 to 98, and 129 more bytes lead to the end of
// the fixed part at 228.
constexpr size_t kSuccessCoupon = 44, kSuccessTableText = 67;
constexpr size_t kSuccessValueOffsets[9] = {36, 40, 52, 56, 16, 20, 24, 28, 48};
static_assert(kSuccessTableText + 32 + 129 == CMD_GP_LogonSuccess::kFixedSize);
static_assert(kSuccessValueOffsets[4] == 16 && kSuccessValueOffsets[8] == kSuccessCoupon + 4,
              "the encoder writes the values in offset order");

}  // namespace

std::vector<uint8_t> CMD_GP_LogonSuccess::encode() const
{
    // The described fields behind the fixed part vary in length, so the 128 added here is no
    // record size, and encode() does not pad the end.
    ByteWriter w(kFixedSize + 128);
    w.u16(wFaceID);
    w.u8(cbGender);
    w.u8(cbMemberOrder);
    w.u32(dwUserID);
    w.u32(dwGameID);
    w.i32(lGold);
    // Values 4 to 7 go first because they have the lowest offsets, 16 to 28. The calls below
    // follow the offsets too: values 0 and 1 at 36 and 40, the coupon at 44, value 8 at 48, values
    // 2 and 3 at 52 and 56. Reordering them by index would store them in the wrong places.
    for (size_t i = 4; i < 8; ++i) w.u32(dwLogonValue[i]);
    w.padTo(kSuccessValueOffsets[0]);
    w.u32(dwLogonValue[0]);
    w.u32(dwLogonValue[1]);
    w.i32(lCoupon);
    w.u32(dwLogonValue[8]);
    w.u32(dwLogonValue[2]);
    w.u32(dwLogonValue[3]);
    w.padTo(kSuccessTableText);
    w.terminatedText(szTableText, 32);
    // The described fields must begin exactly at kFixedSize, because decode() starts its walk
    // there.
    w.padTo(kFixedSize);
    writeDescribedText(w, DTP_USER_NAME, szName);
    writeDescribedText(w, DTP_USER_PASSWORD, szPassword);
    // The table text is sent a second time as a described field, unless it is empty. decode()
    // prefers this copy to the 32-byte one.
    if (!szTableText.empty()) writeDescribedText(w, DTP_TABLE_TEXT, szTableText);
    // Closes the list of described fields, so it has to come after the last of them.
    writeDescribedEnd(w);
    return w.take();
}

bool CMD_GP_LogonSuccess::decode(const uint8_t* data, size_t size, CMD_GP_LogonSuccess& out)
{
    // Only the fixed part is required; whatever follows is left to the walk over the described
    // fields.
    if (size < kFixedSize) return false;
    ByteReader r(data, size);
    out.wFaceID = r.u16();
    out.cbGender = r.u8();
    out.cbMemberOrder = r.u8();
    out.dwUserID = r.u32();
    out.dwGameID = r.u32();
    out.lGold = r.i32();
    r.seek(kSuccessCoupon);
    out.lCoupon = r.i32();
    // Goes by index, so the reader jumps forwards and backwards: after value 3 at 56 it returns to
    // 16 for value 4. The table needs an entry for each element of dwLogonValue.
    for (size_t i = 0; i < out.dwLogonValue.size(); ++i) {
        r.seek(kSuccessValueOffsets[i]);
        out.dwLogonValue[i] = r.u32();
    }
    r.seek(kSuccessTableText);
    out.szFixedTableText = r.text(32);
    // The fixed text serves as the default and is replaced below if a table text field arrives.
    // szFixedTableText keeps the short copy either way.
    out.szTableText = out.szFixedTableText;
    // The reads above leave the position inside the fixed part; the walk over the described fields
    // needs it at their start.
    r.seek(kFixedSize);
    DescribedFieldWalker walker(r);
    DescribedField field;
    // Fields may come in any order, and unknown types are passed over. If a type occurs twice, the
    // later one wins. If the name or password is absent, `out` keeps the value it had before the
    // call.
    while (walker.next(field)) {
        if (field.type == DTP_USER_NAME) out.szName = field.data;
        if (field.type == DTP_USER_PASSWORD) out.szPassword = field.data;
        if (field.type == DTP_TABLE_TEXT) out.szTableText = field.data;
    }
    return r.ok();
}

// ---- CMD_GP_LogonError
std::vector<uint8_t> CMD_GP_LogonError::encode() const
{
    ByteWriter w(kSize);
    w.i32(lErrorCode);
    w.terminatedText(szErrorDescribe, kTextField);
    return w.take();
}

bool CMD_GP_LogonError::decode(const uint8_t* data, size_t size, CMD_GP_LogonError& out)
{
    // Only the error code is required. The text may be shorter than the 128-byte field that
    // encode() writes, or missing altogether.
    if (size < 4) return false;
    ByteReader r(data, size);
    out.lErrorCode = r.i32();
    // Takes all that is left as text: a reply of 10 bytes has 6 bytes for it, one of 4 bytes none.
    out.szErrorDescribe = r.text(r.remaining());
    return r.ok();
}

// ---- CMD_GP_FindPasswordResult
namespace {
// The result takes 4 bytes, the password 33 up to offset 37, and the message 128 up to the end at
// 165, without any gap.
constexpr size_t kFindPassword = 4, kFindMessage = 37;
static_assert(kFindPassword + kDigestField == kFindMessage);
static_assert(kFindMessage + kTextField == CMD_GP_FindPasswordResult::kSize);
}  // namespace

std::vector<uint8_t> CMD_GP_FindPasswordResult::encode() const
{
    ByteWriter w(kSize);
    w.u32(dwResult);
    w.terminatedText(szPassword, kDigestField);
    w.terminatedText(szMessage, kTextField);
    return w.take();
}

bool CMD_GP_FindPasswordResult::decode(const uint8_t* data, size_t size, CMD_GP_FindPasswordResult& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.dwResult = r.u32();
    out.szPassword = r.text(kDigestField);
    out.szMessage = r.text(kTextField);
    return r.ok();
}

// ---- CMD_GP_UserList
static_assert(4 + CMD_GP_UserList::kListSize == CMD_GP_UserList::kSize);

std::vector<uint8_t> CMD_GP_UserList::encode() const
{
    ByteWriter w(kSize);
    w.u32(dwResult);
    w.bytes(cbUserList.data(), cbUserList.size());
    return w.take();
}

bool CMD_GP_UserList::decode(const uint8_t* data, size_t size, CMD_GP_UserList& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.dwResult = r.u32();
    r.bytes(out.cbUserList.data(), out.cbUserList.size());
    return r.ok();
}

// ---- CMD_GP_Notice
static_assert(4 + kTextField + 12 == CMD_GP_Notice::kSize);

std::vector<uint8_t> CMD_GP_Notice::encode() const
{
    ByteWriter w(kSize);
    w.u32(dwKind);
    w.terminatedText(szText, kTextField);
    // The text ends at offset 132; 12 bytes of padding bring the record to 144.
    return finish(w, kSize);
}

bool CMD_GP_Notice::decode(const uint8_t* data, size_t size, CMD_GP_Notice& out)
{
    // Accepts longer notices, but the 12 padding bytes are required even though they are not read.
    if (size < kSize) return false;
    ByteReader r(data, size);
    out.dwKind = r.u32();
    out.szText = r.text(kTextField);
    return r.ok();
}

// ---- tagGameServer
namespace {
// Offsets within one entry. The address takes bytes 12 to 15, the online count 16 to 19, and 48
// unused bytes complete the 68.
constexpr size_t kServerKind = 2, kServerPort = 8, kServerAddr = 12, kServerOnline = 16;
static_assert(kServerOnline + 4 + 48 == tagGameServer::kSize);
}  // namespace

// Appends one entry to a writer that may already hold others. Offsets are therefore counted from
// the current size: for the third entry, base is 136 and the port goes to 144.
void tagGameServer::encode(ByteWriter& w) const
{
    size_t base = w.size();
    w.padTo(base + kServerKind);
    w.u16(wKindID);
    w.padTo(base + kServerPort);
    w.u16(wServerPort);
    w.padTo(base + kServerAddr);
    // Copied byte by byte instead of being written as a number, so the order of the address bytes
    // is kept. The count follows directly, so the array must have exactly 4 bytes.
    w.bytes(cbServerAddr.data(), cbServerAddr.size());
    w.u32(dwOnLineCount);
    w.padTo(base + kSize);
}

// Reads one entry from the current position and leaves the reader at the start of the next, so the
// caller can simply repeat the call.
bool tagGameServer::decode(ByteReader& r, tagGameServer& out)
{
    size_t base = r.position();
    r.seek(base + kServerKind);
    out.wKindID = r.u16();
    r.seek(base + kServerPort);
    out.wServerPort = r.u16();
    r.seek(base + kServerAddr);
    r.bytes(out.cbServerAddr.data(), out.cbServerAddr.size());
    out.dwOnLineCount = r.u32();
    // Passes the 48 unused bytes; without this the next entry would be read from the middle of
    // this one.
    r.seek(base + kSize);
    return r.ok();
}

std::vector<uint8_t> encodeServerList(const std::vector<tagGameServer>& servers)
{
    ByteWriter w(servers.size() * tagGameServer::kSize);
    for (const auto& server : servers) server.encode(w);
    return w.take();
}

bool decodeServerList(const uint8_t* data, size_t size, std::vector<tagGameServer>& out)
{
    // A remainder means a cut-off entry. The check comes before out.clear(), so the caller's list
    // survives a wrong length. Length 0 is valid and gives an empty list.
    if (size % tagGameServer::kSize != 0) return false;
    ByteReader r(data, size);
    out.clear();
    // The length is a multiple of 68 and each entry moves the reader on by 68, so the loop ends
    // exactly at the end of the data.
    while (r.remaining() > 0) {
        tagGameServer server;
        if (!tagGameServer::decode(r, server)) return false;
        out.push_back(server);
    }
    return true;
}

// ---- CMD_GP_UserLevelResult
static_assert(4 + 4 * 8 == CMD_GP_UserLevelResult::kSize);

std::vector<uint8_t> CMD_GP_UserLevelResult::encode() const
{
    ByteWriter w(kSize);
    w.u32(dwKindID);
    for (int32_t value : lValues) w.i32(value);
    return w.take();
}

bool CMD_GP_UserLevelResult::decode(const uint8_t* data, size_t size, CMD_GP_UserLevelResult& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.dwKindID = r.u32();
    for (int32_t& value : out.lValues) value = r.i32();
    return r.ok();
}

// ---- CMD_GP_RegistGameKind
std::vector<uint8_t> CMD_GP_RegistGameKind::encode() const
{
    ByteWriter w(kSize);
    w.u32(dwUserID);
    w.u16(wKindID);
    // User ID and kind end at offset 6; the rest of the record is padding.
    return finish(w, kSize);
}

bool CMD_GP_RegistGameKind::decode(const uint8_t* data, size_t size, CMD_GP_RegistGameKind& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.dwUserID = r.u32();
    out.wKindID = r.u16();
    return r.ok();
}

// ---- CMD_GP_UserIDRequest
std::vector<uint8_t> CMD_GP_UserIDRequest::encode() const
{
    ByteWriter w(kSize);
    w.u32(dwUserID);
    return w.take();
}

bool CMD_GP_UserIDRequest::decode(const uint8_t* data, size_t size, CMD_GP_UserIDRequest& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.dwUserID = r.u32();
    return r.ok();
}

// ---- CMD_GP_DebrisInfo
static_assert(4 * DEBRIS_KINDS == CMD_GP_DebrisInfo::kSize);

std::vector<uint8_t> CMD_GP_DebrisInfo::encode() const
{
    ByteWriter w(kSize);
    for (int32_t count : lDebris) w.i32(count);
    return w.take();
}

bool CMD_GP_DebrisInfo::decode(const uint8_t* data, size_t size, CMD_GP_DebrisInfo& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    for (int32_t& count : out.lDebris) count = r.i32();
    return r.ok();
}

// ---- tagExchangeRecord
namespace {
// The kind is byte 0, value and amount are at 4 and 8, the time at 16, the number at 24 and the
// status at 28. Filler lies at 1 to 3, 12 to 15, 20 to 23 and 29 to 31, which makes 32 bytes.
constexpr size_t kRecordValue = 4, kRecordAmount = 8, kRecordTime = 16, kRecordNumber = 24, kRecordStatus = 28;
static_assert(kRecordValue + 4 == kRecordAmount && kRecordStatus + 4 == tagExchangeRecord::kSize);
}  // namespace

// Writes one record of the history behind whatever the writer holds. As with the server entries,
// offsets count from base, or a second record would be padded to the positions of the first.
void tagExchangeRecord::encode(ByteWriter& w) const
{
    size_t base = w.size();
    w.u8(cbKind);
    w.padTo(base + kRecordValue);
    w.i32(lValue);
    w.u32(dwAmount);
    w.padTo(base + kRecordTime);
    w.u32(dwTime);
    w.padTo(base + kRecordNumber);
    w.i32(lNumber);
    w.u8(cbStatus);
    w.padTo(base + kSize);
}

bool tagExchangeRecord::decode(ByteReader& r, tagExchangeRecord& out)
{
    size_t base = r.position();
    out.cbKind = r.u8();
    r.seek(base + kRecordValue);
    out.lValue = r.i32();
    out.dwAmount = r.u32();
    r.seek(base + kRecordTime);
    out.dwTime = r.u32();
    r.seek(base + kRecordNumber);
    out.lNumber = r.i32();
    out.cbStatus = r.u8();
    // Leaves the reader at the next record by passing the three filler bytes behind the status.
    r.seek(base + kSize);
    return r.ok();
}

// ---- CMD_GP_ExchangeHistory
static_assert(8 + EXCHANGE_HISTORY_MAX * tagExchangeRecord::kSize == CMD_GP_ExchangeHistory::kSize);

std::vector<uint8_t> CMD_GP_ExchangeHistory::encode() const
{
    ByteWriter w(kSize);
    // The message has room for EXCHANGE_HISTORY_MAX records. Records beyond that are left out, and
    // the count byte gives the number written, not the number held.
    size_t count = records.size() < EXCHANGE_HISTORY_MAX ? records.size() : EXCHANGE_HISTORY_MAX;
    w.u8(static_cast<uint8_t>(count));
    w.padTo(8);
    for (size_t i = 0; i < count; ++i) records[i].encode(w);
    // Unused record slots are padded, so the message has the same length for an empty history as
    // for a full one.
    return finish(w, kSize);
}

bool CMD_GP_ExchangeHistory::decode(const uint8_t* data, size_t size, CMD_GP_ExchangeHistory& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    size_t count = r.u8();
    // A count above the limit would reach past the slots of the message. It is refused before
    // `out` is changed.
    if (count > EXCHANGE_HISTORY_MAX) return false;
    r.seek(8);
    // Replaces the earlier content with `count` default records, which the loop then fills in
    // place. The results of the single decodes are not looked at; r.ok() decides at the end.
    out.records.assign(count, {});
    for (auto& record : out.records) tagExchangeRecord::decode(r, record);
    return r.ok();
}

// ---- CMD_GP_ExchangeDebrisResult
static_assert(1 + 131 + 4 + 4 == CMD_GP_ExchangeDebrisResult::kSize);

std::vector<uint8_t> CMD_GP_ExchangeDebrisResult::encode() const
{
    ByteWriter w(kSize);
    w.u8(cbResult);
    w.terminatedText(szMessage, 131);
    w.u32(dwValue);
    w.u8(cbValue1);
    w.u8(cbValue2);
    return finish(w, kSize);
}

bool CMD_GP_ExchangeDebrisResult::decode(const uint8_t* data, size_t size, CMD_GP_ExchangeDebrisResult& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.cbResult = r.u8();
    out.szMessage = r.text(131);
    out.dwValue = r.u32();
    out.cbValue1 = r.u8();
    out.cbValue2 = r.u8();
    return r.ok();
}

// ---- CMD_GP_BindPhone
static_assert(4 + 32 + 32 == CMD_GP_BindPhone::kSize);

std::vector<uint8_t> CMD_GP_BindPhone::encode() const
{
    ByteWriter w(kSize);
    w.u32(dwUserID);
    w.fixedText(szPhone, 32);
    w.fixedText(szPhoneAgain, 32);
    return w.take();
}

bool CMD_GP_BindPhone::decode(const uint8_t* data, size_t size, CMD_GP_BindPhone& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.dwUserID = r.u32();
    out.szPhone = r.text(32);
    out.szPhoneAgain = r.text(32);
    return r.ok();
}

// ---- CMD_GP_GoldResult
static_assert(8 + kTextField == CMD_GP_GoldResult::kSize);

std::vector<uint8_t> CMD_GP_GoldResult::encode() const
{
    ByteWriter w(kSize);
    w.u32(dwResult);
    w.i32(lGold);
    w.terminatedText(szMessage, kTextField);
    return w.take();
}

bool CMD_GP_GoldResult::decode(const uint8_t* data, size_t size, CMD_GP_GoldResult& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.dwResult = r.u32();
    out.lGold = r.i32();
    out.szMessage = r.text(kTextField);
    return r.ok();
}

// ---- CMD_GP_ScoreGift
static_assert(40 + kDigestField + 3 == CMD_GP_ScoreGift::kSize);

std::vector<uint8_t> CMD_GP_ScoreGift::encode() const
{
    ByteWriter w(kSize);
    w.u32(dwUserID);
    w.u32(dwValue);
    w.fixedText(szText, 32);
    w.terminatedText(szPassword, kDigestField);
    return finish(w, kSize);
}

bool CMD_GP_ScoreGift::decode(const uint8_t* data, size_t size, CMD_GP_ScoreGift& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.dwUserID = r.u32();
    out.dwValue = r.u32();
    out.szText = r.text(32);
    out.szPassword = r.text(kDigestField);
    return r.ok();
}

// ---- CMD_GP_Charge
namespace {
// The number and the password each take 33 bytes, from 8 and from 41. The tier is byte 74, and one
// byte of padding completes the 76.
constexpr size_t kChargeNumber = 8, kChargeDigest = 41, kChargeTier = 74;
static_assert(kChargeNumber + kDigestField == kChargeDigest);
static_assert(kChargeDigest + kDigestField == kChargeTier && kChargeTier + 2 == CMD_GP_Charge::kSize);
}  // namespace

std::vector<uint8_t> CMD_GP_Charge::encode() const
{
    ByteWriter w(kSize);
    w.u32(dwUserID);
    w.u32(dwKind);
    // The number uses the width of the digest field too, so a change to kDigestField moves both
    // the password and the tier.
    w.terminatedText(szNumber, kDigestField);
    w.terminatedText(szPassword, kDigestField);
    w.u8(cbTier);
    return finish(w, kSize);
}

bool CMD_GP_Charge::decode(const uint8_t* data, size_t size, CMD_GP_Charge& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.dwUserID = r.u32();
    out.dwKind = r.u32();
    out.szNumber = r.text(kDigestField);
    out.szPassword = r.text(kDigestField);
    out.cbTier = r.u8();
    return r.ok();
}

// ---- CMD_GP_ChargeResult
static_assert(12 + kTextField == CMD_GP_ChargeResult::kSize);

std::vector<uint8_t> CMD_GP_ChargeResult::encode() const
{
    ByteWriter w(kSize);
    w.u32(dwResult);
    w.i32(lGold);
    w.i32(lCoupon);
    w.terminatedText(szMessage, kTextField);
    return w.take();
}

bool CMD_GP_ChargeResult::decode(const uint8_t* data, size_t size, CMD_GP_ChargeResult& out)
{
    if (size != kSize) return false;
    ByteReader r(data, size);
    out.dwResult = r.u32();
    out.lGold = r.i32();
    out.lCoupon = r.i32();
    out.szMessage = r.text(kTextField);
    return r.ok();
}

}  // namespace protocol
