// Getting in from the start screen against the local login server: quick start with a new
// guest or the saved account, account login, registration and password recovery.
#include <gtest/gtest.h>

#include <regex>

#include "StartScreenFixture.h"
#include "core/StoredSettings.h"
#include "engine/LabelTTF.h"
#include "engine/TextFieldTTF.h"
#include "msgDispatch/MsgDispatch.h"
#include "server/common/Credentials.h"
#include "tests/session/LocalLoginServer.h"
#include "tests/support/TestAccounts.h"
#include "ui/QMEditBox.h"

namespace {

// Drives the start screen by taps and typed text and checks the outcome on both sides: the
// client's dialog state, prompts and stored settings, and the accounts in a local login server's
// store. A test first sets up the accounts and saved settings it needs, then presses buttons and
// steps frames until a lobby, a prompt or a result dialog appears, because the server's answer
// takes real time. The lobby replaces the scene that held the start screen, so a second round must
// open a new one and assign `start` again.
class StartScreenLoginTest : public uitest::StartScreenFixture {
protected:
    // Writes straight into the server's store, so the client's saved settings stay untouched and a
    // test that needs a saved login sets it separately. The device decides whether recovery is
    // granted: `device-ui-test` is the client's own. A failed ASSERT_NE leaves only this helper,
    // not the calling test.
    void createAccount(const std::string& name, const std::string& password, const std::string& device)
    {
        zipai_server::NewAccount account = supporttest::testAccount(name, password);
        account.faceId = 3;
        account.gender = 1;
        account.deviceId = device;
        account.gold = 5000;
        ASSERT_NE(supporttest::createAccount(server.store(), account), 0u);
    }
    // As the lobby does once it has seen a new account.
    static void lobbyHandledTheRegistration() { EntityMgr::instance()->getMsgDispatch()->setRegistering(false); }

    // The registration button sits on the login dialog, so that one is opened first and stays
    // underneath. EXPECT_NE with an early return is used because ASSERT_NE cannot stand in a
    // function that returns a value; callers check for null.
    UserLoginDialog* openRegistration()
    {
        UserLoginDialog* login = openLoginDialog();
        EXPECT_NE(login, nullptr);
        if (!login) return nullptr;
        press(login, "mianfeizhuce1.png");
        return dialog(StartLayer::kRegisterDialog);
    }

    // Asks to recover `account`'s password from the login dialog; the result dialog, or null.
    UserLoginDialog* recover(const std::string& account)
    {
        UserLoginDialog* login = dialog(StartLayer::kLoginDialog);
        if (!login) return nullptr;
        login->accountField()->setString(account);
        press(login, "zhaohuimima1.png");
        // The state moves to the recovery result as soon as the button is pressed, while the
        // dialog with that tag comes with the server's answer; hence the wait below.
        EXPECT_EQ(start->getDialogState(), StartLayer::kRecoveryResult);
        EXPECT_TRUE(waiting());
        if (!stepUntil([&] { return dialog(StartLayer::kRecoveryResult) != nullptr; })) return nullptr;
        return dialog(StartLayer::kRecoveryResult);
    }

    // Constructed together with the fixture, so it exists before SetUp opens the start screen, and
    // destroyed after TearDown has cleared the entities.
    sessiontest::LocalLoginServer server;
};

TEST_F(StartScreenLoginTest, QuickStartRegistersAGuestThenLogsInWithIt)
{
    press(start, "kuaisukaishi1.png");
    EXPECT_TRUE(waiting());
    ASSERT_TRUE(reachesLobby());
    EXPECT_EQ(notices.count(notice::MSG_UI_ANS_REGSUCC), 1);
    EXPECT_EQ(lobby()->getFromSource(), 0);

    const std::string account = stored_settings::account();
    const std::string password = stored_settings::password();
    std::smatch parts;
    // Three to six letters are followed by one to six digits, and the check below ties the two
    // together. With `abcde`, five letters, at most 6 - (5 - 3) = 4 digits may follow, so a name
    // has nine characters at most.
    ASSERT_TRUE(std::regex_match(account, parts, std::regex("([a-x]{3,6})([0-9]{1,6})"))) << account;
    // Every letter past the third takes one digit away.
    EXPECT_LE(parts[2].length(), 6 - (parts[1].length() - 3)) << account;
    EXPECT_TRUE(std::regex_match(password, std::regex("[a-x]{3}[1-9][0-9]{3}"))) << password;
    const auto guest = server.store().findByName(account);
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->gender, 2);
    EXPECT_GE(guest->faceId, 21);
    EXPECT_LE(guest->faceId, 28);
    EXPECT_EQ(guest->deviceId, "device-ui-test");
    EXPECT_EQ(EntityMgr::instance()->m_vecUserInfo, std::vector<std::string>{account});

