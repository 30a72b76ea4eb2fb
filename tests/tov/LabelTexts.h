#pragma once
// What a panel says: the texts of its labels, in the order of its children.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/LabelTTF.h"
#include "engine/Node.h"

namespace tovtest {

inline std::vector<std::string> labelTexts(const engine::Node* panel)
{
    std::vector<std::string> found;
    if (!panel) return found;
    for (engine::Node* child : panel->getChildren())
        if (auto* label = dynamic_cast<engine::LabelTTF*>(child)) found.push_back(label->getString());
    return found;
}

inline bool saysText(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace tovtest
