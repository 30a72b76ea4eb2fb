#pragma once
// The lobby: the screen between logging in and playing. Every way into the lobby (after a
// login, from a table, from a prompt) builds a fresh one in a fresh scene, so a lobby never
// carries state from an earlier visit except what its opener sets right after creating it.
//
// The lobby's own content (the player's panel, the start button and its popups) is built by
// its own screen work; this class holds what its openers rely on.

#include "engine/Layer.h"

namespace engine {
class Scene;
}

class HallLayer : public engine::Layer {
public:
    static HallLayer* create();

    // Replaces the running scene at once, without a transition, by a new scene holding a new
    // lobby told where it was opened from. Returns the new lobby (null when it could not be
    // built; the running scene then stays).
    static HallLayer* replaceRunningScene(int fromSource);

    // 0: opened normally; 1: opened from a table, so the level-change screen may follow.
    virtual int getFromSource() const { return m_nFromSource; }
    virtual void setFromSource(int source) { m_nFromSource = source; }

protected:
    HallLayer() = default;

private:
    int m_nFromSource = 0;
};
