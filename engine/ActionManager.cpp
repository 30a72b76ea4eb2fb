/*
 * Keeps one entry per target node with the actions running on it, and steps them in update().
 * m_entries owns the entries and sets the stepping order, while m_index finds the same entry by
 * node, so the two must change together. An entry retains its node once and each of its actions
 * once. While update() runs, m_updating holds back the dropping of empty entries, so entry
 * pointers taken at the start of the pass stay valid when callbacks add or remove actions.
 */
#include "engine/ActionManager.h"

#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Node.h"

#include <algorithm>

namespace engine {

// Entries hold plain pointers, so destroying them alone would not give back the retains on nodes
// and actions.
ActionManager::~ActionManager() { removeAllActions(); }

// A null target gives null too, since addAction() never indexes one.
ActionManager::Entry* ActionManager::find(Node* target) const
{
    auto found = m_index.find(target);
    return found == m_index.end() ? nullptr : found->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target) return;
    // One action object drives one node at a time; a second start would tear the first apart.
    if (action->getTarget()) {
        log("ActionManager: refused an action that is already running");
        return;
    }
    Entry* entry = find(target);
    if (!entry) {
        auto created = std::make_unique<Entry>();
        created->target = target;
        // The flag counts only for a new entry; a node that already has one keeps its own paused
        // state.
        created->paused = paused;
        // One retain per entry, not per action; dropEmptyEntries() balances it.
        target->retain();
        entry = created.get();
        // The raw pointer stays good when m_entries grows, because the vector moves the unique_ptr
        // and not the Entry.
        m_index.emplace(target, entry);
        m_entries.push_back(std::move(created));
    }
    if (std::find(entry->actions.begin(), entry->actions.end(), action) != entry->actions.end()) return;
    action->retain();
    // An action added by a callback to a node later in the same pass would otherwise be stepped at
    // once. Added in pass 7, it takes its first step in pass 8. Zero matches no early pass, as
    // m_pass is raised to 1 before the first one.
    action->m_addedInPass = m_updating ? m_pass : 0;
    entry->actions.push_back(action);
    action->startWithTarget(target);
}

// The index must be in range. The action leaves the list before stop() runs, so code called from
// there no longer finds it. Outside a pass the entry itself may be destroyed here, so callers must
// not touch it afterwards.
void ActionManager::detach(Entry& entry, std::size_t index)
{
    Action* action = entry.actions[index];
    entry.actions.erase(entry.actions.begin() + static_cast<std::ptrdiff_t>(index));
    action->stop();
    action->release();
    if (!m_updating) dropEmptyEntries();
}

void ActionManager::removeAction(Action* action)
{
    if (!action) return;
    for (auto& entry : m_entries) {
        auto& actions = entry->actions;
        auto found = std::find(actions.begin(), actions.end(), action);
        if (found != actions.end()) {
            detach(*entry, static_cast<std::size_t>(found - actions.begin()));
            // Returning at once matters: detach() may have changed m_entries under this loop.
            return;
        }
    }
}

// Removes just the first match in the order of adding; others with the same tag go on running.
void ActionManager::removeActionByTag(int tag, Node* target)
{
    Entry* entry = find(target);
    if (!entry) return;
    for (std::size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i]->getTag() == tag) {
            detach(*entry, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    Entry* entry = find(target);
    if (!entry) return;
    std::vector<Action*> actions;
    // Taking the list away first keeps this loop intact if a stop() call adds or removes actions
    // on the same node.
    actions.swap(entry->actions);
    for (Action* action : actions) {
        action->stop();
        action->release();
    }
    if (!m_updating) dropEmptyEntries();
}

void ActionManager::removeAllActions()
{
    // Targets are copied because each removal can erase from m_entries.
    std::vector<Node*> targets;
    for (auto& entry : m_entries) targets.push_back(entry->target);
    for (Node* target : targets) removeAllActionsFromTarget(target);
}

// The first match, without a retain for the caller.
Action* ActionManager::getActionByTag(int tag, Node* target) const
{
    const Entry* entry = find(target);
    if (!entry) return nullptr;
    for (Action* action : entry->actions) {
        if (action->getTag() == tag) return action;
    }
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(Node* target) const
{
    const Entry* entry = find(target);
    return entry ? entry->actions.size() : 0;
}

// Has no effect on a node without an entry: nothing is remembered for actions added later. Called
// from a callback, it also holds back the node's remaining actions in that pass.
void ActionManager::pauseTarget(Node* target)
{
    if (Entry* entry = find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    if (Entry* entry = find(target)) entry->paused = false;
}

void ActionManager::update(float delta)
{
    // A nested call from inside an action does nothing, so no action is stepped twice in a pass.
    if (m_updating) return;
    m_updating = true;
    ++m_pass;

    // Callbacks may grow m_entries, so the pass walks a copy; entries created meanwhile wait for
    // the next pass.
    std::vector<Entry*> entries;
    entries.reserve(m_entries.size());
    for (auto& entry : m_entries) entries.push_back(entry.get());

    std::vector<Action*> actions;
    for (Entry* entry : entries) {
        if (entry->paused || entry->actions.empty()) continue;
        // Held for the whole pass: a callback may remove the target or stop the very action
        // that is calling it.
        actions = entry->actions;
        for (Action* action : actions) action->retain();
        for (Action* action : actions) {
            // Breaks rather than returns, so that the retains taken above are still given back.
            if (entry->paused) break;
            auto& running = entry->actions;
            // An earlier action's callback may have removed this one since the copy was made.
            if (std::find(running.begin(), running.end(), action) == running.end()) continue;
            if (action->m_addedInPass == m_pass) continue;
            action->step(delta);
            if (!action->isDone()) continue;
            // Searched again because step() may have removed the action or shifted its place.
            auto stillRunning = std::find(running.begin(), running.end(), action);
            if (stillRunning != running.end()) detach(*entry, static_cast<std::size_t>(stillRunning - running.begin()));
        }
        for (Action* action : actions) action->release();
    }

    m_updating = false;
    dropEmptyEntries();
}

// Works in three steps: the index is cleared while the entries can still name their targets, then
// the entries go, and the nodes are let go last.
void ActionManager::dropEmptyEntries()
{
    std::vector<Node*> released;
    for (auto& entry : m_entries) {
        if (entry->actions.empty()) {
            m_index.erase(entry->target);
            released.push_back(entry->target);
        }
    }
    if (released.empty()) return;
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const std::unique_ptr<Entry>& e) { return e->actions.empty(); }),
                    m_entries.end());
    // The release waits for the end of the frame: the target may be the very node that is
    // stopping its actions, and it must outlive that call.
    for (Node* target : released) target->autorelease();
}

}  // namespace engine
