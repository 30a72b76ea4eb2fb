#include "core/EntityMgr.h"

#include "engine/Log.h"
#include "entity/Login.h"
#include "entity/RoomFrame.h"
#include "msgDispatch/MsgDispatch.h"

EntityMgr::EntityMgr() = default;

EntityMgr::~EntityMgr() { clear(); }

bool EntityMgr::init()
{
    if (m_pLogin || m_pRoomFrame || m_pMsgDispatch) return false;
    m_pLogin = std::make_unique<Login>();
    m_pRoomFrame = std::make_unique<RoomFrame>();
    m_pMsgDispatch = std::make_unique<MsgDispatch>();
    m_pMsgDispatch->init();
    return true;
}

void EntityMgr::clear()
{
    engine::log("EntityMgr clear");
    m_pMsgDispatch.reset();
    m_pLogin.reset();
    m_pRoomFrame.reset();
    engine::log("EntityMgr  clear1");
}
