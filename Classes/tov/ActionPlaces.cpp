/*
 * Turns a view seat and the window size into the points where table animations start, stop and
 * end. Most places are fractions of the window, while weave columns also step by a fixed 29 points
 * and discards step by the size of a table card. showPoint builds on startPos, operationLabelPos
 * on showPoint, and endPos on weaveColumnPos, so moving a base place moves the ones derived from
 * it. Nothing here keeps state.
 */
#include "tov/ActionPlaces.h"

#include <algorithm>

#include "rules/WeaveItem.h"
#include "tov/SceneData.h"

namespace action_places {

engine::Vec2 startPos(const engine::Size& window, uint16_t seat)
{
    const float w = window.width, h = window.height;
    switch (seat) {
        case VIEW_SEAT_RIGHT: return {0.7f * w, 0.75f * h};
        case VIEW_SEAT_ME: return {0.5f * w, 0.66f * h};
        case VIEW_SEAT_LEFT: return {0.3f * w, 0.75f * h};
        default: return {0.5f * w, 0.8f * h};
    }
}

engine::Vec2 showPoint(const engine::Size& window, uint16_t seat)
{
    engine::Vec2 point = startPos(window, seat);
    if (seat == VIEW_SEAT_RIGHT) point.x += 0.1f * window.width;
    if (seat == VIEW_SEAT_LEFT) point.x -= 0.1f * window.width;
    return point;
}

engine::Vec2 weaveColumnPos(const engine::Size& window, uint16_t seat, int column)
{
    // Columns grow towards the middle of the table: leftwards for the right seat, rightwards for
    // the others. Column 2 lies 58 points from column 0.
    const float w = window.width, h = window.height, step = 29.0f * static_cast<float>(column);
    switch (seat) {
        case VIEW_SEAT_RIGHT: return {0.96f * w - step, 0.67f * h + 44};
        case VIEW_SEAT_ME: return {0.38f * w + step, 0.55f * h + 44};
        default: return {0.05f * w + step, 0.67f * h + 44};
    }
}

engine::Vec2 endPos(const engine::Size& window, uint16_t seat, int weaveCount)
{
    return weaveColumnPos(window, seat, weaveCount - 1);
}

engine::Vec2 outStartPos(const engine::Size& window, uint16_t seat)
{
    const float w = window.width, h = window.height;
    switch (seat) {
        case VIEW_SEAT_RIGHT: return {0.8f * w, 0.8f * h};
        case VIEW_SEAT_LEFT: return {0.2f * w, 0.8f * h};
        default: return {0.43f * w, 0.3f * h};
    }
}

engine::Vec2 discardTarget(const engine::Size& window, uint16_t seat, int discardCount, const engine::Size& card)
{
    const float w = window.width, h = window.height, cw = card.width, ch = card.height;
    // A count of 0 or less is treated as the first discard. The 7th gives n = 6: on the side seats
    // that is column 1 of row 1, with five to a row going down; for the local player it is column
    // 0 of row 3, with two to a row going up.
    const int n = std::max(discardCount, 1) - 1;
    const auto f = [](int value) { return static_cast<float>(value); };
    switch (seat) {
        case VIEW_SEAT_RIGHT: return {w - cw / 2 - f(n % 5) * 0.8f * cw, 0.5f * h - f(n / 5) * 0.8f * ch};
        case VIEW_SEAT_ME: return {w - cw / 2 - f(n % 2) * 0.8f * cw, 0.2f * h + f(n / 2) * 0.8f * ch};
        default: return {cw / 2 + f(n % 5) * 0.8f * cw, 0.5f * h - f(n / 5) * 0.8f * ch};
    }
}

engine::Vec2 hostIconPos(const engine::Size& window, uint16_t seat)
{
    const float w = window.width, h = window.height;
    switch (seat) {
        case VIEW_SEAT_RIGHT: return {0.77f * w, 0.97f * h};
        case VIEW_SEAT_ME: return {0.02f * w, 0.2f * h};
        default: return {0.21f * w + 5, 0.97f * h};
    }
}

engine::Vec2 operationLabelPos(const engine::Size& window, uint16_t seat)
{
    engine::Vec2 point = showPoint(window, seat);
    if (seat == VIEW_SEAT_ME) point.y -= 5;
    return point;
}

engine::Vec2 winMarkPos(const engine::Size& window, uint16_t seat)
{
    const float w = window.width, h = window.height;
    switch (seat) {
        case VIEW_SEAT_RIGHT: return {0.9f * w, 0.76f * h};
        case VIEW_SEAT_LEFT: return {0.1f * w, 0.76f * h};
        default: return {0.5f * w, 0.5f * h};
    }
}

int weaveHolding(const tagWeaveItem* weaves, int weaveCount, uint8_t card)
{
    // The search runs on after a match, so the last matching weave wins. A result of 0 can mean
    // the first weave or no match at all.
    int holding = 0;
    const int count = std::clamp(weaveCount, 0, static_cast<int>(MAX_WEAVES));
    for (int k = 0; k < count; ++k) {
        // cardList is searched for at most four cards, whatever cardCount says.
        const int cards = std::min<int>(weaves[k].cardCount, 4);
        if (std::find(weaves[k].cardList, weaves[k].cardList + cards, card) != weaves[k].cardList + cards) holding = k;
    }
    return holding;
}

}  // namespace action_places
