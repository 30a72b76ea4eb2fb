#pragma once
// The rendering benchmark's scene, also shown by `zipai --bench-scene`: what a crowded table
// draws at once. A table background, 200 card sprites (a fanned hand of turned cards, the rest
// upright table cards sliding to and fro), 20 text labels and one particle system.

namespace engine {
class Scene;
}

namespace desktop {

struct BusySceneCounts {
    int sprites = 200;
    int labels = 20;
    int particleSystems = 1;
};

class BusyScene {
public:
    static constexpr BusySceneCounts kCounts{};

    // An autoreleased scene, or null (logged) when the game's pictures are missing.
    static engine::Scene* create();
};

}  // namespace desktop
