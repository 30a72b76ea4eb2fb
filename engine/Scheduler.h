#pragma once
// Runs callbacks on the director's clock: per-frame updates in priority order, and timers with
// an interval, a repeat count and a first delay.
//
// A target is any address that identifies the owner of its schedules (a node, a service); it
// is never dereferenced. Everything may be scheduled or unscheduled from inside a callback:
// removals take effect at once (a removed callback is not called again, not even later in the
// same frame) while the lists themselves are only compacted after the frame's pass.

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    static constexpr unsigned kRepeatForever = UINT_MAX;
    // Updates of the engine's own machinery (the action manager) run before any other.
    static constexpr int kSystemPriority = INT_MIN;
    // Time comparisons allow this much rounding (seconds), so that a timer of 0.1 s fires on
    // the third frame at 1/30 s even though three float deltas do not add up to exactly 0.1.
    static constexpr double kTimeTolerance = 1e-5;
    // A frame runs one timer (or repeats one action) at most this many times; what a longer
    // frame covers beyond that is dropped, so a huge delta (a host waking up after hours)
    // cannot stall the frame.
    static constexpr unsigned kMaxRunsPerFrame = 1000;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // Calls `callback` every `interval` seconds (0: every frame, with the frame's delta),
    // `repeat` + 1 times in all (kRepeatForever: until unscheduled), the first time after
    // `delay` seconds when `delay` is positive. Scheduling an existing key of the target
    // changes its interval only.
    void schedule(const void* target, const std::string& key, Callback callback, float interval, unsigned repeat,
                  float delay, bool paused);
    void unschedule(const void* target, const std::string& key);
    bool isScheduled(const void* target, const std::string& key) const;

    // One per-frame update per target; lower priorities run first, equal ones in the order
    // they were scheduled. All updates run before the timers of the frame.
    void scheduleUpdate(const void* target, int priority, bool paused, Callback update);
    void unscheduleUpdate(const void* target);
    bool hasUpdate(const void* target) const;

    // Every timer of the target; its per-frame update stays.
    void unscheduleTimers(const void* target);
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    // A paused target keeps its schedules but nothing of it runs.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Multiplies every delta handed to update(); 1 is real time.
    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    // One frame of `delta` seconds.
    void update(float delta);

private:
    struct Timer;
    struct UpdateEntry;
    struct TargetEntry;

    TargetEntry* findTarget(const void* target) const;
    TargetEntry& targetFor(const void* target, bool paused);
    void runTimers(TargetEntry& entry, float delta);
    void compact();

    std::vector<std::shared_ptr<UpdateEntry>> m_updates;
    std::vector<std::shared_ptr<TargetEntry>> m_targets;
    std::unordered_map<const void*, std::shared_ptr<TargetEntry>> m_targetIndex;
    float m_timeScale = 1.0f;
    bool m_updating = false;
    bool m_needsCompaction = false;
};

}  // namespace engine
