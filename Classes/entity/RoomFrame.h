#pragma once
// The game-server room session entity. One instance, owned by the entity manager.

#include <memory>

#include "core/BaseObject.h"
#include "core/GBEvent.h"
#include "engine/Ref.h"
#include "entity/UserItem.h"

class RoomFrame : public BaseObject, public engine::Ref {
public:
    RoomFrame();
    ~RoomFrame() override;

    // Receiver of GBEVENT_ROOM_MSG.
    void onRoomMsg(const GBEventArg& arg);

    // The player's own user item; null until one is installed. Takes ownership and frees the
    // item installed before, which nobody may hold on to.
    void setMeUserItem(IUserItem* item);
    IUserItem* getMeUserItem() const { return m_pMeUserItem.get(); }

private:
    std::unique_ptr<IUserItem> m_pMeUserItem;
};
