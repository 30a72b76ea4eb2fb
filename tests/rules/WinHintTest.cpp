// The win hint against the plain definition run on the exhaustive walk: for every card that
// could come, GetHuCardInfo's judgement with the walk's best decomposition; for every card
// the hand may play, the same on the hand without it.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "rules/HuCardJudge.h"
#include "rules/WinHint.h"
#include "tests/rules/HandFixtures.h"
#include "tests/rules/reference/ExhaustiveAnalyser.h"

namespace {

using rulestest::Counts;
using rulestest::countsOf;

std::vector<rules::WinningCard> referenceWinningCards(const Counts& hand, unsigned tableHuXi)
{
    std::vector<rules::WinningCard> cards;
    for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) {
        if (hand[index] == 4) continue;
        tagHuCardInfo info;
        const uint8_t card = indexToCard(index);
        if (rules::judgeHuCard(hand.data(), card, tableHuXi, info, &reference::bestDecompositionExhaustive))
            cards.push_back({card, static_cast<uint8_t>(info.huXiCount + tableHuXi)});
    }
    return cards;
}

std::string describe(const std::vector<rules::WinningCard>& cards)
{
    std::string text;
    for (const auto& win : cards) text += " " + std::to_string(win.card) + ":" + std::to_string(win.huXi);
    return text.empty() ? " none" : text;
}

std::vector<rules::WinningCard> listOf(const rules::WaitingCards& waits)
{
    return std::vector<rules::WinningCard>(waits.cards, waits.cards + waits.count);
}

::testing::AssertionResult waitsMatch(const Counts& hand, unsigned tableHuXi)
{
    const auto fast = listOf(rules::findWinningCards(hand.data(), tableHuXi));
    const auto reference = referenceWinningCards(hand, tableHuXi);
    if (fast == reference) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "fast" << describe(fast) << " reference" << describe(reference);
}

::testing::AssertionResult discardsMatch(const Counts& hand, unsigned tableHuXi)
{
    const rules::DiscardHints hints = rules::findWinningDiscards(hand.data(), tableHuXi);
    size_t next = 0;
    for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) {
        if (hand[index] == 0 || hand[index] == 3) continue;
        Counts rest = hand;
        --rest[index];
        const auto reference = referenceWinningCards(rest, tableHuXi);
        if (reference.empty()) continue;
        if (next == hints.count || hints.discards[next].card != indexToCard(index))
            return ::testing::AssertionFailure() << "discard " << int(indexToCard(index)) << " missing";
        const auto fast = listOf(hints.discards[next++].waits);
        if (fast != reference)
            return ::testing::AssertionFailure() << "discard " << int(indexToCard(index)) << ": fast" << describe(fast)
                                                 << " reference" << describe(reference);
    }
    if (next != hints.count) return ::testing::AssertionFailure() << "extra discards listed";
    return ::testing::AssertionSuccess();
}

struct HintCase {
    const char* name;
    Counts hand;
    unsigned tableHuXi;
};

// Hands waiting for one card, small enough for the walk, with the weaves that give them their
// table hu xi already down.
const HintCase kWaitingHands[] = {
    // Big 2 2, 7 7, 8 9 10: a third big 2 scores in runs (2-7-10) with 6, as a peng with 3;
    // with 9 on the table the runs reach exactly 15, with 8 nothing does.
    {"held pair, runs reading at exactly 15", countsOf({{0x12, 2}, {0x17, 2}, {0x18, 1}, {0x19, 1}, {0x1A, 1}}), 9},
    {"held pair, one short of 15", countsOf({{0x12, 2}, {0x17, 2}, {0x18, 1}, {0x19, 1}, {0x1A, 1}}), 8},
    // Small 1 1, 2 2, big 1, big 2 2: a third big 2 wins only as a peng (3), at exactly 15.
    {"held pair, peng reading at exactly 15", countsOf({{0x01, 2}, {0x02, 2}, {0x11, 1}, {0x12, 2}}), 12},
    {"held pair, peng reading short", countsOf({{0x01, 2}, {0x02, 2}, {0x11, 1}, {0x12, 2}}), 11},
    // A kan and runs waiting on either end and on the eye.
    {"kan with open runs", countsOf({{0x05, 3}, {0x02, 1}, {0x03, 1}, {0x07, 1}, {0x0A, 1}, {0x19, 2}}), 6},
    {"two-and-one of a value", countsOf({{0x04, 2}, {0x14, 1}, {0x16, 1}, {0x17, 1}, {0x11, 2}}), 15},
    {"nothing on the table",
     countsOf({{0x11, 1}, {0x12, 1}, {0x13, 1}, {0x02, 1}, {0x07, 1}, {0x0A, 2}, {0x03, 1}, {0x04, 1}, {0x15, 3}}), 0},
    {"pair waits with a kan already of the card", countsOf({{0x16, 3}, {0x11, 1}, {0x12, 1}, {0x03, 2}}), 9},
};

