#pragma once
// Game-server room protocol: login, users, queueing, rewards, room and frame system messages,
// and the frame messages of the start-up handshake.
//
// Server behaviour where the client leaves it open:
//  - A won gift box is announced with SUB_GR_GIFT_BOX_WON (main MDM_GR_USER, sub 902), sent
//    right after the game end of the hand that won it; its 4-byte payload is the number of
//    boxes waiting to be opened. The client routes this sub to its won-gift-box handler.
//  - The server sends its own keep-alive (main 0, sub 1, a 4-byte sequence number) to a
//    silent connection, and the client echoes it. A client-originated keep-alive is taken as
//    a sign of life and not answered, since the client echoes whatever keep-alive it gets.
//  - SUB_GF_START_SIGNAL (36 bytes, bytes 0 and 2 = 100) answers SUB_GF_NEXT_HAND: it asks
//    the client to raise its hand for the next hand at the same table.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/DescribedFields.h"
#include "protocol/LoginProtocol.h"
#include "protocol/WireRecord.h"

namespace protocol {

// The transport's own main command.
constexpr uint16_t MDM_KN_COMMAND = 0;
constexpr uint16_t SUB_KN_DETECT_SOCKET = 1;  // keep-alive

constexpr uint16_t MDM_GR_LOGON = 1;
constexpr uint16_t MDM_GR_USER = 2;
constexpr uint16_t MDM_GR_INFO = 3;
constexpr uint16_t MDM_GR_STATUS = 4;
constexpr uint16_t MDM_GR_SYSTEM = 10;
constexpr uint16_t MDM_GR_SERVER_INFO = 11;
constexpr uint16_t MDM_GF_GAME = 100;
constexpr uint16_t MDM_GF_FRAME = 101;

// MDM_GR_LOGON.
constexpr uint16_t SUB_GR_LOGON_USERID = 2;
constexpr uint16_t SUB_GR_LOGON_SUCCESS = 100;
constexpr uint16_t SUB_GR_LOGON_ERROR = 101;
constexpr uint16_t SUB_GR_LOGON_FINISH = 102;

// MDM_GR_USER.
constexpr uint16_t SUB_GR_USER_COME = 100;
constexpr uint16_t SUB_GR_USER_STATUS = 101;
constexpr uint16_t SUB_GR_USER_SCORE = 102;
constexpr uint16_t SUB_GR_SIT_FAILED = 103;
constexpr uint16_t SUB_GR_USER_QUEUE = 401;
constexpr uint16_t SUB_GR_FRAGMENT_INFO = 901;
constexpr uint16_t SUB_GR_GIFT_BOX_WON = 902;
constexpr uint16_t SUB_GR_OPEN_GIFT_BOX_OK = 903;
constexpr uint16_t SUB_GR_OPEN_GIFT_BOX_FAIL = 904;
constexpr uint16_t SUB_GR_DAY_GOLD_GET = 906;
constexpr uint16_t SUB_GR_OPEN_GIFT_BOX = 910;  // request, no payload
constexpr uint16_t SUB_GR_DAY_GOLD_REQ = 912;  // request, no payload

// MDM_GR_INFO: the room's configuration, checked and not kept.
constexpr uint16_t SUB_GR_ROOM_CONFIG = 100;  // at least ROOM_CONFIG_MIN_SIZE bytes
constexpr uint16_t SUB_GR_ROOM_COLUMNS = 103;
constexpr uint16_t SUB_GR_ROOM_CONFIG_DONE = 104;
constexpr size_t ROOM_CONFIG_MIN_SIZE = 16;

// MDM_GR_STATUS: the tables of the room, checked and not kept.
constexpr uint16_t SUB_GR_TABLE_INFO = 100;  // a 16-bit count n, then n 16-bit words
constexpr uint16_t SUB_GR_TABLE_STATUS = 101;

// MDM_GF_FRAME.
constexpr uint16_t SUB_GF_SCENE_REQUEST = 1;
constexpr uint16_t SUB_GF_USER_READY = 2;
constexpr uint16_t SUB_GF_GAME_STATUS = 100;
constexpr uint16_t SUB_GF_GAME_SCENE = 101;
constexpr uint16_t SUB_GF_SYSTEM_MESSAGE = 300;
constexpr uint16_t SUB_GF_START_SIGNAL = 555;
constexpr uint16_t SUB_GF_NEXT_HAND = 558;

// Queue answers.
constexpr uint32_t QUEUE_JOIN = 0;
constexpr uint32_t QUEUE_REFUSE_MATCH = 1;
constexpr uint32_t QUEUE_ACCEPT_MATCH = 2;

// User status values.
constexpr uint8_t US_NULL = 0;
constexpr uint8_t US_FREE = 1;
constexpr uint8_t US_SIT = 2;
constexpr uint8_t US_READY = 3;
constexpr uint8_t US_LOOKON = 4;
constexpr uint8_t US_PLAY = 5;
constexpr uint8_t US_OFFLINE = 6;

constexpr uint16_t INVALID_TABLE = 0xFFFF;
constexpr uint16_t INVALID_CHAIR = 0xFFFF;

// System message types (a set of bits).
constexpr uint16_t SMT_INFO = 0x0001;
constexpr uint16_t SMT_GLOBAL = 0x0004;
constexpr uint16_t SMT_NOTICE = 0x0010;
constexpr uint16_t SMT_BIG_WINNER = 0x0040;
constexpr uint16_t SMT_TASK_COMPLETE = 0x0080;

// Gift-box reward kinds.
constexpr uint32_t GIFT_REWARD_FRAGMENT = 0;
constexpr uint32_t GIFT_REWARD_COUPON = 1;
constexpr uint32_t GIFT_REWARD_GOLD = 2;

// 1/2, 48 bytes. 8: user id; 12: digest (33).
struct CMD_GR_LogonUserID {
    static constexpr size_t kSize = 48;
    uint32_t dwUserID = 0;
    std::string szPassword;
    template <class S>
    void fields(S& s)
    {
        s.padTo(8);
        s.u32(dwUserID);
        s.text(szPassword, DIGEST_FIELD);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_GR_LogonUserID)
};

// 1/101: the game server refuses a login with the login server's error record.
using CMD_GR_LogonError = CMD_GP_LogonError;

// 2/401, 40 bytes. 36: the answer.
struct CMD_GR_UserQueue {
    static constexpr size_t kSize = 40;
    uint32_t dwAnswer = QUEUE_JOIN;
    template <class S>
    void fields(S& s)
    {
        s.padTo(36);
        s.u32(dwAnswer);
    }
    WIRE_RECORD(CMD_GR_UserQueue)
};

// 2/101, 12 bytes or more. 0: user id; 4: table; 6: chair; 8: status.
struct CMD_GR_UserStatus {
    static constexpr size_t kSize = 12;
    static constexpr size_t kMinSize = kSize;
    uint32_t dwUserID = 0;
    uint16_t wTableID = INVALID_TABLE;
    uint16_t wChairID = INVALID_CHAIR;
    uint8_t cbUserStatus = US_NULL;
    template <class S>
    void fields(S& s)
    {
        s.u32(dwUserID);
        s.u16(wTableID);
        s.u16(wChairID);
        s.u8(cbUserStatus);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_GR_UserStatus)
};

// 2/100: the 152-byte user header, then described fields (3 name, 306 table text).
struct CMD_GR_UserCome {
    static constexpr size_t kFixedSize = 152;
    static constexpr size_t kMinSize = kFixedSize;
    uint16_t wFaceID = 0;
    uint32_t dwUserID = 0;
    // Values kept as received, not interpreted: 8, 12, 16, 24; 29, 30; 52; 72; 76; 80, 84.
    uint32_t dwUserValue1 = 0;
    uint32_t dwUserValue2 = 0;
    uint32_t dwUserValue3 = 0;
    uint32_t dwUserValue4 = 0;
    uint8_t cbUserValue1 = 0;
    uint8_t cbUserValue2 = 0;
    uint32_t dwUserValue7 = 0;
    int32_t lUserValue8 = 0;
    int32_t lMatchScore = 0;
    uint32_t dwUserValue5 = 0;
    uint32_t dwUserValue6 = 0;
    uint8_t cbGender = 0;
    uint16_t wTableID = INVALID_TABLE;
    uint16_t wChairID = INVALID_CHAIR;
    uint8_t cbUserStatus = US_NULL;
    uint16_t wSortID = 0;
    int32_t lGold = 0;
    int32_t lCoupon = 0;
    std::array<int32_t, 4> lGameCount{};
    std::string szName;  // GBK
    std::string szTableText;  // GBK
    std::vector<DescribedField> described;  // decoded: the whole tail as received
    template <class S>
    void fields(S& s)
    {
        s.u16(wFaceID);
        s.padTo(4);
        s.u32(dwUserID);
        s.u32(dwUserValue1);
        s.u32(dwUserValue2);
        s.u32(dwUserValue3);
        s.padTo(24);
        s.u32(dwUserValue4);
        s.u8(cbGender);
        s.u8(cbUserValue1);
        s.u8(cbUserValue2);
        s.padTo(32);
        s.u16(wTableID);
        s.u16(wChairID);
        s.u8(cbUserStatus);
        s.padTo(40);
        s.u16(wSortID);
        s.padTo(44);
        s.i32(lGold);
        s.i32(lCoupon);
        s.u32(dwUserValue7);
        s.array(lGameCount);
        s.i32(lUserValue8);
        s.i32(lMatchScore);
        s.u32(dwUserValue5);
        s.u32(dwUserValue6);
        s.padTo(kFixedSize);
        s.describedTail(described, {{DTP_USER_NAME, szName}, {DTP_TABLE_TEXT, szTableText, DescribedText::WhenSet}});
    }
    WIRE_RECORD(CMD_GR_UserCome)
};

// 2/102, 52 bytes or more. 8: user id; 12: tagUserScore (40): sort 0, gold 4, coupons 8,
// four game counters 16, value 32.
struct CMD_GR_UserScore {
    static constexpr size_t kSize = 52;
    static constexpr size_t kMinSize = kSize;
    static constexpr size_t kScoreOffset = 12;
    uint32_t dwUserID = 0;
    uint16_t wSortID = 0;
    int32_t lGold = 0;
    int32_t lCoupon = 0;
    std::array<int32_t, 4> lGameCount{};
    int32_t lUserValue8 = 0;
    template <class S>
    void fields(S& s)
    {
        s.padTo(8);
        s.u32(dwUserID);
        s.u16(wSortID);
        s.padTo(kScoreOffset + 4);
        s.i32(lGold);
        s.i32(lCoupon);
        s.padTo(kScoreOffset + 16);
        s.array(lGameCount);
        s.i32(lUserValue8);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_GR_UserScore)
};

// 2/901, 52 bytes or more. 0: eleven fragment counts; 44: games left before the next gift
// box; 48: games per gift box.
struct CMD_GR_FragmentInfo {
    static constexpr size_t kSize = 52;
    static constexpr size_t kMinSize = kSize;
    std::array<int32_t, 11> lDebris{};
    uint32_t dwGamesLeft = 0;
    uint32_t dwGamesPerBox = 0;
    template <class S>
    void fields(S& s)
    {
        s.array(lDebris);
        s.u32(dwGamesLeft);
        s.u32(dwGamesPerBox);
    }
    WIRE_RECORD(CMD_GR_FragmentInfo)
};

// 2/902, 4 bytes: gift boxes waiting to be opened.
struct CMD_GR_GiftBoxWon {
    static constexpr size_t kSize = 4;
    uint32_t dwBoxCount = 0;
    template <class S>
    void fields(S& s)
    {
        s.u32(dwBoxCount);
    }
    WIRE_RECORD(CMD_GR_GiftBoxWon)
};

// 2/903, 16 bytes or more. 0: reward type; 4: fragment index; 8: amount; 12: multiplier.
struct CMD_GR_OpenGiftBoxOk {
    static constexpr size_t kSize = 16;
    static constexpr size_t kMinSize = kSize;
    uint32_t dwRewardType = 0;
    uint32_t dwDebrisIdx = 0;
    uint32_t dwMoneyNum = 0;
    uint8_t cbPow = 0;
    template <class S>
    void fields(S& s)
    {
        s.u32(dwRewardType);
        s.u32(dwDebrisIdx);
        s.u32(dwMoneyNum);
        s.u8(cbPow);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_GR_OpenGiftBoxOk)
};

// 2/904, 128 bytes: a GBK text.
struct CMD_GR_OpenGiftBoxFail {
    static constexpr size_t kSize = 128;
    std::string szMessage;
    template <class S>
    void fields(S& s)
    {
        s.text(szMessage, kSize);
    }
    WIRE_RECORD(CMD_GR_OpenGiftBoxFail)
};

// 2/906, 8 bytes. 0: result (0 = granted); 1: grants left today; 4: gold granted.
struct CMD_GR_DayGoldGet {
    static constexpr size_t kSize = 8;
    uint8_t cbResult = 0;
    uint8_t cbCount = 0;
    int32_t lGold = 0;
    template <class S>
    void fields(S& s)
    {
        s.u8(cbResult);
        s.u8(cbCount);
        s.padTo(4);
        s.i32(lGold);
    }
    WIRE_RECORD(CMD_GR_DayGoldGet)
};

// MDM_GR_SYSTEM (any sub) and 101/300: type, text length n, n bytes of GBK text. The
// encoder terminates the text and counts the terminator in n; a decoder takes exactly n.
struct CMD_GR_SystemMessage {
    static constexpr size_t kFixedSize = 4;
    static constexpr size_t kMinSize = kFixedSize + 1;
    uint16_t wType = SMT_INFO;
    std::string szText;
    template <class S>
    void fields(S& s)
    {
        s.u16(wType);
        s.lengthText(szText);
    }
    WIRE_RECORD(CMD_GR_SystemMessage)
};

// 101/100, 2 bytes: game status, then a zero byte.
struct CMD_GF_GameStatus {
    static constexpr size_t kSize = 2;
    uint8_t cbGameStatus = 0;
    template <class S>
    void fields(S& s)
    {
        s.u8(cbGameStatus);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_GF_GameStatus)
};

// 101/555, 36 bytes; bytes 0 and 2 hold 100 when the client is to raise its hand. A signal
// may arrive one byte short.
struct CMD_GF_StartSignal {
    static constexpr size_t kSize = 36;
    static constexpr size_t kMinSize = kSize - 1;
    static constexpr uint8_t kRaiseHand = 100;
    uint8_t cbRaiseHand = kRaiseHand;
    uint8_t cbRaiseHandAgain = kRaiseHand;
    template <class S>
    void fields(S& s)
    {
        s.u8(cbRaiseHand);
        s.padTo(2);
        s.u8(cbRaiseHandAgain);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_GF_StartSignal)
    static bool isRaiseHand(const uint8_t* data, size_t size)
    {
        CMD_GF_StartSignal signal;
        return decode(data, size, signal) && signal.cbRaiseHand == kRaiseHand && signal.cbRaiseHandAgain == kRaiseHand;
    }
};

}  // namespace protocol