    // The second round starts with the registering flag down and the guest's account and password
    // still in the settings.
    lobbyHandledTheRegistration();
    start = openStartScreen();
    press(start, "kuaisukaishi1.png");
    ASSERT_TRUE(reachesLobby());
    EXPECT_EQ(notices.count(notice::MSG_UI_ANS_LOGINFINISH), 1);
    EXPECT_EQ(notices.count(notice::MSG_UI_ANS_REGSUCC), 1) << "no second guest";
    EXPECT_EQ(stored_settings::account(), account);
    EXPECT_EQ(stored_settings::password(), password);
}

TEST_F(StartScreenLoginTest, QuickStartWithOnlyAnAccountSavedRegistersANewGuest)
{
    // The account exists on the server with the client's own device, so the missing saved password
    // is what sends quick start to registration.
    createAccount("oldplayer", "oldpass1", "device-ui-test");
    ASSERT_TRUE(stored_settings::setAccount("oldplayer"));
    press(start, "kuaisukaishi1.png");
    ASSERT_TRUE(reachesLobby());
    EXPECT_EQ(notices.count(notice::MSG_UI_ANS_REGSUCC), 1);
    EXPECT_NE(stored_settings::account(), "oldplayer");
    EXPECT_FALSE(stored_settings::password().empty());
}

TEST_F(StartScreenLoginTest, AccountLoginThroughTheDialog)
{
    createAccount("player01", "secret01", "elsewhere");
    ASSERT_TRUE(stored_settings::setAccount("player01"));
    ASSERT_TRUE(stored_settings::setPassword("secret01"));

    // Prefilled from the saved account, the password shown as stars.
    UserLoginDialog* login = openLoginDialog();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(start->getDialogState(), StartLayer::kLoginDialog);
    EXPECT_EQ(login->accountField()->getString(), "player01");
    // The box keeps two strings: eight stars to show for the eight characters of `secret01`, and
    // the real input behind them.
    EXPECT_EQ(login->passwordBox()->getString(), "********");
    EXPECT_EQ(login->passwordBox()->getInputString(), "secret01");

    // A wrong password: the login-failed prompt, and the back key returns to the dialog.
    typeInto(login, 1, "wrong");
    EXPECT_EQ(login->passwordBox()->getString(), "wrong") << "tapping the box starts it empty";
    press(login, "denglu1.png");
    // The text is readable while it is being typed; once login has been pressed, the five letters
    // show as five stars.
    EXPECT_EQ(login->passwordBox()->getString(), "*****");
    EXPECT_TRUE(waiting());
    // The failure prompt is a child of the scene, not of the start screen, so `dialog` would not
    // find it.
    ASSERT_TRUE(stepUntil([&] { return scene->getChildByTag(StartLayer::kLoginFailedPrompt) != nullptr; }));
    EXPECT_NE(dynamic_cast<PromptBox*>(scene->getChildByTag(StartLayer::kLoginFailedPrompt)), nullptr);
    EXPECT_EQ(start->getDialogState(), StartLayer::kLoginFailedPrompt);
    EXPECT_FALSE(waiting());
    pressBack();
    EXPECT_EQ(scene->getChildByTag(StartLayer::kLoginFailedPrompt), nullptr);
    EXPECT_EQ(start->getDialogState(), StartLayer::kLoginDialog);
    EXPECT_EQ(dialog(StartLayer::kLoginDialog), login);

    typeInto(login, 1, "secret01");
    press(login, "denglu1.png");
    ASSERT_TRUE(reachesLobby());
    EXPECT_EQ(notices.count(notice::MSG_UI_ANS_LOGINFINISH), 1);
    EXPECT_TRUE(EntityMgr::instance()->getLogin()->dialogFlag());
}

