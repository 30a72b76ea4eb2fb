/*
 * Answers who the local player is and where he sits, from his user item while the room frame has
 * one and from remembered values otherwise. The readers look the item up afresh on each call and
 * keep no pointer, so a reset between two calls only changes which source answers. record() takes
 * the seat of its fallback copy from table() and chair(), and viewSeatOf() builds on chair().
 */
#include "tov/OwnPlayer.h"

#include <cstring>
#include <string>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "entity/RoomFrame.h"
#include "foundation/FixedText.h"
#include "tov/SceneData.h"

namespace own_player {
namespace {

RoomFrame* room() { return EntityMgr::instance()->getRoomFrame(); }

const tagUserData* itemRecord()
{
    RoomFrame* frame = room();
    IUserItem* item = frame ? frame->getMeUserItem() : nullptr;
    return item ? item->getUserData() : nullptr;
}

// A fixed field's text up to its terminator or its end.
template <std::size_t N>
std::string boundedText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

}  // namespace

bool record(tagUserData& out)
{
    if (const tagUserData* own = itemRecord()) {
        out = *own;
        return true;
    }
    const tagGlobalUserData* global = g_GlobalUnits.getGolbalUserData();
    if (!global) return false;
    // Cleared first, so that fields the global record does not supply hold their defaults instead
    // of the caller's old values.
    out = tagUserData{};
    out.wFaceID = global->wFaceID;
    out.dwUserID = global->dwUserID;
    out.cbGender = global->cbGender;
    out.lGold = global->lGold;
    out.lCoupon = global->lCoupon;
    setFixedText(out.szName, boundedText(global->szName).c_str());
    setFixedText(out.szTableText, boundedText(global->szTableText).c_str());
    out.wTableID = table();
    out.wChairID = chair();
    return true;
}

uint16_t chair()
{
    if (const tagUserData* own = itemRecord()) return own->wChairID;
    RoomFrame* frame = room();
    return frame ? static_cast<uint16_t>(frame->getMeChairID()) : USER_NO_CHAIR;
}

uint16_t table()
{
    if (const tagUserData* own = itemRecord()) return own->wTableID;
    RoomFrame* frame = room();
    return frame ? static_cast<uint16_t>(frame->getMeTableID()) : USER_NOT_AT_TABLE;
}

uint16_t viewSeatOf(unsigned chair)
{
    const unsigned own = own_player::chair();
    if (chair >= VIEW_SEATS || own >= VIEW_SEATS) return NO_VIEW_SEAT;
    // The 4 undoes the unsigned wrap and puts his own chair on view seat 1: from chair 2, chair 0
    // gives (0 - 2 + 4) % 3 = 2.
    return static_cast<uint16_t>((chair - own + 4) % VIEW_SEATS);
}

}  // namespace own_player
