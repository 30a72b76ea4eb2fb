#pragma once
// Lazily created program-wide objects. The instance is never destroyed: holders such as the
// event bus and the text table hand out pointers that must stay valid until the process ends.
//
// First use is not thread-safe on purpose: every singleton is first touched during launch,
// before any worker thread exists.

namespace ans {

// The empty base for singletons that need no other root class.
class SingletonBase {};

template <class T, class Base = SingletonBase>
class Singleton : public Base {
public:
    static T* instance()
    {
        if (!sm_pInst) sm_pInst = new T;
        return sm_pInst;
    }

    virtual ~Singleton() = default;

protected:
    Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static inline T* sm_pInst = nullptr;
};

}  // namespace ans
