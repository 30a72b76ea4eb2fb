/*
 * Packs server entries one after another without a header, so the length alone gives their number:
 * 136 bytes are two entries.
 */
#include "protocol/GameServerList.h"

namespace protocol {

std::vector<uint8_t> encodeServerList(const std::vector<tagGameServer>& servers)
{
    ByteWriter sink(servers.size() * tagGameServer::kSize);
    for (const tagGameServer& server : servers) writeRecord(server, sink);
    return sink.take();
}

bool decodeServerList(const uint8_t* data, size_t size, std::vector<tagGameServer>& out)
{
    if (size % tagGameServer::kSize != 0) return false;
    std::vector<tagGameServer> servers(size / tagGameServer::kSize);
    for (size_t i = 0; i < servers.size(); ++i) {
        if (!tagGameServer::decode(data + i * tagGameServer::kSize, tagGameServer::kSize, servers[i])) return false;
    }
    // Entries are decoded into a local list first; a failing one leaves `out` as it was.
    out = std::move(servers);
    return true;
}

}  // namespace protocol
