/*
 * Turns a recorded hand into bytes and back, and keeps those bytes in files. The layout is a
 * 16-byte header, the entries one after another, and a 4-byte checksum over everything before it.
 * writeEntry() and readEntry() mirror each other field by field, so a change to one needs the same
 * change in the other and a new kReplayVersion. Saving goes through a temporary file; loading
 * collects the whole file and lets readReplay() judge it, which touches the caller's hand only
 * when everything has been read and agrees.
 */
#include "tov/ReplayFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "protocol/ByteStream.h"
#include "protocol/WireRecord.h"

namespace {

constexpr char kMagic[4] = {'Z', 'P', 'R', 'P'};
// Magic 4, version 2, two bytes written as 0 and skipped by the reader, start time 4, entry count
// 4.
constexpr size_t kHeaderSize = 16;
constexpr size_t kChecksumSize = 4;
// Larger than any hand's file can be: every entry at its largest.
constexpr size_t kMaxFileBytes = 64u << 20;

// The user record field by field, as the file keeps it.
struct ReplayUserRecord {
    // Has to equal the sum of the fields below: readEntry() checks for and steps over exactly this
    // many bytes, so a wrong size would shift every entry that follows.
    static constexpr size_t kSize = 251;
    tagUserData user{};

    // Takes the whole array, whatever the text's length, which keeps the record's size constant.
    template <class Text, size_t N>
    static void textField(Text& s, char (&field)[N])
    {
        s.bytes(field, N);
    }
    template <class S>
    void fields(S& s)
    {
        // The order of these calls is the order in the file; moving one makes kept files read
        // wrongly.
        s.u16(user.wFaceID);
        s.u32(user.dwUserID);
        s.u32(user.dwUserValue1);
        s.u32(user.dwUserValue2);
        s.u32(user.dwUserValue3);
        s.u32(user.dwUserValue4);
        textField(s, user.szName);
        textField(s, user.szUserText1);
        textField(s, user.szUserText2);
        textField(s, user.szUserText3);
        textField(s, user.szUserText4);
        textField(s, user.szTableText);
        s.u32(user.dwUserValue9);
        s.u32(user.dwUserValue10);
        s.u32(user.dwUserValue5);
        s.u32(user.dwUserValue6);
        s.u8(user.cbGender);
        s.u8(user.cbUserValue1);
        s.u8(user.cbUserValue2);
        s.u32(user.dwUserValue7);
        s.i32(user.lGold);
        for (int32_t& count : user.lGameCount) s.i32(count);
        s.i32(user.lUserValue8);
        s.i32(user.lCoupon);
        s.i32(user.lMatchScore);
        s.u16(user.wSortID);
        s.u16(user.wTableID);
        s.u16(user.wChairID);
        s.u8(user.cbUserStatus);
    }
    WIRE_RECORD(ReplayUserRecord)
};

// The 32-bit FNV-1a hash: xor with the byte, then multiply, wrapping at 32 bits. It finds
// accidental changes; it does not prove who wrote the file.
uint32_t checksum(const uint8_t* data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

bool carriesUser(ReplayEntryKind kind)
{
    return kind == ReplayEntryKind::SeatedPlayer || kind == ReplayEntryKind::LocalPlayer ||
        kind == ReplayEntryKind::RoomUser;
}

// Tests the raw byte before it is cast to the enum. A new kind has to lie between these two
// values, or the bound has to move, else its entries are refused.
bool isKnownKind(uint8_t kind)
{
    return kind >= static_cast<uint8_t>(ReplayEntryKind::GameMessage) &&
        kind <= static_cast<uint8_t>(ReplayEntryKind::CarriedOver);
}

// Kind and time come first, then either a user record or a code, a length and the payload. A user
// entry takes 1 + 4 + 251 = 256 bytes; a scene message with 10 bytes of payload takes 1 + 4 + 1 +
// 2 + 10 = 18, and other kinds one more for their two-byte code.
void writeEntry(protocol::ByteWriter& out, const ReplayEntry& entry)
{
    out.u8(static_cast<uint8_t>(entry.kind));
    out.u32(entry.milliseconds);
    if (carriesUser(entry.kind)) {
        const std::vector<uint8_t> user = ReplayUserRecord{entry.user}.encode();
        out.bytes(user.data(), user.size());
        return;
    }
    if (entry.kind == ReplayEntryKind::SceneMessage)
        out.u8(static_cast<uint8_t>(entry.code));
    else
        out.u16(entry.code);
    // A longer payload is cut to the limit, as readEntry() refuses an entry above it.
    const size_t length = std::min(entry.payload.size(), kReplayMaxPayload);
    out.u16(static_cast<uint16_t>(length));
    out.bytes(entry.payload.data(), length);
}

ReplayReadResult refused(ReplayReadStatus status, std::string message, uint16_t version = 0)
{
    return ReplayReadResult{status, version, std::move(message)};
}

ReplayReadResult damaged() { return refused(ReplayReadStatus::Damaged, "The replay file is damaged."); }
ReplayReadResult cutShort() { return refused(ReplayReadStatus::CutShort, "The replay file is incomplete."); }

// One entry; false when the bytes do not make one (its reader has then failed or the entry
// breaks a limit).
bool readEntry(protocol::ByteReader& in, ReplayEntry& entry)
{
    const uint8_t kind = in.u8();
    entry.milliseconds = in.u32();
    if (!in.ok() || !isKnownKind(kind)) return false;
    entry.kind = static_cast<ReplayEntryKind>(kind);
    if (carriesUser(entry.kind)) {
        ReplayUserRecord record;
        if (in.remaining() < ReplayUserRecord::kSize ||
            !ReplayUserRecord::decode(in.current(), ReplayUserRecord::kSize, record))
            return false;
        in.skip(ReplayUserRecord::kSize);
        entry.user = record.user;
        return true;
    }
    entry.code = entry.kind == ReplayEntryKind::SceneMessage ? in.u8() : in.u16();
    const uint16_t length = in.u16();
    // The length comes from the file, so it is held against the bytes that are left before the
    // copy below uses it.
    if (!in.ok() || length > kReplayMaxPayload || length > in.remaining()) return false;
    entry.payload.assign(in.current(), in.current() + length);
    return in.skip(length);
}

}  // namespace

std::vector<uint8_t> writeReplay(const ReplayHand& hand)
{
    protocol::ByteWriter out;
    out.bytes(kMagic, sizeof kMagic);
    out.u16(kReplayVersion);
    out.u16(0);
    out.u32(hand.startedSeconds);
    // The header has to name the number of entries really written, so both use the limited count.
    const size_t count = std::min<size_t>(hand.entries.size(), kReplayMaxEntries);
    out.u32(static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) writeEntry(out, hand.entries[i]);
    out.u32(checksum(out.data().data(), out.size()));
    return out.take();
}

ReplayReadResult readReplay(const uint8_t* data, size_t size, ReplayHand& hand)
{
    // The size is tested first, so an empty buffer never reaches memcmp. Magic and version are
    // judged before the checksum, since another version may lay out the rest differently.
    if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return refused(ReplayReadStatus::NotAReplay, "This is not a replay file.");
    protocol::ByteReader header(data, size);
    header.skip(sizeof kMagic);
    const uint16_t version = header.u16();
    if (!header.ok()) return cutShort();
    if (version != kReplayVersion) {
        return refused(ReplayReadStatus::OtherVersion,
                       "The replay file is of version " + std::to_string(version) + "; this game reads version " +
                           std::to_string(kReplayVersion) + ".",
                       version);
    }
    header.skip(2);
    ReplayHand read;
    read.startedSeconds = header.u32();
    const uint32_t count = header.u32();
    // At least 20 bytes, a hand without entries. The subtractions below rely on this, as they
    // would wrap around on a smaller size.
    if (!header.ok() || size < kHeaderSize + kChecksumSize) return cutShort();
    if (count > kReplayMaxEntries) return damaged();

    const size_t body = size - kChecksumSize;
    protocol::ByteReader trailer(data + body, kChecksumSize);
    const bool sound = trailer.u32() == checksum(data, body);
    protocol::ByteReader in(data + kHeaderSize, body - kHeaderSize);
    // The count is only a claim of the file, so memory for at most 4096 entries is taken up front
    // and the rest grows as entries are really read.
    read.entries.reserve(std::min<uint32_t>(count, 4096));
    for (uint32_t i = 0; i < count; ++i) {
        ReplayEntry entry;
        // With a matching checksum the file is complete but its content breaks a rule, so it is
        // damaged. Without one, entries that stop early point to a missing end, since a shortened
        // file has other bytes where the checksum belongs.
        if (!readEntry(in, entry)) return sound ? damaged() : cutShort();
        read.entries.push_back(std::move(entry));
    }
    // Bytes left over or a checksum that does not match: something changed the file.
    if (in.remaining() != 0 || !sound) return damaged();
    // Assigned only here, so a refused file leaves the caller's hand unchanged.
    hand = std::move(read);
    return ReplayReadResult{};
}

bool saveReplayFile(const std::string& path, const ReplayHand& hand, std::string& error)
{
    const std::vector<uint8_t> bytes = writeReplay(hand);
    // Written beside the target and renamed once complete, so a failed write leaves an earlier
    // replay at `path` as it was.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out so that a full disk shows in the test below, which also
        // catches a file that could not be opened. The block's end closes the stream before the
        // rename.
        out.flush();
        if (!out) {
            error = "could not write " + temporary;
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "could not rename " + temporary + " to " + path;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

ReplayReadResult loadReplayFile(const std::string& path, ReplayHand& hand)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return refused(ReplayReadStatus::NotAReplay, "The replay file cannot be opened.");
    std::vector<uint8_t> bytes;
    char chunk[65536];
    // The last, partly filled chunk makes read() fail, but gcount() still tells its bytes: 100000
    // bytes come as 65536 and then 34464.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        if (bytes.size() > kMaxFileBytes) return damaged();
    }
    return readReplay(bytes.data(), bytes.size(), hand);
}
