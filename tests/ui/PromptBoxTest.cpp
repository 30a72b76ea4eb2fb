// The prompt boxes and the customer-service dialog: what each button does, and that nothing
// under an open box reacts.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/StoredSettings.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "msgDispatch/MsgDispatch.h"
#include "tests/net/Loopback.h"
#include "ui/HallLayer.h"
#include "ui/KFDialogBox.h"
#include "ui/MatchError.h"
#include "ui/PromptBox.h"

namespace {

// Gathers the cbConfirm value of every leave-game notification in order of arrival. The payload is
// cast without a check, so whoever posts this notice must send a tagSigOutObj.
class LeaveGameObserver : public engine::Ref {
public:
    LeaveGameObserver()
    {
        engine::NotificationCenter::instance().addObserver(
            this, [this](engine::Ref* payload) { answers.push_back(static_cast<tagSigOutObj*>(payload)->cbConfirm); },
            notice::MSG_UI_ANS_LEAVE_GAME);
    }
    // The registered callback captures this, so the registration must end with the object; a later
    // post would otherwise write into a destroyed vector.
    ~LeaveGameObserver() override { engine::NotificationCenter::instance().removeAllObservers(this); }
    std::vector<int> answers;
};

class PromptBoxTest : public uitest::UiFixture {
protected:
    // Returns the box already in the scene at depth 2, above the depth 1 that screenButtonUnder
    // uses. A null box is reported with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    PromptBox* open(int type)
    {
        const engine::Size window = director().getWinSize();
        PromptBox* box = PromptBox::PromptBoxWith(engine::Vec2(window.width / 2, window.height / 2), type);
        EXPECT_NE(box, nullptr);
        if (box) scene->addChild(box, 2);
        return box;
    }
    // A screen button under the box, right where the box's first button lies.
    engine::MenuItem* screenButtonUnder(engine::MenuItem* boxButton, int* presses)
    {
        auto* item = engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName("kuang.png"), nullptr,
                                                    [presses](engine::Ref*) { ++*presses; });
        engine::Menu* menu = engine::Menu::create({item});
        // With the menu at the origin, the item's own position can be given directly in world
        // coordinates, which is what the next line computes.
        menu->setPosition(0, 0);
        item->setPosition(boxButton->convertToWorldSpaceAR(engine::Vec2()));
        scene->addChild(menu, 1);
        return item;
    }
};

}  // namespace

TEST_F(PromptBoxTest, EachTypeShowsItsTextAndButtons)
{
    const struct {
        int type;
        const char* key;
        std::size_t buttons;
    } cases[] = {{PromptBox::kFailure, "t24", 1},
                 {PromptBox::kNetworkFailure, "t26", 1},
                 {PromptBox::kGameConnectionLost, "t41", 1},
                 {PromptBox::kLeaveGame, "t67", 2}};
    for (const auto& c : cases) {
        PromptBox* box = open(c.type);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->promptText().empty());
        EXPECT_EQ(box->promptText(), PromptBox::getTheCharWithType(c.type));
        EXPECT_EQ(itemsUnder(box).size(), c.buttons) << c.type;
        // Only the failure box has a label under kMessageTag; that label is how an opener puts in
        // its own text.
        EXPECT_EQ(box->getChildByTag(PromptBox::kMessageTag) != nullptr, c.type == PromptBox::kFailure);
        box->removeFromParent();
    }
    // Type 5 stands for a type without a box: the factory returns null and the text lookup an
    // empty string.
    EXPECT_EQ(PromptBox::PromptBoxWith(engine::Vec2(), 5), nullptr);
    EXPECT_EQ(PromptBox::getTheCharWithType(5), "");
}

