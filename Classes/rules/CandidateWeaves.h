#pragma once
// The candidate three-card weaves of a count array, in the order that defines how hand
// decompositions are enumerated and ranked.
//
// Candidates are produced per card index c, ascending; per index: two-and-one [c, c, C],
// one-and-two [c, C, C], then the 2-7-10 and the run starting at c once for every copy of c
// that they could use. A candidate is thus named by a key, index * 4 + form, and candidates
// come in ascending key order; repeated identical candidates (same key) sit next to each
// other, each copy still owning its own position.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "rules/Card.h"
#include "rules/HuXi.h"
#include "rules/PackedCounts.h"
#include "rules/WeaveItem.h"

namespace rules {

enum CandidateForm : uint8_t { FORM_TWO_AND_ONE = 0, FORM_ONE_AND_TWO = 1, FORM_TWO_SEVEN_TEN = 2, FORM_RUN = 3 };

constexpr size_t CANDIDATE_FORMS = 4;
constexpr size_t CANDIDATE_KEYS = CARD_INDEX_COUNT * CANDIDATE_FORMS;

constexpr uint8_t candidateKey(uint8_t index, CandidateForm form)
{
    return static_cast<uint8_t>(index * CANDIDATE_FORMS + form);
}
constexpr CandidateForm candidateForm(uint8_t key) { return static_cast<CandidateForm>(key % CANDIDATE_FORMS); }
constexpr bool isTwoAlikeForm(CandidateForm form) { return form == FORM_TWO_AND_ONE || form == FORM_ONE_AND_TWO; }

// What a key stands for, whatever the counts.
struct CandidateShape {
    bool exists;  // the 2-7-10 starts only at a 2, a run only at one to eight
    tagWeaveItem weave;
    uint8_t cardIndices[3];
    uint8_t huXi;
    uint8_t lowestIndex;
    PackedCounts cards;
};

struct CandidateShapeTable {
    CandidateShape shapes[CANDIDATE_KEYS];

    constexpr CandidateShapeTable() : shapes{}
    {
        for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) {
            const uint8_t opposite = oppositeIndex(index);
            set(candidateKey(index, FORM_TWO_AND_ONE), index, index, opposite);
            set(candidateKey(index, FORM_ONE_AND_TWO), index, opposite, opposite);
            if (indexValue(index) == 2) set(candidateKey(index, FORM_TWO_SEVEN_TEN), index, index + 5, index + 8);
            if (indexValue(index) <= 8) set(candidateKey(index, FORM_RUN), index, index + 1, index + 2);
        }
    }

private:
    constexpr void set(uint8_t key, uint8_t first, uint8_t second, uint8_t third)
    {
        CandidateShape& shape = shapes[key];
        shape.exists = true;
        shape.weave = makeThreeCardWeave(WEAVE_CHI, indexToCard(first), indexToCard(second), indexToCard(third));
        shape.cardIndices[0] = first;
        shape.cardIndices[1] = second;
        shape.cardIndices[2] = third;
        shape.huXi = weaveHuXi(shape.weave);
        shape.lowestIndex = std::min(first, std::min(second, third));
        shape.cards = packedOne(first) + packedOne(second) + packedOne(third);
    }
};

inline constexpr CandidateShapeTable CANDIDATE_SHAPES{};

constexpr const CandidateShape& candidateShape(uint8_t key) { return CANDIDATE_SHAPES.shapes[key]; }

// How many candidates of this key the counts produce (0 when none).
uint8_t candidateCopies(const uint8_t counts[CARD_INDEX_COUNT], uint8_t key);

// Sum of a count array.
size_t countCards(const uint8_t counts[CARD_INDEX_COUNT]);

// Whether a count array can be analysed: no count above 4 and no more cards than one
// decomposition can hold.
bool isAnalysableCounts(const uint8_t counts[CARD_INDEX_COUNT]);

// The full candidate list of a count array, by position.
class CandidateWeaves {
public:
    struct Kind {
        uint8_t key;
        uint8_t firstPosition;
        uint8_t copies;
    };

    // Counts that are not analysable yield no candidates.
    explicit CandidateWeaves(const uint8_t counts[CARD_INDEX_COUNT]);

    // The kind with this key; only valid for keys the counts produce.
    const Kind& kindOfKey(uint8_t key) const { return m_kinds[m_kindOfKey[key]]; }

    size_t positionCount() const { return m_positionCount; }
    const tagWeaveItem& weaveAt(size_t position) const
    {
        return candidateShape(m_kinds[m_kindAtPosition[position]].key).weave;
    }

private:
    // Each card starts at most three candidates, which keeps every analysable array in bounds.
    static_assert(3 * MAX_ANALYSE_CARDS <= MAX_CANDIDATE_WEAVES, "candidate table too small");

    Kind m_kinds[MAX_CANDIDATE_WEAVES];
    uint8_t m_kindAtPosition[MAX_CANDIDATE_WEAVES];
    uint8_t m_kindOfKey[CANDIDATE_KEYS];
    size_t m_kindCount = 0;
    size_t m_positionCount = 0;
};

}  // namespace rules
