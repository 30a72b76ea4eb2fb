/*
 * Turns a frame's delta into callback runs: update scales it, calls the per-frame updates in
 * priority order, then lets the timers of targets that are not paused add it up and fire. A target
 * entry, looked up by address, holds the timers, the update and the paused flag that both obey.
 * Removing a schedule only sets a flag, which the loops check before a call. compact erases what
 * is flagged, at once outside a pass and otherwise when the outermost update ends, so entry
 * pointers stay valid throughout a pass.
 */
#include "engine/Scheduler.h"

#include <algorithm>

namespace engine {

struct Scheduler::Timer {
    std::string key;
    Callback callback;
    double interval = 0;
    unsigned repeat = 0;
    double delay = 0;
    double elapsed = 0;
    unsigned timesRun = 0;
    bool removed = false;

    // The delay replaces the interval for the first run, it is not added to it: delay 2 and
    // interval 0.5 fire at 2, 2.5, 3.
    double nextDue() const { return (timesRun == 0 && delay > 0) ? delay : interval; }
    // Asked after timesRun has been raised: with repeat 2 the third run gives 3 > 2, which makes
    // repeat + 1 runs in all.
    bool exhausted() const { return repeat != kRepeatForever && timesRun > repeat; }
};

struct Scheduler::UpdateEntry {
    const void* target = nullptr;
    int priority = 0;
    Callback callback;
    // Not owning; read for the paused flag, so pausing the target needs no change to this entry.
    TargetEntry* owner = nullptr;
    bool removed = false;
};

struct Scheduler::TargetEntry {
    const void* target = nullptr;
    bool paused = false;
    bool removed = false;
    std::vector<std::shared_ptr<Timer>> timers;
    std::shared_ptr<UpdateEntry> update;

