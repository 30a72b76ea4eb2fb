#pragma once

// Root of every object that receives event-bus calls: the bus stores subscribers as
// BaseObject pointers and calls their member functions through it.
class BaseObject {
public:
    BaseObject() = default;
    virtual ~BaseObject() = default;
};
