#pragma once
// The rules engine of the game. It keeps no state: every operation works on the arrays the
// caller passes, so callers hold an instance by value or make a temporary one.

#include <cstdint>
#include <vector>

#include "rules/Card.h"
#include "rules/HandRecords.h"
#include "rules/WeaveItem.h"

class CGameLogic {
public:
    CGameLogic() = default;
    virtual ~CGameLogic() = default;

    // The deck: small one..ten four times over, then big one..ten four times over.
    static const uint8_t m_cbCardDataArray[DECK_CARD_COUNT];

    // Deals `cardCount` distinct cards of the first `cardCount` deck entries in random order
    // (lrand48; seed it with srand48). False and nothing written for more than 80 cards.
    bool RandCardData(uint8_t cardData[], uint8_t cardCount) const;

    // Removes the first matching copy of each listed card (missing ones are skipped) and packs
    // the rest to the front; returns the new length. Lists longer than 21 are left untouched.
    uint8_t RemoveCard(uint8_t cardData[], uint8_t cardCount, const uint8_t removeCard[], uint8_t removeCount) const;
    // All or nothing: a missing card gives back what this call had taken.
    bool RemoveCard(uint8_t cardIndex[CARD_INDEX_COUNT], const uint8_t removeCard[], uint8_t removeCount) const;
    bool RemoveCard(uint8_t cardIndex[CARD_INDEX_COUNT], uint8_t removeCard) const;

    uint8_t GetWeaveHuXi(const tagWeaveItem& weaveItem) const;

    // 0 for an index outside 0..19.
    uint8_t SwitchToCardData(uint8_t cardIndex) const;
    // INVALID_CARD_INDEX for a byte that is not a card.
    uint8_t SwitchToCardIndex(uint8_t cardData) const;
    // Writes the cards of the first `indexCount` indices in index order, at most `capacity` of
    // them; returns the number written.
    uint8_t SwitchToCardData(const uint8_t cardIndex[CARD_INDEX_COUNT], uint8_t cardData[], uint8_t indexCount,
                             size_t capacity = MAX_HAND_CARDS) const;
    // Bytes that are not cards are not counted; returns `cardCount`.
    uint8_t SwitchToCardIndex(const uint8_t cardData[], uint8_t cardCount, uint8_t cardIndex[CARD_INDEX_COUNT]) const;

    // True when exactly two of the card are held.
    bool IsWeiPengCard(const uint8_t cardIndex[CARD_INDEX_COUNT], uint8_t cardData) const;

    uint8_t TakeOutChiCard(uint8_t cardIndex[CARD_INDEX_COUNT], uint8_t cardData, uint8_t resultCard[3]) const;
    uint8_t GetActionChiCard(const uint8_t cardIndex[CARD_INDEX_COUNT], uint8_t cardData,
                             tagChiCardInfo chiCardInfo[MAX_CHI_OPTIONS]) const;

    // Appends every split of the counts into three-card weaves (plus an eye when two cards are
    // over), in enumeration order. False when there is none, and for more than 23 cards.
    bool AnalyseCard(const uint8_t cardIndex[CARD_INDEX_COUNT], std::vector<tagAnalyseItem>& analyseItems) const;

    // Whether the hand, completed by `currentCard` (0 for none), wins with `tableHuXi` already
    // on the table; fills the breakdown of the hand's own weaves.
    bool GetHuCardInfo(const uint8_t cardIndex[CARD_INDEX_COUNT], uint8_t currentCard, unsigned tableHuXi,
                       tagHuCardInfo& huCardInfo) const;
};
