/*
 * Drives one player's side of the protocol against a running ServerHost, blocking on the socket at
 * each step. login(), queue() and handshake() are called in that order; the first two store the
 * table and chair that the later message handling relies on. playHand() then feeds packets one by
 * one to react(), which sends the matching answer until the game end arrives. Cards to play are
 * not tracked from the messages: serverHand() looks them up in the server's own table.
 */
#include "GameClient.h"

#include "protocol/RoomProtocol.h"
#include "server/game/RulesAdapter.h"

using namespace protocol;
using namespace zipai_server;

std::optional<Packet> GameClient::login()
{
    if (!m_wire.connect(m_host.gamePort())) return std::nullopt;
    CMD_GR_LogonUserID logon;
    logon.dwUserID = m_userId;
    logon.szPassword = m_digest;
    m_wire.send(MDM_GR_LOGON, SUB_GR_LOGON_USERID, logon.encode());
    for (;;) {
        auto p = m_wire.next();
        if (!p) return std::nullopt;
        // Finish and error both end the wait, so the caller must check sub to tell them apart.
        if (p->main == MDM_GR_LOGON && (p->sub == SUB_GR_LOGON_FINISH || p->sub == SUB_GR_LOGON_ERROR)) return p;
        // A player who is still seated from before gets his table and chair here, which a
        // reconnect needs because it skips queue().
        if (p->main == MDM_GR_USER && p->sub == SUB_GR_USER_STATUS) {
            CMD_GR_UserStatus status;
            if (CMD_GR_UserStatus::decode(p->payload.data(), p->payload.size(), status) &&
                status.dwUserID == m_userId) {
                m_table = status.wTableID;
                m_chair = status.wChairID;
            }
        }
    }
}

bool GameClient::queue()
{
    m_wire.send(MDM_GR_USER, SUB_GR_USER_QUEUE, CMD_GR_UserQueue{QUEUE_JOIN}.encode());
    for (;;) {
        auto p = m_wire.waitFor(MDM_GR_USER, SUB_GR_USER_STATUS);
        if (!p) return false;
        CMD_GR_UserStatus status;
        if (!CMD_GR_UserStatus::decode(p->payload.data(), p->payload.size(), status)) return false;
        // Statuses of the others being seated arrive on the same message, so the loop goes on
        // until the player's own.
        if (status.dwUserID != m_userId) continue;
        m_table = status.wTableID;
        m_chair = status.wChairID;
        return m_table != INVALID_TABLE;
    }
}

std::optional<uint8_t> GameClient::handshake()
{
    m_wire.send(MDM_GF_FRAME, SUB_GF_SCENE_REQUEST, {0});
    auto status = m_wire.waitFor(MDM_GF_FRAME, SUB_GF_GAME_STATUS);
    if (!status || status->payload.size() != 2) return std::nullopt;
    m_wire.send(MDM_GF_GAME, SUB_C_CLIENT_STARTED);
    if (!m_wire.waitFor(MDM_GF_FRAME, SUB_GF_GAME_SCENE)) return std::nullopt;
    m_wire.send(MDM_GF_GAME, SUB_C_CLIENT_STARTED);
    if (!m_wire.waitFor(MDM_GF_GAME, SUB_S_CLIENT_STARTED)) return std::nullopt;
    // A running hand (any status but GS_FREE) needs neither ready nor start-game, so a rejoining
    // client sends neither.
    if (status->payload[0] == GS_FREE) {
        m_wire.send(MDM_GF_FRAME, SUB_GF_USER_READY);
        m_wire.send(MDM_GF_GAME, SUB_C_CLIENT_START_GAME);
    }
    return status->payload[0];
}

std::array<uint8_t, CARD_KINDS> GameClient::serverHand()
{
    std::array<uint8_t, CARD_KINDS> hand{};
    // The table is read on the game thread, which owns it. With no table, or a server that runs
    // nothing, the hand stays all zeros.
    m_host.onGameThread([&](GameServer& server) {
        if (const Table* table = server.tableOf(m_userId)) hand = table->hand(m_chair);
    });
    return hand;
}

bool GameClient::react(const Packet& p, Style style)
{
    if (p.main != MDM_GF_GAME) return true;
    if (p.sub == SUB_S_GAME_END) return false;
    if (p.sub == SUB_S_PREFETCH) {
        m_wire.send(MDM_GF_GAME, SUB_C_PREFETCH);
        m_wire.send(MDM_GF_GAME, SUB_C_PREFETCH_DONE);
        return true;
    }
    if (p.sub == SUB_S_OUT_CARD_NOTIFY) {
        CMD_S_OutCardNotify notify;
        if (!CMD_S_OutCardNotify::decode(p.payload.data(), p.payload.size(), notify) || notify.wCurrentUser != m_chair)
            return true;
        if (!notify.bOutCard) {
            m_wire.send(MDM_GF_GAME, SUB_C_CONTINUE_CARD);
            return true;
        }
        auto hand = serverHand();
        // Plays the lowest kind held once or twice and passes over threes and fours: counts 0, 3,
        // 2 for the first three kinds play index 2.
        for (uint8_t index = 0; index < CARD_KINDS; ++index)
            if (hand[index] == 1 || hand[index] == 2) {
                m_wire.send(MDM_GF_GAME, SUB_C_OUT_CARD, CMD_C_OutCard{indexToCard(index)}.encode());
                break;
            }
    } else if (p.sub == SUB_S_OPERATE_NOTIFY) {
        CMD_S_OperateNotify notify;
        if (!CMD_S_OperateNotify::decode(p.payload.data(), p.payload.size(), notify)) return true;
        CMD_C_OperateCard answer;
        // Takes the first offer in the order hu, peng, chi. PassEverything skips this and sends
        // the answer as constructed.
        if (style == Style::TakeEverything) {
            if (notify.cbOperateCode & OPERATE_HU) {
                answer.cbOperateCode = OPERATE_HU;
            } else if (notify.cbOperateCode & OPERATE_PENG) {
                answer.cbOperateCode = OPERATE_PENG;
            } else if (notify.cbOperateCode & OPERATE_CHI) {
                auto options = rules::chiOptions(serverHand(), notify.cbActionCard);
                if (!options.empty()) {
                    answer.cbOperateCode = OPERATE_CHI;
                    answer.cbChiKind = options[0].chiKind;
                }
            }
        }
        m_wire.send(MDM_GF_GAME, SUB_C_OPERATE_CARD, answer.encode());
    }
    return true;
}

std::optional<CMD_S_GameEnd> GameClient::playHand(Style style)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The deadline is checked between packets, so a last wait can overrun the 30 seconds by up to
    // five.
    while (std::chrono::steady_clock::now() < deadline) {
        auto p = m_wire.next(std::chrono::milliseconds(5000));
        if (!p) return std::nullopt;
        if (!react(*p, style)) {
            CMD_S_GameEnd end;
            if (!CMD_S_GameEnd::decode(p->payload.data(), p->payload.size(), end)) return std::nullopt;
            return end;
        }
    }
    return std::nullopt;
}
