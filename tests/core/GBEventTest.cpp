/*
 * Checks the order, matching and re-entrancy rules of the event bus, and the bounds of the
 * argument it carries. The fixture's recorders write to one journal, so a test can read the call
 * order across several objects as a plain list of strings. The bus is a process-wide singleton
 * that refers to the recorders, so TearDown takes their subscriptions off before they are
 * destroyed. The argument test works on its own object and needs no bus.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/GBEvent.h"

namespace {

// A subscriber that records its calls in a shared journal and may run an action inside them.
class Recorder : public BaseObject {
public:
    Recorder(std::string name, std::vector<std::string>& journal) : m_name(std::move(name)), m_journal(journal) {}

    // An entry is the name and the payload size, so a payload of 7 reaching the first recorder
    // reads "first:7". The entry is written before the action runs, so a handler that unregisters
    // itself still shows up in the journal.
    void onArg(const GBEventArg& arg)
    {
        m_journal.push_back(m_name + ":" + std::to_string(arg.message.payloadSize));
        if (m_action) m_action();
    }
    void onPlain() { m_journal.push_back(m_name + ":plain"); }

    std::function<void()> m_action;

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

class GBEventTest : public ::testing::Test {
protected:
    GBEvent& bus = *GBEvent::instance();
    // Declared before the recorders, which hold references to it: members are built in declaration
    // order and destroyed in reverse, so the journal outlives them.
    std::vector<std::string> journal;
    Recorder first{"first", journal};
    Recorder second{"second", journal};
    Recorder third{"third", journal};
    GBEventArg arg;

    // Subscribers must leave the bus before they die; the bus outlives every test.
    void TearDown() override
    {
        for (Recorder* recorder : {&first, &second, &third}) {
            // One unregist takes off a single registration, and a test may register the same
            // handler twice, so one round would not be enough. Surplus calls change nothing.
            for (int i = 0; i < 4; ++i) {
                bus.unregist(GBEVENT_ROOM_MSG, recorder, &Recorder::onArg);
                bus.unregist(GBEVENT_ROOM_MSG, recorder, &Recorder::onPlain);
            }
        }
        EXPECT_EQ(bus.subscriberCount(GBEVENT_ROOM_MSG), 0u);
    }

    // The size may be at most 8, since setMessage is given a local buffer of that length. A failed
    // ASSERT here returns only from this helper: the event is not fired, but the calling test goes
    // on.
    void fireRoom(uint32_t size)
    {
        uint8_t payload[8] = {};
        ASSERT_TRUE(arg.setMessage(CMD_Command{1, 2}, payload, size));
        bus.fire(GBEVENT_ROOM_MSG, arg);
    }
};

}  // namespace

TEST_F(GBEventTest, CallsHandlersInRegistrationOrderWithTheArgument)
{
    bus.regist(GBEVENT_ROOM_MSG, &second, &Recorder::onArg);
    bus.regist(GBEVENT_ROOM_MSG, &first, &Recorder::onArg);
    fireRoom(7);
    EXPECT_EQ(journal, (std::vector<std::string>{"second:7", "first:7"}));
}

TEST_F(GBEventTest, IdentifierWithoutOrWithEmptiedListCallsNothing)
{
    bus.fire(GBEVENT_LOGIN_MSG, arg);
    bus.regist(GBEVENT_ROOM_MSG, &first, &Recorder::onArg);
    bus.unregist(GBEVENT_ROOM_MSG, &first, &Recorder::onArg);
    EXPECT_EQ(bus.subscriberCount(GBEVENT_ROOM_MSG), 0u);
    fireRoom(1);
    // The argument-less events have no subscriber; firing them must stay harmless.
    bus.fire(GBEVENT_LOGIN_FINISH);
    bus.fire(GBEVENT_GAME_START);
    bus.fire(GBEVENT_GAME_START, arg);
    EXPECT_TRUE(journal.empty());
}

TEST_F(GBEventTest, UnregisteringWhatWasNeverRegisteredChangesNothing)
{
    bus.regist(GBEVENT_ROOM_MSG, &first, &Recorder::onArg);
    // A registration is matched by identifier, object and handler together. This call differs in
    // the object, the next one in the handler.
    bus.unregist(GBEVENT_ROOM_MSG, &second, &Recorder::onArg);
    bus.unregist(GBEVENT_ROOM_MSG, &first, &Recorder::onPlain);  // same object, other handler
    EXPECT_EQ(bus.subscriberCount(GBEVENT_ROOM_MSG), 1u);
    fireRoom(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"first:2"}));
}

TEST_F(GBEventTest, DoubleRegistrationCallsTwiceAndOneUnregisterLeavesOne)
{
    bus.regist(GBEVENT_ROOM_MSG, &first, &Recorder::onArg);
    bus.regist(GBEVENT_ROOM_MSG, &first, &Recorder::onArg);
    fireRoom(3);
    EXPECT_EQ(journal.size(), 2u);
    // Takes off one of the two equal entries, so the same payload now produces one call instead of
    // two.
    bus.unregist(GBEVENT_ROOM_MSG, &first, &Recorder::onArg);
    journal.clear();
    fireRoom(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"first:3"}));
}

TEST_F(GBEventTest, HandlerUnregisteringItselfFinishesTheFireAndIsNotCalledAgain)
{
    bus.regist(GBEVENT_ROOM_MSG, &first, &Recorder::onArg);
    bus.regist(GBEVENT_ROOM_MSG, &second, &Recorder::onArg);
    // Runs inside the fire, while the bus is still going through its subscribers. Walking the live
    // list could skip the second recorder as soon as the first one's entry disappears.
    first.m_action = [&] { bus.unregist(GBEVENT_ROOM_MSG, &first, &Recorder::onArg); };
    fireRoom(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"first:1", "second:1"}));
    journal.clear();
    fireRoom(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"second:1"}));
}

TEST_F(GBEventTest, ChangesMadeDuringAFireTakeEffectFromTheNextFire)
{
    bus.regist(GBEVENT_ROOM_MSG, &first, &Recorder::onArg);
    bus.regist(GBEVENT_ROOM_MSG, &second, &Recorder::onArg);
    // The first handler removes the second, which is still in the snapshot, and adds a third,
    // which is not.
    first.m_action = [&] {
        bus.unregist(GBEVENT_ROOM_MSG, &second, &Recorder::onArg);
        bus.regist(GBEVENT_ROOM_MSG, &third, &Recorder::onArg);
        first.m_action = nullptr;
    };
    fireRoom(4);
    // A subscriber taken off during a fire can still be called by that same fire, so it has to
    // stay alive until the fire has ended.
    EXPECT_EQ(journal, (std::vector<std::string>{"first:4", "second:4"}));
    journal.clear();
    fireRoom(5);
    EXPECT_EQ(journal, (std::vector<std::string>{"first:5", "third:5"}));
}

TEST_F(GBEventTest, EachFireCallsOnlyHandlersOfItsKind)
{
    bus.regist(GBEVENT_ROOM_MSG, &first, &Recorder::onArg);
    bus.regist(GBEVENT_ROOM_MSG, &second, &Recorder::onPlain);
    // Both recorders are registered under one identifier; the overload of fire picks the handlers.
    // Without an argument only the plain one runs, and with one only the handler that takes it.
    bus.fire(GBEVENT_ROOM_MSG);
    EXPECT_EQ(journal, (std::vector<std::string>{"second:plain"}));
    journal.clear();
    fireRoom(6);
    EXPECT_EQ(journal, (std::vector<std::string>{"first:6"}));
}

TEST(GBEventArgTest, ViewsZeroPastTheValidBytesAndRefuseWhatDoesNotFit)
{
    GBEventArg arg;
    const uint8_t bytes[] = {0xde, 0xad, 0xbe, 0xef};
    ASSERT_TRUE(arg.setRaw(bytes, sizeof(bytes)));
    EXPECT_EQ(arg.raw.rawSize, 4u);
    EXPECT_EQ(std::memcmp(arg.raw.rawData, bytes, 4), 0);
    // Index 4 is the first byte past the four valid ones.
    EXPECT_EQ(arg.raw.rawData[4], 0);

    // Passes only the first two of the four bytes, 0xde and 0xad, so index 2 has to read 0.
    ASSERT_TRUE(arg.setMessage(CMD_Command{3, 9}, bytes, 2));
    EXPECT_EQ(arg.message.command.wMainCmdID, 3);
    EXPECT_EQ(arg.message.command.wSubCmdID, 9);
    EXPECT_EQ(arg.message.payloadSize, 2u);
    EXPECT_EQ(arg.message.payload[1], 0xad);
    EXPECT_EQ(arg.message.payload[2], 0) << "bytes of the earlier raw fill must not show through";

    // One byte more than the message view can hold. Such a fill is refused as a whole, not cut to
    // fit, and leaves an empty message; exactly kCapacity bytes are still accepted.
    std::vector<uint8_t> big(GBEventMessageView::kCapacity + 1, 0x55);
    EXPECT_FALSE(arg.setMessage(CMD_Command{1, 1}, big.data(), big.size()));
    EXPECT_EQ(arg.message.payloadSize, 0u);
    EXPECT_EQ(arg.message.payload[0], 0);
    EXPECT_TRUE(arg.setMessage(CMD_Command{1, 1}, big.data(), GBEventMessageView::kCapacity));
    // The size has to be checked before any byte is read, because this buffer was sized for the
    // message view and not for the raw one.
    EXPECT_FALSE(arg.setRaw(big.data(), GBEventRawView::kCapacity + 1));
    EXPECT_FALSE(arg.setRaw(nullptr, 1));
}
