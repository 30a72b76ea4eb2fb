/*
 * Builds the login, room and dispatch entities for EntityMgr, pairing each with a deleter
 * instantiated here, and registers the one factory that makes them.
 */
#include "app/EntityFactory.h"

#include "core/EntityMgr.h"
#include "entity/Login.h"
#include "entity/RoomFrame.h"
#include "msgDispatch/MsgDispatch.h"

namespace {

template <class T>
void destroy(T* entity)
{
    delete entity;
}

class EntityFactory final : public IEntityFactory {
public:
    Owned<Login> createLogin() const override { return {new Login(), &destroy<Login>}; }
    Owned<RoomFrame> createRoomFrame() const override { return {new RoomFrame(), &destroy<RoomFrame>}; }
    Owned<MsgDispatch> createMsgDispatch() const override
    {
        // Owned before init runs; callers receive the dispatcher already initialised.
        Owned<MsgDispatch> dispatch{new MsgDispatch(), &destroy<MsgDispatch>};
        dispatch->init();
        return dispatch;
    }
};

}  // namespace

void installEntityFactory()
{
    // Static, because the manager is given just its address.
    static const EntityFactory factory;
    EntityMgr::instance()->setEntityFactory(&factory);
}
