#pragma once
// The root of what the director shows: a node the size of the design frame.

#include "engine/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    // Transitions are scenes that hold two others; the director treats them specially.
    virtual bool isTransition() const { return false; }

protected:
    Scene();
};

}  // namespace engine