    bool empty() const
    {
        return !update &&
            std::none_of(timers.begin(), timers.end(), [](const std::shared_ptr<Timer>& t) { return !t->removed; });
    }
};

Scheduler::~Scheduler() = default;

Scheduler::TargetEntry* Scheduler::findTarget(const void* target) const
{
    auto found = m_targetIndex.find(target);
    return found == m_targetIndex.end() ? nullptr : found->second.get();
}

// The paused argument counts only for a new entry; a target that already has one keeps its current
// state.
Scheduler::TargetEntry& Scheduler::targetFor(const void* target, bool paused)
{
    if (TargetEntry* existing = findTarget(target)) return *existing;
    auto entry = std::make_shared<TargetEntry>();
    entry->target = target;
    entry->paused = paused;
    m_targets.push_back(entry);
    m_targetIndex.emplace(target, entry);
    return *entry;
}

void Scheduler::schedule(const void* target, const std::string& key, Callback callback, float interval, unsigned repeat,
                         float delay, bool paused)
{
    TargetEntry& entry = targetFor(target, paused);
    for (auto& timer : entry.timers) {
        // A flagged timer does not match, so a callback may unschedule its key and schedule it
        // afresh in the same frame.
        if (!timer->removed && timer->key == key) {
            timer->interval = std::max(0.0f, interval);
            return;
        }
    }
    auto timer = std::make_shared<Timer>();
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    entry.timers.push_back(std::move(timer));
}

void Scheduler::unschedule(const void* target, const std::string& key)
{
    TargetEntry* entry = findTarget(target);
    if (!entry) return;
    for (auto& timer : entry->timers) {
        if (!timer->removed && timer->key == key) {
            timer->removed = true;
            m_needsCompaction = true;
        }
    }
    if (!m_updating) compact();
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const
{
    const TargetEntry* entry = findTarget(target);
    if (!entry) return false;
    return std::any_of(entry->timers.begin(), entry->timers.end(),
                       [&](const std::shared_ptr<Timer>& t) { return !t->removed && t->key == key; });
}

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, Callback update)
{
    TargetEntry& entry = targetFor(target, paused);
    // A second call changes nothing: the first callback and priority stay until unscheduleUpdate.
    if (entry.update) return;
    auto updateEntry = std::make_shared<UpdateEntry>();
    updateEntry->target = target;
    updateEntry->priority = priority;
    updateEntry->callback = std::move(update);
    updateEntry->owner = &entry;
    entry.update = updateEntry;
    // upper_bound lands behind equal priorities: adding 0 to 0, 0, 5 inserts at index 2, before
    // the 5.
    auto position = std::upper_bound(m_updates.begin(), m_updates.end(), priority,
                                     [](int p, const std::shared_ptr<UpdateEntry>& e) { return p < e->priority; });
    m_updates.insert(position, std::move(updateEntry));
}

void Scheduler::unscheduleUpdate(const void* target)
{
    TargetEntry* entry = findTarget(target);
    if (!entry || !entry->update) return;
    entry->update->removed = true;
    // Emptying the slot now lets the target schedule a new update before the flagged one has left
    // m_updates.
    entry->update.reset();
    m_needsCompaction = true;
    if (!m_updating) compact();
}

bool Scheduler::hasUpdate(const void* target) const
{
    const TargetEntry* entry = findTarget(target);
    return entry && entry->update;
}

void Scheduler::unscheduleTimers(const void* target)
{
    TargetEntry* entry = findTarget(target);
    if (!entry) return;
    for (auto& timer : entry->timers) timer->removed = true;
    m_needsCompaction = true;
    if (!m_updating) compact();
}

void Scheduler::unscheduleAllForTarget(const void* target)
{
    TargetEntry* entry = findTarget(target);
    if (!entry) return;
    for (auto& timer : entry->timers) timer->removed = true;
    if (entry->update) {
        entry->update->removed = true;
        entry->update.reset();
    }
    m_needsCompaction = true;
    if (!m_updating) compact();
}

void Scheduler::unscheduleAll()
{
    for (auto& entry : m_targets) {
        for (auto& timer : entry->timers) timer->removed = true;
        if (entry->update) entry->update->removed = true;
        entry->update.reset();
    }
    m_needsCompaction = true;
    if (!m_updating) compact();
}

void Scheduler::pauseTarget(const void* target)
{
    // Pausing a target without schedules is not remembered, since there is no entry to hold the
    // flag.
    if (TargetEntry* entry = findTarget(target)) entry->paused = true;
}

void Scheduler::resumeTarget(const void* target)
{
    if (TargetEntry* entry = findTarget(target)) entry->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const
{
    const TargetEntry* entry = findTarget(target);
    return entry && entry->paused;
}

void Scheduler::update(float delta)
{
    const float scaled = delta * m_timeScale;
    // A callback may call update again; the inner call must neither clear m_updating nor compact
    // while the outer one is still looping.
    const bool outerUpdate = !m_updating;
    m_updating = true;

    // Snapshots: whatever is scheduled during this pass first runs in the next frame.
    const auto updates = m_updates;
    for (const auto& entry : updates) {
        // Checked just before the call, because an earlier callback in this pass may have removed
        // the entry or paused its target.
        if (entry->removed || entry->owner->paused) continue;
        entry->callback(scaled);
    }
    const auto targets = m_targets;
    for (const auto& entry : targets) {
        if (!entry->removed && !entry->paused) runTimers(*entry, scaled);
    }

    if (outerUpdate) {
        m_updating = false;
        compact();
    }
}

void Scheduler::runTimers(TargetEntry& entry, float delta)
{
    // A copy, because a callback that schedules a timer on this target may reallocate
    // entry.timers.
    const auto timers = entry.timers;
    for (const auto& timer : timers) {
        if (timer->removed) continue;
        timer->elapsed += delta;
        // An every-frame timer runs once per frame after its delay; an interval timer catches
        // up on every interval the frame covered, so counts stay exact under long frames.
        for (unsigned runs = 0; !timer->removed && !entry.paused; ++runs) {
            // At interval 0.001 a delta of 5 s covers 5000 intervals: 1000 run and the other 4 s
            // are dropped. The timer itself stays scheduled.
            if (runs == kMaxRunsPerFrame) {
                timer->elapsed = 0;
                break;
            }
            // An interval of 0 with a delay is not yet treated as every-frame: its first run waits
            // for the delay and is passed that delay, later ones get the frame's delta.
            const bool everyFrame = timer->interval <= kTimeTolerance && (timer->timesRun > 0 || timer->delay <= 0);
            const double due = everyFrame ? 0.0 : timer->nextDue();
            if (!everyFrame && timer->elapsed + kTimeTolerance < due) break;
            const float passed = everyFrame ? delta : static_cast<float>(due);
            // Firing within the tolerance can leave a slightly negative rest; carrying it over
            // keeps the rounding from adding up.
            timer->elapsed = everyFrame ? 0.0 : timer->elapsed - due;
            ++timer->timesRun;
            if (timer->exhausted()) {
                // Flagged before the last call, so that isScheduled is already false inside it and
                // the callback can reuse the key.
                timer->removed = true;
                m_needsCompaction = true;
            }
            timer->callback(passed);
            // Without this, a zero interval would fire again in the same frame on what is left
            // after the delay.
            if (everyFrame || timer->interval <= kTimeTolerance) break;
        }
    }
}

// Timers go first, since an entry counts as empty only once nothing live is left in it. An emptied
// entry leaves both the index and the list, and its paused state is lost with it.
void Scheduler::compact()
{
    if (!m_needsCompaction) return;
    m_needsCompaction = false;
    m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(),
                                   [](const std::shared_ptr<UpdateEntry>& e) { return e->removed; }),
                    m_updates.end());
    for (auto& entry : m_targets) {
        auto& timers = entry->timers;
        timers.erase(
            std::remove_if(timers.begin(), timers.end(), [](const std::shared_ptr<Timer>& t) { return t->removed; }),
            timers.end());
        if (entry->empty()) {
            entry->removed = true;
            m_targetIndex.erase(entry->target);
        }
    }
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(),
                                   [](const std::shared_ptr<TargetEntry>& e) { return e->removed; }),
                    m_targets.end());
}

}  // namespace engine
