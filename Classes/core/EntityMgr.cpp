#include "core/EntityMgr.h"

#include "engine/Log.h"
#include "entity/Login.h"
#include "entity/RoomFrame.h"

EntityMgr::EntityMgr() = default;

EntityMgr::~EntityMgr() { clear(); }

bool EntityMgr::init()
{
    if (m_pLogin || m_pRoomFrame) return false;
    m_pLogin = std::make_unique<Login>();
    m_pRoomFrame = std::make_unique<RoomFrame>();
    return true;
}

void EntityMgr::clear()
{
    engine::log("EntityMgr clear");
    m_pLogin.reset();
    m_pRoomFrame.reset();
    engine::log("EntityMgr  clear1");
}