TEST(WinHint, WaitingHandsMatchTheWalk)
{
    for (const HintCase& hint : kWaitingHands) EXPECT_TRUE(waitsMatch(hint.hand, hint.tableHuXi)) << hint.name;
}

TEST(WinHint, ExactlyFifteenWinsAndOneLessDoesNot)
{
    const Counts runs = kWaitingHands[0].hand;
    const auto waiting = listOf(rules::findWinningCards(runs.data(), 9));
    // Big 2 wins on runs (6 + 9); a third big 7 fits no runs and as a peng reaches only 12.
    EXPECT_EQ(waiting, (std::vector<rules::WinningCard>{{0x12, 15}})) << describe(waiting);
    EXPECT_EQ(rules::findWinningCards(runs.data(), 8).count, 0);

    const Counts peng = kWaitingHands[2].hand;
    const auto pengWaits = listOf(rules::findWinningCards(peng.data(), 12));
    // Big 3 makes big 1-2-3 (6) beside [big 2, 2, 2] and the eye of small 1: 18.
    EXPECT_EQ(pengWaits, (std::vector<rules::WinningCard>{{0x12, 15}, {0x13, 18}})) << describe(pengWaits);
}

TEST(WinHint, DiscardsMatchTheWalk)
{
    // Each waiting hand with one more card to play: a lone card, a copy of a held card, a card
    // that joins a run.
    for (const HintCase& hint : kWaitingHands) {
        for (uint8_t extra : {0x09, 0x12, 0x04, 0x1A}) {
            Counts hand = hint.hand;
            if (hand[cardToIndex(extra)] == 4) continue;
            ++hand[cardToIndex(extra)];
            EXPECT_TRUE(discardsMatch(hand, hint.tableHuXi)) << hint.name << " + " << int(extra);
        }
    }
}

TEST(WinHint, PlayingTheLoneCardLeavesTheHandWaiting)
{
    Counts hand = kWaitingHands[0].hand;
    hand[cardToIndex(0x05)] = 1;
    const rules::DiscardHints hints = rules::findWinningDiscards(hand.data(), 9);
    ASSERT_GE(hints.count, 1);
    bool loneCardListed = false;
    for (uint8_t i = 0; i < hints.count; ++i) {
        if (hints.discards[i].card != 0x05) continue;
        loneCardListed = true;
        EXPECT_EQ(listOf(hints.discards[i].waits), (std::vector<rules::WinningCard>{{0x12, 15}}));
    }
    EXPECT_TRUE(loneCardListed);
    // Three alike are never played, so a kan is never a discard.
    hand[cardToIndex(0x05)] = 3;
    for (uint8_t i = 0; i < rules::findWinningDiscards(hand.data(), 9).count; ++i)
        EXPECT_NE(rules::findWinningDiscards(hand.data(), 9).discards[i].card, 0x05);
}

