/*
 * Checks how typed text travels from the input-method dispatcher into a text field. The dispatcher
 * passes input to the one attached field, which asks its delegate before it changes, and tells
 * every input-method delegate about the keyboard. The tests play the typing, a delegate that can
 * refuse each step and a watcher that notes keyboard events in order. The dispatcher outlives each
 * test, so no field or handler may stay attached to it. Text is UTF-8, and counting and deleting
 * go by whole characters.
 */
#include "SceneFixture.h"

#include "engine/IMEDispatcher.h"
#include "engine/TextFieldTTF.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Returning true from these callbacks means "refuse", so with its first settings this delegate
// allows everything.
struct Refuser : TextFieldDelegate {
    bool refuseAttach = false;
    bool refuseDetach = false;
    std::string refusedCharacters;  // insertions containing any of these are refused
    bool refuseDelete = false;
    std::vector<std::string> inserted, deleted;

    bool onTextFieldAttachWithIME(TextFieldTTF*) override { return refuseAttach; }
    bool onTextFieldDetachWithIME(TextFieldTTF*) override { return refuseDetach; }
    bool onTextFieldInsertText(TextFieldTTF*, const std::string& text) override
    {
        // Noted before the decision, so refused insertions are in the list too.
        inserted.push_back(text);
        return text.find_first_of(refusedCharacters) != std::string::npos;
    }
    bool onTextFieldDeleteBackward(TextFieldTTF*, const std::string& character) override
    {
        deleted.push_back(character);
        return refuseDelete;
    }
};

// Records the keyboard notifications every input-method delegate receives.
struct KeyboardWatcher : IMEDelegate {
    std::vector<std::string> events;
    // Where the keyboard will be once it has finished moving, taken from the latest "will"
    // notification.
    Rect lastEnd;
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override
    {
        events.push_back("willShow"), lastEnd = info.end;
    }
    void keyboardDidShow(IMEKeyboardNotificationInfo&) override { events.push_back("didShow"); }
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override
    {
        events.push_back("willHide"), lastEnd = info.end;
    }
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override { events.push_back("didHide"); }
};

class TextFieldTest : public enginetest::SceneFixture {
protected:
    void SetUp() override
    {
        // The base class comes first because the field is added to its scene below.
        SceneFixture::SetUp();
        field = TextFieldTTF::textFieldWithPlaceHolder("账号", "HelveticaNeue-Bold", 24);
        field->setColorSpaceHolder(Color3B(220, 220, 220));
        field->setColor(Color3B(10, 10, 10));
        field->setDelegate(&delegate);
        scene->addChild(field);
    }
    void TearDown() override
    {
        // The delegate is taken off before detaching, as one still set to refuse would keep the
        // field attached. Both happen before the scene is torn down.
        field->setDelegate(nullptr);
        field->detachWithIME();
        SceneFixture::TearDown();
    }
    IMEDispatcher& ime = IMEDispatcher::instance();
    TextFieldTTF* field = nullptr;
    Refuser delegate;
};

TEST_F(TextFieldTest, AttachTypeDeleteAndDetachThroughTheDispatcher)
{
    // Creating the watcher is enough for it to be notified; it is never attached and takes no
    // text.
    KeyboardWatcher watcher;
    EXPECT_TRUE(field->isShowingPlaceHolder());
    EXPECT_EQ(field->shownText(), "账号");
    // The placeholder has its own colour; the field's colour returns with the first typed text, as
    // checked further down.
    EXPECT_EQ(field->getColor(), Color3B(220, 220, 220));

    ime.dispatchInsertText("lost");  // nobody attached: goes nowhere
    EXPECT_EQ(field->getString(), "");

    ASSERT_TRUE(field->attachWithIME());
    EXPECT_EQ(ime.attachedDelegate(), field);
    EXPECT_EQ((std::vector<std::string>{"willShow", "didShow"}), watcher.events);
    EXPECT_EQ(watcher.lastEnd.getMinY(), 0) << "the keyboard rises over the bottom of the frame";
    EXPECT_GT(watcher.lastEnd.size.height, 0);

    ime.dispatchInsertText("ab");
    ime.dispatchInsertText("中");
    EXPECT_EQ(field->getString(), "ab中");
    // Three characters in five bytes: two of one byte and one of three.
    EXPECT_EQ(field->getCharCount(), 3u);
    EXPECT_EQ(field->getColor(), Color3B(10, 10, 10));
    ime.dispatchDeleteBackward();
    EXPECT_EQ(field->getString(), "ab");
    // The delegate is handed the whole character, not its last byte.
    EXPECT_EQ(delegate.deleted, std::vector<std::string>{"中"});

    // Text before the line break is kept, the break itself is not, and the field detaches.
    ime.dispatchInsertText("c\n");  // the return key ends the input
    EXPECT_EQ(field->getString(), "abc");
    EXPECT_EQ(ime.attachedDelegate(), nullptr);
    EXPECT_EQ((std::vector<std::string>{"willShow", "didShow", "willHide", "didHide"}), watcher.events);
}

