/*
 * Converts a game-server list entry between its fixed-size wire form and its fields. Both
 * directions walk the fields in the same order, reserved bytes included, so a change to one must
 * be made in the other.
 */
#include "core/GameServer.h"

#include "protocol/ByteStream.h"

bool tagGameServer::readFrom(const uint8_t* data, std::size_t size)
{
    // Null or short input fails before any field changes; bytes beyond kWireSize are ignored.
    if (!data || size < kWireSize) return false;
    protocol::ByteReader reader(data, kWireSize);
    reader.bytes(cbReserved0, sizeof(cbReserved0));
    wKindID = reader.u16();
    reader.bytes(cbReserved4, sizeof(cbReserved4));
    wServerPort = reader.u16();
    reader.bytes(cbReserved10, sizeof(cbReserved10));
    // The address bytes are already in network order: keep them as they are in memory.
    reader.bytes(&dwServerAddr, sizeof(dwServerAddr));
    dwOnLineCount = reader.u32();
    reader.bytes(cbReserved20, sizeof(cbReserved20));
    return reader.ok();
}

std::vector<uint8_t> tagGameServer::toBytes() const
{
    protocol::ByteWriter writer(kWireSize);
    writer.bytes(cbReserved0, sizeof(cbReserved0));
    writer.u16(wKindID);
    writer.bytes(cbReserved4, sizeof(cbReserved4));
    writer.u16(wServerPort);
    writer.bytes(cbReserved10, sizeof(cbReserved10));
    // Copied raw, as on reading, so the address keeps its byte order.
    writer.bytes(&dwServerAddr, sizeof(dwServerAddr));
    writer.u32(dwOnLineCount);
    writer.bytes(cbReserved20, sizeof(cbReserved20));
    return writer.take();
}
