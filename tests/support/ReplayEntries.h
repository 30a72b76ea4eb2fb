#pragma once
// Entries of a replay file made by hand, for tests that need a recorded hand without playing
// one: a seated player, a message or request, and the deal of a hand to the local player.

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "protocol/GameProtocol.h"
#include "tov/ReplayFile.h"

namespace replaytest {

// A player entry (local, seated or room user) at table 7, `chair`, with 20000 gold.
inline ReplayEntry player(ReplayEntryKind kind, uint32_t id, uint16_t chair, const char* name)
{
    ReplayEntry entry;
    entry.kind = kind;
    entry.user.dwUserID = id;
    entry.user.wTableID = 7;
    entry.user.wChairID = chair;
    entry.user.cbGender = 1;
    entry.user.lGold = 20000;
    entry.user.wFaceID = 3;
    entry.user.cbUserStatus = 5;
    std::strncpy(entry.user.szName, name, sizeof entry.user.szName - 1);
    return entry;
}

// A game or scene message, or a request, `milliseconds` into the hand.
inline ReplayEntry message(ReplayEntryKind kind, uint32_t milliseconds, uint16_t code, std::vector<uint8_t> payload)
{
    ReplayEntry entry;
    entry.kind = kind;
    entry.milliseconds = milliseconds;
    entry.code = code;
    entry.payload = std::move(payload);
    return entry;
}

// The local player on `ownChair` with two others, and the deal of his 20 cards as the banker.
inline ReplayHand dealtHand(uint16_t ownChair = 1)
{
    ReplayHand hand;
    hand.entries.push_back(player(ReplayEntryKind::LocalPlayer, 1, ownChair, "me"));
    hand.entries.push_back(player(ReplayEntryKind::SeatedPlayer, 2, (ownChair + 1) % 3, "left"));
    hand.entries.push_back(player(ReplayEntryKind::SeatedPlayer, 3, (ownChair + 2) % 3, "right"));
    protocol::CMD_S_GameStart start;
    start.wBankerUser = start.wCurrentUser = ownChair;
    for (uint8_t i = 0; i < 20; ++i) start.cbCardData[i] = static_cast<uint8_t>(i < 10 ? i + 1 : 0x11 + i - 10);
    start.cbFirstCard = 0x05;
    hand.entries.push_back(message(ReplayEntryKind::GameMessage, 100, protocol::SUB_S_GAME_START, start.encode()));
    return hand;
}

}  // namespace replaytest
