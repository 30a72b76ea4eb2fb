// The whole program offscreen with the login server out of reach at the start: a quick start
// must end in the start screen's network prompt, whose button ends the program as it says; the
// next start, with the server there again, logs in and reaches the lobby. Nothing of the failed
// try reaches the store.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "GameRun.h"
#include "core/StoredSettings.h"
#include "engine/UserSettings.h"
#include "host/autoplay/Hands.h"
#include "host/autoplay/ScreenReader.h"
#include "ui/PromptBox.h"
#include "ui/StartLayer.h"
#include "ui/WaittingLayer.h"

namespace {

using autoplay::FrameDriver;
using autoplay::FrameFacts;
using autoplay::ScreenReader;

// A screen a finger can use: drawn, standing still, no scene change under way and no spinner.
bool usable(const engine::Node* node)
{
    return node && ScreenReader::acceptsTouches() && ScreenReader::isShown(node) && ScreenReader::isSettled(node) &&
        !ScreenReader::topmost<WaittingLayer>();
}

// Taps quick start, waits for the prompt that comes instead of the lobby, reads it and presses
// its button. Done when the program ends; failed when a step takes longer than its patience.
class QuickStartIntoAPrompt : public FrameDriver {
public:
    explicit QuickStartIntoAPrompt(autoplay::InputSink& sink) : m_hands(sink) {}

    Verdict afterFrame(const FrameFacts& facts) override
    {
        m_hands.frame();
        if (m_hands.busy()) return Verdict::Continue;
        if (facts.seconds - m_stepStarted > kPatienceSeconds) return fail(facts);
        switch (m_step) {
            case Step::QuickStart: {
                auto* start = ScreenReader::topmost<StartLayer>();
                if (!usable(start) || ScreenReader::topmost<PromptBox>()) break;
                const std::optional<autoplay::Button> button = ScreenReader::buttonShowing(start, "kuaisukaishi1.png");
                if (!button) break;
                m_hands.tap(button->centre);
                next(Step::ReadThePrompt, facts);
                break;
            }
            case Step::ReadThePrompt: {
                auto* prompt = ScreenReader::topmost<PromptBox>();
                if (!usable(prompt)) break;
                const std::vector<autoplay::Button> buttons = ScreenReader::buttons(prompt);
                if (buttons.empty()) break;
                m_promptType = prompt->promptType();
                m_promptTexts = ScreenReader::texts(prompt);
                m_hands.tap(buttons.front().centre);
                next(Step::ProgramEnds, facts);
                break;
            }
            case Step::ProgramEnds: break;
        }
        return Verdict::Continue;
    }
    std::string report() const override { return m_failure; }

    int promptType() const { return m_promptType; }
    const std::vector<std::string>& promptTexts() const { return m_promptTexts; }
    bool pressedThePrompt() const { return m_step == Step::ProgramEnds; }

private:
    enum class Step { QuickStart, ReadThePrompt, ProgramEnds };
    static constexpr double kPatienceSeconds = 60;

    void next(Step step, const FrameFacts& facts)
    {
        m_step = step;
        m_stepStarted = facts.seconds;
    }
    Verdict fail(const FrameFacts& facts)
    {
        m_failure = "step " + std::to_string(static_cast<int>(m_step)) + " waited " +
            std::to_string(facts.seconds - m_stepStarted) + " s; the screen:\n" + ScreenReader::describe();
        return Verdict::Failed;
    }

    autoplay::Hands m_hands;
    Step m_step = Step::QuickStart;
    double m_stepStarted = 0;
    int m_promptType = -1;
    std::vector<std::string> m_promptTexts;
    std::string m_failure;
};

class FaultStartTest : public e2etest::GameRun {
protected:
    // The program started again on the same data folder, as a player starts it after it ended,
    // with the scripted player quick-starting into the lobby: its exit code, its output.
    int startTheProgramAgain(std::string& output)
    {
        const std::string command = std::string("timeout 300 ") + ZIPAI_DESKTOP_PROGRAM +
            " --offscreen --no-embedded-servers --login-host 127.0.0.1 --login-port " +
            std::to_string(loginProxy.port()) + " --data-dir " + data.path() + " --autoplay-hands 1 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(FaultStartTest, TheLoginServerDownAtTheStartPromptsAndTheNextStartLogsIn)
{
    ASSERT_TRUE(loginProxy.setDown(true));
    ASSERT_EQ(play([](autoplay::InputSink& input) { return std::make_unique<QuickStartIntoAPrompt>(input); }), 0)
        << output();
    const auto& prompter = *static_cast<const QuickStartIntoAPrompt*>(driver());
    ASSERT_TRUE(prompter.pressedThePrompt()) << output();
    EXPECT_EQ(prompter.promptType(), PromptBox::kNetworkFailure);
    ASSERT_FALSE(prompter.promptTexts().empty()) << "a prompt that says nothing";
    RecordProperty("prompt", prompter.promptTexts().front());
    EXPECT_TRUE(stored_settings::account().empty()) << "no guest was made";

    ASSERT_TRUE(loginProxy.setDown(false));
    std::string again;
    ASSERT_EQ(startTheProgramAgain(again), 0) << again;
    EXPECT_NE(again.find("lobby"), std::string::npos) << again;
    ASSERT_TRUE(engine::UserSettings::instance().open(data.path()));
    const std::string guest = stored_settings::account();
    ASSERT_FALSE(guest.empty()) << again;
    EXPECT_TRUE(servers.store().findByName(guest)) << guest;
}

}  // namespace
