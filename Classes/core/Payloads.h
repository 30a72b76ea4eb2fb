#pragma once
// The payload objects carried by notifications. A poster builds one on its own stack, posts
// it synchronously and destroys it when the post returns, so observers copy what they keep.
// Texts are UTF-8 and NUL-terminated within their field.

#include <cstdint>

#include "engine/EngineTypes.h"
#include "engine/Ref.h"

struct tagSigOutObj : engine::Ref {
    uint8_t cbConfirm = 0;  // 1 = quit confirmed, 0 = declined
};

struct tagRegBuffer : engine::Ref {
    char szMessage[128] = {};
};

struct tagGetPassObj : engine::Ref {
    uint32_t dwResult = 0;  // 0 = recovered
    char szPassword[33] = {};
    char szMessage[128] = {};
};

struct tagUserListObj : engine::Ref {
    uint32_t dwResult = 0;
    uint8_t cbUserList[270] = {};
};

struct tagBindCellphone : engine::Ref {
    uint32_t dwResult = 0;  // 0 = bound
    char szMessage[128] = {};
};

struct tagScoreGifObj : engine::Ref {
    uint32_t dwResult = 0;  // 0 = granted
    int32_t lGold = 0;
    char szMessage[128] = {};
};

struct tagChargeObj : engine::Ref {
    uint32_t dwResult = 0;  // 0 = done
    int32_t lGold = 0;
    int32_t lCoupon = 0;
    char szMessage[128] = {};
};

struct tagExchangeDebrisObj : engine::Ref {
    static constexpr int kMessageBytes = 131;  // as many as the reply carries
    uint8_t cbResult = 0;
    // One byte more than the reply's text, so a text that fills it is still terminated.
    char szMessage[kMessageBytes + 1] = {};
    uint32_t dwValue = 0;
    uint8_t cbValue1 = 0;
    uint8_t cbValue2 = 0;
};

struct tagUserBuffer : engine::Ref {
    uint32_t dwUserID = 0;
};

struct tagGameBuffer : engine::Ref {
    static constexpr int kDataBytes = 4096;
    uint16_t wSubCmdID = 0;
    uint8_t cbData[kDataBytes] = {};
    uint32_t dwDataSize = 0;
};

struct tagSceneBuffer : engine::Ref {
    static constexpr int kDataBytes = 4096;
    uint8_t cbGameStatus = 0;
    uint32_t dwDataSize = 0;
    uint8_t cbData[kDataBytes] = {};
};

struct tagOpenGiftBoxObj : engine::Ref {
    char szMessage[128] = {};
};

struct tagDayGetGlod : engine::Ref {
    uint8_t cbValue1 = 0;
    uint8_t cbValue2 = 0;
    int32_t lGold = 0;
};

struct tagTaskReward : engine::Ref {
    uint32_t dwValue1 = 0;
    uint32_t dwValue2 = 0;
};

struct tagBigWinnerNotice : engine::Ref {
    uint16_t wValue1 = 0;
    uint16_t wValue2 = 0;
    uint8_t cbNotice[1024] = {};
};

struct tagExpressObj : engine::Ref {
    static constexpr int32_t kFace = 1;
    static constexpr int32_t kPhrase = 2;
    int32_t nKind = 0;
    int32_t nIndex = 0;  // zero-based face or phrase number
};

// Where the local player released the card he played by dragging (window points); the hand
// view keeps one and posts it with every such play.
struct tagCardPos : engine::Ref {
    engine::Vec2 dropPoint;
};
