// The phone-binding dialog: its checks before anything is sent, the number typed through the
// keyboard, the binding at the local login server (rewarded once per account), and what a
// failed connect leaves.
#include <gtest/gtest.h>

#include "RewardFixture.h"
#include "core/ScreenHelpers.h"
#include "core/StoredSettings.h"
#include "engine/IMEDispatcher.h"
#include "ui/BindingPhone.h"

namespace {

using Warning = BindingPhone::Warning;

class BindingPhoneTest : public uitest::RewardFixture {
protected:
    BindingPhone* openDialog()
    {
        if (!lobby) openLobby();
        BindingPhone* dialog = BindingPhone::createBindingDialog();
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        lobby->addChild(dialog, 2, HallLayer::kPhoneBinding);
        stepFrames(1);
        return dialog;
    }
    // Taps the input box of `row` and types `text` there.
    void typeInto(BindingPhone* dialog, int row, const std::string& text)
    {
        for (engine::MenuItem* item : itemsUnder(dialog))
            if (item->getTag() == row && dynamic_cast<engine::MenuItemSprite*>(item) &&
                shownFrame(static_cast<engine::MenuItemSprite*>(item)->getNormalImage()) ==
                    frameNamed("shurukuanglin.png"))
                tapNode(item);
        engine::IMEDispatcher::instance().dispatchInsertText(text);
    }
    void confirm(BindingPhone* dialog) { press(dialog, "queren1.png"); }

    sessiontest::Notices notices;
};

TEST_F(BindingPhoneTest, EachRefusedEntryShowsTheOneWarningOfItsRow)
{
    struct Case {
        const char* first;
        const char* second;
        Warning warning;
    };
    const Case cases[] = {
        {"", "", Warning::FirstEmpty},
        {"", "13800138000", Warning::FirstEmpty},
        {"1380013800", "1380013800", Warning::FirstNumber},  // ten digits
        {"13800138000", "", Warning::SecondEmpty},
        // The second entry's length is looked at before the first entry's digits and prefix.
        {"1380013800a", "1380013", Warning::SecondNumber},
        {"12800138000", "12800138000", Warning::FirstNumber},
        {"1380013800a", "1380013800a", Warning::FirstNumber},
        {"14612345678", "14612345678", Warning::FirstNumber},
        {"13800138000", "13900139000", Warning::Mismatch},
        // Longer than a mobile number: it would not fit the request whole.
        {"138001380001", "138001380001", Warning::FirstNumber},
        {"13800138000", "13800138000", Warning::None},
        {"14712345678", "14712345678", Warning::None},
        {"17012345678", "17012345678", Warning::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BindingPhone::checkEntries(c.first, c.second), c.warning) << c.first << " / " << c.second;

    // On screen: one warning at a time, the entries kept, and nothing sent.
    BindingPhone* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->shownWarning(), Warning::None);
    confirm(dialog);
    EXPECT_EQ(dialog->shownWarning(), Warning::FirstEmpty);
    typeInto(dialog, BindingPhone::kFirstInput, "13800138000");
    typeInto(dialog, BindingPhone::kSecondInput, "13900139000");
    confirm(dialog);
    EXPECT_EQ(dialog->shownWarning(), Warning::Mismatch);
    EXPECT_EQ(dialog->firstField()->getString(), "13800138000");
    EXPECT_EQ(dialog->secondField()->getString(), "13900139000");
    EXPECT_FALSE(dialog->isSending());
    EXPECT_TRUE(stored_settings::phone().empty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(BindingPhoneTest, AFieldTakesNoMoreThanANumberHasAndOpensWithTheLastNumberSent)
{
    ASSERT_TRUE(stored_settings::setPhone("15011112222"));
    BindingPhone* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->firstField()->getString(), "15011112222");
    EXPECT_EQ(dialog->secondField()->getString(), "15011112222");

    dialog->firstField()->setString("");
    typeInto(dialog, BindingPhone::kFirstInput, "1380013");
    engine::IMEDispatcher::instance().dispatchInsertText("8000");
    engine::IMEDispatcher::instance().dispatchInsertText("9");  // a twelfth digit
    engine::IMEDispatcher::instance().dispatchInsertText("99");
    EXPECT_EQ(dialog->firstField()->getString(), "13800138000");
    // The return key still closes the keyboard.
    engine::IMEDispatcher::instance().dispatchInsertText("\n");
    EXPECT_FALSE(dialog->firstField()->isAttachedWithIME());
}

TEST_F(BindingPhoneTest, AValidNumberBindsAndRewardsOnceASecondBindingIsRefusedByTheServer)
{
    const std::uint32_t userId = createAndLogIn("binder", 3000);
    std::vector<std::pair<std::uint32_t, std::string>> replies;
    notices.watchPayload<tagBindCellphone>(notice::MSG_UI_BIND_CELLPHONE, [&](const tagBindCellphone& reply) {
        replies.push_back({reply.dwResult, reply.szMessage});
    });

    BindingPhone* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->firstField()->setString("");
    dialog->secondField()->setString("");
    typeInto(dialog, BindingPhone::kFirstInput, "13800138000");
    typeInto(dialog, BindingPhone::kSecondInput, "13800138000");
    confirm(dialog);
    confirm(dialog);  // a second tap while the first binding is on its way
    EXPECT_TRUE(dialog->isSending());
    ASSERT_TRUE(stepUntil([&] { return !replies.empty(); }));
    stepFrames(60);  // a second binding, had one gone out, would be answered by now

    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].first, 0u) << replies[0].second;
    const std::int32_t rewarded = 3000 + economy().phoneBindReward;
    EXPECT_EQ(stored(userId).phone, "13800138000");
    EXPECT_EQ(stored(userId).gold, rewarded);
    EXPECT_EQ(record().lGold, rewarded);
    EXPECT_EQ(stored_settings::phone(), "13800138000");
    // Sent: the dialog shrinks away and stays a hidden child.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->getParent(), lobby);

