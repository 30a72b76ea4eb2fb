/*
 * Translates between a transition's number, its enum value and a readable name. The numbers follow
 * the enum's declaration order, so the name table and both functions rely on that order. Neither
 * function keeps state, and both check the range before using a number.
 */
#include "engine/TransitionKind.h"

namespace engine {

namespace {

// Indexed by the enum's value, so a name must sit at its kind's position. The size is fixed, so
// leaving a name out still compiles and makes the last entry null.
constexpr const char* kNames[kTransitionKindCount] = {
    "jump zoom",
    "radial wipe counter-clockwise",
    "radial wipe clockwise",
    "horizontal wipe",
    "vertical wipe",
    "wipe from the centre outwards",
    "wipe from the edges inwards",
    "cross-fade",
    "page turn forward",
    "page turn backward",
    "tiles fading towards the top right",
    "tiles fading towards the bottom left",
    "fading upwards",
    "fading downwards",
    "tiles turning off at random",
    "split rows",
    "split columns",
    "fade through black",
    "fade through white",
    "flip around the vertical axis, left over",
    "flip around the vertical axis, right over",
    "flip around the horizontal axis, up over",
    "flip around the horizontal axis, down over",
    "angular flip, left over",
    "angular flip, right over",
    "zooming flip around the vertical axis, left over",
    "zooming flip around the vertical axis, right over",
    "zooming flip around the horizontal axis, up over",
    "zooming flip around the horizontal axis, down over",
    "zooming angular flip, left over",
    "zooming angular flip, right over",
    "shrink and grow",
    "rotate and zoom",
    "move in from the left",
    "move in from the right",
    "move in from the top",
    "move in from the bottom",
    "slide in from the left",
    "slide in from the right",
    "slide in from the top",
    "slide in from the bottom",
};

}  // namespace

bool transitionKindFromIndex(int index, TransitionKind& kind)
{
    // On failure `kind` keeps the value the caller gave it.
    if (index < 0 || index >= static_cast<int>(kTransitionKindCount)) return false;
    kind = static_cast<TransitionKind>(index);
    return true;
}

const char* transitionKindName(TransitionKind kind)
{
    // A negative value becomes a huge unsigned one here, so the single comparison below rejects
    // both ends.
    const auto index = static_cast<std::size_t>(kind);
    return index < kTransitionKindCount ? kNames[index] : "unknown";
}

}  // namespace engine
