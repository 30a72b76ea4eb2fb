#pragma once
// The room's record of one user and the smaller records that update it.

#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr uint16_t USER_NOT_AT_TABLE = 0xFFFF;
constexpr uint16_t USER_NO_CHAIR = 0xFFFF;

// A plain record, copied whole into and out of user items and into the table data. Texts are
// UTF-8, zero-terminated inside their fields.
struct tagUserData {
    uint16_t wFaceID;
    uint32_t dwUserID;
    uint32_t dwUserValue1;
    uint32_t dwUserValue2;
    uint32_t dwUserValue3;
    uint32_t dwUserValue4;
    char szName[32];
    char szUserText1[32];
    char szUserText2[32];
    char szUserText3[32];
    char szUserText4[7];
    char szTableText[32];  // shown on another player's seat panel where one's own shows coupons
    uint32_t dwUserValue9;
    uint32_t dwUserValue10;
    uint32_t dwUserValue5;
    uint32_t dwUserValue6;
    uint8_t cbGender;  // 1 male, anything else female
    uint8_t cbUserValue1;
    uint8_t cbUserValue2;
    uint32_t dwUserValue7;
    int32_t lGold;
    int32_t lGameCount[4];
    int32_t lUserValue8;
    int32_t lCoupon;
    int32_t lMatchScore;
    uint16_t wSortID;
    uint16_t wTableID;
    uint16_t wChairID;
    uint8_t cbUserStatus;
};

static_assert(std::is_trivially_copyable<tagUserData>::value && std::is_standard_layout<tagUserData>::value,
              "the user record is copied whole");
static_assert(sizeof(tagUserData::szName) == 32 && sizeof(tagUserData::szUserText4) == 7 &&
                  sizeof(tagUserData::szTableText) == 32,
              "text field sizes");
static_assert(sizeof(tagUserData) == 256, "user record layout");

// How the table treats a user status.
enum class UserStatusEffect {
    LeftRoom,  // 0: taken out of the room's users, seat panel hidden
    SeatedAtTable,  // 2, 3, 5, 6: seat panel filled and shown
    NotPlaying,  // 1, 4, 7, 8: seat panel hidden (the player's own stays)
    NoEffect,  // above 8
};

constexpr UserStatusEffect userStatusEffect(uint8_t status)
{
    switch (status) {
        case 0: return UserStatusEffect::LeftRoom;
        case 2:
        case 3:
        case 5:
        case 6: return UserStatusEffect::SeatedAtTable;
        case 1:
        case 4:
        case 7:
        case 8: return UserStatusEffect::NotPlaying;
        default: return UserStatusEffect::NoEffect;
    }
}

// Built by the room frame from a user-status message.
struct tagUserStatus {
    uint16_t wReserved;  // not read
    uint16_t wTableID;
    uint16_t wChairID;
    uint8_t cbUserStatus;
};

// Carried in the user-score message: 40 bytes, packed, little-endian.
struct tagUserScore {
    uint16_t wSortID;
    uint16_t wPadding;
    int32_t lGold;
    int32_t lCoupon;
    int32_t lUnused1;
    int32_t lGameCount[4];
    int32_t lUserValue8;
    int32_t lUnused2;

    static constexpr size_t kByteSize = 40;

    // False (and `out` untouched) when fewer than kByteSize bytes are given.
    static bool fromBytes(const uint8_t* data, size_t size, tagUserScore& out);
    // False and nothing written when `capacity` is too small.
    bool toBytes(uint8_t* out, size_t capacity) const;
};

static_assert(sizeof(tagUserScore) == tagUserScore::kByteSize, "user score layout");
static_assert(offsetof(tagUserScore, lGold) == 4 && offsetof(tagUserScore, lCoupon) == 8 &&
                  offsetof(tagUserScore, lGameCount) == 16 && offsetof(tagUserScore, lUserValue8) == 32,
              "user score layout");

// Stored into lUserValue8, lGold, lCoupon and dwUserValue7, in this order.
struct tagUserGold {
    int32_t lUserValue8;
    int32_t lGold;
    int32_t lCoupon;
    int32_t lUserValue7;
};