TEST_F(PromptBoxTest, FailureBoxShowsItsOpenersTextAndClosesWithAClick)
{
    // The click is counted only with sound on, so the stored setting must be in place before the
    // tap; the service dialog's test checks the silent case.
    ASSERT_TRUE(stored_settings::setSoundOn(true));
    PromptBox* box = open(PromptBox::kFailure);
    auto* message = dynamic_cast<engine::LabelTTF*>(box->getChildByTag(PromptBox::kMessageTag));
    ASSERT_NE(message, nullptr);
    // Replacing the label's text must change promptText too, so it reports what is shown and not
    // the default text of the type.
    message->setString("密码错误");
    EXPECT_EQ(box->promptText(), "密码错误");

    tapNode(itemsUnder(box).at(0));
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_EQ(buttonClicks(), 1u);
    stepFrames(2);  // the box was kept alive through its own callback only
}

TEST_F(PromptBoxTest, NetworkFailureBoxEndsTheProgram)
{
    PromptBox* box = open(PromptBox::kNetworkFailure);
    tapNode(itemsUnder(box).at(0));
    // The director records the end instead of stopping the process, so the test can still check
    // it.
    EXPECT_TRUE(director().hasEnded());
}

TEST_F(PromptBoxTest, LostGameConnectionBoxGoesBackToANewLobby)
{
    PromptBox* box = open(PromptBox::kGameConnectionLost);
    // Start from the game state, so that LOGIN_STATE_NONE afterwards proves the button reset it.
    EntityMgr::instance()->getMsgDispatch()->setLoginState(LOGIN_STATE_GAME);
    tapNode(itemsUnder(box).at(0));
    EXPECT_EQ(EntityMgr::instance()->getMsgDispatch()->loginState(), LOGIN_STATE_NONE);
    // The lobby's scene is looked for only after a frame has run.
    stepFrames(1);
    engine::Scene* running = director().getRunningScene();
    ASSERT_NE(running, scene);
    ASSERT_EQ(running->getChildrenCount(), 1u);
    auto* hall = dynamic_cast<HallLayer*>(running->getChildren()[0]);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->getFromSource(), 0);
}

TEST_F(PromptBoxTest, LeaveGameBoxPostsTheAnswerAndCloses)
{
    LeaveGameObserver observer;
    // The same number is the button's index and the expected cbConfirm: item 0 posts 0 and item 1
    // posts 1, which gives {0, 1} in the observer.
    for (int answer : {0, 1}) {
        PromptBox* box = open(PromptBox::kLeaveGame);
        // Cancel comes first, confirm second.
        tapNode(itemsUnder(box).at(answer));
        EXPECT_EQ(box->getParent(), nullptr);
        stepFrames(1);
    }
    EXPECT_EQ(observer.answers, (std::vector<int>{0, 1}));
}

TEST_F(PromptBoxTest, NothingUnderAnOpenBoxReacts)
{
    for (int type : {PromptBox::kFailure, PromptBox::kLeaveGame}) {
        PromptBox* box = open(type);
        int presses = 0;
        // The screen button shares its spot with the box's first button, so a touch there that got
        // past the box would raise presses.
        engine::MenuItem* under = screenButtonUnder(itemsUnder(box).at(0), &presses);
        // Off the box's buttons: neither the box nor the screen reacts.
        tap(engine::Vec2(5, 5));
        tap(engine::Vec2(427, 240));
        EXPECT_EQ(box->getParent(), scene);
        EXPECT_EQ(presses, 0);
        // A touch that begins off the buttons and ends on one presses nothing.
        touchBegan(engine::Vec2(5, 5));
        touchEnded(itemsUnder(box).at(0)->convertToWorldSpaceAR(engine::Vec2()));
        EXPECT_EQ(box->getParent(), scene);
        EXPECT_EQ(presses, 0);

        // The tap that follows is the control: one press at the same spot shows that the zeros
        // above came from the box and not from a misplaced button.
        box->removeFromParent();
        tapNode(under);
        EXPECT_EQ(presses, 1) << "the screen button works once the box is gone";
        // Take the whole menu away, or the first round's button would still lie under the second
        // round's box.
        under->getParent()->removeFromParent();
    }
}

