#pragma once
// Where the action animations of the table happen, by view seat (0 right, 1 the local player,
// 2 left), in window points for a window of the given size. A seat that is not one of the
// three gets the neutral place of its kind.

#include <cstdint>

#include "engine/EngineTypes.h"

struct tagWeaveItem;

namespace action_places {

// Where a seat's cards are shown.
engine::Vec2 startPos(const engine::Size& window, uint16_t seat);
// The start position moved a tenth of the window outwards on the side seats.
engine::Vec2 showPoint(const engine::Size& window, uint16_t seat);
// The column of weave `column` of a seat (the newest is weave count - 1).
engine::Vec2 weaveColumnPos(const engine::Size& window, uint16_t seat, int column);
// The newest weave column of a seat that holds `weaveCount` weaves.
engine::Vec2 endPos(const engine::Size& window, uint16_t seat, int weaveCount);
// Where another player's played card appears, and the local player's when no drop point is
// known.
engine::Vec2 outStartPos(const engine::Size& window, uint16_t seat);
// Where the seat's `discardCount`-th discard flies, for table cards of size `card`.
engine::Vec2 discardTarget(const engine::Size& window, uint16_t seat, int discardCount, const engine::Size& card);
// The banker marker beside the seat's panel.
engine::Vec2 hostIconPos(const engine::Size& window, uint16_t seat);
// The word of a meld ("peng", "chi", ...) over the seat.
engine::Vec2 operationLabelPos(const engine::Size& window, uint16_t seat);
// The win mark of the seat.
engine::Vec2 winMarkPos(const engine::Size& window, uint16_t seat);
// The last of `weaveCount` weaves whose cards hold `card`; 0 when none does.
int weaveHolding(const tagWeaveItem* weaves, int weaveCount, uint8_t card);

}  // namespace action_places
