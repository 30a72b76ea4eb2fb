#pragma once
// A played hand as the table lived it, kept to be watched again: every game message, game
// scene and change of a seated player the table received, each with its time from the start
// of the table, and the local player's own requests. Replayed through the same table logic
// and views, these give the same record after every message.
//
// The file (little-endian):
//   0  "ZPRP"                    magic
//   4  u16 version               kReplayVersion
//   6  u16 reserved              0
//   8  u32 started               seconds since 1970 (UTC) when the table was made
//   12 u32 entry count
//   16 the entries, one after the other:
//        u8 kind, u32 milliseconds since the table was made, then by kind
//          game message    u16 sub id, u16 length, the payload
//          scene message   u8 game status, u16 length, the payload
//          seated player   the user record (251 bytes) of a player update the table showed
//          local player    the user record, the local player's own
//          request         u16 sub id, u16 length, the payload
//          room user       the user record as the room held it (read by the settlement)
//          carried over    u16 0, u16 8, the cell score and the pre-fetch delay (i32 each)
//                          the table kept from the hand before
//   end u32 FNV-1a checksum of every byte before it
// A file that is cut short, altered, of another version or not a replay at all is refused as
// a whole with a reason a person can read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "entity/UserData.h"

constexpr uint16_t kReplayVersion = 1;
// Payloads are at most what the room frame hands the table.
constexpr size_t kReplayMaxPayload = 4096;
// A hand is a few hundred entries; a file claiming more than this is refused unread.
constexpr uint32_t kReplayMaxEntries = 100000;

enum class ReplayEntryKind : uint8_t {
    GameMessage = 1,
    SceneMessage = 2,
    SeatedPlayer = 3,
    LocalPlayer = 4,
    Request = 5,
    RoomUser = 6,
    CarriedOver = 7,
};

struct ReplayEntry {
    ReplayEntryKind kind = ReplayEntryKind::GameMessage;
    uint32_t milliseconds = 0;
    // The sub id of a message or request, the game status of a scene.
    uint16_t code = 0;
    std::vector<uint8_t> payload;
    // Seated and local player entries.
    tagUserData user{};
};

struct ReplayHand {
    uint32_t startedSeconds = 0;
    std::vector<ReplayEntry> entries;
};

enum class ReplayReadStatus {
    Ok,
    NotAReplay,
    OtherVersion,
    CutShort,
    Damaged,
};

struct ReplayReadResult {
    ReplayReadStatus status = ReplayReadStatus::Ok;
    // The version the file says it is (for OtherVersion).
    uint16_t version = 0;
    // Why the file was refused, for the player; empty when it was read.
    std::string message;
    bool ok() const { return status == ReplayReadStatus::Ok; }
};

std::vector<uint8_t> writeReplay(const ReplayHand& hand);
// Fills `hand` only when the whole file is sound.
ReplayReadResult readReplay(const uint8_t* data, size_t size, ReplayHand& hand);

// The file on disk: written to a temporary name and renamed over, so a reader never sees half
// a file. False (with `error`) when it could not be written.
bool saveReplayFile(const std::string& path, const ReplayHand& hand, std::string& error);
ReplayReadResult loadReplayFile(const std::string& path, ReplayHand& hand);