TEST_F(PromptBoxTest, ServiceDialogBlocksTheScreenUntilClosed)
{
    ASSERT_TRUE(stored_settings::setSoundOn(false));
    KFDialogBox* dialog = KFDialogBox::create();
    ASSERT_NE(dialog, nullptr);
    // The buttons are collected while the dialog has no parent yet, so that the screen button can
    // be placed by them and added to the scene first.
    const std::vector<engine::MenuItem*> buttons = itemsUnder(dialog);
    ASSERT_EQ(buttons.size(), 2u);
    // The screen is there first, as the start screen is under its dialog.
    int presses = 0;
    engine::MenuItem* under = screenButtonUnder(buttons[0], &presses);
    scene->addChild(dialog, 2);
    tapNode(under);
    tap(engine::Vec2(5, 5));
    EXPECT_EQ(presses, 0);

    tapNode(buttons[1]);  // the corner close button
    EXPECT_EQ(buttonClicks(), 0u);
    // Closing takes some frames, so visibility is checked only after they have run.
    stepFrames(20);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->getParent(), scene) << "closing hides; the next opening removes it";
    // The hidden dialog is still a child of the scene, yet it must no longer hold back touches.
    tapNode(under);
    EXPECT_EQ(presses, 1);
}

namespace {

// Reads the four bytes at offset 36 as a little-endian number: 02 00 00 00 gives 2. Nothing is
// checked here, so the caller must first make sure that the payload has 40 bytes.
std::uint32_t queueAnswer(const wire::PeerPacket& packet)
{
    const std::uint8_t* at = packet.payload.data() + 36;
    // The top byte is made unsigned before the shift, since a value of 128 or more shifted by 24
    // does not fit a signed int.
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

}  // namespace

TEST_F(PromptBoxTest, MatchQuestionSendsEachAnswerToTheGameServer)
{
    nettest::Listener listener;
    MsgDispatch& dispatch = *EntityMgr::instance()->getMsgDispatch();
    // The connection can succeed before accept is called, because the listening socket queues it;
    // one thread can therefore play both ends.
    ASSERT_EQ(dispatch.gameSock().connectGameServer("127.0.0.1", listener.port()), 1);
    dispatch.setLoginState(LOGIN_STATE_GAME);
    nettest::Peer server(listener.accept());

    int presses = 0;
    auto* tableButton = engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName("cha1.png"), nullptr,
                                                       [&presses](engine::Ref*) { ++presses; });
    engine::Menu* table = engine::Menu::create({tableButton});
    table->setPosition(0, 0);
    tableButton->setPosition(30, 30);
    scene->addChild(table);

    // Cancel comes first and answers 1; confirm answers 2.
    for (std::uint32_t answer : {1u, 2u}) {
        MatchError* question = MatchError::MatchErrorWith();
        ASSERT_NE(question, nullptr);
        scene->addChild(question, 101);
        // Unlike a prompt box, the question lets touches through to the table, so this tap must
        // count although the question lies above it.
        tapNode(tableButton);
        // Answers start at 1 and buttons at 0: answer 1 taps item 0, answer 2 taps item 1.
        tapNode(itemsUnder(question).at(answer - 1));
        EXPECT_EQ(question->getParent(), nullptr);
        const std::vector<wire::PeerPacket> packets = server.receive(1);
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].command.wMainCmdID, 2);
        EXPECT_EQ(packets[0].command.wSubCmdID, 401);
        // An ASSERT, because queueAnswer reads bytes 36 to 39 without a check of its own.
        ASSERT_EQ(packets[0].payload.size(), 40u);
        EXPECT_EQ(queueAnswer(packets[0]), answer);
        stepFrames(1);
    }
    EXPECT_EQ(presses, 2) << "the table under the question stays usable";
}
