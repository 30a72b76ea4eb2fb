#pragma once
// The game-server room session entity. One instance, owned by the entity manager.

#include "core/BaseObject.h"
#include "core/GBEvent.h"
#include "engine/Ref.h"

class RoomFrame : public BaseObject, public engine::Ref {
public:
    RoomFrame();
    ~RoomFrame() override;

    // Receiver of GBEVENT_ROOM_MSG.
    void onRoomMsg(const GBEventArg& arg);
};
