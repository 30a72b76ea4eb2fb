#pragma once
// Session-wide state of the logged-in player: the player's record and the values that the
// login server and the game server send once per session.

#include <cstdint>
#include <memory>

#include "core/GlobalUserData.h"

class CGlobalUnits {
public:
    static constexpr int kCouponTiers = 4;
    static constexpr int kTextBytes = 128;

    CGlobalUnits() = default;
    CGlobalUnits(const CGlobalUnits&) = delete;
    CGlobalUnits& operator=(const CGlobalUnits&) = delete;

    // Takes ownership; the record it replaces is freed. A new login installs a fresh record,
    // so readers fetch the pointer each time instead of keeping it.
    void setGolbalUserData(tagGlobalUserData* record);
    tagGlobalUserData* getGolbalUserData() const { return m_pGlobalUserData.get(); }

    int32_t m_nLevelNoticeKind = 0;
    uint32_t m_dwConfigValue = 0;
    uint32_t m_dwFreeRewardValue = 0;
    bool m_bGiftBoxPending = false;
    char m_szConfigText[kTextBytes] = {};
    char m_szNoticeText[kTextBytes] = {};
    uint32_t m_dwCouponPrice[kCouponTiers] = {};

private:
    std::unique_ptr<tagGlobalUserData> m_pGlobalUserData;
};

extern CGlobalUnits g_GlobalUnits;