// A won hand of `weaves` random weaves (runs, 2-7-10, two-and-one of a value, three alike)
// and maybe an eye, less one of its cards: a hand that surely waits on something.
Counts randomWaitingHand(std::mt19937& random, int weaves)
{
    Counts hand{};
    auto fits = [&hand](std::initializer_list<uint8_t> indices) {
        Counts next = hand;
        for (uint8_t index : indices)
            if (++next[index] > 4) return false;
        hand = next;
        return true;
    };
    std::uniform_int_distribution<int> kind(0, 3), index(0, 19), value(0, 7), colour(0, 1);
    for (int placed = 0; placed < weaves;) {
        const uint8_t base = static_cast<uint8_t>(colour(random) * 10);
        const uint8_t at = static_cast<uint8_t>(index(random));
        const uint8_t opposite = static_cast<uint8_t>((at + 10) % 20);
        bool done = false;
        switch (kind(random)) {
            case 0: {
                const uint8_t low = static_cast<uint8_t>(base + value(random));
                done = fits({low, uint8_t(low + 1), uint8_t(low + 2)});
                break;
            }
            case 1: done = fits({uint8_t(base + 1), uint8_t(base + 6), uint8_t(base + 9)}); break;
            case 2: done = fits({at, at, opposite}); break;
            default: done = fits({at, at, at}); break;
        }
        if (done) ++placed;
    }
    if (colour(random)) {
        const uint8_t eye = static_cast<uint8_t>(index(random));
        fits({eye, eye});
    }
    std::vector<uint8_t> held;
    for (uint8_t i = 0; i < CARD_INDEX_COUNT; ++i) held.insert(held.end(), hand[i], i);
    --hand[held[std::uniform_int_distribution<size_t>(0, held.size() - 1)(random)]];
    return hand;
}

TEST(WinHint, RandomHandsMatchTheWalk)
{
    std::mt19937 random(23);
    for (int round = 0; round < 200; ++round) {
        // 8 to 17 cards dealt at random: a hand with one to four weaves already on the table.
        const size_t cards = 8 + static_cast<size_t>(round % 10);
        std::vector<uint8_t> deck;
        for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) deck.insert(deck.end(), 4, index);
        std::shuffle(deck.begin(), deck.end(), random);
        Counts hand{};
        for (size_t i = 0; i < cards; ++i) ++hand[deck[i]];
        const unsigned tableHuXi = static_cast<unsigned>(round % 16);
        if (cards % 3 == 0)
            EXPECT_TRUE(discardsMatch(hand, tableHuXi)) << "round " << round;
        else
            EXPECT_TRUE(waitsMatch(hand, tableHuXi)) << "round " << round;
    }
}

TEST(WinHint, RandomWaitingHandsMatchTheWalk)
{
    std::mt19937 random(15);
    size_t winning = 0;
    for (int round = 0; round < 300; ++round) {
        const Counts hand = randomWaitingHand(random, 2 + round % 4);
        const unsigned tableHuXi = static_cast<unsigned>(round % 18);
        EXPECT_TRUE(waitsMatch(hand, tableHuXi)) << "round " << round;
        winning += rules::findWinningCards(hand.data(), tableHuXi).count != 0;
    }
    // The hands are built to wait: most of them must reach 15 with something.
    EXPECT_GT(winning, 100u);
}

TEST(WinHint, InputThatIsNoHandWaitsOnNothing)
{
    Counts tooMany{};
    for (uint8_t index = 0; index < 6; ++index) tooMany[index] = 4;  // 24 cards
    EXPECT_EQ(rules::findWinningCards(tooMany.data(), 30).count, 0);
    EXPECT_EQ(rules::findWinningDiscards(tooMany.data(), 30).count, 0);
    Counts fiveAlike = countsOf({{0x03, 5}, {0x04, 1}});
    EXPECT_EQ(rules::findWinningCards(fiveAlike.data(), 30).count, 0);
}

TEST(WinHint, UnseenCopiesNeverGoBelowZero)
{
    const Counts visible = countsOf({{0x01, 1}, {0x02, 4}, {0x03, 6}});
    uint8_t unseen[CARD_INDEX_COUNT];
    rules::countUnseen(visible.data(), unseen);
    EXPECT_EQ(unseen[cardToIndex(0x01)], 3);
    EXPECT_EQ(unseen[cardToIndex(0x02)], 0);
    EXPECT_EQ(unseen[cardToIndex(0x03)], 0);
    EXPECT_EQ(unseen[cardToIndex(0x1A)], 4);
}

}  // namespace
