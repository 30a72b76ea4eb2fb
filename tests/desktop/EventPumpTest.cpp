/*
 * Feeds hand-built SDL events to the pump and checks what comes out: touches, back-key presses,
 * text for the attached field, and the host events returned by handle. The fixture registers its
 * watchers with the shared director and then builds the pump on that director. The pump remembers
 * things between events, such as a finger being down or the window being in the background, so the
 * order of events within a test matters.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/BackKeyDispatcher.h"
#include "engine/Director.h"
#include "engine/IMEDispatcher.h"
#include "engine/Scene.h"
#include "engine/TextFieldTTF.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"
#include "host/desktop/EventPump.h"

using desktop::EventPump;
using desktop::HostEvent;

namespace {

// Phase and position are copied out during the callback, so later changes to the same touch object
// cannot alter what was seen.
struct SeenTouch {
    std::string phase;
    engine::Vec2 location;
};

class FingerWatcher : public engine::TouchHandler {
public:
    // The comma expression records the touch first and then returns true.
    bool onTouchBegan(engine::Touch* touch) override { return note("began", touch), true; }
    void onTouchMoved(engine::Touch* touch) override { note("moved", touch); }
    void onTouchEnded(engine::Touch* touch) override { note("ended", touch); }
    void onTouchCancelled(engine::Touch* touch) override { note("cancelled", touch); }
    std::vector<SeenTouch> seen;

private:
    void note(const char* phase, engine::Touch* touch) { seen.push_back({phase, touch->getLocation()}); }
};

class BackWatcher : public engine::BackKeyHandler {
public:
    void keyBackClicked() override { ++presses; }
    int presses = 0;
};

// Positions are in window pixels counted from the top left corner, as SDL reports them, not in
// design points.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event mouseMotion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// SDL sets the repeat flag on the further key-down events that it sends while a key is held.
SDL_Event keyDown(SDL_Keycode key, bool repeat = false)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

SDL_Event textInput(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // SDL's text buffer is a fixed array: longer text is cut to fit, and the result is always
    // terminated.
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    return event;
}

SDL_Event windowEvent(Uint8 what)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

// A window twice the design frame, as on a 1708 × 960 screen.
class EventPumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Text input in SDL belongs to the video subsystem. Subsystem inits are counted, so this
        // one is paired with the quit in TearDown.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        director.setDesignResolutionSize(854, 480, engine::ResolutionPolicy::ExactFit);
        director.setFrameSize(1708, 960);
        director.getTouchDispatcher().addTargetedHandler(&fingers, 0, true);
        director.getBackKeyDispatcher().addHandler(&back);
        pump = std::make_unique<EventPump>(director, engine::IMEDispatcher::instance());
    }
    void TearDown() override
    {
        // The pump goes first because it was built on the director. The director outlives the test
        // while the two watchers do not, so they have to be removed before the fixture is
        // destroyed.
        pump.reset();
        director.getTouchDispatcher().removeHandler(&fingers);
        director.getBackKeyDispatcher().removeHandler(&back);
        director.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    engine::Director& director = engine::Director::instance();
    FingerWatcher fingers;
    BackWatcher back;
    std::unique_ptr<EventPump> pump;
};

}  // namespace

TEST_F(EventPumpTest, MouseIsOneFingerInDesignPoints)
{
    pump->handle(mouseMotion(10, 10));  // hovering: no finger
    // Design points are half the window pixels, with y counted up from the bottom. Pixel (0, 960)
    // is therefore (0, 0), (854, 480) is (427, 240), and (1708, 0) is (854, 480).
    pump->handle(mouseButton(SDL_MOUSEBUTTONDOWN, 0, 960));
    pump->handle(mouseMotion(854, 480));
    pump->handle(mouseMotion(1708, 0));
    pump->handle(mouseButton(SDL_MOUSEBUTTONUP, 1708, 0));
    pump->handle(mouseMotion(5, 5));  // released: no finger again

    // Six events give four touches, as the motions before the press and after the release are
    // dropped. The ASSERT also keeps the loop below inside the four expected rows.
    ASSERT_EQ(fingers.seen.size(), 4u);
    const struct {
        const char* phase;
        float x, y;
    } expected[] = {{"began", 0, 0}, {"moved", 427, 240}, {"moved", 854, 480}, {"ended", 854, 480}};
    for (std::size_t i = 0; i < fingers.seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fingers.seen[i].phase, expected[i].phase);
        EXPECT_FLOAT_EQ(fingers.seen[i].location.x, expected[i].x);
        EXPECT_FLOAT_EQ(fingers.seen[i].location.y, expected[i].y);
    }
}

TEST_F(EventPumpTest, OtherButtonsAreNoFingerAndLostFocusCancelsTheDrag)
{
    pump->handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_RIGHT));
    pump->handle(mouseButton(SDL_MOUSEBUTTONUP, 100, 100, SDL_BUTTON_RIGHT));
    EXPECT_TRUE(fingers.seen.empty());

    pump->handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    // The button may be released over another window after this, so the drag is ended at once, as
    // cancelled and not as ended.
    EXPECT_EQ(pump->handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)), HostEvent::None);
    // Losing focus alone does not count as background; being minimized or hidden does.
    EXPECT_FALSE(pump->isInBackground());
    ASSERT_EQ(fingers.seen.size(), 2u);
    EXPECT_EQ(fingers.seen[1].phase, "cancelled");
    pump->handle(mouseButton(SDL_MOUSEBUTTONUP, 100, 100));
    EXPECT_EQ(fingers.seen.size(), 2u) << "the cancelled finger has no release";
}

TEST_F(EventPumpTest, EscapeIsTheBackKeyOncePerPress)
{
    pump->handle(keyDown(SDLK_ESCAPE));
    // A held key must not go back several times, so the repeat is ignored. Backspace is an editing
    // key and does not count either.
    pump->handle(keyDown(SDLK_ESCAPE, true));
    pump->handle(keyDown(SDLK_BACKSPACE));
    EXPECT_EQ(back.presses, 1);
}

TEST_F(EventPumpTest, TypingGoesToTheAttachedFieldOnly)
{
    engine::Scene* scene = engine::Scene::create();
    director.runWithScene(scene);
    engine::TextFieldTTF* field = engine::TextFieldTTF::textFieldWithPlaceHolder("账号", "HelveticaNeue-Bold", 20);
    ASSERT_NE(field, nullptr);
    scene->addChild(field);

    EXPECT_FALSE(SDL_IsTextInputActive()) << "no field, no text input";
    // Text that arrives with no field attached is dropped, not saved up: it does not appear in the
    // field after the attach below.
    pump->handle(textInput("lost"));
    EXPECT_EQ(field->getString(), "");

    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(SDL_IsTextInputActive());
    pump->handle(textInput("ab"));
    pump->handle(textInput("字牌"));
    // Backspace removes a whole character and not a byte. The last one takes three bytes in UTF-8,
    // and cutting only one would leave a broken string.
    pump->handle(keyDown(SDLK_BACKSPACE));
    EXPECT_EQ(field->getString(), "ab字");
    // Return detaches the field, which also turns SDL text input off, so the "c" sent afterwards
    // changes nothing.
    pump->handle(keyDown(SDLK_RETURN));
    EXPECT_FALSE(field->isAttachedWithIME()) << "Enter finishes the field";
    EXPECT_FALSE(SDL_IsTextInputActive());
    pump->handle(textInput("c"));
    EXPECT_EQ(field->getString(), "ab字");
}

TEST_F(EventPumpTest, WindowEventsBecomeHostEventsOnce)
{
    // All steps go through one pump, so each expected value depends on the rows before it.
    // Minimizing enters the background once; the hide and the focus loss that follow report
    // nothing. Restoring leaves it once, so the show after it is silent, while a later hide and
    // show on their own report both changes again. Rows that give only a type set the first member
    // of the SDL_Event union.
    const struct {
        SDL_Event event;
        HostEvent expected;
    } steps[] = {
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), HostEvent::None},  // already in front
        // Another window clicked: the table stays in sight, frames and all.
        {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), HostEvent::None},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), HostEvent::None},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), HostEvent::EnteredBackground},
        {windowEvent(SDL_WINDOWEVENT_HIDDEN), HostEvent::None},  // minimising hid it too
        {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), HostEvent::None},
        {windowEvent(SDL_WINDOWEVENT_RESTORED), HostEvent::WillEnterForeground},
        {windowEvent(SDL_WINDOWEVENT_SHOWN), HostEvent::None},
        {windowEvent(SDL_WINDOWEVENT_HIDDEN), HostEvent::EnteredBackground},
        {windowEvent(SDL_WINDOWEVENT_SHOWN), HostEvent::WillEnterForeground},
        {windowEvent(SDL_WINDOWEVENT_MAXIMIZED), HostEvent::None},
        {windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), HostEvent::Resized},
        {windowEvent(SDL_WINDOWEVENT_CLOSE), HostEvent::Quit},
        {SDL_Event{SDL_RENDER_TARGETS_RESET}, HostEvent::SurfaceLost},
        {SDL_Event{SDL_RENDER_DEVICE_RESET}, HostEvent::SurfaceLost},
        {SDL_Event{SDL_QUIT}, HostEvent::Quit},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        // Adds the row index to a failure message, since several rows send the same event with
        // different expected results.
        SCOPED_TRACE(i);
        EXPECT_EQ(pump->handle(steps[i].event), steps[i].expected);
    }
}
