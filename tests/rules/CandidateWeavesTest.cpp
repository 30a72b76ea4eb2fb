/*
 * Checks the list that rules::CandidateWeaves builds from a count array against one spelled out
 * here by nested steps. literalCandidates walks the indices upwards, and sameCandidates compares
 * both lists position by position, so order and repeats matter as much as content. Shuffled hands
 * feed that comparison, while arrays outside the accepted limits must give no candidates.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "rules/CandidateWeaves.h"
#include "rules/GameLogic.h"
#include "tests/rules/HandFixtures.h"

namespace {

using rulestest::Counts;

// The candidate list written out step by step, one candidate per copy a loop over j finds.
std::vector<tagWeaveItem> literalCandidates(const Counts& counts)
{
    std::vector<tagWeaveItem> list;
    for (uint8_t i = 0; i < CARD_INDEX_COUNT; ++i) {
        const uint8_t k = counts[i];
        if (k == 0) continue;
        const uint8_t c = indexToCard(i);
        const uint8_t o = counts[(i + 10) % 20];
        const uint8_t opposite = indexToCard(static_cast<uint8_t>((i + 10) % 20));
        // Mixed groups are listed once per index, not per copy. Small 1 twice and big 1 once give
        // [1, 1, big 1] at index 0 and [big 1, 1, 1] at index 10.
        if (k >= 2 && o >= 1) list.push_back(makeThreeCardWeave(WEAVE_CHI, c, c, opposite));
        if (o >= 2) list.push_back(makeThreeCardWeave(WEAVE_CHI, c, opposite, opposite));
        if (cardValue(c) == 2) {
            for (uint8_t j = 1; j <= k; ++j) {
                if (counts[i + 5] >= j && counts[i + 8] >= j)
                    list.push_back(makeThreeCardWeave(WEAVE_CHI, c, c + 5, c + 8));
            }
        }
        // A run starting above 8 would reach into the other colour or past index 19.
        if (cardValue(c) <= 8) {
            for (uint8_t j = 1; j <= k; ++j) {
                if (counts[i + 1] >= j && counts[i + 2] >= j)
                    list.push_back(makeThreeCardWeave(WEAVE_CHI, c, c + 1, c + 2));
            }
        }
    }
    return list;
}

::testing::AssertionResult sameCandidates(const Counts& counts)
{
    const std::vector<tagWeaveItem> expected = literalCandidates(counts);
    const rules::CandidateWeaves candidates(counts.data());
    if (candidates.positionCount() != expected.size()) {
        return ::testing::AssertionFailure()
            << candidates.positionCount() << " candidates, expected " << expected.size();
    }
    for (size_t position = 0; position < expected.size(); ++position) {
        if (std::memcmp(&candidates.weaveAt(position), &expected[position], sizeof(tagWeaveItem)) != 0) {
            return ::testing::AssertionFailure() << "candidate " << position << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(CandidateWeaves, FollowTheStepByStepListOnDealtHands)
{
    std::mt19937 random(99);
    for (int hand = 0; hand < 3000; ++hand) {
        uint8_t deck[DECK_CARD_COUNT];
        std::memcpy(deck, CGameLogic::m_cbCardDataArray, DECK_CARD_COUNT);
        std::shuffle(deck, deck + DECK_CARD_COUNT, random);
        Counts counts{};
        // Sizes cycle from 1 up to MAX_ANALYSE_CARDS, so the largest accepted hand is covered too.
        const size_t size = 1 + hand % MAX_ANALYSE_CARDS;
        for (size_t card = 0; card < size; ++card) ++counts[cardToIndex(deck[card])];
        ASSERT_TRUE(sameCandidates(counts)) << "hand " << hand;
    }
}

TEST(CandidateWeaves, NoneForArraysBeyondTheLimits)
{
    Counts tooMany{};
    // These 24 cards hold 16 runs by the literal rules, yet none may be listed.
    for (uint8_t index = 0; index < 6; ++index) tooMany[index] = 4;
    EXPECT_EQ(rules::CandidateWeaves(tooMany.data()).positionCount(), 0u);
    Counts fiveCopies{};
    // Only seven cards, but one count is above four.
    fiveCopies[0] = 5;
    fiveCopies[10] = 2;
    EXPECT_EQ(rules::CandidateWeaves(fiveCopies.data()).positionCount(), 0u);
}

}  // namespace
