#pragma once
// How many objects of a class are alive right now. A long run reads these to tell a leak from
// a steady state: after warm-up the count at the same moment of each hand must not grow.
//
// A class counts itself by deriving (privately) from LiveCount<itself>; the count is atomic, so
// an object may be made or freed on any thread.

#include <atomic>
#include <cstddef>

namespace engine {

template <class Counted>
class LiveCount {
public:
    static std::size_t live() { return s_live.load(std::memory_order_relaxed); }

protected:
    LiveCount() { s_live.fetch_add(1, std::memory_order_relaxed); }
    LiveCount(const LiveCount&) { s_live.fetch_add(1, std::memory_order_relaxed); }
    LiveCount& operator=(const LiveCount&) = default;
    ~LiveCount() { s_live.fetch_sub(1, std::memory_order_relaxed); }

private:
    static inline std::atomic<std::size_t> s_live{0};
};

}  // namespace engine
