#pragma once
// A seated player over the wire: logs in to the game server, queues, runs the start-up
// handshake and plays hands through the game messages, reading its own hand from the
// server's table (the tests run the servers in-process).
#include <optional>

#include "protocol/GameProtocol.h"
#include "server/ServerHost.h"
#include "tests/support/ScriptedClient.h"

class GameClient {
public:
    enum class Style { TakeEverything, PassEverything };

    GameClient(zipai_server::ServerHost& host, uint32_t userId, std::string digest)
        : m_host(host), m_userId(userId), m_digest(std::move(digest))
    {
    }

    supporttest::ScriptedClient& wire() { return m_wire; }
    uint16_t chair() const { return m_chair; }
    uint16_t table() const { return m_table; }

    // Connects and logs in; the reply that ended the login (finish or error).
    std::optional<zipai_server::Packet> login();
    // Queues and reads the seating; true when seated.
    bool queue();
    // Scene request, client-started answers, ready and start-game: the start-up handshake.
    // Returns the game status the server reported.
    std::optional<uint8_t> handshake();
    // Plays until the game end arrives; every packet of the hand stays in wire().seen().
    std::optional<protocol::CMD_S_GameEnd> playHand(Style style);
    // Answers one game message the way a player would; false for a game end.
    bool react(const zipai_server::Packet& packet, Style style);

private:
    std::array<uint8_t, protocol::CARD_KINDS> serverHand();

    zipai_server::ServerHost& m_host;
    uint32_t m_userId;
    std::string m_digest;
    supporttest::ScriptedClient m_wire;
    uint16_t m_chair = 0xFFFF;
    uint16_t m_table = 0xFFFF;
};
