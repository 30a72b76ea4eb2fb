// The fast decomposition search against the exhaustive walk it replaces: both must give the
// same item list, the same best item and the same win breakdown, byte for byte.
//
// CI runs every count array of up to 6 cards and 200 seeded random hands per size. The long
// run takes every count array of up to 8 cards and 100,000 random hands per size; sizes run
// as separate tests, so `ctest -j` spreads them over the cores (a Release build takes about
// a minute per size on one core):
//   ZIPAI_LONG_EQUIVALENCE=1 ctest -R Equivalence -j 8
// A number other than 1 sets the random hands per size, e.g. ZIPAI_LONG_EQUIVALENCE=5000.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rules/CandidateWeaves.h"
#include "rules/GameLogic.h"
#include "rules/HuCardJudge.h"
#include "tests/rules/HandFixtures.h"
#include "tests/rules/reference/ExhaustiveAnalyser.h"

namespace {

using rulestest::Counts;
const CGameLogic logic;

std::string describe(const Counts& counts, uint8_t currentCard = 0, unsigned tableHuXi = 0)
{
    std::string text = "hand";
    char buffer[8];
    for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) {
        for (uint8_t copy = 0; copy < counts[index]; ++copy) {
            std::snprintf(buffer, sizeof(buffer), " %02x", indexToCard(index));
            text += buffer;
        }
    }
    std::snprintf(buffer, sizeof(buffer), " | %02x", currentCard);
    return text + " current" + buffer + " table " + std::to_string(tableHuXi);
}

