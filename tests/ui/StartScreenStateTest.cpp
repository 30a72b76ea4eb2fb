// The start screen's dialog states with its back key, and connection failures, with no login
// server listening.
#include <gtest/gtest.h>

#include <cstring>

#include "StartScreenFixture.h"
#include "core/Payloads.h"
#include "core/StoredSettings.h"
#include "engine/LabelTTF.h"
#include "engine/TextFieldTTF.h"
#include "ui/KFDialogBox.h"

namespace {

// Exercises the start screen where no server answers: some answers are posted by hand as
// notifications, and the connects really attempted end in failure. The number of a dialog state is
// also the tag of the node that shows it, so the tests check the state and look up the node with
// the same value. Dialogs and the network prompt are children of the start screen, while the login
// and registration failure prompts are children of the scene. The back key takes them off one at a
// time, and on the bare screen it ends the program.
class StartScreenStateTest : public uitest::StartScreenFixture {
protected:
    void SetUp() override
    {
        // The address has to be changed before the base SetUp creates the start screen, so that
        // nothing there sees another server; TearDown removes the override again.
        pointAtNoServer();
        StartScreenFixture::SetUp();
    }
    // Counts by prompt type rather than by tag, because a tag lookup yields one node at most and
    // would hide a duplicate.
    std::size_t networkPrompts() const
    {
        std::size_t count = 0;
        for (engine::Node* child : start->getChildren())
            if (auto* prompt = dynamic_cast<PromptBox*>(child))
                count += prompt->promptType() == PromptBox::kNetworkFailure;
        return count;
    }
};

TEST_F(StartScreenStateTest, BackKeyOnTheBareScreenEndsTheProgram)
{
    EXPECT_EQ(start->getDialogState(), StartLayer::kBare);
    pressBack();
    EXPECT_TRUE(director().hasEnded());
}

TEST_F(StartScreenStateTest, BackKeyClosesTheTopmostDialog)
{
    // Customer service, then the bare screen again.
    press(start, "lianxikefu1.png");
    EXPECT_EQ(start->getDialogState(), StartLayer::kServiceDialog);
    EXPECT_NE(dynamic_cast<KFDialogBox*>(start->getChildByTag(StartLayer::kServiceDialog)), nullptr);
    pressBack();
    EXPECT_EQ(start->getChildByTag(StartLayer::kServiceDialog), nullptr);
    EXPECT_EQ(start->getDialogState(), StartLayer::kBare);

    // Login dialog, registration over it, its failure prompt; back peels them one by one.
    UserLoginDialog* login = openLoginDialog();
    ASSERT_NE(login, nullptr);
    // The dialog covers quick start: a tap there reaches nothing under the dialog.
    tap(button(start, "kuaisukaishi1.png")->convertToWorldSpaceAR(engine::Vec2()) - engine::Vec2(70, 20));
    // Quick start puts up the waiting layer at once, so its absence shows that the tap did not get
    // through.
    EXPECT_FALSE(waiting());
    press(login, "mianfeizhuce1.png");
    ASSERT_NE(dialog(StartLayer::kRegisterDialog), nullptr);
    tagRegBuffer refusal;
    std::strcpy(refusal.szMessage, "账号已存在");
    // The prompt is looked up right after this call with no frame between, so the handler has to
    // run within the post, while `refusal` is still alive on the stack.
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_REGNFAIL, &refusal);
    auto* prompt = dynamic_cast<PromptBox*>(scene->getChildByTag(StartLayer::kRegisterFailedPrompt));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->promptText(), "账号已存在");

    // Each later row starts where the one before it ended. The closed node is looked for under
    // both parents, since the prompt hangs on the scene and the dialogs on the start screen.
    const struct {
        int stateBefore;
        int stateAfter;
    } peel[] = {{StartLayer::kRegisterFailedPrompt, StartLayer::kRegisterDialog},
                {StartLayer::kRegisterDialog, StartLayer::kLoginDialog},
                {StartLayer::kLoginDialog, StartLayer::kBare}};
    for (const auto& step : peel) {
        EXPECT_EQ(start->getDialogState(), step.stateBefore);
        pressBack();
        EXPECT_EQ(start->getDialogState(), step.stateAfter);
        EXPECT_EQ(start->getChildByTag(step.stateBefore), nullptr);
        EXPECT_EQ(scene->getChildByTag(step.stateBefore), nullptr);
    }
    EXPECT_FALSE(director().hasEnded());

    // A failed login's prompt goes back to the login dialog state.
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_LOGINFAIL);
    EXPECT_EQ(start->getDialogState(), StartLayer::kLoginFailedPrompt);
    prompt = dynamic_cast<PromptBox*>(scene->getChildByTag(StartLayer::kLoginFailedPrompt));
    ASSERT_NE(prompt, nullptr);
    // This notification carries no payload, so the prompt falls back to the general failure text
    // instead of a server's message.
    EXPECT_EQ(prompt->promptText(), PromptBox::getTheCharWithType(PromptBox::kFailure));
    pressBack();
    EXPECT_EQ(scene->getChildByTag(StartLayer::kLoginFailedPrompt), nullptr);
    EXPECT_EQ(start->getDialogState(), StartLayer::kLoginDialog);
    EXPECT_FALSE(director().hasEnded());
}

