#pragma once
// The kinds of scene transition, numbered as the table picks one at random (0..40).

#include <cstddef>

namespace engine {

enum class TransitionKind {
    JumpZoom = 0,
    RadialCounterClockwise,
    RadialClockwise,
    WipeHorizontal,  // progress bar style, left to right
    WipeVertical,  // bottom to top
    WipeInOut,  // from the centre outwards
    WipeOutIn,  // from the edges inwards
    CrossFade,
    PageTurnForward,
    PageTurnBackward,
    FadeTilesTopRight,
    FadeTilesBottomLeft,
    FadeUp,
    FadeDown,
    TurnOffTiles,
    SplitRows,
    SplitColumns,
    FadeBlack,
    FadeWhite,
    FlipXLeftOver,
    FlipXRightOver,
    FlipYUpOver,
    FlipYDownOver,
    FlipAngularLeftOver,
    FlipAngularRightOver,
    ZoomFlipXLeftOver,
    ZoomFlipXRightOver,
    ZoomFlipYUpOver,
    ZoomFlipYDownOver,
    ZoomFlipAngularLeftOver,
    ZoomFlipAngularRightOver,
    ShrinkGrow,
    RotoZoom,
    MoveInLeft,
    MoveInRight,
    MoveInTop,
    MoveInBottom,
    SlideInLeft,
    SlideInRight,
    SlideInTop,
    SlideInBottom,
};

constexpr std::size_t kTransitionKindCount = 41;
static_assert(static_cast<std::size_t>(TransitionKind::SlideInBottom) + 1 == kTransitionKindCount);

// The kind with number `index`; false when the number is outside 0..40.
bool transitionKindFromIndex(int index, TransitionKind& kind);
// A readable name ("jump zoom", "slide in from the bottom", ...).
const char* transitionKindName(TransitionKind kind);

}  // namespace engine
