#include "core/EntityMgr.h"

#include "engine/Log.h"
#include "entity/Login.h"
#include "entity/RoomFrame.h"
#include "msgDispatch/MsgDispatch.h"

namespace {

// The pointer is forgotten only once its object is gone: destroying the dispatcher joins its
// session worker, whose last job may still reach the entities through this manager.
template <class Entity>
void destroy(std::unique_ptr<Entity>& owner)
{
    delete owner.get();
    owner.release();
}

}  // namespace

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
    destroy(m_pMsgDispatch);
    destroy(m_pLogin);
    destroy(m_pRoomFrame);
    engine::log("EntityMgr  clear1");
}