TEST_F(StartScreenStateTest, BackKeyOnTheRecoveryResultReopensTheLoginDialog)
{
    UserLoginDialog* login = openLoginDialog();
    ASSERT_NE(login, nullptr);
    // No request is sent here, so the state that the recovery button would have set is set by hand
    // before the answer is posted.
    start->setDialogState(StartLayer::kRecoveryResult);
    tagGetPassObj refusal;
    refusal.dwResult = 3;
    std::strcpy(refusal.szMessage, "设备不符");
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_FINDPASS, &refusal);
    UserLoginDialog* result = dialog(StartLayer::kRecoveryResult);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(static_cast<engine::LabelTTF*>(result->getChildByTag(UserLoginDialog::kResultLineTag))->getString(),
              "设备不符");
    stepFrames(1);

    pressBack();
    EXPECT_EQ(dialog(StartLayer::kRecoveryResult), nullptr);
    UserLoginDialog* again = dialog(StartLayer::kLoginDialog);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->dialogType(), DIALOG_LOGIN);
    EXPECT_EQ(again->getZOrder(), 100);
    EXPECT_EQ(start->getDialogState(), StartLayer::kLoginDialog);
    // The old login dialog went when the result came, so exactly one is left: the new one.
    EXPECT_EQ(childrenOfType<UserLoginDialog>(start), 1u);
}

TEST_F(StartScreenStateTest, ConnectionFailureShowsOnePrompt)
{
    // Reported twice before a frame: one prompt.
    engine::NotificationCenter& centre = engine::NotificationCenter::instance();
    centre.postNotification(notice::MSG_UI_ANS_NETWORKSHUT);
    centre.postNotification(notice::MSG_UI_ANS_NETWORKSHUT);
    EXPECT_EQ(networkPrompts(), 0u) << "shown on the next frame";
    // The prompt is due on the first frame; the further two give a second one the chance to
    // appear.
    stepFrames(3);
    EXPECT_EQ(networkPrompts(), 1u);
    EXPECT_EQ(start->netState(), 1);
}

TEST_F(StartScreenStateTest, QuickStartWithNoServerShowsTheConnectionPrompt)
{
    press(start, "kuaisukaishi1.png");
    EXPECT_TRUE(waiting());
    ASSERT_TRUE(stepUntil([&] { return networkPrompts() > 0; }));
    stepFrames(5);
    EXPECT_EQ(networkPrompts(), 1u);
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(EntityMgr::instance()->m_vecUserInfo.empty());
    // The prompt is above everything: nothing else can be pressed, its button ends the program.
    press(start, "zhanghaodenglu1.png");
    // `press` finds the button by its picture even when it is covered, so the missing login dialog
    // means that the tap was swallowed.
    EXPECT_EQ(start->getChildByTag(StartLayer::kLoginDialog), nullptr);
    for (engine::Node* child : start->getChildren())
        if (auto* prompt = dynamic_cast<PromptBox*>(child)) tapNode(itemsUnder(prompt).at(0));
    EXPECT_TRUE(director().hasEnded());
}

// The recovery's connect runs behind the waiting layer like the login's: with no server the
// waiting ends in the connection prompt and nothing is remembered.
TEST_F(StartScreenStateTest, PasswordRecoveryWithNoServerShowsTheConnectionPrompt)
{
    UserLoginDialog* login = openLoginDialog();
    ASSERT_NE(login, nullptr);
    // A name of ten characters gets past the length check, which turns away one of five such as
    // `abcde` without asking anything.
    login->accountField()->setString("forgetful1");
    press(login, "zhaohuimima1.png");
    EXPECT_TRUE(waiting());
    ASSERT_TRUE(stepUntil([&] { return networkPrompts() > 0; }));
    stepFrames(5);
    EXPECT_EQ(networkPrompts(), 1u);
    EXPECT_FALSE(waiting());
    EXPECT_EQ(stored_settings::account(), "");
}

TEST_F(StartScreenStateTest, ConnectionLostWhileWaitingLeavesThePromptReachable)
{
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_SHOW_WAITTING);
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_NETWORKSHUT);
    stepFrames(1);
    ASSERT_EQ(networkPrompts(), 1u);
    // The waiting layer swallows touches, so it has to be gone or the prompt's button could not be
    // tapped.
    EXPECT_FALSE(waiting());
    for (engine::Node* child : start->getChildren())
        if (auto* prompt = dynamic_cast<PromptBox*>(child)) tapNode(itemsUnder(prompt).at(0));
    EXPECT_TRUE(director().hasEnded());
}

TEST_F(StartScreenStateTest, WaitingLayerSwallowsEveryTouchUntilDismissed)
{
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_SHOW_WAITTING);
    ASSERT_TRUE(waiting());
    press(start, "zhanghaodenglu1.png");
    EXPECT_EQ(start->getChildByTag(StartLayer::kLoginDialog), nullptr);
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_DISMASS_WAITTING);
    EXPECT_FALSE(waiting());
    // The same press now works, which shows that the waiting layer, not a missing button, stopped
    // the first one.
    press(start, "zhanghaodenglu1.png");
    EXPECT_NE(start->getChildByTag(StartLayer::kLoginDialog), nullptr);
}

}  // namespace
