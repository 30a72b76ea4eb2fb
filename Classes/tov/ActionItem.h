#pragma once
// One game event waiting in the action view's queue: a copy of what it shows, taken from the
// scene data when it was queued, so later messages cannot change an animation already waiting.

#include <cstdint>

#include "rules/Card.h"
#include "rules/WeaveItem.h"
#include "tov/SceneData.h"

struct ActionItem {
    static constexpr int kChiGroups = 3;

    // The card shown (0 = face down); the operate code for LM_OPERATE_NOTIFY, the stock count
    // for LM_LEFT_CARD.
    uint8_t cbCard = 0;
    int nKind = 0;  // the view message (LOGIC_MESSAGE)
    uint16_t wSeat = NO_VIEW_SEAT;  // of the acting player
    uint16_t wOriginSeat = NO_VIEW_SEAT;  // whose card it is
    uint16_t wGender = 0;  // 1 a man's voice, any other a woman's
    // Groups of a chi; cards taken from the hand for peng, ti and pao; the seat's discard
    // count for LM_DISCARD.
    uint8_t cbCount = 0;
    uint8_t cbChiCards[3 * kChiGroups] = {};
    int nHuXi = 0;
    int nWeaveCount = 0;
    tagWeaveItem WeaveItemArray[MAX_WEAVES] = {};
};
