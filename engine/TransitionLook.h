#pragma once
// How a scene transition looks at a given progress: which scenes are drawn, bottom first, each
// as pieces of its canvas put somewhere on the frame (moved, scaled, turned, cut into tiles,
// strips, wipes and sectors), and a colour laid over everything (fades through black or white).
//
// Pure geometry, so each kind can be checked without drawing; TransitionScene hands the
// result to the renderer's canvases.

#include "engine/EngineTypes.h"
#include "engine/Renderer.h"
#include "engine/TransitionKind.h"

#include <vector>

namespace engine {

struct SceneLook {
    bool incoming = false;
    std::vector<CanvasPiece> pieces;
};

struct TransitionLook {
    std::vector<SceneLook> layers;  // bottom first
    Color4B overlay{0, 0, 0, 0};  // drawn over the layers unless fully transparent
};

// `progress` 0..1; `frame` is the design frame the scenes fill.
TransitionLook describeTransition(TransitionKind kind, double progress, const Size& frame);

// Kinds that show the outgoing scene leaving during the first half and the incoming one
// arriving during the second, never both at once.
bool isSequentialTransition(TransitionKind kind);

// The tile grid of the tiled kinds.
constexpr int kTransitionTileColumns = 16;
constexpr int kTransitionTileRows = 9;

}  // namespace engine
