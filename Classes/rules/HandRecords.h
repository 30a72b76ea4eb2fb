#pragma once
// The records that the rules engine fills: chi options, decompositions of a hand and the
// breakdown of a winning hand.

#include <cstdint>

#include "rules/Card.h"
#include "rules/WeaveItem.h"

constexpr uint8_t CHI_TWO_SMALL = 0x01;
constexpr uint8_t CHI_TWO_BIG = 0x02;
constexpr uint8_t CHI_2_7_10 = 0x04;
constexpr uint8_t CHI_LEFT = 0x10;
constexpr uint8_t CHI_CENTRE = 0x20;
constexpr uint8_t CHI_RIGHT = 0x40;

constexpr size_t MAX_CHI_GROUPS = 3;

struct tagChiCardInfo {
    uint8_t chiKind;
    uint8_t centerCard;
    uint8_t resultCount;
    // Group 0 is the chi with the offered card; the others put down every copy of it still held.
    uint8_t cardData[MAX_CHI_GROUPS][3];
};

struct tagAnalyseItem {
    uint8_t eyeCard;
    uint8_t huXiCount;
    uint8_t weaveCount;
    tagWeaveItem weaves[MAX_WEAVES];
};

struct tagHuCardInfo {
    uint8_t eyeCard;
    uint8_t huXiCount;
    uint8_t weaveCount;
    tagWeaveItem weaves[MAX_WEAVES];
};
