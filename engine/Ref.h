#pragma once
// Reference counting for every engine object.
//
// An object starts with one reference owned by whoever created it. `autorelease()` hands that
// reference to the current AutoreleasePool, which releases it when the director drains the
// pool at the end of the frame; anything that wants to keep the object calls `retain()`.
// Class-level `create()` factories therefore return autoreleased objects.

#include <cstdint>
#include <vector>

namespace engine {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Drops one reference; deletes the object when none is left.
    void release();
    // Queues one release for the end of the frame and returns this object.
    Ref* autorelease();

    unsigned referenceCount() const { return m_referenceCount; }

private:
    unsigned m_referenceCount = 1;
};

// The pool drained once per frame by the director (and by tests that step frames).
class AutoreleasePool {
public:
    static AutoreleasePool& current();

    void add(Ref* object);
    // Releases every queued object; objects autoreleased while draining wait for the next drain.
    void drain();
    bool contains(const Ref* object) const;
    std::size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
};

// Retains `value` and releases the previous one: the usual setter of a retained member.
template <class T>
void assignRetained(T*& member, T* value)
{
    if (member == value) return;
    if (value) value->retain();
    if (member) member->release();
    member = value;
}

}  // namespace engine
