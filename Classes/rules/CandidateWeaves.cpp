/*
 * Turns a hand's count array into a list of candidate weaves. The constructor first rejects
 * unanalysable counts, then asks candidateCopies about each key in ascending order. Every copy
 * gets its own position, and positions of one key are contiguous.
 */
#include "rules/CandidateWeaves.h"

#include <algorithm>

namespace rules {

uint8_t candidateCopies(const uint8_t counts[CARD_INDEX_COUNT], uint8_t key)
{
    const CandidateShape& shape = candidateShape(key);
    if (!shape.exists) return 0;
    const uint8_t* cards = shape.cardIndices;
    switch (candidateForm(key)) {
        // Slot 2 is the opposite card in both two-alike forms. Two of each card yield one
        // candidate per form.
        case FORM_TWO_AND_ONE: return counts[cards[0]] >= 2 && counts[cards[2]] >= 1 ? 1 : 0;
        case FORM_ONE_AND_TWO: return counts[cards[0]] >= 1 && counts[cards[2]] >= 2 ? 1 : 0;
        case FORM_TWO_SEVEN_TEN:
        case FORM_RUN:
            // One candidate for each j = 1..count of c while both partners are held j times.
            return std::min({counts[cards[0]], counts[cards[1]], counts[cards[2]]});
    }
    return 0;
}

size_t countCards(const uint8_t counts[CARD_INDEX_COUNT])
{
    size_t total = 0;
    for (size_t i = 0; i < CARD_INDEX_COUNT; ++i) total += counts[i];
    return total;
}

bool isAnalysableCounts(const uint8_t counts[CARD_INDEX_COUNT])
{
    return countCards(counts) <= MAX_ANALYSE_CARDS &&
        std::all_of(counts, counts + CARD_INDEX_COUNT, [](uint8_t count) { return count <= MAX_CARD_COPIES; });
}

CandidateWeaves::CandidateWeaves(const uint8_t counts[CARD_INDEX_COUNT])
{
    // Both totals stay zero here, and m_kindOfKey stays unset, as it does for any key without
    // copies.
    if (!isAnalysableCounts(counts)) return;
    for (uint8_t key = 0; key < CANDIDATE_KEYS; ++key) {
        const uint8_t copies = candidateCopies(counts, key);
        if (copies == 0) continue;
        m_kindOfKey[key] = static_cast<uint8_t>(m_kindCount);
        m_kinds[m_kindCount] = Kind{key, static_cast<uint8_t>(m_positionCount), copies};
        // Run counts 2, 3, 2 give two copies, so firstPosition and the position after it both map
        // to this kind.
        for (uint8_t copy = 0; copy < copies; ++copy)
            m_kindAtPosition[m_positionCount++] = static_cast<uint8_t>(m_kindCount);
        ++m_kindCount;
    }
}

}  // namespace rules
