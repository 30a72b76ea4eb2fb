/*
 * Looks the player up afresh on each call and keeps no state of its own.
 */
#include "ui/Player.h"

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "entity/RoomFrame.h"
#include "entity/UserItem.h"

namespace ui {

std::uint32_t playerUserId()
{
    const RoomFrame* room = EntityMgr::instance()->getRoomFrame();
    IUserItem* own = room ? room->getMeUserItem() : nullptr;
    // An own item whose id is 0 counts as absent, so the record decides.
    if (own && own->getUserID() != 0) return own->getUserID();
    const tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData();
    return record ? record->dwUserID : 0;
}

}  // namespace ui