TEST_F(StartScreenLoginTest, RegistrationRefusesInvalidInputAndSendsNothing)
{
    UserLoginDialog* registration = openRegistration();
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(start->getDialogState(), StartLayer::kRegisterDialog);
    // A name or password must have 6 to 16 letters or digits. The rows try 5 and 17 characters, an
    // underscore and Chinese characters in the name, then 5 and 17 characters and a hyphen in the
    // password, and last both empty.
    const struct {
        const char* account;
        const char* password;
    } refused[] = {
        {"abcde", "secret12"},     {"abcdefghijklmnopq", "secret12"},
        {"player_1", "secret12"},  {"玩家玩家玩家", "secret12"},
        {"player12", "short"},     {"player12", "abcdefghijklmnopq"},
        {"player12", "pass-word"}, {"", ""},
    };
    for (const auto& input : refused) {
        registration->accountField()->setString(input.account);
        registration->passwordField()->setString(input.password);
        press(registration, "zhuce1.png");
        // The text is the same for each kind of mistake, and no waiting layer comes up, because
        // the check stops the press before a request is made.
        auto* error = dynamic_cast<engine::LabelTTF*>(registration->errorLabel());
        ASSERT_NE(error, nullptr) << input.account << " / " << input.password;
        EXPECT_EQ(error->getString(), uitest::text("t108"));
        EXPECT_EQ(error->getParent(), registration);
        EXPECT_FALSE(waiting());
    }
    // Thirty frames, one second of game time, let a request sent by mistake show itself in the
    // login state or a notification.
    stepFrames(30);
    EXPECT_EQ(EntityMgr::instance()->getMsgDispatch()->loginState(), LOGIN_STATE_NONE);
    EXPECT_EQ(notices.order().size(), 0u);
    EXPECT_FALSE(server.store().findByName("player12"));

    // Spaces are dropped before the check; sixteen characters are still fine.
    const struct {
        const char* account;
        const char* password;
    } accepted[] = {{"ab cd ef", "abcdefghijklmnop"}, {"Player1234567890", "123456"}};
    // These call the check directly instead of pressing the button, so no account is made. `ab cd
    // ef` becomes `abcdef`, the shortest name allowed; `Player1234567890` has the full sixteen
    // characters.
    for (const auto& input : accepted) {
        registration->accountField()->setString(input.account);
        registration->passwordField()->setString(input.password);
        EXPECT_TRUE(registration->checkRegisterInput()) << input.account;
    }
}

TEST_F(StartScreenLoginTest, RegistrationChoosesFaceByGenderAndReachesTheLobby)
{
    // Faces lie in a block of eight that starts at `lowestFace`: 1 to 8 for the male player, 21 to
    // 28 for the female one.
    const struct {
        const char* account;
        bool male;
        int lowestFace;
    } cases[] = {{"manplayer1", true, 1}, {"womanplayer1", false, 21}};
    for (const auto& c : cases) {
        // The first pass ends in a lobby, so the second needs the registering flag cleared and a
        // new start screen.
        lobbyHandledTheRegistration();
        start = openStartScreen();
        UserLoginDialog* registration = openRegistration();
        ASSERT_NE(registration, nullptr);
        // The dialog opens with the female player chosen, so just the male case has to press a
        // gender button.
        if (c.male) press(registration, "nanwanjia2.png");
        EXPECT_EQ(registration->isMale(), c.male);
        EXPECT_NE(button(registration, c.male ? "nanwanjia1.png" : "nvwanjia1.png"), nullptr) << "selected look";
        // Spaces typed into the name are not part of the account.
        typeInto(registration, 0, std::string(c.account).insert(3, " "));
        typeInto(registration, 1, "goodpass1");
        press(registration, "zhuce1.png");
        EXPECT_EQ(registration->errorLabel(), nullptr);
        ASSERT_TRUE(reachesLobby()) << c.account;

        const auto made = server.store().findByName(c.account);
        ASSERT_TRUE(made) << c.account;
        EXPECT_EQ(made->gender, c.male ? 1 : 2);
        EXPECT_GE(made->faceId, c.lowestFace);
        EXPECT_LE(made->faceId, c.lowestFace + 7);
        EXPECT_TRUE(zipai_server::checkCredential(made->credential, zipai_server::digestOf("goodpass1")).matches);
        EXPECT_EQ(stored_settings::account(), c.account);
    }
    EXPECT_EQ(notices.count(notice::MSG_UI_ANS_REGSUCC), 2);
}

