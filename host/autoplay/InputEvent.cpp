/*
 * Puts an input event into words for the event histories, adding the point for finger events and
 * the typed text for text events.
 */
#include "host/autoplay/InputEvent.h"

#include <cstdio>

namespace autoplay {

std::string describe(const InputEvent& event)
{
    char point[48];
    // Rounded to whole units: 411.6 and 230.2 become " 412,230", with the space that parts it from
    // the word.
    std::snprintf(point, sizeof point, " %.0f,%.0f", event.at.x, event.at.y);
    switch (event.kind) {
        case InputEvent::Kind::Down: return std::string("down") + point;
        case InputEvent::Kind::Move: return std::string("move") + point;
        case InputEvent::Kind::Up: return std::string("up") + point;
        case InputEvent::Kind::Back: return "back";
        case InputEvent::Kind::Text: return "text \"" + event.text + "\"";
        case InputEvent::Kind::Delete: return "delete";
        case InputEvent::Kind::Background: return "background";
        case InputEvent::Kind::Foreground: return "foreground";
    }
    // Reached only by a value outside the named kinds.
    return "?";
}

}  // namespace autoplay
