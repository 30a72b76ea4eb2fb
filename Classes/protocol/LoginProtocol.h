#pragma once
// Login-server protocol: the requests a client sends and the replies the login server
// answers with. Every record is a fixed little-endian layout; offsets are listed beside the
// fields and checked against the record size at compile time. Texts are carried as the
// bytes that travel (GB2312 where the wire speaks it); converting them is the caller's job.
//
// Server behaviour where the client leaves it open:
//  - The login server answers a successful login or registration with, in this order:
//    SUB_GP_LOGON_SUCCESS, the game-server list, the level table (kind 0 and kind 500),
//    the notice, then SUB_GP_LOGON_FINISH. The client closes the connection on the finish,
//    so everything it needs for the lobby must come first.
//  - Described field 4 of the login reply carries the account's MD5 digest text, never a
//    clear password: the client sends it back unchanged in its paid requests, and the server
//    compares it with the stored digest.
//  - The kind-500 level record carries the cell score of each room level 0..7 as its eight
//    values (value index = level).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/DescribedFields.h"
#include "protocol/GameServerList.h"
#include "protocol/WireRecord.h"

namespace protocol {

// Main commands.
constexpr uint16_t MDM_GP_LOGON = 1;
constexpr uint16_t MDM_GP_SERVER_LIST = 2;
constexpr uint16_t MDM_GP_SYSTEM = 3;
constexpr uint16_t MDM_GP_USER = 4;

// MDM_GP_LOGON.
constexpr uint16_t SUB_GP_LOGON_ACCOUNTS = 1;  // request, CMD_GP_LogonByAccounts
constexpr uint16_t SUB_GP_REGISTER_ACCOUNTS = 3;  // request, CMD_GP_RegisterAccounts
constexpr uint16_t SUB_GP_FIND_PASSWORD = 5;  // request, CMD_GP_FindPassword
constexpr uint16_t SUB_GP_CONFIG = 7;  // request CMD_GP_GetConfig, reply CMD_GP_Config
constexpr uint16_t SUB_GP_LOGON_SUCCESS = 100;
constexpr uint16_t SUB_GP_LOGON_ERROR = 101;
constexpr uint16_t SUB_GP_LOGON_FINISH = 102;
constexpr uint16_t SUB_GP_FIND_PASSWORD_RESULT = 105;
constexpr uint16_t SUB_GP_USER_LIST = 111;
constexpr uint16_t SUB_GP_NOTICE = 456;

// MDM_GP_SERVER_LIST.
constexpr uint16_t SUB_GP_LIST_TYPE = 100;
constexpr uint16_t SUB_GP_LIST_KIND = 101;
constexpr uint16_t SUB_GP_LIST_STATION = 102;
constexpr uint16_t SUB_GP_LIST_SERVER = 103;

// MDM_GP_USER (requests and replies share their sub ids where both exist).
constexpr uint16_t SUB_GP_BIND_PHONE = 208;
constexpr uint16_t SUB_GP_BIND_PHONE_RESULT = 208;
constexpr uint16_t SUB_GP_REGIST_GAME_KIND = 217;
constexpr uint16_t SUB_GP_EXCHANGE_RECORD_REQ = 232;
constexpr uint16_t SUB_GP_DEBRIS_INFO = 240;
constexpr uint16_t SUB_GP_EXCHANGE_DEBRIS_RESULT = 241;
constexpr uint16_t SUB_GP_EXCHANGE_HISTORY = 242;
constexpr uint16_t SUB_GP_SCORE_GIFT = 400;
constexpr uint16_t SUB_GP_PRESENT_RESULT = 400;
constexpr uint16_t SUB_GP_CHARGE = 451;
constexpr uint16_t SUB_GP_CHARGE_RESULT = 451;
constexpr uint16_t SUB_GP_USER_LEVEL = 453;

constexpr uint8_t LOGON_MARK = 3;  // the first byte of every account login
constexpr uint32_t LOGON_PLAZA_VERSION = 3001;
constexpr uint32_t NOTICE_KIND_CLOSE = 0;
constexpr uint32_t NOTICE_KIND_TEXT = 500;
constexpr size_t LEVEL_COUNT = 7;
constexpr size_t DEBRIS_KINDS = 11;
constexpr size_t COUPON_TIERS = 4;
constexpr size_t EXCHANGE_HISTORY_MAX = 50;
// Fragments of a phone top-up card that together pay for one card (SUB_GP_EXCHANGE_DEBRIS_RESULT
// counts the cards paid for).
constexpr int32_t FRAGMENTS_PER_CARD = 10;

// Fixed text fields shared by many records.
constexpr size_t ACCOUNT_FIELD = 32;  // an account name in GB2312; a longer one travels cut
constexpr size_t DIGEST_FIELD = 33;  // an MD5 digest text and its terminator
constexpr size_t MACHINE_ID_FIELD = 32;  // a device id, or a spreader (distribution channel)
constexpr size_t TEXT_FIELD = 128;  // a message of the server

// Exchange kinds of SUB_GP_CHARGE.
constexpr uint32_t EXCHANGE_PHONE_CARD = 0;
constexpr uint32_t EXCHANGE_COUPON_TO_GOLD = 1;
constexpr uint32_t EXCHANGE_QQ_COIN = 2;

// Record kinds of the exchange history (not the same numbers as the request's kinds).
constexpr uint8_t HISTORY_PHONE_CARD = 0;
constexpr uint8_t HISTORY_PRIZE = 1;
constexpr uint8_t HISTORY_GOLD = 2;
constexpr uint8_t HISTORY_QQ_COIN = 3;

// 1/1, 76 bytes. 0: 3; 4: version; 8: account (32); 40: digest (33).
struct CMD_GP_LogonByAccounts {
    static constexpr size_t kSize = 76;
    uint8_t cbLogonMark = LOGON_MARK;
    uint32_t dwPlazaVersion = LOGON_PLAZA_VERSION;
    std::string szAccounts;
    std::string szPassword;
    template <class S>
    void fields(S& s)
    {
        s.u8(cbLogonMark);
        s.padTo(4);
        s.u32(dwPlazaVersion);
        s.fixedText(szAccounts, ACCOUNT_FIELD);
        s.text(szPassword, DIGEST_FIELD);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_GP_LogonByAccounts)
};

// 1/3, 172 bytes. 0: face; 2: gender; 8: spreader (32); 40: account (32); 72: digest (33);
// 105: device id (32).
struct CMD_GP_RegisterAccounts {
    static constexpr size_t kSize = 172;
    uint16_t wFaceID = 0;
    uint8_t cbGender = 0;
    std::string szSpreader;
    std::string szAccounts;
    std::string szPassword;
    std::string szMachineID;
    template <class S>
    void fields(S& s)
    {
        s.u16(wFaceID);
        s.u8(cbGender);
        s.padTo(8);
        s.fixedText(szSpreader, MACHINE_ID_FIELD);
        s.fixedText(szAccounts, ACCOUNT_FIELD);
        s.text(szPassword, DIGEST_FIELD);
        s.fixedText(szMachineID, MACHINE_ID_FIELD);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_GP_RegisterAccounts)
};

// 1/5, 64 bytes. 0: account (32); 32: device id (32).
struct CMD_GP_FindPassword {
    static constexpr size_t kSize = 64;
    std::string szAccounts;
    std::string szMachineID;
    template <class S>
    void fields(S& s)
    {
        s.fixedText(szAccounts, ACCOUNT_FIELD);
        s.fixedText(szMachineID, MACHINE_ID_FIELD);
    }
    WIRE_RECORD(CMD_GP_FindPassword)
};

// 1/7 request, 4 bytes: a 32-bit value (1 from the loading screen, 2 from the dispatcher).
struct CMD_GP_GetConfig {
    static constexpr size_t kSize = 4;
    uint32_t dwValue = 0;
    template <class S>
    void fields(S& s)
    {
        s.u32(dwValue);
    }
    WIRE_RECORD(CMD_GP_GetConfig)
};

// 1/7 reply, 172 bytes or more. 12: text (128, GB2312); 140: config value; 152: free-reward
// value; 156: the four coupon prices.
struct CMD_GP_Config {
    static constexpr size_t kSize = 172;
    static constexpr size_t kMinSize = kSize;
    std::string szConfigText;
    uint32_t dwConfigValue = 0;
    uint32_t dwFreeRewardValue = 0;
    std::array<uint32_t, COUPON_TIERS> dwCouponPrice{};
    template <class S>
    void fields(S& s)
    {
        s.padTo(12);
        s.text(szConfigText, TEXT_FIELD);
        s.u32(dwConfigValue);
        s.padTo(152);
        s.u32(dwFreeRewardValue);
        s.array(dwCouponPrice);
    }
    WIRE_RECORD(CMD_GP_Config)
};

// 1/100, 228 fixed bytes followed by described fields (name 3, digest 4, table text 306).
struct CMD_GP_LogonSuccess {
    static constexpr size_t kFixedSize = 228;
    static constexpr size_t kMinSize = kFixedSize;
    uint16_t wFaceID = 0;
    uint8_t cbGender = 0;
    uint8_t cbMemberOrder = 0;
    uint32_t dwUserID = 0;
    uint32_t dwGameID = 0;
    int32_t lGold = 0;
    int32_t lCoupon = 0;
    // Account values the client keeps without reading; element i is value i + 1, at the
    // offsets 36, 40, 52, 56, 16, 20, 24, 28, 48.
    std::array<uint32_t, 9> dwLogonValue{};
    std::string szTableText;  // at 67 (32), repeated as described field 306, which replaces it
    std::string szFixedTableText;  // decoded: the fixed part's text alone
    std::string szName;  // described field 3, GB2312
    std::string szPassword;  // described field 4: the digest text
    std::vector<DescribedField> described;  // decoded: the whole tail as received
    template <class S>
    void fields(S& s)
    {
        s.u16(wFaceID);
        s.u8(cbGender);
        s.u8(cbMemberOrder);
        s.u32(dwUserID);
        s.u32(dwGameID);
        s.i32(lGold);
        for (size_t i = 4; i < 8; ++i) s.u32(dwLogonValue[i]);
        s.padTo(36);
        s.u32(dwLogonValue[0]);
        s.u32(dwLogonValue[1]);
        s.i32(lCoupon);
        s.u32(dwLogonValue[8]);
        s.u32(dwLogonValue[2]);
        s.u32(dwLogonValue[3]);
        s.padTo(67);
        s.text(szTableText, 32);
        s.keepCopy(szFixedTableText, szTableText);
        s.padTo(kFixedSize);
        s.describedTail(described,
                        {{DTP_USER_NAME, szName},
                         {DTP_USER_PASSWORD, szPassword},
                         {DTP_TABLE_TEXT, szTableText, DescribedText::WhenSet}});
    }
    WIRE_RECORD(CMD_GP_LogonSuccess)
};

// 1/101: 32-bit error code, then a GB2312 text (128 bytes when written, terminated; read as
// long as the sender made it).
struct CMD_GP_LogonError {
    static constexpr size_t kSize = 132;
    static constexpr size_t kMinSize = 4;
    int32_t lErrorCode = 0;
    std::string szErrorDescribe;
    template <class S>
    void fields(S& s)
    {
        s.i32(lErrorCode);
        s.tailText(szErrorDescribe, TEXT_FIELD);
    }
    WIRE_RECORD(CMD_GP_LogonError)
};

// 1/105, 165 bytes. 0: result (0 = recovered); 4: password (33); 37: text (128, GB2312).
struct CMD_GP_FindPasswordResult {
    static constexpr size_t kSize = 165;
    uint32_t dwResult = 0;
    std::string szPassword;
    std::string szMessage;
    template <class S>
    void fields(S& s)
    {
        s.u32(dwResult);
        s.text(szPassword, DIGEST_FIELD);
        s.text(szMessage, TEXT_FIELD);
    }
    WIRE_RECORD(CMD_GP_FindPasswordResult)
};

// 1/111, 274 bytes. 0: result; 4: the user list block (270), passed on as received.
struct CMD_GP_UserList {
    static constexpr size_t kSize = 274;
    static constexpr size_t kListSize = 270;
    uint32_t dwResult = 0;
    std::array<uint8_t, kListSize> cbUserList{};
    template <class S>
    void fields(S& s)
    {
        s.u32(dwResult);
        s.bytes(cbUserList);
    }
    WIRE_RECORD(CMD_GP_UserList)
};

// 1/456, 144 bytes or more. 0: kind (0 closes, 500 carries the text); 4: text (128, GB2312).
struct CMD_GP_Notice {
    static constexpr size_t kSize = 144;
    static constexpr size_t kMinSize = kSize;
    uint32_t dwKind = NOTICE_KIND_TEXT;
    std::string szText;
    template <class S>
    void fields(S& s)
    {
        s.u32(dwKind);
        s.text(szText, TEXT_FIELD);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_GP_Notice)
};

// 4/453, 36 bytes: kind, value, seven values. Kind 0 carries the level thresholds.
struct CMD_GP_UserLevelResult {
    static constexpr size_t kSize = 36;
    uint32_t dwKindID = 0;
    std::array<int32_t, 8> lValues{};  // the value after the kind, then the seven
    template <class S>
    void fields(S& s)
    {
        s.u32(dwKindID);
        s.array(lValues);
    }
    WIRE_RECORD(CMD_GP_UserLevelResult)
};

// 4/217, 8 bytes. 0: user id; 4: game kind.
struct CMD_GP_RegistGameKind {
    static constexpr size_t kSize = 8;
    uint32_t dwUserID = 0;
    uint16_t wKindID = 0;
    template <class S>
    void fields(S& s)
    {
        s.u32(dwUserID);
        s.u16(wKindID);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_GP_RegistGameKind)
};

// 4/232, 4 bytes: user id. Also the layout of any request that names only a user.
struct CMD_GP_UserIDRequest {
    static constexpr size_t kSize = 4;
    uint32_t dwUserID = 0;
    template <class S>
    void fields(S& s)
    {
        s.u32(dwUserID);
    }
    WIRE_RECORD(CMD_GP_UserIDRequest)
};

// 4/240, 44 bytes: eleven fragment counts.
struct CMD_GP_DebrisInfo {
    static constexpr size_t kSize = 44;
    std::array<int32_t, DEBRIS_KINDS> lDebris{};
    template <class S>
    void fields(S& s)
    {
        s.array(lDebris);
    }
    WIRE_RECORD(CMD_GP_DebrisInfo)
};

// One exchange-history record, 32 bytes. 0: kind; 4: value; 8: amount; 16: time;
// 24: number; 28: status.
struct tagExchangeRecord {
    static constexpr size_t kSize = 32;
    uint8_t cbKind = 0;
    int32_t lValue = 0;
    uint32_t dwAmount = 0;
    uint32_t dwTime = 0;
    int32_t lNumber = 0;
    uint8_t cbStatus = 0;
    template <class S>
    void fields(S& s)
    {
        s.u8(cbKind);
        s.padTo(4);
        s.i32(lValue);
        s.u32(dwAmount);
        s.padTo(16);
        s.u32(dwTime);
        s.padTo(24);
        s.i32(lNumber);
        s.u8(cbStatus);
        s.padTo(kSize);
    }
};

// 4/242, 1608 bytes. 0: count; 8: up to 50 records.
struct CMD_GP_ExchangeHistory {
    static constexpr size_t kSize = 1608;
    std::vector<tagExchangeRecord> records;  // at most EXCHANGE_HISTORY_MAX
    template <class S>
    void fields(S& s)
    {
        s.countOf(records, EXCHANGE_HISTORY_MAX);
        s.padTo(8);
        s.items(records, EXCHANGE_HISTORY_MAX);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_GP_ExchangeHistory)
};

// 4/241, 140 bytes. 0: result; 1: text (131, GB2312); 132: value; 136, 137: bytes.
struct CMD_GP_ExchangeDebrisResult {
    static constexpr size_t kSize = 140;
    uint8_t cbResult = 0;
    std::string szMessage;
    uint32_t dwValue = 0;
    uint8_t cbValue1 = 0;
    uint8_t cbValue2 = 0;
    template <class S>
    void fields(S& s)
    {
        s.u8(cbResult);
        s.text(szMessage, 131);
        s.u32(dwValue);
        s.u8(cbValue1);
        s.u8(cbValue2);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_GP_ExchangeDebrisResult)
};

// 4/208 request, 68 bytes. 0: user id; 4: phone (32); 36: phone again (32).
struct CMD_GP_BindPhone {
    static constexpr size_t kSize = 68;
    uint32_t dwUserID = 0;
    std::string szPhone;
    std::string szPhoneAgain;
    template <class S>
    void fields(S& s)
    {
        s.u32(dwUserID);
        s.fixedText(szPhone, 32);
        s.fixedText(szPhoneAgain, 32);
    }
    WIRE_RECORD(CMD_GP_BindPhone)
};

// 4/208 and 4/400 replies, 136 bytes. 0: result; 4: gold; 8: text (128, GB2312).
struct CMD_GP_GoldResult {
    static constexpr size_t kSize = 136;
    uint32_t dwResult = 0;
    int32_t lGold = 0;
    std::string szMessage;
    template <class S>
    void fields(S& s)
    {
        s.u32(dwResult);
        s.i32(lGold);
        s.text(szMessage, TEXT_FIELD);
    }
    WIRE_RECORD(CMD_GP_GoldResult)
};

// 4/400 request, 76 bytes. 0: user id; 4: value; 8: text (32); 40: digest (33).
struct CMD_GP_ScoreGift {
    static constexpr size_t kSize = 76;
    uint32_t dwUserID = 0;
    uint32_t dwValue = 0;
    std::string szText;
    std::string szPassword;
    template <class S>
    void fields(S& s)
    {
        s.u32(dwUserID);
        s.u32(dwValue);
        s.fixedText(szText, 32);
        s.text(szPassword, DIGEST_FIELD);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_GP_ScoreGift)
};

// 4/451 request, 76 bytes. 0: user id; 4: exchange kind; 8: number (33); 41: digest (33);
// 74: price tier.
struct CMD_GP_Charge {
    static constexpr size_t kSize = 76;
    uint32_t dwUserID = 0;
    uint32_t dwKind = 0;
    std::string szNumber;
    std::string szPassword;
    uint8_t cbTier = 0;
    template <class S>
    void fields(S& s)
    {
        s.u32(dwUserID);
        s.u32(dwKind);
        s.text(szNumber, DIGEST_FIELD);
        s.text(szPassword, DIGEST_FIELD);
        s.u8(cbTier);
        s.padTo(kSize);
    }
    WIRE_RECORD(CMD_GP_Charge)
};

// 4/451 reply, 140 bytes. 0: result; 4: gold; 8: coupons; 12: text (128, GB2312).
struct CMD_GP_ChargeResult {
    static constexpr size_t kSize = 140;
    uint32_t dwResult = 0;
    int32_t lGold = 0;
    int32_t lCoupon = 0;
    std::string szMessage;
    template <class S>
    void fields(S& s)
    {
        s.u32(dwResult);
        s.i32(lGold);
        s.i32(lCoupon);
        s.text(szMessage, TEXT_FIELD);
    }
    WIRE_RECORD(CMD_GP_ChargeResult)
};

}  // namespace protocol
