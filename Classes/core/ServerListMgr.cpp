/*
 * Keeps the server entries in arrival order in one vector, filled from decoded entries or raw
 * bytes. Both inserts append, so a caller that wants a fresh list calls clearItem first. Lookups
 * return copies, with a default entry when nothing matches.
 */
#include "core/ServerListMgr.h"

void CServerListMgr::clearItem() { m_servers.clear(); }

void CServerListMgr::insertItem(const tagGameServer* entries, std::size_t count)
{
    if (!entries) return;
    m_servers.insert(m_servers.end(), entries, entries + count);
}

std::size_t CServerListMgr::insertBytes(const uint8_t* data, std::size_t size)
{
    if (!data) return 0;
    std::size_t appended = 0;
    // The offset never passes size, so the unsigned subtraction cannot wrap.
    for (std::size_t offset = 0; size - offset >= tagGameServer::kSize; offset += tagGameServer::kSize) {
        tagGameServer entry;
        tagGameServer::decode(data + offset, tagGameServer::kSize, entry);
        m_servers.push_back(entry);
        ++appended;
    }
    return appended;
}

tagGameServer CServerListMgr::getGameServer(uint16_t kind) const
{
    // With duplicate kinds the earliest inserted entry wins.
    for (const tagGameServer& entry : m_servers) {
        if (entry.wKindID == kind) return entry;
    }
    return tagGameServer();
}

tagGameServer CServerListMgr::getCurrentServer() const
{
    return m_servers.empty() ? tagGameServer() : m_servers.front();
}

uint32_t CServerListMgr::getServerOnLineCount() const
{
    uint32_t total = 0;
    for (const tagGameServer& entry : m_servers) total += entry.dwOnLineCount;
    return total;
}
