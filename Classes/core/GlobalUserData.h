/*
 * Lays the player's record out as one flat block: identity and texts first, then balances,
 * fragment and gift-box counters, and the exchange history at the tail. Each member has a zero
 * initialiser, so a new record starts blank. Two array lengths come from the protocol constants,
 * so changing those moves or resizes what follows, and the assertions below turn such a shift into
 * a compile error.
 */
#pragma once
// The logged-in player's own record. Its size and offsets are fixed (2048 bytes): the login
// reply and later replies are copied into named fields by their readers, and the record keeps
// the values nobody reads so that every offset stays where those readers expect it. Every
// gap is an explicit reserved field, so the structure has no compiler padding.

#include <cstddef>
#include <cstdint>

#include "protocol/LoginProtocol.h"

struct tagGlobalUserData {
    // As the fragment and exchange-history replies carry them.
    static constexpr std::size_t kDebrisKinds = protocol::DEBRIS_KINDS;
    // The history is kept as raw bytes, room for the protocol's maximum number of records at their
    // wire size.
    static constexpr std::size_t kExchangeHistoryBytes =
        protocol::EXCHANGE_HISTORY_MAX * protocol::tagExchangeRecord::kSize;

    uint16_t wFaceID = 0;
    // The number in a reserved field's name is its byte offset: this one starts at 2 and fills up
    // to dwUserID at 4.
    uint8_t cbReserved2[2] = {};
    uint32_t dwUserID = 0;
    uint32_t dwGameID = 0;
    uint8_t cbReserved12[4] = {};
    char szName[32] = {};
    // The odd length puts the next text at 48 + 33 = 81, which is fine for char arrays as they
    // need no alignment.
    char szPassword[33] = {};
    char szUserText2[32] = {};
    // Runs from 113 to 148, a multiple of four, so the 32-bit values after it need no hidden
    // padding.
    uint8_t cbReserved113[35] = {};
    uint32_t dwLogonValue1 = 0;
    uint32_t dwLogonValue2 = 0;
    uint32_t dwLogonValue3 = 0;
    uint32_t dwLogonValue4 = 0;
    uint8_t cbGender = 0;
    uint8_t cbMemberOrder = 0;
    // Two bytes carry offset 166 to 168, where lGold is aligned.
    uint8_t cbReserved166[2] = {};
    int32_t lGold = 0;
    uint8_t cbReserved172[4] = {};
    uint32_t dwLogonValue5 = 0;
    uint32_t dwLogonValue6 = 0;
    uint32_t dwLogonValue7 = 0;
    uint32_t dwLogonValue8 = 0;
    uint8_t cbReserved192[4] = {};
    int32_t lCoupon = 0;
    uint32_t dwLogonValue9 = 0;
    // Seven bytes, 204 to 211, leave the next text on an odd offset on purpose of the fixed
    // layout; do not round it up.
    uint8_t cbReserved204[7] = {};
    char szTableText[32] = {};
    char szUnderWrite[128] = {};
    // One byte closes the gap: the text ends at 243 + 128 = 371 and the fragment counts start at
    // 372.
    uint8_t cbReserved371[1] = {};
    // Eleven 4-byte counts fill 372 to 416; a twelfth kind would push dwGamesToGiftBox to 420 and
    // fail its assertion.
    int32_t lDebris[kDebrisKinds] = {};
    // Gift-box countdown from the game server's fragment message; the settlement counts it down.
    uint32_t dwGamesToGiftBox = 0;
    uint32_t dwGamesPerGiftBox = 0;
    uint32_t dwRewardType = 0;
    uint32_t dwDebrisIdx = 0;
    uint32_t dwMoneyNum = 0;
    uint8_t cbPow = 0;
    uint8_t cbReserved437[3] = {};
    uint8_t cbDebrisRequested = 0;
    uint8_t cbExchangeCount = 0;
    // Fills 442 to 448, where the history begins.
    uint8_t cbReserved442[6] = {};
    // Takes the remaining 1600 bytes, 448 to 2048; a new field must therefore come out of a
    // reserved gap, not be appended.
    uint8_t cbExchangeHistory[kExchangeHistoryBytes] = {};
};

// The total alone would miss two fields trading places, hence the offset checks after it.
static_assert(sizeof(tagGlobalUserData) == 2048, "the player record is 2048 bytes");
static_assert(offsetof(tagGlobalUserData, wFaceID) == 0, "wFaceID");
static_assert(offsetof(tagGlobalUserData, dwUserID) == 4, "dwUserID");
static_assert(offsetof(tagGlobalUserData, dwGameID) == 8, "dwGameID");
static_assert(offsetof(tagGlobalUserData, szName) == 16, "szName");
static_assert(offsetof(tagGlobalUserData, szPassword) == 48, "szPassword");
static_assert(offsetof(tagGlobalUserData, szUserText2) == 81, "szUserText2");
static_assert(offsetof(tagGlobalUserData, dwLogonValue1) == 148, "dwLogonValue1");
static_assert(offsetof(tagGlobalUserData, dwLogonValue2) == 152, "dwLogonValue2");
static_assert(offsetof(tagGlobalUserData, dwLogonValue3) == 156, "dwLogonValue3");
static_assert(offsetof(tagGlobalUserData, dwLogonValue4) == 160, "dwLogonValue4");
static_assert(offsetof(tagGlobalUserData, cbGender) == 164, "cbGender");
static_assert(offsetof(tagGlobalUserData, cbMemberOrder) == 165, "cbMemberOrder");
static_assert(offsetof(tagGlobalUserData, lGold) == 168, "lGold");
static_assert(offsetof(tagGlobalUserData, dwLogonValue5) == 176, "dwLogonValue5");
static_assert(offsetof(tagGlobalUserData, dwLogonValue6) == 180, "dwLogonValue6");
static_assert(offsetof(tagGlobalUserData, dwLogonValue7) == 184, "dwLogonValue7");
static_assert(offsetof(tagGlobalUserData, dwLogonValue8) == 188, "dwLogonValue8");
static_assert(offsetof(tagGlobalUserData, lCoupon) == 196, "lCoupon");
static_assert(offsetof(tagGlobalUserData, dwLogonValue9) == 200, "dwLogonValue9");
static_assert(offsetof(tagGlobalUserData, szTableText) == 211, "szTableText");
static_assert(offsetof(tagGlobalUserData, szUnderWrite) == 243, "szUnderWrite");
static_assert(offsetof(tagGlobalUserData, lDebris) == 372, "lDebris");
static_assert(offsetof(tagGlobalUserData, dwGamesToGiftBox) == 416, "dwGamesToGiftBox");
static_assert(offsetof(tagGlobalUserData, dwGamesPerGiftBox) == 420, "dwGamesPerGiftBox");
static_assert(offsetof(tagGlobalUserData, dwRewardType) == 424, "dwRewardType");
static_assert(offsetof(tagGlobalUserData, dwDebrisIdx) == 428, "dwDebrisIdx");
static_assert(offsetof(tagGlobalUserData, dwMoneyNum) == 432, "dwMoneyNum");
static_assert(offsetof(tagGlobalUserData, cbPow) == 436, "cbPow");
static_assert(offsetof(tagGlobalUserData, cbDebrisRequested) == 440, "cbDebrisRequested");
static_assert(offsetof(tagGlobalUserData, cbExchangeCount) == 441, "cbExchangeCount");
static_assert(offsetof(tagGlobalUserData, cbExchangeHistory) == 448, "cbExchangeHistory");
