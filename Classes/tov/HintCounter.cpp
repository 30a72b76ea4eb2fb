#include "tov/HintCounter.h"

#include <algorithm>
#include <climits>

#include "core/StoredSettings.h"

int HintCounter::s_nValue = 0;

namespace {

// A setting edited by hand may hold anything; a count is never below 0 and stops at the top.
int storedHands() { return std::max(0, stored_settings::guestGameCount()); }
int plusOne(int count) { return count < INT_MAX ? count + 1 : count; }

}  // namespace

void HintCounter::startTable() { s_nValue = storedHands(); }

void HintCounter::countDragPlay() { s_nValue = plusOne(s_nValue); }

void HintCounter::countFinishedHand()
{
    stored_settings::setGuestGameCount(plusOne(storedHands()));
    s_nValue = plusOne(s_nValue);
}
