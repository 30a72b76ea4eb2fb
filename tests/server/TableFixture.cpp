/*
 * Completes a planned deal into a full deck. The planned cards are first taken out of a whole
 * pack, so the rest can fill the open places without a fifth copy of any card. The array then runs
 * hand 0, hand 1, hand 2, first card, stock.
 */
#include "TableFixture.h"

#include <algorithm>

#include "rules/GameLogic.h"

std::array<uint8_t, zipai_server::kDeckCards> DeckBuilder::build() const
{
    std::vector<uint8_t> pool(CGameLogic::m_cbCardDataArray, CGameLogic::m_cbCardDataArray + DECK_CARD_COUNT);
    auto take = [&](uint8_t card) {
        auto it = std::find(pool.begin(), pool.end(), card);
        EXPECT_NE(it, pool.end()) << "card used more than four times: " << int(card);
        // EXPECT only records a failure, so this check keeps erase away from end().
        if (it != pool.end()) pool.erase(it);
    };
    for (const auto& entry : m_hands)
        for (uint8_t card : entry.second) take(card);
    if (m_first) take(*m_first);
    for (uint8_t card : m_stock) take(card);
    std::sort(pool.begin(), pool.end());

    std::array<std::vector<uint8_t>, 3> hands;
    for (const auto& entry : m_hands) hands[entry.first] = entry.second;
    std::vector<uint8_t> first = m_first ? std::vector<uint8_t>{*m_first} : std::vector<uint8_t>{};
    std::vector<uint8_t> stock = m_stock;
    // Round-robin over the places that still need cards keeps copies of a card apart.
    std::vector<std::vector<uint8_t>*> places;
    size_t turn = 0;
    for (uint8_t card : pool) {
        places.clear();
        for (auto& h : hands)
            if (h.size() < 20) places.push_back(&h);
        if (first.empty()) places.push_back(&first);
        bool stockHasRoom = stock.size() < zipai_server::kDeckCards - 61;
        size_t slots = places.size() + (stockHasRoom ? 1 : 0);
        // With nothing planned, the four lowest cards go to chairs 0, 1, 2 and the first card.
        // That place then drops out, and the next four go to chairs 0, 1, 2 and the stock.
        size_t pick = turn % slots;
        if (pick == places.size())
            stock.push_back(card);
        else
            places[pick]->push_back(card);
        ++turn;
    }
    std::array<uint8_t, zipai_server::kDeckCards> deck{};
    size_t at = 0;
    for (auto& h : hands)
        for (uint8_t card : h) deck[at++] = card;
    deck[at++] = first.at(0);
    for (uint8_t card : stock) deck[at++] = card;
    EXPECT_EQ(at, deck.size());
    return deck;
}
