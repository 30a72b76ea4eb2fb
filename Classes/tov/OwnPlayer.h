#pragma once
// The local player as the table knows him. His user item can be gone for a while (the room
// frame's reset releases it until the next login brings a new one), so the table reads him
// through these and shows what is still known instead of the item itself.

#include <cstdint>

#include "entity/UserData.h"

namespace own_player {

// His user item's record; without the item, a record made from the global user record (face,
// id, name, gender, gold, coupons, table text, and the room's remembered table and chair).
// False when neither exists.
bool record(tagUserData& out);
// His chair and table: his record's, else the room's remembered ones; 0xFFFF when unknown.
uint16_t chair();
uint16_t table();
// The view seat of a server chair as he sees the table: (chair - his chair + 4) mod 3;
// NO_VIEW_SEAT for a chair that is not one of the three, or while his chair is not known.
uint16_t viewSeatOf(unsigned chair);

}  // namespace own_player
