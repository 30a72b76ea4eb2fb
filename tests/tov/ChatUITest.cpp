// The chat panel on a bare table, placed where the table places it: one phrase a touch, the
// five-second refusal with its notice, touches between rows and outside the panel.

#include "core/Notifications.h"
#include "core/Payloads.h"
#include "engine/Touch.h"
#include "tests/session/SessionFixture.h"
#include "tests/tov/EndViewFixture.h"
#include "tov/ChatUI.h"
#include "tov/TablePictures.h"
#include "tov/VoiceIcon.h"

namespace tovtest {
namespace {

using engine::Vec2;

class ChatUITest : public EndViewFixture {
protected:
    void SetUp() override
    {
        EndViewFixture::SetUp();
        chat = ChatUI::create();
        ASSERT_NE(chat, nullptr);
        chat->setPosition(0.5f * 854, 0.55f * 480);
        chat->setVisible(false);
        m_pScene->addChild(chat, 7);
        posts.watchPayload<tagExpressObj>(notice::MSG_UI_ANS_EXPRESSION, [this](const tagExpressObj& expression) {
            EXPECT_EQ(expression.nKind, tagExpressObj::kPhrase);
            picked.push_back(expression.nIndex);
        });
    }
    void open()
    {
        chat->actionIn();
        stepSeconds(ChatUI::kSlideSeconds);
    }
    // The window height of row `row`'s centre (row 0 at the bottom).
    float rowY(int row) const { return chat->panelBox().getMinY() + 45.0f * (row + 1); }

    ChatUI* chat = nullptr;
    sessiontest::Notices posts;
    std::vector<int> picked;
};

TEST_F(ChatUITest, SixPhrasesStandInRowsWithPhraseZeroOnTop)
{
    EXPECT_EQ(chat->panelBox(), engine::Rect(267, 114, 320, 300));
    for (int row = 0; row < ChatUI::kPhrases; ++row) {
        const VoiceIcon* label = chat->rowLabel(row);
        // The longest phrase keeps clear of the panel's carved border.
        const float width = label->getContentSize().width;
        EXPECT_GE((chat->panelBox().size.width - width) / 2, 24.0f) << label->getString();
        EXPECT_EQ(label->getPhraseNumber(), 5 - row);
        EXPECT_EQ(label->getString(), table_picture::text(("t" + std::to_string(185 - row)).c_str()));
        EXPECT_EQ(label->getFontName(), "TrebuchetMS-Bold");
        EXPECT_EQ(label->getPosition(), Vec2(160, 45.0f * (row + 1)));
    }
    EXPECT_EQ(showing(chat->background(), "chat_voicegrid.png").size(), 5u);
}

TEST_F(ChatUITest, ATouchedPhraseIsPostedOnceAndClosesThePanel)
{
    open();
    EXPECT_TRUE(chat->isVisible());
    EXPECT_EQ(chat->background()->getScaleY(), 1);
    tap(Vec2(427, rowY(2)));
    EXPECT_EQ(picked, std::vector<int>{3});
    EXPECT_TRUE(chat->isCoolingDown());
    stepSeconds(ChatUI::kSlideSeconds);
    EXPECT_FALSE(chat->isVisible());
    // Where two rows' hit boxes meet, one touch still sends one phrase: the nearer row's.
    stepSeconds(ChatUI::kCooldownSeconds);
    EXPECT_FALSE(chat->isCoolingDown());
    open();
    tap(Vec2(427, rowY(4) + 20));
    EXPECT_EQ(picked, (std::vector<int>{3, 1}));
}

TEST_F(ChatUITest, ASecondPickWithinFiveSecondsIsRefusedWithANotice)
{
    open();
    tap(Vec2(427, rowY(0)));
    ASSERT_EQ(picked, std::vector<int>{5});
    stepSeconds(1);
    open();
    tap(Vec2(427, rowY(5)));
    EXPECT_EQ(picked, std::vector<int>{5});
    engine::Node* text = m_pScene->getChildByTag(ChatUI::kBusyTextTag);
    engine::Node* box = m_pScene->getChildByTag(ChatUI::kBusyBoxTag);
    ASSERT_TRUE(text && box);
    EXPECT_EQ(static_cast<engine::LabelTTF*>(text)->getString(), table_picture::text("t190"));
    EXPECT_EQ(text->getZOrder(), ChatUI::kBusyTextZOrder);
    EXPECT_EQ(box->getZOrder(), ChatUI::kBusyBoxZOrder);
    EXPECT_EQ(box->getOpacity(), 178);
    EXPECT_FLOAT_EQ(box->getContentSize().width, 85.4f + text->getContentSize().width);
    EXPECT_EQ(box->getPosition() + Vec2(box->getContentSize().width, box->getContentSize().height) / 2, Vec2(427, 240));
    // The panel itself stays: the table's own touch handling closes it.
    EXPECT_TRUE(chat->isVisible());
    stepSeconds(2.1);
    EXPECT_TRUE(text->isVisible());
    stepSeconds(0.2);
    EXPECT_FALSE(text->isVisible());
    EXPECT_FALSE(box->isVisible());
    // Five seconds after the first pick the panel takes a pick again, and the notice goes.
    stepSeconds(2);
    tap(Vec2(427, rowY(5)));
    EXPECT_EQ(picked, (std::vector<int>{5, 0}));
    EXPECT_EQ(m_pScene->getChildByTag(ChatUI::kBusyTextTag), nullptr);
}

TEST_F(ChatUITest, BetweenRowsNothingIsSentButThePanelCoolsDownAndCloses)
{
    open();
    const engine::Rect box = chat->panelBox();
    for (const Vec2& point : {Vec2(box.getMinX() + 10, rowY(2)), Vec2(427, box.getMinY() + 5)}) {
        tap(point);
        EXPECT_TRUE(picked.empty());
        EXPECT_TRUE(chat->isCoolingDown());
        stepSeconds(ChatUI::kCooldownSeconds);
        open();
    }
    // Outside the panel a touch is not claimed: the table's handler sees it.
    const Vec2 outside(box.getMaxX() + 5, rowY(2));
    engine::Touch touch(0, director().convertToUI(outside), outside);
    EXPECT_FALSE(chat->onTouchBegan(&touch));
    tap(outside);
    EXPECT_TRUE(picked.empty());
    EXPECT_FALSE(chat->isCoolingDown());
    EXPECT_TRUE(chat->isVisible());
    // Closed, the panel hears nothing.
    chat->actionOut();
    chat->actionOut();
    stepSeconds(ChatUI::kSlideSeconds);
    EXPECT_FALSE(chat->isVisible());
    tap(Vec2(427, rowY(2)));
    EXPECT_TRUE(picked.empty());
}

}  // namespace
}  // namespace tovtest
