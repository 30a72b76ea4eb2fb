#pragma once
// What a player's hands do to the device, one event at a time: a finger down, moved or up at a
// point of the design frame (854 x 480, y up), the back key, typed text, a deletion, and the
// app going to the background and coming back. Whoever plays (the scripted player, the monkey)
// says what to do in these terms; an input sink turns them into what the host really delivers.

#include <string>

#include "engine/EngineTypes.h"

namespace autoplay {

struct InputEvent {
    enum class Kind { Down, Move, Up, Back, Text, Delete, Background, Foreground };

    Kind kind = Kind::Down;
    engine::Vec2 at;  // Down, Move, Up
    std::string text;  // Text

    static InputEvent down(engine::Vec2 at) { return {Kind::Down, at, {}}; }
    static InputEvent move(engine::Vec2 at) { return {Kind::Move, at, {}}; }
    static InputEvent up(engine::Vec2 at) { return {Kind::Up, at, {}}; }
    static InputEvent back() { return {Kind::Back, {}, {}}; }
    static InputEvent type(std::string text) { return {Kind::Text, {}, std::move(text)}; }
    static InputEvent deleteBackward() { return {Kind::Delete, {}, {}}; }
    static InputEvent background() { return {Kind::Background, {}, {}}; }
    static InputEvent foreground() { return {Kind::Foreground, {}, {}}; }
};

// One line a person can read and replay by hand: "down 412,230", "text \"abc\"", "back".
std::string describe(const InputEvent& event);

// Where the events go: the host's input mapping, the way the device would deliver them.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void deliver(const InputEvent& event) = 0;
};

}  // namespace autoplay
