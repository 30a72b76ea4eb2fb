#pragma once
// The win hint of the local player at this table, from what he can see: his own hand and the
// hu xi of his own weaves decide which cards win; every card in his hand, every weave shown
// face up, every discard and the card in play when it is face up count as seen. The other
// players' wei lie face down and are not seen, however the record knows them.

#include <cstdint>

#include "rules/WinHint.h"
#include "tov/SceneData.h"

struct TableHint {
    // The player must play a card: the discards that leave him waiting. Otherwise what his
    // hand waits on now.
    bool mustPlay = false;
    rules::DiscardHints discards;
    rules::WaitingCards waits;
    uint8_t unseen[CARD_INDEX_COUNT] = {};

    // The cards waited on after playing `card` (when the player must play), else those the
    // hand waits on; null when there are none.
    const rules::WaitingCards* waitsAfter(uint8_t card) const;
    bool marks(uint8_t card) const { return mustPlay && waitsAfter(card) != nullptr; }
};

// Every card the local player can see, by index.
void countVisibleCards(const SceneData& data, bool currentCardShown, uint8_t visible[CARD_INDEX_COUNT]);

TableHint computeTableHint(const SceneData& data, bool mustPlay, bool currentCardShown);
