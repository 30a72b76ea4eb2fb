// What a person sees: the loading screen, the start screen, the login dialog with typed text
// and the registration dialog drawn offscreen and written as PNG files into the build tree
// (screenshots/), each checked to be a real picture rather than an empty frame.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "ScreenCapture.h"
#include "StartScreenFixture.h"
#include "app/LoadingLayer.h"
#include "core/GlobalUnits.h"
#include "engine/FileUtils.h"
#include "engine/LabelTTF.h"
#include "engine/SdlRenderer.h"
#include "ui/QMEditBox.h"

namespace {

class ScreenshotTest : public uitest::StartScreenFixture {
protected:
    void SetUp() override
    {
        pointAtNoServer();
        EntityMgr::instance()->m_strVersion = "1.0.3";
        std::strcpy(g_GlobalUnits.m_szNoticeText, "欢迎来到字牌世界，祝您游戏愉快！");
        StartScreenFixture::SetUp();
        capture = std::make_unique<uitest::ScreenCapture>();
    }
    void TearDown() override
    {
        g_GlobalUnits.m_szNoticeText[0] = 0;
        StartScreenFixture::TearDown();
    }

    // Draws the running scene, writes it, and counts the distinct colours inside `area`
    // (design points, y up).
    std::size_t shoot(const std::string& name, const engine::Rect& area)
    {
        capture->shoot(name);
        return capture->colours(area);
    }

    static const engine::Rect kWholeScreen;
    std::unique_ptr<uitest::ScreenCapture> capture;
};

const engine::Rect ScreenshotTest::kWholeScreen(0, 0, 854, 480);

constexpr std::size_t kPictureColours = 100;

TEST_F(ScreenshotTest, LoadingScreen)
{
    engine::Scene* loading = LoadingLayer::scene();
    director().replaceScene(loading);
    stepFrames(3);
    ASSERT_EQ(director().getRunningScene(), loading);
    EXPECT_GT(shoot("loading", kWholeScreen), kPictureColours);
    // The spinner, under the middle of the screen.
    EXPECT_GT(shoot("loading", engine::Rect(380, 125, 94, 94)), 20u);
    ASSERT_TRUE(stepUntil([&] { return director().getRunningScene() != loading; }, 20000));
}

TEST_F(ScreenshotTest, StartScreen)
{
    EXPECT_GT(shoot("start", kWholeScreen), kPictureColours);
    // The quick start button.
    EXPECT_GT(shoot("start", engine::Rect(532, 290, 200, 60)), 20u);
}

// A notice that fills all 128 bytes of its field stays inside its panel in the top left
// corner, clear of the title below and of the panel's border: drawn smaller, and cut short
// when even that is not enough. Its closing "!!" does not wrap onto a line of its own.
TEST_F(ScreenshotTest, StartScreenWithANoticeFillingItsField)
{
    const struct {
        const char* shot;
        std::string notice;
        bool cut;
    } notices[] = {
        {"start-full-notice", "今日活动：连胜三局送金币，邀请好友一起来玩更有惊喜大礼，新手每日登录可领救济金，好运!!",
         false},
        {"start-full-latin-notice", std::string(sizeof g_GlobalUnits.m_szNoticeText, 'W'), true},
    };
    for (const auto& n : notices) {
        SCOPED_TRACE(n.shot);
        ASSERT_EQ(n.notice.size(), sizeof g_GlobalUnits.m_szNoticeText);
        std::memcpy(g_GlobalUnits.m_szNoticeText, n.notice.data(), n.notice.size());
        start = openStartScreen();
        engine::LabelTTF* label = nullptr;
        for (engine::Node* child : start->getChildren())
            if (auto* text = dynamic_cast<engine::LabelTTF*>(child); text && text->getDimensions().width > 0)
                label = text;
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->lines().empty());
        EXPECT_LE(label->textHeight(), label->getDimensions().height - 2 * 6) << "a margin above and below";
        EXPECT_GE(label->getFontSize(), 11.0f) << "still readable";
        for (const std::string& line : label->lines())
            EXPECT_TRUE(line.rfind('!', 0) != 0 && line.rfind("，", 0) != 0) << "punctuation begins " << line;
        const std::string shown = label->getString();
        EXPECT_EQ(shown.size() < n.notice.size() && shown.rfind("…") == shown.size() - 3, n.cut) << shown;
        shoot(n.shot, kWholeScreen);
    }
}

TEST_F(ScreenshotTest, LoginDialogWithTypedText)
{
    UserLoginDialog* login = openLoginDialog();
    ASSERT_NE(login, nullptr);
    typeInto(login, 0, "player01");
    typeInto(login, 1, "secret01");
    login->passwordBox()->detachWithIME();
    EXPECT_EQ(login->passwordBox()->getString(), "********");
    EXPECT_GT(shoot("login-dialog", kWholeScreen), kPictureColours);
    // The dialog's frame, with its fields and buttons.
    EXPECT_GT(shoot("login-dialog", engine::Rect(140, 90, 570, 300)), kPictureColours);
}

TEST_F(ScreenshotTest, RegistrationDialog)
{
    UserLoginDialog* login = openLoginDialog();
    ASSERT_NE(login, nullptr);
    press(login, "mianfeizhuce1.png");
    UserLoginDialog* registration = dialog(StartLayer::kRegisterDialog);
    ASSERT_NE(registration, nullptr);
    typeInto(registration, 0, "newplayer");
    EXPECT_GT(shoot("registration-dialog", kWholeScreen), kPictureColours);
    EXPECT_GT(shoot("registration-dialog", engine::Rect(140, 90, 570, 300)), kPictureColours);
}

TEST_F(ScreenshotTest, PasswordRecoveryResult)
{
    ASSERT_NE(openLoginDialog(), nullptr);
    start->setDialogState(StartLayer::kRecoveryResult);
    tagGetPassObj answer;
    answer.dwResult = 0;
    std::strcpy(answer.szPassword, "qw58Lm20");
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_FINDPASS, &answer);
    ASSERT_NE(dialog(StartLayer::kRecoveryResult), nullptr);
    stepFrames(kPopInFrames);
    EXPECT_GT(shoot("recovery-result", engine::Rect(140, 90, 570, 300)), kPictureColours);
}

}  // namespace

namespace {

TEST_F(ScreenshotTest, ServiceDialogAndConnectionPrompt)
{
    press(start, "lianxikefu1.png");
    stepFrames(kPopInFrames);
    EXPECT_GT(shoot("service-dialog", engine::Rect(140, 90, 570, 300)), kPictureColours);
    pressBack();
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_NETWORKSHUT);
    stepFrames(1);
    EXPECT_GT(shoot("connection-prompt", engine::Rect(140, 90, 570, 300)), kPictureColours);
}

}  // namespace
