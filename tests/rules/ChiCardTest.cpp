/*
 * Tests the two chi searches on hands given as count arrays. TakeOutChiCard works on a card
 * already in the counts: it removes one group holding that card and returns the group's kind.
 * GetActionChiCard takes a card offered from outside the counts and lists the ways to chi it, each
 * with the follow-up groups that put down the copies still held. optionsFor turns its raw result
 * into vectors, which expectOptions compares in order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rules/GameLogic.h"
#include "tests/rules/HandFixtures.h"

namespace {

using rulestest::Counts;
using rulestest::countsOf;
using Group = std::vector<uint8_t>;
const CGameLogic logic;

struct TakeOutCase {
    const char* name;
    Counts counts;
    uint8_t card;
    // The kind follows the colour that appears twice, not the card asked for: big 1 with two small
    // 1s is CHI_TWO_SMALL. It is 0 when nothing is taken.
    uint8_t expectedKind;
    Group expectedCards;  // empty when nothing is taken
};

TEST(TakeOutChiCard, TriesTheGroupsInOrderAndNeverBreaksAKan)
{
    // Several hands allow more than one group, which pins the order of the search. Small 7 with 2,
    // 10, 8 and 9 could form 7-8-9, but 2-7-10 comes first; 4 with 3, 5 and 6 takes 4-5-6 before
    // 3-4-5. Three copies of a card, whether the one asked for or a partner, block the group.
    const TakeOutCase cases[] = {
        {"two small and one big",
         countsOf({{0x01, 2}, {0x11, 1}, {0x02, 1}, {0x03, 1}}),
         0x01,
         CHI_TWO_SMALL,
         {0x01, 0x01, 0x11}},
        {"two big and one small", countsOf({{0x11, 2}, {0x01, 1}}), 0x11, CHI_TWO_BIG, {0x11, 0x11, 0x01}},
        {"one and two opposite", countsOf({{0x01, 1}, {0x11, 2}}), 0x01, CHI_TWO_BIG, {0x01, 0x11, 0x11}},
        {"one big and two small", countsOf({{0x11, 1}, {0x01, 2}}), 0x11, CHI_TWO_SMALL, {0x11, 0x01, 0x01}},
        {"2-7-10 before runs",
         countsOf({{0x07, 1}, {0x02, 1}, {0x0A, 1}, {0x08, 1}, {0x09, 1}}),
         0x07,
         CHI_2_7_10,
         {0x02, 0x07, 0x0A}},
        {"left run first", countsOf({{0x04, 1}, {0x05, 1}, {0x06, 1}, {0x03, 1}}), 0x04, CHI_LEFT, {0x04, 0x05, 0x06}},
        {"centre run", countsOf({{0x13, 1}, {0x14, 1}, {0x15, 1}}), 0x14, CHI_CENTRE, {0x13, 0x14, 0x15}},
        {"right run", countsOf({{0x18, 1}, {0x19, 1}, {0x1A, 1}}), 0x1A, CHI_RIGHT, {0x18, 0x19, 0x1A}},
        {"opposite kan not used", countsOf({{0x01, 2}, {0x11, 3}}), 0x01, 0, {}},
        {"run partner kan not used", countsOf({{0x04, 1}, {0x05, 3}, {0x06, 1}}), 0x04, 0, {}},
        {"held kan not broken", countsOf({{0x04, 3}, {0x05, 1}, {0x06, 1}}), 0x04, 0, {}},
        {"no run across colours", countsOf({{0x09, 1}, {0x0A, 1}, {0x11, 1}}), 0x09, 0, {}},
        {"card not held", countsOf({{0x05, 1}, {0x06, 1}}), 0x04, 0, {}},
        {"no card", countsOf({{0x05, 1}}), 0x00, 0, {}},
    };
    for (const TakeOutCase& c : cases) {
        Counts counts = c.counts;
        uint8_t cards[3] = {};
        EXPECT_EQ(logic.TakeOutChiCard(counts.data(), c.card, cards), c.expectedKind) << c.name;
        if (c.expectedCards.empty()) {
            // A failed search must not have removed anything.
            EXPECT_EQ(counts, c.counts) << c.name;
            continue;
        }
        EXPECT_EQ(Group(cards, cards + 3), c.expectedCards) << c.name;
        Counts expectedCounts = c.counts;
        // One copy leaves per group card, so [1, 1, big 1] lowers small 1 by two and big 1 by one.
        for (uint8_t card : c.expectedCards) --expectedCounts[cardToIndex(card)];
        EXPECT_EQ(counts, expectedCounts) << c.name;
    }
}

struct Option {
    uint8_t chiKind;
    // The first group holds the offered card; the rest are the forced follow-ups in the order they
    // were found.
    std::vector<Group> groups;
};

std::vector<Option> optionsFor(const Counts& counts, uint8_t card)
{
    tagChiCardInfo raw[MAX_CHI_OPTIONS] = {};
    const uint8_t count = logic.GetActionChiCard(counts.data(), card, raw);
    std::vector<Option> options;
    for (uint8_t i = 0; i < count; ++i) {
        // An ASSERT would not compile here, because it returns without a value.
        EXPECT_EQ(raw[i].centerCard, card);
        Option option{raw[i].chiKind, {}};
        for (uint8_t g = 0; g < raw[i].resultCount; ++g)
            option.groups.emplace_back(raw[i].cardData[g], raw[i].cardData[g] + 3);
        options.push_back(option);
    }
    return options;
}

void expectOptions(const char* name, const std::vector<Option>& actual, const std::vector<Option>& expected)
{
    // A wrong size ends only this helper, before the loop could index past the shorter list; the
    // calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].chiKind, expected[i].chiKind) << name << " option " << i;
        EXPECT_EQ(actual[i].groups, expected[i].groups) << name << " option " << i;
    }
}

TEST(GetActionChiCard, ForcedFollowUpGroupPutsDownTheHeldCopy)
{
    // The offered 1 uses one 2 and one 3, and the held 1 has to follow with the other pair.
    expectOptions("1 offered to 1, 2 2, 3 3", optionsFor(countsOf({{0x01, 1}, {0x02, 2}, {0x03, 2}}), 0x01),
                  {{CHI_LEFT, {{0x01, 0x02, 0x03}, {0x01, 0x02, 0x03}}}});
}

TEST(GetActionChiCard, OptionDroppedWhenAHeldCopyCannotBePutDown)
{
    // The only 2 and 3 go to the offered 1, which strands the held 1, so the whole option
    // disappears.
    expectOptions("1 offered to 1, 2, 3", optionsFor(countsOf({{0x01, 1}, {0x02, 1}, {0x03, 1}}), 0x01), {});
    // The 2-7-10 leaves the held small 2 and big 2 behind with nothing to join.
    expectOptions("2 offered to 2, big 2, 7, 10",
                  optionsFor(countsOf({{0x02, 1}, {0x12, 1}, {0x07, 1}, {0x0A, 1}}), 0x02),
                  {{CHI_TWO_SMALL, {{0x02, 0x02, 0x12}}}});
}

TEST(GetActionChiCard, HeldKanGivesNoOption)
{
    expectOptions("held three times", optionsFor(countsOf({{0x05, 3}, {0x04, 1}, {0x06, 1}, {0x07, 1}}), 0x05), {});
    expectOptions("no card", optionsFor(countsOf({{0x04, 1}, {0x06, 1}}), 0x00), {});
    expectOptions("not a card", optionsFor(countsOf({{0x04, 1}, {0x06, 1}}), 0x0B), {});
}

TEST(GetActionChiCard, RunsStayInsideTheColour)
{
    // Big 1 sits right after small 10 in index order, yet 9-10-big 1 must not appear as a left
    // run.
    expectOptions("small 9", optionsFor(countsOf({{0x0A, 1}, {0x11, 1}, {0x07, 1}, {0x08, 1}}), 0x09),
                  {{CHI_CENTRE, {{0x08, 0x09, 0x0A}}}, {CHI_RIGHT, {{0x07, 0x08, 0x09}}}});
}

TEST(GetActionChiCard, OptionsComeInOrderWithUpToThreeGroups)
{
    // Both held 3s must go down as well, which gives three groups. The centre run 2-3-4 is
    // missing: it leaves 1, 4, 5, 5, where one held 3 joins 4 and 5 and the other fits nothing.
    expectOptions("3 offered to 3 3, 4 4, 5 5, 1, 2",
                  optionsFor(countsOf({{0x03, 2}, {0x04, 2}, {0x05, 2}, {0x01, 1}, {0x02, 1}}), 0x03),
                  {{CHI_LEFT, {{0x03, 0x04, 0x05}, {0x03, 0x04, 0x05}, {0x01, 0x02, 0x03}}},
                   {CHI_RIGHT, {{0x01, 0x02, 0x03}, {0x03, 0x04, 0x05}, {0x03, 0x04, 0x05}}}});
    // Follow-ups use the same search order: after 1-2-3 the two held 1s leave together with big 1,
    // although another 1-2-3 would also fit.
    expectOptions("small 1 offered to 1 1, big 1, 2 2, 3 3",
                  optionsFor(countsOf({{0x01, 2}, {0x11, 1}, {0x02, 2}, {0x03, 2}}), 0x01),
                  {{CHI_TWO_SMALL, {{0x01, 0x01, 0x11}, {0x01, 0x02, 0x03}}},
                   {CHI_LEFT, {{0x01, 0x02, 0x03}, {0x01, 0x01, 0x11}}}});
    expectOptions("big 5 offered to two small 5", optionsFor(countsOf({{0x05, 2}}), 0x15),
                  {{CHI_TWO_SMALL, {{0x15, 0x05, 0x05}}}});
    expectOptions("big 2 offered to big 7, big 10, big 3, big 4",
                  optionsFor(countsOf({{0x17, 1}, {0x1A, 1}, {0x13, 1}, {0x14, 1}}), 0x12),
                  {{CHI_2_7_10, {{0x12, 0x17, 0x1A}}}, {CHI_LEFT, {{0x12, 0x13, 0x14}}}});
}

TEST(GetActionChiCard, AllSixOptionsAtOnce)
{
    // The two-small group uses up the held 7 and needs no follow-up. Each other option leaves it
    // over, and it joins the two big 7s, unless the option has just spent them; then 2-7-10 takes
    // it.
    const auto counts =
        countsOf({{0x07, 1}, {0x17, 2}, {0x02, 1}, {0x0A, 1}, {0x05, 1}, {0x06, 1}, {0x08, 1}, {0x09, 1}});
    const Group twoBig = {0x07, 0x17, 0x17};
    expectOptions("small 7", optionsFor(counts, 0x07),
                  {{CHI_TWO_SMALL, {{0x07, 0x07, 0x17}}},
                   {CHI_TWO_BIG, {twoBig, {0x02, 0x07, 0x0A}}},
                   {CHI_2_7_10, {{0x02, 0x07, 0x0A}, twoBig}},
                   {CHI_LEFT, {{0x07, 0x08, 0x09}, twoBig}},
                   {CHI_CENTRE, {{0x06, 0x07, 0x08}, twoBig}},
                   {CHI_RIGHT, {{0x05, 0x06, 0x07}, twoBig}}});
}

}  // namespace