TEST_F(TextFieldTest, RefusingDelegateKeepsTheFieldAsItWas)
{
    delegate.refuseAttach = true;
    EXPECT_FALSE(field->attachWithIME());
    EXPECT_FALSE(ime.isKeyboardShown());

    delegate.refuseAttach = false;
    delegate.refusedCharacters = "!";
    ASSERT_TRUE(field->attachWithIME());
    ime.dispatchInsertText("ok");
    // One refused character drops the whole insertion, so "no" does not arrive either.
    ime.dispatchInsertText("no!");
    EXPECT_EQ(field->getString(), "ok");

    delegate.refuseDelete = true;
    ime.dispatchDeleteBackward();
    EXPECT_EQ(field->getString(), "ok");

    delegate.refuseDetach = true;
    // The refusal leaves the field attached, and the same call succeeds once the delegate gives
    // way.
    EXPECT_FALSE(field->detachWithIME());
    EXPECT_EQ(ime.attachedDelegate(), field);
    delegate.refuseDetach = false;
    EXPECT_TRUE(field->detachWithIME());
    EXPECT_FALSE(ime.isKeyboardShown());
}

TEST_F(TextFieldTest, PasswordModeShowsOneDotPerCharacterAndKeepsTheText)
{
    field->setSecureTextEntry(true);
    field->setString("pa中");
    EXPECT_EQ(field->getString(), "pa中");
    // Each dot is three bytes long. The text has five bytes but three characters, so three dots
    // are shown.
    EXPECT_EQ(field->shownText(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    field->setString("");
    // An empty field shows its placeholder as readable text even in password mode.
    EXPECT_EQ(field->shownText(), "账号");
}

TEST_F(TextFieldTest, AnotherFieldTakesTheKeyboardAndADeadFieldLetsGo)
{
    TextFieldTTF* second = TextFieldTTF::textFieldWithPlaceHolder("密码", "HelveticaNeue-Bold", 24);
    // This field is not in the scene, so the extra reference alone decides, together with the
    // pool, how long it lives.
    second->retain();
    ASSERT_TRUE(field->attachWithIME());
    // Attaching the second field detaches the first without a call from the test.
    ASSERT_TRUE(second->attachWithIME());
    EXPECT_EQ(ime.attachedDelegate(), second);
    EXPECT_TRUE(ime.isKeyboardShown()) << "switching fields keeps the keyboard up";
    ime.dispatchInsertText("x");
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(second->getString(), "x");

    // Gives up the test's own reference; the pool's is the last one, so the drain destroys the
    // field. The first field survives because the scene holds it.
    second->release();
    AutoreleasePool::current().drain();  // destroyed while attached
    EXPECT_EQ(ime.attachedDelegate(), nullptr);
    EXPECT_FALSE(ime.isKeyboardShown());
    ime.dispatchInsertText("y");  // nowhere to go, no crash
}

TEST_F(TextFieldTest, HostKeyboardHandlerReplacesThePlayedKeyboard)
{
    std::vector<bool> requests;
    ime.setKeyboardHandler([&](bool open) { requests.push_back(open); });
    KeyboardWatcher watcher;
    field->attachWithIME();
    field->detachWithIME();
    // The handler refers to a local vector and the dispatcher outlives the test, so it has to go
    // before the vector does.
    ime.setKeyboardHandler(nullptr);
    // True asks the host to open the keyboard, false to close it.
    EXPECT_EQ(requests, (std::vector<bool>{true, false}));
    EXPECT_TRUE(watcher.events.empty()) << "the host sends its own notifications";
}

}  // namespace
