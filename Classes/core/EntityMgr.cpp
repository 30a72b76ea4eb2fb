#include "core/EntityMgr.h"

#include "engine/Log.h"

namespace {

// The pointer is forgotten only once its object is gone: destroying the dispatcher joins its
// session worker, whose last job may still reach the entities through this manager.
template <class Owned>
void destroy(Owned& owner)
{
    if (owner) owner.get_deleter()(owner.get());
    owner.release();
}

}  // namespace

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
    destroy(m_pMsgDispatch);
    destroy(m_pLogin);
    destroy(m_pRoomFrame);
    engine::log("EntityMgr  clear1");
}
