/*
 * Plays scripted input events into SDL's own event queue, so the program can read them like events
 * from real devices. deliver() picks a builder by kind; each builder fills a zeroed SDL_Event,
 * stamps it with the window id given at construction and passes it to push(), the single place
 * that queues events and counts those SDL did not take.
 */
#include "host/desktop/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/Director.h"

namespace desktop {

namespace {

// A cut of `text` of at most `limit` bytes that does not split a UTF-8 character.
std::size_t wholeCharacters(const std::string& text, std::size_t from, std::size_t limit)
{
    // A byte of the form 10xxxxxx continues a character, so the cut moves back to a character's
    // first byte. Twelve three-byte characters with a limit of 31 are cut at 30 bytes, ten whole
    // characters.
    std::size_t end = std::min(text.size(), from + limit);
    while (end > from && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end - from;
}

}  // namespace

SdlInput::SdlInput(std::uint32_t windowId) : m_windowId(windowId)
{
    // SDL counts subsystem starts, so the destructor undoes this one only if it succeeded.
    m_eventsStarted = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

SdlInput::~SdlInput()
{
    if (m_eventsStarted) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void SdlInput::deliver(const autoplay::InputEvent& event)
{
    using Kind = autoplay::InputEvent::Kind;
    switch (event.kind) {
        case Kind::Down: pushMouse(SDL_MOUSEBUTTONDOWN, event.at); break;
        case Kind::Move: pushMouse(SDL_MOUSEMOTION, event.at); break;
        case Kind::Up: pushMouse(SDL_MOUSEBUTTONUP, event.at); break;
        case Kind::Back: pushKey(SDLK_ESCAPE); break;
        case Kind::Delete: pushKey(SDLK_BACKSPACE); break;
        case Kind::Text: pushText(event.text); break;
        case Kind::Background: pushWindow(SDL_WINDOWEVENT_MINIMIZED); break;
        case Kind::Foreground: pushWindow(SDL_WINDOWEVENT_RESTORED); break;
    }
}

void SdlInput::push(SDL_Event& event)
{
    // SDL copies the event, so the caller's local may go; 0 means an event filter dropped it, a
    // negative result an error.
    if (SDL_PushEvent(&event) != 1) ++m_lost;
}

void SdlInput::pushMouse(std::uint32_t type, const engine::Vec2& designPoint)
{
    const engine::Vec2 pixel = engine::Director::instance().convertToUI(designPoint);
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = m_windowId;
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = static_cast<Sint32>(pixel.x);
        event.motion.y = static_cast<Sint32>(pixel.y);
    } else {
        event.button.windowID = m_windowId;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = static_cast<Sint32>(pixel.x);
        event.button.y = static_cast<Sint32>(pixel.y);
    }
    push(event);
}

void SdlInput::pushKey(int key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = m_windowId;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    push(event);
}

void SdlInput::pushText(const std::string& text)
{
    // The enter key finishes a field; everything else arrives as typed text, in pieces that
    // fit SDL's text event.
    std::size_t from = 0;
    while (from < text.size()) {
        if (text[from] == '\n') {
            pushKey(SDLK_RETURN);
            ++from;
            continue;
        }
        const std::size_t line = text.find('\n', from);
        const std::size_t end = line == std::string::npos ? text.size() : line;
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = m_windowId;
        // The substring ends at the next newline but keeps its beginning, so `from` stays a valid
        // index. The byte held back from the buffer stays zero and terminates the text.
        const std::size_t length = wholeCharacters(text.substr(0, end), from, sizeof event.text.text - 1);
        std::memcpy(event.text.text, text.data() + from, length);
        push(event);
        // A long run of stray continuation bytes can give length 0; stepping one byte on then
        // keeps the loop from running forever.
        from += std::max<std::size_t>(length, 1);
    }
}

void SdlInput::pushWindow(std::uint8_t windowEvent)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = m_windowId;
    event.window.event = windowEvent;
    push(event);
}

}  // namespace desktop