    // The panel's bind button again: the server refuses, and pays nothing.
    BindingPhone* again = openDialog();
    ASSERT_NE(again, nullptr);
    confirm(again);
    ASSERT_TRUE(stepUntil([&] { return replies.size() == 2; }));
    EXPECT_NE(replies[1].first, 0u);
    EXPECT_EQ(stored(userId).gold, rewarded);
    EXPECT_EQ(record().lGold, rewarded);
}

TEST_F(BindingPhoneTest, AFailedConnectShowsNothingAndConfirmWorksAgain)
{
    createAndLogIn("nolink", 3000);
    pointAtNoServer();
    BindingPhone* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->firstField()->setString("13800138000");
    dialog->secondField()->setString("13800138000");
    confirm(dialog);
    EXPECT_TRUE(dialog->isSending());
    ASSERT_TRUE(stepUntil([&] { return !dialog->isSending(); }));
    stepFrames(45);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->getScale(), 1.0f);
    EXPECT_EQ(dialog->shownWarning(), Warning::None);

    confirm(dialog);
    EXPECT_TRUE(dialog->isSending());
}

TEST_F(BindingPhoneTest, CancelAndCloseShrinkTheDialogAwayAndNothingUnderItIsTouched)
{
    openLobby();
    // The lobby's reward button lies clear of the dialog's frame, under its shade.
    engine::Node* rewardButton = lobby->getChildByTag(HallLayer::kMenuTag)->getChildByTag(HallLayer::kRewardButton);
    for (const char* button : {"quxiao1.png", "cha1.png"}) {
        BindingPhone* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        tapNode(rewardButton);
        EXPECT_EQ(lobby->getChildByTag(HallLayer::kFreeReward), nullptr) << button;
        press(dialog, button);
        stepFrames(kPopInFrames);
        EXPECT_FALSE(dialog->isVisible()) << button;
        EXPECT_EQ(dialog->getParent(), lobby) << button;
        dialog->removeFromParent();
    }
    // Once the dialogs are gone the button under them works.
    tapNode(rewardButton);
    EXPECT_NE(lobby->getChildByTag(HallLayer::kFreeReward), nullptr);
}

}  // namespace
