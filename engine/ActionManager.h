#pragma once
// Steps every running action once per frame (the scheduler calls update() before any other
// update). An action running on a node retains both the action and the node, so a node
// removed from the tree inside its own action's callback stays alive until the frame ends.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    // Starts `action` on `target`; a paused target's actions wait until it is resumed.
    void addAction(Action* action, Node* target, bool paused);
    // Removal stops the action (Action::stop) and releases it; it is not stepped again.
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();

    Action* getActionByTag(int tag, Node* target) const;
    std::size_t numberOfRunningActionsInTarget(Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float delta);

private:
    struct Entry {
        Node* target = nullptr;
        std::vector<Action*> actions;
        bool paused = false;
    };

    Entry* find(Node* target) const;
    void detach(Entry& entry, std::size_t index);
    void dropEmptyEntries();

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::unordered_map<Node*, Entry*> m_index;
    unsigned long m_pass = 0;
    bool m_updating = false;
};

}  // namespace engine