bool sameItems(const std::vector<tagAnalyseItem>& a, const std::vector<tagAnalyseItem>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

::testing::AssertionResult analysisMatches(const Counts& counts)
{
    std::vector<tagAnalyseItem> fast;
    std::vector<tagAnalyseItem> reference;
    const bool fastFound = logic.AnalyseCard(counts.data(), fast);
    const bool referenceFound = reference::analyseCardExhaustive(counts.data(), reference);
    if (fastFound != referenceFound || !sameItems(fast, reference)) {
        return ::testing::AssertionFailure()
            << "item lists differ (" << fast.size() << " against " << reference.size() << ") for " << describe(counts);
    }
    tagAnalyseItem fastBest;
    tagAnalyseItem referenceBest;
    const bool fastBestFound = rules::findBestDecomposition(counts.data(), fastBest);
    const bool referenceBestFound = reference::bestDecompositionExhaustive(counts.data(), referenceBest);
    if (fastBestFound != referenceBestFound || std::memcmp(&fastBest, &referenceBest, sizeof(fastBest)) != 0) {
        return ::testing::AssertionFailure() << "best items differ for " << describe(counts);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult huCardInfoMatches(const Counts& counts, uint8_t currentCard, unsigned tableHuXi)
{
    tagHuCardInfo fast;
    tagHuCardInfo reference;
    const bool fastWins = logic.GetHuCardInfo(counts.data(), currentCard, tableHuXi, fast);
    const bool referenceWins =
        rules::judgeHuCard(counts.data(), currentCard, tableHuXi, reference, &reference::bestDecompositionExhaustive);
    if (fastWins != referenceWins || std::memcmp(&fast, &reference, sizeof(fast)) != 0) {
        return ::testing::AssertionFailure()
            << "win breakdowns differ for " << describe(counts, currentCard, tableHuXi);
    }
    return ::testing::AssertionSuccess();
}

// Calls `visit` with every count array of at most `maxCards` cards, four copies at most.
template <class Visit>
void forEveryHand(size_t maxCards, Visit visit)
{
    Counts counts{};
    auto fill = [&](auto& self, uint8_t index, size_t left) -> void {
        if (index == CARD_INDEX_COUNT) {
            visit(counts);
            return;
        }
        for (uint8_t copies = 0; copies <= std::min<size_t>(MAX_CARD_COPIES, left); ++copies) {
            counts[index] = copies;
            self(self, static_cast<uint8_t>(index + 1), left - copies);
        }
        counts[index] = 0;
    };
    fill(fill, 0, maxCards);
}

const char* longRunSetting()
{
    const char* setting = std::getenv("ZIPAI_LONG_EQUIVALENCE");
    return setting != nullptr && *setting != '\0' ? setting : nullptr;
}

TEST(DecompositionEquivalence, EveryHandOfFewCards)
{
    const size_t maxCards = longRunSetting() != nullptr ? 8 : 6;
    size_t hands = 0;
    size_t failures = 0;
    forEveryHand(maxCards, [&](const Counts& counts) {
        ++hands;
        const auto analysis = analysisMatches(counts);
        const auto win = huCardInfoMatches(counts, 0, MIN_HU_XI);
        if ((!analysis || !win) && ++failures <= 5) {
            ADD_FAILURE() << (analysis ? win.message() : analysis.message());
        }
    });
    EXPECT_EQ(failures, 0u);
    std::printf("[   INFO   ] every one of %zu hands of up to %zu cards compared\n", hands, maxCards);
    // Count arrays of up to 6 and 8 cards with at most four copies each.
    EXPECT_EQ(hands, maxCards == 8 ? 3072685u : 229810u);
}

size_t randomHandsPerSize()
{
    const char* setting = longRunSetting();
    if (setting == nullptr) return 200;
    const long requested = std::strtol(setting, nullptr, 10);
    return requested > 1 ? static_cast<size_t>(requested) : 100000;
}

class RandomHandEquivalence : public ::testing::TestWithParam<size_t> {};

// Hands dealt from the deck, compared with no current card, a random next card from the deck
// and, when the hand holds one, a card it holds twice; the table hu xi is 0 or random.
TEST_P(RandomHandEquivalence, FastSearchMatchesTheExhaustiveWalk)
{
    const size_t handSize = GetParam();
    std::mt19937 random(static_cast<uint32_t>(1000 + handSize));
    const size_t hands = randomHandsPerSize();
    size_t failures = 0;
    for (size_t hand = 0; hand < hands && failures < 5; ++hand) {
        uint8_t deck[DECK_CARD_COUNT];
        std::memcpy(deck, CGameLogic::m_cbCardDataArray, DECK_CARD_COUNT);
        std::shuffle(deck, deck + DECK_CARD_COUNT, random);
        Counts counts{};
        for (size_t i = 0; i < handSize; ++i) ++counts[cardToIndex(deck[i])];

        std::vector<uint8_t> currentCards = {0, deck[handSize]};
        std::vector<uint8_t> pairs;
        for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) {
            if (counts[index] == 2) pairs.push_back(indexToCard(index));
        }
        if (!pairs.empty()) currentCards.push_back(pairs[random() % pairs.size()]);
        const unsigned tableHuXi = (hand % 2 == 0) ? 0 : static_cast<unsigned>(random() % 25);

        auto check = [&](const ::testing::AssertionResult& result) {
            if (!result) {
                ++failures;
                ADD_FAILURE() << result.message();
            }
        };
        check(analysisMatches(counts));
        for (uint8_t currentCard : currentCards) check(huCardInfoMatches(counts, currentCard, tableHuXi));
    }
    EXPECT_EQ(failures, 0u);
    std::printf("[   INFO   ] %zu random hands of %zu cards compared\n", hands, handSize);
}

// Dealt hands of many cards rarely split at all, while the search skips covers by the hu xi
// they could still reach, which only hands with many high-scoring splits that tie can catch
// out. These hands are put together from weaves of the scoring cards (1, 2, 3, 7 and 10 of
// both colours), with an eye half of the time, so that they always split, many ways.
TEST(DecompositionEquivalence, HandsBuiltFromScoringCards)
{
    auto scoringValue = [](uint8_t index) {
        const uint8_t value = indexValue(index);
        return value <= 3 || value == 7 || value == 10;
    };
    // One weave in six comes from the few that score: drawn more often, they crowd the other weaves
    // on the same cards out of the hand, and splits that tie grow rare.
    std::vector<uint8_t> scoringKeys;
    std::vector<uint8_t> otherKeys;
    for (uint8_t key = 0; key < rules::CANDIDATE_KEYS; ++key) {
        const rules::CandidateShape& shape = rules::candidateShape(key);
        if (shape.exists && std::all_of(std::begin(shape.cardIndices), std::end(shape.cardIndices), scoringValue)) {
            (shape.huXi > 0 ? scoringKeys : otherKeys).push_back(key);
        }
    }
    auto drawWeave = [&](std::mt19937& random) -> const uint8_t* {
        const std::vector<uint8_t>& keys = random() % 6 == 0 ? scoringKeys : otherKeys;
        return rules::candidateShape(keys[random() % keys.size()]).cardIndices;
    };
    std::mt19937 random(2710);
    const size_t hands = longRunSetting() != nullptr ? randomHandsPerSize() / 10 : 1000;
    size_t failures = 0;
    for (size_t hand = 0; hand < hands && failures < 5; ++hand) {
        Counts counts{};
        auto addIfItFits = [&](std::initializer_list<uint8_t> indices) {
            Counts grown = counts;
            for (uint8_t index : indices) {
                if (++grown[index] > MAX_CARD_COPIES) return;
            }
            counts = grown;
        };
        const size_t weaves = 1 + random() % MAX_WEAVES;
        for (size_t weave = 0; weave < weaves; ++weave) {
            const uint8_t* cards = drawWeave(random);
            addIfItFits({cards[0], cards[1], cards[2]});
        }
        if (random() % 2 == 0) {
            const uint8_t eye = drawWeave(random)[random() % 3];
            addIfItFits({eye, eye});
        }
        const auto analysis = analysisMatches(counts);
        const auto win = huCardInfoMatches(counts, 0, MIN_HU_XI);
        if (!analysis || !win) {
            ++failures;
            ADD_FAILURE() << (analysis ? win.message() : analysis.message());
        }
    }
    EXPECT_EQ(failures, 0u);
}

INSTANTIATE_TEST_SUITE_P(EverySize, RandomHandEquivalence, ::testing::Range<size_t>(1, MAX_HAND_CARDS + 1),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return "Cards" + std::to_string(info.param);
                         });

}  // namespace
