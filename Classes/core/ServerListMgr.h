#pragma once
// The game-server list of the current login session.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/GameServer.h"

class CServerListMgr {
public:
    void clearItem();
    void insertItem(const tagGameServer* entries, std::size_t count);
    // Appends every whole 68-byte entry of `size` bytes; returns how many were appended.
    // Trailing bytes that do not make a whole entry are ignored.
    std::size_t insertBytes(const uint8_t* data, std::size_t size);

    // Copies, so that a caller never holds a pointer into a list that a new reply replaces.
    // An all-zero entry (port 0, address 0) stands for "none".
    tagGameServer getGameServer(uint16_t kind) const;
    tagGameServer getCurrentServer() const;
    uint32_t getServerOnLineCount() const;

    std::size_t size() const { return m_servers.size(); }

private:
    std::vector<tagGameServer> m_servers;
};
