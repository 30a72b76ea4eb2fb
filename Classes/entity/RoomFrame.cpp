#include "entity/RoomFrame.h"

RoomFrame::RoomFrame()
{
    GBEvent::instance()->regist(GBEVENT_ROOM_MSG, this, &RoomFrame::onRoomMsg);
}

RoomFrame::~RoomFrame()
{
    GBEvent::instance()->unregist(GBEVENT_ROOM_MSG, this, &RoomFrame::onRoomMsg);
}

void RoomFrame::onRoomMsg(const GBEventArg&)
{
    // The room's messages are read by the room-message handling, which is not part of this
    // entity yet; until it is, a game-server message changes nothing.
}

void RoomFrame::setMeUserItem(IUserItem* item)
{
    if (item == m_pMeUserItem.get()) return;
    m_pMeUserItem.reset(item);
}
