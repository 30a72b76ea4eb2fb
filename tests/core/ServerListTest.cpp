/*
 * Checks the fixed-size server entry as sent on the wire and the list built from such entries. The
 * helper lays out the bytes by hand, so a mistake shared by decode and encode would still show.
 * The list test joins entries into one reply and queries it by kind, by position and by player
 * total.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <vector>

#include "core/GameServer.h"
#include "core/ServerListMgr.h"

namespace {

std::vector<uint8_t> wireEntry(uint16_t kind, uint16_t port, const char* address, uint32_t online)
{
    std::vector<uint8_t> bytes(tagGameServer::kSize, 0xA5);  // reserved bytes kept as sent
    // Numbers go low byte first: kind 500 is 0x01F4, so byte 2 is 0xF4 and byte 3 is 0x01.
    bytes[2] = static_cast<uint8_t>(kind);
    bytes[3] = static_cast<uint8_t>(kind >> 8);
    bytes[8] = static_cast<uint8_t>(port);
    bytes[9] = static_cast<uint8_t>(port >> 8);
    in_addr addr{};
    inet_pton(AF_INET, address, &addr);
    // inet_pton already gives network byte order, so the address is copied as it is, unlike the
    // numbers around it.
    std::memcpy(&bytes[12], &addr.s_addr, 4);
    for (int i = 0; i < 4; ++i) bytes[16 + i] = static_cast<uint8_t>(online >> (8 * i));
    return bytes;
}

}  // namespace

TEST(GameServerTest, ReadsTheWireEntryAndWritesItBackUnchanged)
{
    const std::vector<uint8_t> bytes = wireEntry(500, 9100, "127.0.0.1", 0x01020304);
    tagGameServer entry;
    ASSERT_TRUE(tagGameServer::decode(bytes.data(), bytes.size(), entry));
    EXPECT_EQ(entry.wKindID, 500);
    EXPECT_EQ(entry.wServerPort, 9100);
    EXPECT_EQ(entry.dwServerAddr, htonl(INADDR_LOOPBACK)) << "usable as a socket address as it is";
    EXPECT_EQ(entry.dwOnLineCount, 0x01020304u);

    // Covers the 0xA5 filler too, so the entry must carry along bytes it has no field for.
    EXPECT_EQ(entry.encode(), bytes);

    tagGameServer untouched;
    EXPECT_FALSE(tagGameServer::decode(bytes.data(), bytes.size() - 1, untouched));
    EXPECT_EQ(untouched.wKindID, 0);
}

TEST(ServerListMgrTest, EmptyListAnswersWithAnAllZeroEntry)
{
    CServerListMgr list;
    // A missing server is told by its zero port; there is no null or error result.
    for (const tagGameServer& entry : {list.getGameServer(500), list.getCurrentServer()}) {
        EXPECT_EQ(entry.wServerPort, 0);
        EXPECT_EQ(entry.dwServerAddr, 0u);
        EXPECT_EQ(entry.wKindID, 0);
    }
    EXPECT_EQ(list.getServerOnLineCount(), 0u);
}

TEST(ServerListMgrTest, FindsTheFirstEntryOfAKindAndSumsThePlayers)
{
    std::vector<uint8_t> reply;
    for (const auto& bytes :
         {wireEntry(300, 1, "10.0.0.1", 5), wireEntry(500, 2, "10.0.0.2", 7), wireEntry(500, 3, "10.0.0.3", 11)}) {
        reply.insert(reply.end(), bytes.begin(), bytes.end());
    }
    reply.resize(reply.size() + 10, 0xFF);  // a partial entry at the end is not an entry

    CServerListMgr list;
    EXPECT_EQ(list.insertBytes(reply.data(), reply.size()), 3u);
    // Ports 2 and 3 both have kind 500, and the earlier entry wins.
    EXPECT_EQ(list.getGameServer(500).wServerPort, 2);
    EXPECT_EQ(list.getGameServer(300).wServerPort, 1);
    EXPECT_EQ(list.getGameServer(400).wServerPort, 0);
    EXPECT_EQ(list.getCurrentServer().wServerPort, 1);
    // 5 + 7 + 11; the item added below brings it to 25.
    EXPECT_EQ(list.getServerOnLineCount(), 23u);

    tagGameServer extra;
    extra.wKindID = 500;
    extra.dwOnLineCount = 2;
    list.insertItem(&extra, 1);
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(list.getServerOnLineCount(), 25u);

    list.clearItem();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.getGameServer(500).wServerPort, 0);
}
