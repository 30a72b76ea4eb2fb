/*
 * Turns card bytes into arrays of counts per card index and back, draws random cards, and takes
 * cards out of either form. SwitchToCardIndex builds the counts that the chi, decomposition and
 * win calls take, and those calls pass straight on to functions in the rules namespace. Removals
 * change the caller's array in place.
 */
#include "rules/GameLogic.h"

#include <cstdlib>
#include <cstring>

#include "rules/ChiCards.h"
#include "rules/DecompositionSearch.h"
#include "rules/HuCardJudge.h"
#include "rules/HuXi.h"

// The order matters to RandCardData, which draws from the front of this table: asked for 40 cards,
// it deals small ones only.
const uint8_t CGameLogic::m_cbCardDataArray[DECK_CARD_COUNT] = {
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  //
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  //
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  //
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  //
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,  //
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,  //
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,  //
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,  //
};

bool CGameLogic::RandCardData(uint8_t cardData[], uint8_t cardCount) const
{
    if (cardCount > DECK_CARD_COUNT) return false;
    uint8_t work[DECK_CARD_COUNT];
    std::memcpy(work, m_cbCardDataArray, sizeof(work));
    // The last entry of the window fills the hole left by each pick, so no entry is drawn twice.
    // With cardCount 3 and pick 0, 0x01 is dealt, 0x03 moves to the front, and the next draw is
    // between 0x03 and 0x02.
    for (uint8_t drawn = 0; drawn < cardCount; ++drawn) {
        const uint8_t window = static_cast<uint8_t>(cardCount - drawn);
        const long pick = lrand48() % window;
        cardData[drawn] = work[pick];
        work[pick] = work[window - 1];
    }
    return true;
}

uint8_t CGameLogic::RemoveCard(uint8_t cardData[], uint8_t cardCount, const uint8_t removeCard[],
                               uint8_t removeCount) const
{
    if (cardCount > MAX_HAND_CARDS || removeCount > MAX_HAND_CARDS) return cardCount;
    uint8_t work[MAX_HAND_CARDS];
    std::memcpy(work, cardData, cardCount);
    // Zero marks a removed slot, and the break spends each listed card on one copy, so a card
    // listed twice takes two. Removing 0x01 from 0x01, 0x01, 0x02 leaves 0x01, 0x02, 0 and returns
    // 2.
    for (uint8_t r = 0; r < removeCount; ++r) {
        for (uint8_t i = 0; i < cardCount; ++i) {
            if (work[i] != 0 && work[i] == removeCard[r]) {
                work[i] = 0;
                break;
            }
        }
    }
    std::memset(cardData, 0, cardCount);
    uint8_t kept = 0;
    for (uint8_t i = 0; i < cardCount; ++i) {
        if (work[i] != 0) cardData[kept++] = work[i];
    }
    return kept;
}

bool CGameLogic::RemoveCard(uint8_t cardIndex[CARD_INDEX_COUNT], const uint8_t removeCard[], uint8_t removeCount) const
{
    for (uint8_t r = 0; r < removeCount; ++r) {
        // On a miss, the loop gives back entries r - 1 down to 0, leaving out r itself, which took
        // nothing. Their indices need no check, since each removal succeeded.
        if (!RemoveCard(cardIndex, removeCard[r])) {
            while (r-- > 0) ++cardIndex[cardToIndex(removeCard[r])];
            return false;
        }
    }
    return true;
}

bool CGameLogic::RemoveCard(uint8_t cardIndex[CARD_INDEX_COUNT], uint8_t removeCard) const
{
    const uint8_t index = cardToIndex(removeCard);
    if (index == INVALID_CARD_INDEX || cardIndex[index] == 0) return false;
    --cardIndex[index];
    return true;
}

uint8_t CGameLogic::GetWeaveHuXi(const tagWeaveItem& weaveItem) const { return rules::weaveHuXi(weaveItem); }

uint8_t CGameLogic::SwitchToCardData(uint8_t cardIndex) const { return indexToCard(cardIndex); }

uint8_t CGameLogic::SwitchToCardIndex(uint8_t cardData) const { return cardToIndex(cardData); }

uint8_t CGameLogic::SwitchToCardData(const uint8_t cardIndex[CARD_INDEX_COUNT], uint8_t cardData[], uint8_t indexCount,
                                     size_t capacity) const
{
    const uint8_t lastIndex = indexCount < CARD_INDEX_COUNT ? indexCount : CARD_INDEX_COUNT;
    size_t written = 0;
    for (uint8_t index = 0; index < lastIndex; ++index) {
        // Capacity is tested for every copy, so a full buffer can end inside a run of equal cards.
        for (uint8_t copy = 0; copy < cardIndex[index] && written < capacity; ++copy) {
            cardData[written++] = indexToCard(index);
        }
    }
    return static_cast<uint8_t>(written);
}

uint8_t CGameLogic::SwitchToCardIndex(const uint8_t cardData[], uint8_t cardCount,
                                      uint8_t cardIndex[CARD_INDEX_COUNT]) const
{
    std::memset(cardIndex, 0, CARD_INDEX_COUNT);
    for (uint8_t i = 0; i < cardCount; ++i) {
        const uint8_t index = cardToIndex(cardData[i]);
        if (index != INVALID_CARD_INDEX) ++cardIndex[index];
    }
    return cardCount;
}

bool CGameLogic::IsWeiPengCard(const uint8_t cardIndex[CARD_INDEX_COUNT], uint8_t cardData) const
{
    const uint8_t index = cardToIndex(cardData);
    return index != INVALID_CARD_INDEX && cardIndex[index] == 2;
}

uint8_t CGameLogic::TakeOutChiCard(uint8_t cardIndex[CARD_INDEX_COUNT], uint8_t cardData, uint8_t resultCard[3]) const
{
    return rules::takeOutChiGroup(cardIndex, cardData, resultCard);
}

uint8_t CGameLogic::GetActionChiCard(const uint8_t cardIndex[CARD_INDEX_COUNT], uint8_t cardData,
                                     tagChiCardInfo chiCardInfo[MAX_CHI_OPTIONS]) const
{
    return rules::listChiOptions(cardIndex, cardData, chiCardInfo);
}

bool CGameLogic::AnalyseCard(const uint8_t cardIndex[CARD_INDEX_COUNT], std::vector<tagAnalyseItem>& analyseItems) const
{
    // The counts go in whole: fours and threes are not set aside first, as they are in
    // GetHuCardInfo.
    return rules::DecompositionSearch(cardIndex).collectAll(analyseItems);
}

bool CGameLogic::GetHuCardInfo(const uint8_t cardIndex[CARD_INDEX_COUNT], uint8_t currentCard, unsigned tableHuXi,
                               tagHuCardInfo& huCardInfo) const
{
    // The judge clears huCardInfo and may fill part or all of it before finding that the hand does
    // not win, so its contents count only when the result is true.
    return rules::judgeHuCard(cardIndex, currentCard, tableHuXi, huCardInfo, &rules::findBestDecomposition);
}