TEST_F(StartScreenLoginTest, RegistrationOfATakenNameShowsTheServersText)
{
    createAccount("takenname", "whatever1", "elsewhere");
    UserLoginDialog* registration = openRegistration();
    ASSERT_NE(registration, nullptr);
    typeInto(registration, 0, "takenname");
    typeInto(registration, 1, "goodpass1");
    press(registration, "zhuce1.png");
    ASSERT_TRUE(stepUntil([&] { return scene->getChildByTag(StartLayer::kRegisterFailedPrompt) != nullptr; }));
    auto* prompt = dynamic_cast<PromptBox*>(scene->getChildByTag(StartLayer::kRegisterFailedPrompt));
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(prompt->promptText().empty());
    // The wording belongs to the server, so the test asks only for some text that is not the
    // client's general failure text.
    EXPECT_NE(prompt->promptText(), PromptBox::getTheCharWithType(PromptBox::kFailure));
    EXPECT_EQ(start->getDialogState(), StartLayer::kRegisterFailedPrompt);
    pressBack();
    EXPECT_EQ(start->getDialogState(), StartLayer::kRegisterDialog);
    EXPECT_EQ(dialog(StartLayer::kRegisterDialog), registration);
}

TEST_F(StartScreenLoginTest, PasswordRecoveryFromTheRegisteringDevice)
{
    createAccount("forgetful1", "lostpass1", "device-ui-test");
    UserLoginDialog* login = openLoginDialog();
    ASSERT_NE(login, nullptr);

    // Too short a name: nothing is asked and nothing changes.
    login->accountField()->setString("abcde");
    press(login, "zhaohuimima1.png");
    EXPECT_EQ(start->getDialogState(), StartLayer::kLoginDialog);
    EXPECT_EQ(EntityMgr::instance()->getMsgDispatch()->loginState(), LOGIN_STATE_NONE);

    UserLoginDialog* result = recover("forgetful1");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(stored_settings::account(), "forgetful1");
    EXPECT_EQ(result->dialogType(), DIALOG_FIND_PASSWORD_RESULT);
    EXPECT_EQ(dialog(StartLayer::kLoginDialog), nullptr) << "the result replaces the login dialog";
    EXPECT_FALSE(waiting());

    // The password is taken from the settings, then compared with the dialog's text and the
    // server's credential. It is not compared with `lostpass1`: the three places must agree on
    // whatever value was given.
    const std::string recovered = stored_settings::password();
    ASSERT_FALSE(recovered.empty());
    auto* line = dynamic_cast<engine::LabelTTF*>(result->getChildByTag(UserLoginDialog::kResultLineTag));
    auto* detail = dynamic_cast<engine::LabelTTF*>(result->getChildByTag(UserLoginDialog::kResultDetailTag));
    ASSERT_NE(line, nullptr);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(line->getString(), uitest::text("t125"));
    EXPECT_EQ(detail->getString(), recovered);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_TRUE(zipai_server::checkCredential(server.store().findByName("forgetful1")->credential,
                                              zipai_server::digestOf(recovered))
                    .matches);

    // Back to login: the new dialog holds the recovered account and password, which work.
    press(result, "fanhuideglu1.png");
    EXPECT_EQ(start->getDialogState(), StartLayer::kLoginDialog);
    // Returning builds a new dialog filled from the settings, so login can be pressed without
    // typing; the earlier `login` pointer is no longer valid.
    UserLoginDialog* again = dialog(StartLayer::kLoginDialog);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->passwordBox()->getInputString(), recovered);
    press(again, "denglu1.png");
    ASSERT_TRUE(reachesLobby());
}

TEST_F(StartScreenLoginTest, PasswordRecoveryFromAnotherDeviceShowsTheRefusal)
{
    // The device differs from the client's, so the server refuses, and neither the saved password
    // nor the one on the server may change.
    createAccount("otherphone1", "keepme01", "another-device");
    ASSERT_NE(openLoginDialog(), nullptr);
    UserLoginDialog* result = recover("otherphone1");
    ASSERT_NE(result, nullptr);
    auto* line = dynamic_cast<engine::LabelTTF*>(result->getChildByTag(UserLoginDialog::kResultLineTag));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->getString().empty());
    EXPECT_NE(line->getString(), uitest::text("t125"));
    // The detail line exists in a refusal too but is hidden, since there is no password to show.
    EXPECT_FALSE(result->getChildByTag(UserLoginDialog::kResultDetailTag)->isVisible());
    EXPECT_TRUE(stored_settings::password().empty());
    EXPECT_TRUE(zipai_server::checkCredential(server.store().findByName("otherphone1")->credential,
                                              zipai_server::digestOf("keepme01"))
                    .matches);
}

}  // namespace
