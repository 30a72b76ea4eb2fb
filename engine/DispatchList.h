#pragma once
// The ordered handler list behind the touch and back-key dispatchers.
//
// Handlers may be added or removed from inside a dispatch: a removed handler is not called
// again (not even later in the same dispatch), an added one first hears the next event. A
// handler that is a node hears nothing while that node is out of the running scene, and
// handlers that are reference counted are held alive while a dispatch may call them.

#include "engine/Node.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace engine {

template <class Handler, class Options>
class DispatchList {
public:
    struct Entry {
        Handler* handler = nullptr;
        int priority = 0;
        Options options{};
        Node* node = nullptr;
        Ref* keepAlive = nullptr;
        bool removed = false;
    };
    using EntryPtr = std::shared_ptr<Entry>;

    // Marks a dispatch in progress across one or more passes over the lists.
    class Pass {
    public:
        explicit Pass(DispatchList& list) : m_list(list) { ++m_list.m_depth; }
        ~Pass()
        {
            if (--m_list.m_depth == 0) m_list.settle();
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        DispatchList& m_list;
    };

    ~DispatchList()
    {
        for (auto& entry : m_entries) entry->removed = true;
    }

    bool contains(const Handler* handler) const { return findLive(handler) != nullptr; }

    // Lower priorities come first; `newestFirst` puts the handler before the others of its
    // priority instead of after them.
    void add(Handler* handler, int priority, Options options, bool newestFirst)
    {
        if (!handler || contains(handler)) return;
        auto entry = std::make_shared<Entry>();
        entry->handler = handler;
        entry->priority = priority;
        entry->options = options;
        entry->node = dynamic_cast<Node*>(handler);
        entry->keepAlive = dynamic_cast<Ref*>(handler);
        if (m_depth > 0) {
            m_pending.push_back({entry, newestFirst});
        } else {
            insert(entry, newestFirst);
        }
    }

    bool remove(const Handler* handler)
    {
        bool found = false;
        for (auto& entry : m_entries) {
            if (!entry->removed && entry->handler == handler) {
                entry->removed = true;
                found = true;
            }
        }
        for (auto& pending : m_pending) {
            if (!pending.entry->removed && pending.entry->handler == handler) {
                pending.entry->removed = true;
                found = true;
            }
        }
        if (m_depth == 0) settle();
        return found;
    }

    void removeAll()
    {
        for (auto& entry : m_entries) entry->removed = true;
        for (auto& pending : m_pending) pending.entry->removed = true;
        if (m_depth == 0) settle();
    }

    Entry* findLive(const Handler* handler) const
    {
        for (auto& entry : m_entries) {
            if (!entry->removed && entry->handler == handler) return entry.get();
        }
        for (auto& pending : m_pending) {
            if (!pending.entry->removed && pending.entry->handler == handler) return pending.entry.get();
        }
        return nullptr;
    }

    // Calls `visit(entry)` for each live entry in order until it returns true (stop). Must run
    // inside a Pass.
    template <class Visit>
    void forEach(Visit visit)
    {
        // Only live entries are held: a removed one's handler may already be gone.
        std::vector<EntryPtr> snapshot;
        std::vector<Ref*> held;
        for (auto& entry : m_entries) {
            if (entry->removed) continue;
            snapshot.push_back(entry);
            if (entry->keepAlive) {
                entry->keepAlive->retain();
                held.push_back(entry->keepAlive);
            }
        }
        for (auto& entry : snapshot) {
            if (entry->removed) continue;
            if (entry->node && !entry->node->isRunning()) continue;
            if (visit(*entry)) break;
        }
        for (Ref* object : held) object->release();
    }

    // Every entry, live or not, with no filtering: for bookkeeping, never for delivery.
    template <class Change>
    void forEveryEntry(Change change)
    {
        for (auto& entry : m_entries) change(*entry);
        for (auto& pending : m_pending) change(*pending.entry);
    }

    std::vector<Handler*> handlers() const
    {
        std::vector<Handler*> result;
        for (auto& entry : m_entries) {
            if (!entry->removed) result.push_back(entry->handler);
        }
        return result;
    }

private:
    struct Pending {
        EntryPtr entry;
        bool newestFirst;
    };

    void insert(const EntryPtr& entry, bool newestFirst)
    {
        auto position = newestFirst ? std::lower_bound(m_entries.begin(), m_entries.end(), entry->priority,
                                                       [](const EntryPtr& e, int p) { return e->priority < p; })
                                    : std::upper_bound(m_entries.begin(), m_entries.end(), entry->priority,
                                                       [](int p, const EntryPtr& e) { return p < e->priority; });
        m_entries.insert(position, entry);
    }

    void settle()
    {
        m_entries.erase(
            std::remove_if(m_entries.begin(), m_entries.end(), [](const EntryPtr& e) { return e->removed; }),
            m_entries.end());
        std::vector<Pending> pending;
        pending.swap(m_pending);
        for (auto& item : pending) {
            if (!item.entry->removed) insert(item.entry, item.newestFirst);
        }
    }

    std::vector<EntryPtr> m_entries;
    std::vector<Pending> m_pending;
    int m_depth = 0;
};

}  // namespace engine
