#pragma once
// Actions that happen at once: in a sequence they take no time and fire exactly when the
// parts before them have ended.

#include "engine/Action.h"
#include "engine/EngineTypes.h"

#include <functional>
#include <type_traits>

namespace engine {

class Show : public ActionInstant {
public:
    static Show* create();
    void update(double progress) override;
    FiniteTimeAction* reverse() const override;

private:
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(double progress) override;
    FiniteTimeAction* reverse() const override;

private:
    Hide() = default;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(double progress) override;
    FiniteTimeAction* reverse() const override;

private:
    ToggleVisibility() = default;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(double progress) override;

private:
    explicit Place(const Vec2& position) : m_position(position) {}
    Vec2 m_position;
};

// Removes the target from its parent (with cleanup unless told otherwise).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(double progress) override;

private:
    explicit RemoveSelf(bool cleanup) : m_cleanup(cleanup) {}
    bool m_cleanup;
};

// The base of the call backs: keeps the object whose member is called alive (when it is
// reference counted) for as long as the action exists.
class CallbackAction : public ActionInstant {
public:
    ~CallbackAction() override;

protected:
    CallbackAction() = default;
    template <class T>
    void keepAlive(T* object)
    {
        if constexpr (std::is_base_of_v<Ref, T>) { assignRetained(m_keptAlive, static_cast<Ref*>(object)); }
    }

private:
    Ref* m_keptAlive = nullptr;
};

class CallFunc : public CallbackAction {
public:
    static CallFunc* create(std::function<void()> callback);
    template <class T>
    static CallFunc* create(T* object, void (T::*method)())
    {
        CallFunc* action = create([object, method] { (object->*method)(); });
        action->keepAlive(object);
        return action;
    }
    void update(double progress) override;

private:
    explicit CallFunc(std::function<void()> callback) : m_callback(std::move(callback)) {}
    std::function<void()> m_callback;
};

// Calls back with the node running the action.
class CallFuncN : public CallbackAction {
public:
    static CallFuncN* create(std::function<void(Node*)> callback);
    template <class T>
    static CallFuncN* create(T* object, void (T::*method)(Node*))
    {
        CallFuncN* action = create([object, method](Node* node) { (object->*method)(node); });
        action->keepAlive(object);
        return action;
    }
    void update(double progress) override;

private:
    explicit CallFuncN(std::function<void(Node*)> callback) : m_callback(std::move(callback)) {}
    std::function<void(Node*)> m_callback;
};

// Calls back with the node running the action and a pointer given at creation.
class CallFuncND : public CallbackAction {
public:
    static CallFuncND* create(std::function<void(Node*, void*)> callback, void* data);
    template <class T>
    static CallFuncND* create(T* object, void (T::*method)(Node*, void*), void* data)
    {
        CallFuncND* action = create([object, method](Node* node, void* d) { (object->*method)(node, d); }, data);
        action->keepAlive(object);
        return action;
    }
    void update(double progress) override;

private:
    CallFuncND(std::function<void(Node*, void*)> callback, void* data) : m_callback(std::move(callback)), m_data(data)
    {
    }
    std::function<void(Node*, void*)> m_callback;
    void* m_data;
};

}  // namespace engine
