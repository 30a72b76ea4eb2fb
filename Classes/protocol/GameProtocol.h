#pragma once
// The game's own messages (main MDM_GF_GAME): the hand as the server plays it, the
// requests of a seated client, the game scenes sent on (re)connection, tasks and
// expressions. Weaves travel as the 7-byte tagWeaveItem of the rules.
//
// Server behaviour where the client leaves it open:
//  - SUB_S_CELL_SCORE is 20 bytes. Kind 0 (value A = cell score) precedes every deal.
//    Kind 6 (promotion) and 7 (demotion) precede the game end of the hand that moved the
//    player across a level threshold; value A is the old level, value B the new one.
//  - Hu flags of the game end: 0x0001 self-drawn, 0x0002 ten or more red cards, 0x0004
//    exactly one red card, 0x0020 the banker won on his dealt hand, 0x0040 no red card,
//    0x0080 eighteen or more big cards, 0x0100 sixteen or more small cards, 0x0200 won on
//    the last card of the stock. Fan count = the sum of the multipliers those rows show.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/WireRecord.h"
#include "rules/WeaveItem.h"

namespace protocol {

// Server → client.
constexpr uint16_t SUB_S_CLIENT_STARTED = 407;
constexpr uint16_t SUB_S_TASK = 411;
constexpr uint16_t SUB_S_UNUSED_RECORD = 451;  // a fixed record the client has no use for
constexpr uint16_t SUB_S_CELL_SCORE = 600;
constexpr uint16_t SUB_GF_EXPRESSION = 601;  // both directions
constexpr uint16_t SUB_S_GAME_START = 5002;
constexpr uint16_t SUB_S_USER_TI_CARD = 5003;
constexpr uint16_t SUB_S_GAME_END = 5004;
constexpr uint16_t SUB_S_OUT_CARD = 5005;
constexpr uint16_t SUB_S_SEND_CARD = 5006;
constexpr uint16_t SUB_S_OUT_CARD_NOTIFY = 5007;
constexpr uint16_t SUB_S_USER_PAO_CARD = 5008;
constexpr uint16_t SUB_S_USER_WEI_CARD = 5009;
constexpr uint16_t SUB_S_USER_PENG_CARD = 5010;
constexpr uint16_t SUB_S_USER_CHI_CARD = 5011;
constexpr uint16_t SUB_S_OPERATE_NOTIFY = 5012;
constexpr uint16_t SUB_S_SUPPLE_CARD = 5016;
constexpr uint16_t SUB_S_DEAL_FIRST_CARD = 5017;
constexpr uint16_t SUB_S_PREFETCH = 5019;

// Client → server.
constexpr uint16_t SUB_C_CLIENT_STARTED = 406;
constexpr uint16_t SUB_C_CONTINUE_CARD = 4002;
constexpr uint16_t SUB_C_OUT_CARD = 4003;
constexpr uint16_t SUB_C_OPERATE_CARD = 4004;
constexpr uint16_t SUB_C_PREFETCH = 4007;
constexpr uint16_t SUB_C_PREFETCH_DONE = 4008;
constexpr uint16_t SUB_C_DEAL_OVER = 4012;
constexpr uint16_t SUB_C_CLIENT_START_GAME = 5004;

// Game status of the frame.
constexpr uint8_t GS_FREE = 0;
constexpr uint8_t GS_PLAYING = 100;

// Operate codes (a set of bits).
constexpr uint8_t OPERATE_NULL = 0x00;
constexpr uint8_t OPERATE_CHI = 0x08;
constexpr uint8_t OPERATE_PENG = 0x20;
constexpr uint8_t OPERATE_HU = 0x80;

// Kinds of SUB_S_CELL_SCORE.
constexpr uint16_t CELL_KIND_SCORE = 0;
constexpr uint16_t CELL_KIND_LEVEL_UP = 6;
constexpr uint16_t CELL_KIND_LEVEL_DOWN = 7;

// Hu flags of CMD_S_GameEnd.
constexpr uint16_t HU_FLAG_SELF_DRAWN = 0x0001;
constexpr uint16_t HU_FLAG_RED = 0x0002;
constexpr uint16_t HU_FLAG_ONE_RED = 0x0004;
constexpr uint16_t HU_FLAG_DEALT_HAND = 0x0020;
constexpr uint16_t HU_FLAG_NO_RED = 0x0040;
constexpr uint16_t HU_FLAG_BIG = 0x0080;
constexpr uint16_t HU_FLAG_SMALL = 0x0100;
constexpr uint16_t HU_FLAG_LAST_CARD = 0x0200;

constexpr uint16_t INVALID_CHAIR_ID = 0xFFFF;
constexpr size_t GAME_PLAYERS = 3;
constexpr size_t CARD_KINDS = 20;
constexpr size_t MAX_TABLE_WEAVES = 7;
constexpr size_t DISCARD_ROW = 20;
constexpr size_t UNUSED_RECORD_SIZE = 129;

// 600, 20 bytes (17 or more accepted). 0: kind; 4: value A; 8: value B.
struct CMD_S_CellScore {
    static constexpr size_t kSize = 20;
    static constexpr size_t kMinSize = 17;
    uint16_t wKind = CELL_KIND_SCORE;
    int32_t lValueA = 0;
    int32_t lValueB = 0;
    template <class S>
    void fields(S& s)
    {
        s.u16(wKind);
        s.padTo(4);
        s.i32(lValueA);
        s.i32(lValueB);
        s.padTo(kSize);
    }
    // The kinds that carry the table's cell score, in value A or in value B; the others are the
    // room frame's level notices. False for those.
    bool tableCellScore(int32_t& cellScore) const
    {
        switch (wKind) {
            case 0:
            case 1:
            case 4: cellScore = lValueA; return true;
            case 2:
            case 5: cellScore = lValueB; return true;
            default: return false;
        }
    }
    WIRE_RECORD(CMD_S_CellScore)
};

// 5002, 28 bytes. 0: banker; 2: acting chair; 4: the receiver's 20 cards; 24: first card;
// 25: delay A; 27: delay B.
struct CMD_S_GameStart {
    static constexpr size_t kSize = 28;
    uint16_t wBankerUser = 0;
    uint16_t wCurrentUser = 0;
    std::array<uint8_t, 20> cbCardData{};
    uint8_t cbFirstCard = 0;
    uint8_t cbDelayA = 0;
    uint8_t cbDelayB = 0;
    template <class S>
    void fields(S& s)
    {
        s.u16(wBankerUser);
        s.u16(wCurrentUser);
        s.bytes(cbCardData);
        s.u8(cbFirstCard);
        s.u8(cbDelayA);
        s.padTo(27);
        s.u8(cbDelayB);
    }
    WIRE_RECORD(CMD_S_GameStart)
};

// 5003 ti, 5008 pao, 5009 wei; 6 bytes. 0: chair; 2: card; 3: cards from the hand (ti, pao)
// or the weave kind (wei).
struct CMD_S_UserActionCard {
    static constexpr size_t kSize = 6;
    uint16_t wActionUser = 0;
    uint8_t cbActionCard = 0;
    uint8_t cbActionValue = 0;
    template <class S>
    void fields(S& s)
    {
        s.u16(wActionUser);
        s.u8(cbActionCard);
        s.u8(cbActionValue);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_S_UserActionCard)
};
using CMD_S_UserTiCard = CMD_S_UserActionCard;
using CMD_S_UserPaoCard = CMD_S_UserActionCard;
using CMD_S_UserWeiCard = CMD_S_UserActionCard;

// 5010, 4 bytes. 0: chair; 2: card.
struct CMD_S_UserPengCard {
    static constexpr size_t kSize = 4;
    uint16_t wActionUser = 0;
    uint8_t cbActionCard = 0;
    template <class S>
    void fields(S& s)
    {
        s.u16(wActionUser);
        s.u8(cbActionCard);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_S_UserPengCard)
};

// 5011, 14 bytes. 0: chair; 2: card taken; 3: groups (1..3); 4: three groups of three.
struct CMD_S_UserChiCard {
    static constexpr size_t kSize = 14;
    uint16_t wActionUser = 0;
    uint8_t cbActionCard = 0;
    uint8_t cbResultCount = 0;
    std::array<std::array<uint8_t, 3>, 3> cbCardData{};
    template <class S>
    void fields(S& s)
    {
        s.u16(wActionUser);
        s.u8(cbActionCard);
        s.u8(cbResultCount);
        s.array(cbCardData);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_S_UserChiCard)
};

// 5005, 4 bytes (3 or more accepted). 0: chair; 2: card.
struct CMD_S_OutCard {
    static constexpr size_t kSize = 4;
    static constexpr size_t kMinSize = 3;
    uint16_t wOutCardUser = 0;
    uint8_t cbOutCardData = 0;
    template <class S>
    void fields(S& s)
    {
        s.u16(wOutCardUser);
        s.u8(cbOutCardData);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_S_OutCard)
};

// 5006, 6 bytes (5 or more accepted). 0: card; 2: chair it is turned for; 4: shown face up.
struct CMD_S_SendCard {
    static constexpr size_t kSize = 6;
    static constexpr size_t kMinSize = 5;
    uint8_t cbCardData = 0;
    uint16_t wAttachUser = 0;
    uint8_t cbShowCard = 0;
    template <class S>
    void fields(S& s)
    {
        s.u8(cbCardData);
        s.padTo(2);
        s.u16(wAttachUser);
        s.u8(cbShowCard);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_S_SendCard)
};

// 5007, 4 bytes or more. 0: 1 = the chair must play, 0 = nothing to play; 2: chair.
struct CMD_S_OutCardNotify {
    static constexpr size_t kSize = 4;
    static constexpr size_t kMinSize = kSize;
    uint8_t bOutCard = 0;
    uint16_t wCurrentUser = 0;
    template <class S>
    void fields(S& s)
    {
        s.u8(bOutCard);
        s.padTo(2);
        s.u16(wCurrentUser);
    }
    WIRE_RECORD(CMD_S_OutCardNotify)
};

// 5012, 4 bytes. 0: chair that resumes (0xFFFF none); 2: card; 3: operate codes.
struct CMD_S_OperateNotify {
    static constexpr size_t kSize = 4;
    uint16_t wResumeUser = INVALID_CHAIR_ID;
    uint8_t cbActionCard = 0;
    uint8_t cbOperateCode = 0;
    template <class S>
    void fields(S& s)
    {
        s.u16(wResumeUser);
        s.u8(cbActionCard);
        s.u8(cbOperateCode);
    }
    WIRE_RECORD(CMD_S_OperateNotify)
};

// 5016, 6 bytes. 0: chair; 2: card.
struct CMD_S_SuppleCard {
    static constexpr size_t kSize = 6;
    uint16_t wSuppleUser = 0;
    uint8_t cbSuppleCard = 0;
    template <class S>
    void fields(S& s)
    {
        s.u16(wSuppleUser);
        s.u8(cbSuppleCard);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_S_SuppleCard)
};

// 5017, 2 bytes. 0: 1 = the banker takes the first card.
struct CMD_S_DealFirstCard {
    static constexpr size_t kSize = 2;
    uint8_t cbTakeFirstCard = 1;
    template <class S>
    void fields(S& s)
    {
        s.u8(cbTakeFirstCard);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_S_DealFirstCard)
};

// 5004, 124 bytes. 1: hu card; 2: winner; 12: expense; 16: scores; 28: card counts;
// 31: 63 cards; 94: hu flags; 96: fan; 98: tun; 100: cards left; 120, 121: shown counts.
struct CMD_S_GameEnd {
    static constexpr size_t kSize = 124;
    uint8_t cbHuCard = 0;
    uint16_t wWinUser = INVALID_CHAIR_ID;
    int32_t lExpense = 0;
    std::array<int32_t, 3> lGameScore{};
    std::array<uint8_t, 3> cbCardCount{};
    std::array<uint8_t, 63> cbCardData{};
    uint16_t wHuFlags = 0;
    uint16_t wFanCount = 0;
    uint16_t wTunCount = 0;
    std::array<uint8_t, 20> cbLeftCardData{};
    uint8_t cbShowFours = 0;
    uint8_t cbShowThrees = 0;
    template <class S>
    void fields(S& s)
    {
        s.padTo(1);
        s.u8(cbHuCard);
        s.u16(wWinUser);
        s.padTo(12);
        s.i32(lExpense);
        s.array(lGameScore);
        s.bytes(cbCardCount);
        s.bytes(cbCardData);
        s.u16(wHuFlags);
        s.u16(wFanCount);
        s.u16(wTunCount);
        s.bytes(cbLeftCardData);
        s.u8(cbShowFours);
        s.u8(cbShowThrees);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_S_GameEnd)
};

// 4004, 4 bytes: chi kind, operate code, chi kinds of the two follow-up groups.
struct CMD_C_OperateCard {
    static constexpr size_t kSize = 4;
    uint8_t cbChiKind = 0;
    uint8_t cbOperateCode = OPERATE_NULL;
    uint8_t cbSecondChiKind = 0;
    uint8_t cbThirdChiKind = 0;
    template <class S>
    void fields(S& s)
    {
        s.u8(cbChiKind);
        s.u8(cbOperateCode);
        s.u8(cbSecondChiKind);
        s.u8(cbThirdChiKind);
    }
    WIRE_RECORD(CMD_C_OperateCard)
};

// 4003, 1 byte: the card.
struct CMD_C_OutCard {
    static constexpr size_t kSize = 1;
    uint8_t cbCardData = 0;
    template <class S>
    void fields(S& s)
    {
        s.u8(cbCardData);
    }
    WIRE_RECORD(CMD_C_OutCard)
};

// Scene of status GS_FREE, 12 bytes. 0: cell score; 8: banker.
struct CMD_S_StatusFree {
    static constexpr size_t kSize = 12;
    int32_t lCellScore = 0;
    uint16_t wBankerUser = INVALID_CHAIR_ID;
    template <class S>
    void fields(S& s)
    {
        s.i32(lCellScore);
        s.padTo(8);
        s.u16(wBankerUser);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_S_StatusFree)
};

// Scene of status GS_PLAYING, 264 bytes. 0: cell score; 4: banker; 6: acting chair;
// 13: cards left; 14: card index; 34: card counts; 37: weave counts; 40: 3 x 7 weaves;
// 189: three discard rows of 21 bytes (20 cards used); 252: discard counts.
struct CMD_S_StatusPlay {
    static constexpr size_t kSize = 264;
    static constexpr size_t kDiscardStride = 21;
    int32_t lCellScore = 0;
    uint16_t wBankerUser = 0;
    uint16_t wCurrentUser = 0;
    uint8_t cbLeftCardCount = 0;
    std::array<uint8_t, CARD_KINDS> cbCardIndex{};
    std::array<uint8_t, 3> cbUserCardCount{};
    std::array<uint8_t, 3> cbWeaveCount{};
    std::array<std::array<tagWeaveItem, MAX_TABLE_WEAVES>, 3> WeaveItemArray{};
    std::array<std::array<uint8_t, DISCARD_ROW>, 3> cbDiscardCard{};
    std::array<uint8_t, 3> cbDiscardCount{};
    template <class S>
    void fields(S& s)
    {
        s.i32(lCellScore);
        s.u16(wBankerUser);
        s.u16(wCurrentUser);
        s.padTo(13);
        s.u8(cbLeftCardCount);
        s.bytes(cbCardIndex);
        s.bytes(cbUserCardCount);
        s.bytes(cbWeaveCount);
        for (auto& chair : WeaveItemArray)
            for (tagWeaveItem& weave : chair) s.packed(weave);
        s.padTo(189);
        for (size_t row = 0; row < cbDiscardCard.size(); ++row) {
            s.padTo(189 + row * kDiscardStride);
            s.bytes(cbDiscardCard[row]);
        }
        s.padTo(189 + 3 * kDiscardStride);
        s.bytes(cbDiscardCount);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_S_StatusPlay)
};

// 601, 6 bytes. 0: kind (1 = face, other = phrase); 2: sender's chair; 4: index.
struct CMD_GF_EXPRESSION {
    static constexpr size_t kSize = 6;
    uint16_t wKind = 0;
    uint16_t wChairID = 0;
    uint16_t wIndex = 0;
    template <class S>
    void fields(S& s)
    {
        s.u16(wKind);
        s.u16(wChairID);
        s.u16(wIndex);
    }
    WIRE_RECORD(CMD_GF_EXPRESSION)
};

// 411, 412 bytes. 8: value A; 12: value B; 16: kind (0 progress, 1 reward); 28: text (256).
struct CMD_S_Task {
    static constexpr size_t kSize = 412;
    static constexpr uint32_t kProgress = 0;
    static constexpr uint32_t kReward = 1;
    uint32_t dwValueA = 0;
    uint32_t dwValueB = 0;
    uint32_t dwKind = kProgress;
    std::string szText;  // GB2312
    template <class S>
    void fields(S& s)
    {
        s.padTo(8);
        s.u32(dwValueA);
        s.u32(dwValueB);
        s.u32(dwKind);
        s.padTo(28);
        s.text(szText, 256);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_S_Task)
};

}  // namespace protocol
