#pragma once
// Lazily created program-wide objects.
//
// T passes itself as the first argument; the second is the class the singleton derives from,
// so that a singleton can also be an event subscriber (BaseObject) or stay a bare object.
// The first instance() call creates the object; it is not safe against concurrent first use,
// which is why every singleton is first touched during launch, before any worker exists.

namespace ans {

class SingletonBase {};

template <class T, class Base = SingletonBase>
class Singleton : public Base {
public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T* instance()
    {
        if (!sm_pInst) sm_pInst = new T();
        return sm_pInst;
    }

    virtual ~Singleton()
    {
        // A destroyed instance must not be handed out again.
        if (sm_pInst == this) sm_pInst = nullptr;
    }

protected:
    Singleton() = default;

private:
    static T* sm_pInst;
};

template <class T, class Base>
T* Singleton<T, Base>::sm_pInst = nullptr;

}  // namespace ans
