#include "core/EntityMgr.h"

#include "engine/Log.h"

EntityMgr::EntityMgr() = default;

EntityMgr::~EntityMgr() { clear(); }

bool EntityMgr::init()
{
    if (m_pLogin || m_pRoomFrame || m_pMsgDispatch) return false;
    if (!m_pFactory) {
        engine::log("EntityMgr init: no entity factory set file(%s) line(%d)", __FILE__, __LINE__);
        return false;
    }
    m_pLogin = m_pFactory->createLogin();
    m_pRoomFrame = m_pFactory->createRoomFrame();
    m_pMsgDispatch = m_pFactory->createMsgDispatch();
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
