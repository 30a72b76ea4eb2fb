/*
 * Takes the process-wide entity manager through init, lookup and clear, and measures its effect on
 * the event bus by counting subscribers before and after. The manager and the bus are singletons
 * shared by these tests. A test that calls init therefore clears the manager first, sets the
 * factory state it needs, and compares with a baseline taken at that point, not with fixed
 * numbers.
 */
#include <gtest/gtest.h>

#include "app/EntityFactory.h"
#include "core/EntityMgr.h"
#include "core/GBEvent.h"
#include "engine/Log.h"
#include "entity/Login.h"
#include "entity/RoomFrame.h"
#include "entity/UserItem.h"
#include "msgDispatch/MsgDispatch.h"

namespace {

// Each entity subscribes to its own event while it exists.
struct BusCounts {
    std::size_t socket;
    std::size_t login;
    std::size_t room;
    bool operator==(const BusCounts& other) const
    {
        return socket == other.socket && login == other.login && room == other.room;
    }
    BusCounts plusOne() const { return {socket + 1, login + 1, room + 1}; }
};

// The counts are returned by value, so a baseline taken before init stays as it was while the bus
// gains and loses subscribers.
BusCounts busCounts()
{
    GBEvent* bus = GBEvent::instance();
    return {bus->subscriberCount(GBEVENT_SOCKET_RECV), bus->subscriberCount(GBEVENT_LOGIN_MSG),
            bus->subscriberCount(GBEVENT_ROOM_MSG)};
}

}  // namespace

TEST(EntityMgrTest, StartsWithHostFactsEmptySoundOnAndAutoLoginOff)
{
    EntityMgr* manager = EntityMgr::instance();
    EXPECT_EQ(manager, EntityMgr::instance());
    EXPECT_TRUE(manager->m_bSoundOn);
    EXPECT_FALSE(manager->m_bAutoLogin);
    EXPECT_EQ(manager->m_lGoldEggs, 0);
    EXPECT_TRUE(manager->m_strVersion.empty());
}

TEST(EntityMgrTest, InitWithoutAFactoryCreatesNothing)
{
    EntityMgr* manager = EntityMgr::instance();
    manager->clear();
    // Drops a factory that an earlier test in the same process may have installed. Without one,
    // init has nothing to build entities with and must report false.
    manager->setEntityFactory(nullptr);
    const BusCounts before = busCounts();
    EXPECT_FALSE(manager->init());
    EXPECT_EQ(manager->getLogin(), nullptr);
    EXPECT_EQ(manager->getMsgDispatch(), nullptr);
    EXPECT_TRUE(busCounts() == before);
}

TEST(EntityMgrTest, InitCreatesSubscribedEntitiesAndClearTakesThemDown)
{
    EntityMgr* manager = EntityMgr::instance();
    manager->clear();
    // Needed before init, because the test above leaves the manager with a null factory.
    installEntityFactory();
    const BusCounts before = busCounts();

    ASSERT_TRUE(manager->init());
    ASSERT_NE(manager->getLogin(), nullptr);
    ASSERT_NE(manager->getRoomFrame(), nullptr);
    ASSERT_NE(manager->getMsgDispatch(), nullptr);
    EXPECT_TRUE(busCounts() == before.plusOne());
    EXPECT_FALSE(manager->init()) << "a second init would create a second set of subscribers";
    EXPECT_TRUE(busCounts() == before.plusOne());

    // Own user items replaced by later logins are freed, the last one with the room frame; the
    // sanitizer build reports a leak or a double free.
    RoomFrame* room = manager->getRoomFrame();
    room->setMeUserItem(new CUserItem());
    auto* second = new CUserItem();
    room->setMeUserItem(second);
    // The same pointer again: the setter must notice that it already holds this item, since
    // freeing it as the old one would leave the room with a dangling pointer.
    room->setMeUserItem(second);
    EXPECT_EQ(room->getMeUserItem(), second);

    // Capturing starts right before clear, so the first and last lines checked below belong to the
    // teardown and not to init.
    engine::LogCapture log;
    manager->clear();
    EXPECT_EQ(manager->getLogin(), nullptr);
    EXPECT_EQ(manager->getRoomFrame(), nullptr);
    EXPECT_EQ(manager->getMsgDispatch(), nullptr);
    EXPECT_TRUE(busCounts() == before);
    const auto lines = log.lines();
    // Must stop the test on failure, as front and back on an empty list are undefined.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines.front().find("EntityMgr clear"), std::string::npos);
    EXPECT_NE(lines.back().find("EntityMgr  clear1"), std::string::npos);

    // Messages after the teardown reach no deleted entity.
    GBEventArg arg;
    GBEvent::instance()->fire(GBEVENT_SOCKET_RECV, arg);
    GBEvent::instance()->fire(GBEVENT_LOGIN_MSG, arg);
    GBEvent::instance()->fire(GBEVENT_ROOM_MSG, arg);

    ASSERT_TRUE(manager->init()) << "the entities can be created again after a clear";
    // Leaves the shared manager without entities for whichever test runs next.
    manager->clear();
}
