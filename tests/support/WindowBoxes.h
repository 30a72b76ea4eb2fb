#pragma once
// Where nodes end up on the window, for layout checks: the design-space box of a node's own
// content, and of the pictures a node and its visible descendants draw.

#include <algorithm>
#include <vector>

#include "engine/Node.h"
#include "engine/Sprite.h"

namespace supporttest {

inline engine::Rect windowBox(const engine::Node& node)
{
    const engine::Size size = node.getContentSize();
    return node.nodeToWorldTransform().apply(engine::Rect(0, 0, size.width, size.height));
}

inline engine::Rect unite(const engine::Rect& a, const engine::Rect& b)
{
    const float minX = std::min(a.getMinX(), b.getMinX()), minY = std::min(a.getMinY(), b.getMinY());
    const float maxX = std::max(a.getMaxX(), b.getMaxX()), maxY = std::max(a.getMaxY(), b.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

// The window boxes of every visible sprite in the tree under `root` (itself included).
inline void collectSpriteBoxes(const engine::Node& root, std::vector<engine::Rect>& boxes)
{
    if (!root.isVisible()) return;
    if (dynamic_cast<const engine::Sprite*>(&root)) boxes.push_back(windowBox(root));
    for (const engine::Node* child : root.getChildren()) collectSpriteBoxes(*child, boxes);
}

inline std::vector<engine::Rect> spriteBoxes(const engine::Node& root)
{
    std::vector<engine::Rect> boxes;
    collectSpriteBoxes(root, boxes);
    return boxes;
}

// How far two boxes overlap; zero or negative when they do not.
inline float overlapWidth(const engine::Rect& a, const engine::Rect& b)
{
    return std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
}
inline bool overlaps(const engine::Rect& a, const engine::Rect& b)
{
    return overlapWidth(a, b) > 0 && std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY()) > 0;
}

}  // namespace supporttest
