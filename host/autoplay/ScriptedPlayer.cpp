#include "host/autoplay/ScriptedPlayer.h"

#include <cstdio>
#include <sstream>

#include "engine/Menu.h"
#include "host/autoplay/ScreenReader.h"
#include "ui/ChargeBox.h"
#include "ui/ExchangeBox.h"
#include "ui/HallLayer.h"
#include "ui/StartLayer.h"
#include "ui/UserLoginDialog.h"
#include "ui/WaittingLayer.h"

namespace autoplay {

namespace {

// What a field may hold: more deletions than this clear any of them.
constexpr int kLongestField = 40;
// Frames a person looks at a popup's page before the next tap.
constexpr int kLookFrames = 20;

// A screen a finger can use: drawn, standing still, and no scene change under way.
bool usable(const engine::Node* node)
{
    return node && ScreenReader::acceptsTouches() && ScreenReader::isShown(node) && ScreenReader::isSettled(node);
}

bool waitingLayerShown() { return ScreenReader::topmost<WaittingLayer>() != nullptr; }

StartLayer* startScreen()
{
    StartLayer* start = ScreenReader::topmost<StartLayer>();
    return usable(start) && !waitingLayerShown() ? start : nullptr;
}

HallLayer* lobby()
{
    HallLayer* hall = ScreenReader::topmost<HallLayer>();
    return usable(hall) ? hall : nullptr;
}

// The topmost dialog of the start screen of `type`, once it has grown in.
UserLoginDialog* dialogOf(eDialogType type)
{
    UserLoginDialog* dialog = ScreenReader::topmost<UserLoginDialog>();
    return usable(dialog) && dialog->dialogType() == type && !waitingLayerShown() ? dialog : nullptr;
}

// Account names and passwords a registration accepts: letters and digits, 6 to 16 of them.
std::string madeUpName(std::mt19937_64& random, const char* prefix)
{
    std::string name = prefix;
    while (name.size() < 10) name += static_cast<char>('a' + random() % 26);
    return name + std::to_string(random() % 10000);
}

}  // namespace

ScriptedPlayer::ScriptedPlayer(InputSink& sink, PlayerPlan plan)
    : m_plan(std::move(plan)), m_hands(sink), m_random(m_plan.seed)
{
    waitForStartScreen();
    planEntry();
    planHands();
    if (m_plan.visitLobbyPopups) planLobbyPopups();
    if (m_plan.backToStart) planBackToStart();
}

ScriptedPlayer::~ScriptedPlayer() = default;

FrameDriver::Verdict ScriptedPlayer::afterFrame(const FrameFacts& facts)
{
    m_now = facts.seconds;
    m_frames = facts.frame;
    m_hands.frame();
    if (m_hands.busy()) return Verdict::Continue;
    if (!m_errands.run(m_now)) return Verdict::Failed;
    return m_errands.empty() ? Verdict::Done : Verdict::Continue;
}

std::string ScriptedPlayer::report() const
{
    std::ostringstream out;
    if (!m_errands.failure().empty()) {
        out << "scripted player (seed " << m_plan.seed << ") failed at frame " << m_frames << ", " << m_now
            << " s: " << m_errands.failure() << "\nthe screen:\n"
            << ScreenReader::describe() << "last events:\n";
        for (const std::string& event : m_hands.lastEvents()) out << "  " << event << "\n";
        return out.str();
    }
    out << "scripted player (seed " << m_plan.seed << "): " << handsPlayed() << " hands in " << m_frames
        << " frames; reached";
    for (const std::string& screen : m_reached) out << (&screen == &m_reached.front() ? " " : " / ") << screen;
    out << "\n";
    return out.str();
}

int ScriptedPlayer::handsPlayed() const { return 0; }

void ScriptedPlayer::reach(const std::string& screen) { m_reached.push_back(screen); }

void ScriptedPlayer::planEntry()
{
    switch (m_plan.entry) {
        case PlayerPlan::Entry::QuickStart: planQuickStart(); break;
        case PlayerPlan::Entry::AccountLogin: planAccountLogin(); break;
        case PlayerPlan::Entry::Registration: planRegistration(); break;
    }
}

void ScriptedPlayer::waitForStartScreen()
{
    m_errands.add("the start screen", m_plan.patience, [this] {
        if (!startScreen()) return ErrandStep::waiting();
        reach("start screen");
        return ErrandStep::done();
    });
}

void ScriptedPlayer::tapStartButton(const std::string& picture, const std::string& what)
{
    m_errands.add(what, m_plan.patience, [this, picture] {
        StartLayer* start = startScreen();
        if (!start || ScreenReader::topmost<UserLoginDialog>()) return ErrandStep::waiting();
        const std::optional<Button> button = ScreenReader::buttonShowing(start, picture);
        if (!button) return ErrandStep::failed("the start screen has no button " + picture);
        m_hands.tap(button->centre);
        return ErrandStep::done();
    });
}

void ScriptedPlayer::planQuickStart()
{
    tapStartButton("kuaisukaishi1.png", "quick start");
    waitForLobby("quick start");
}

void ScriptedPlayer::typeIntoDialogRow(int row, const std::string& text, const std::string& what)
{
    m_errands.add(what, m_plan.patience, [this, row, text] {
        UserLoginDialog* dialog = ScreenReader::topmost<UserLoginDialog>();
        if (!usable(dialog)) return ErrandStep::waiting();
        const std::optional<Button> field = ScreenReader::buttonTagged(dialog, row);
        if (!field) return ErrandStep::failed("the dialog has no input row " + std::to_string(row));
        m_hands.tap(field->centre);
        m_hands.pause(2);
        m_hands.deleteBackward(kLongestField);
        m_hands.type(text);
        return ErrandStep::done();
    });
}

void ScriptedPlayer::tapDialogButton(const std::string& picture, const std::string& what)
{
    m_errands.add(what, m_plan.patience, [this, picture] {
        UserLoginDialog* dialog = ScreenReader::topmost<UserLoginDialog>();
        if (!usable(dialog)) return ErrandStep::waiting();
        const std::optional<Button> button = ScreenReader::buttonShowing(dialog, picture);
        if (!button) return ErrandStep::failed("the dialog has no button " + picture);
        m_hands.tap(button->centre);
        return ErrandStep::done();
    });
}

void ScriptedPlayer::planAccountLogin()
{
    tapStartButton("zhanghaodenglu1.png", "the account login button");
    m_errands.add("the login dialog", m_plan.patience, [this] {
        if (!dialogOf(DIALOG_LOGIN)) return ErrandStep::waiting();
        reach("login dialog");
        return ErrandStep::done();
    });
    typeIntoDialogRow(UserLoginDialog::kAccountInput, m_plan.account, "typing the account");
    typeIntoDialogRow(UserLoginDialog::kLoginPasswordInput, m_plan.password, "typing the password");
    tapDialogButton("denglu1.png", "the login button");
    waitForLobby("the account login");
}

void ScriptedPlayer::planRegistration()
{
    const std::string account = madeUpName(m_random, "auto");
    const std::string password = madeUpName(m_random, "pw");
    tapStartButton("zhanghaodenglu1.png", "the account login button");
    tapDialogButton("mianfeizhuce1.png", "the free registration button");
    m_errands.add("the registration dialog", m_plan.patience, [this] {
        if (!dialogOf(DIALOG_REGISTER)) return ErrandStep::waiting();
        reach("registration dialog");
        return ErrandStep::done();
    });
    typeIntoDialogRow(UserLoginDialog::kAccountInput, account, "typing the new account");
    typeIntoDialogRow(UserLoginDialog::kRegisterPasswordInput, password, "typing the new password");
    tapDialogButton(m_random() % 2 ? "nanwanjia2.png" : "nvwanjia1.png", "choosing a gender");
    tapDialogButton("zhuce1.png", "the register button");
    waitForLobby("the registration");
}

void ScriptedPlayer::waitForLobby(const std::string& after)
{
    m_errands.add("the lobby after " + after, m_plan.patience, [this] {
        if (!lobby()) return ErrandStep::waiting();
        reach("lobby");
        return ErrandStep::done();
    });
}

void ScriptedPlayer::tapLobbyButton(const std::string& picture, const std::string& what)
{
    m_errands.add(what, m_plan.patience, [this, picture] {
        HallLayer* hall = lobby();
        if (!hall || ScreenReader::topmost<TabbedPopup>(hall)) return ErrandStep::waiting();
        const std::optional<Button> button = ScreenReader::buttonShowing(hall, picture);
        if (!button) return ErrandStep::failed("the lobby has no button " + picture);
        m_hands.tap(button->centre);
        return ErrandStep::done();
    });
}

template <class Popup>
void ScriptedPlayer::lookIntoPopup(const std::string& name, int pages)
{
    m_errands.add("the " + name, m_plan.patience, [this, name, pages] {
        Popup* popup = ScreenReader::topmost<Popup>();
        if (!usable(popup)) return ErrandStep::waiting();
        reach(name);
        // Every page but the one shown first, by its tab, then back to the first.
        for (int page = 1; page < pages; ++page) {
            const std::vector<Button> tab = ScreenReader::buttons(popup->tabMenu(page));
            if (tab.empty()) return ErrandStep::failed("page " + std::to_string(page) + " has no tab to tap");
            m_hands.pause(kLookFrames);
            m_hands.tap(tab.front().centre);
        }
        m_hands.pause(kLookFrames);
        return ErrandStep::done();
    });
    m_errands.add("closing the " + name, m_plan.patience, [this] {
        Popup* popup = ScreenReader::topmost<Popup>();
        if (!usable(popup)) return ErrandStep::waiting();
        const std::optional<Button> close = ScreenReader::buttonShowing(popup, "Exchange_CloseNormal.png");
        if (!close) return ErrandStep::failed("no close button");
        m_hands.tap(close->centre);
        return ErrandStep::done();
    });
    m_errands.add("the lobby after the " + name, m_plan.patience, [] {
        HallLayer* hall = lobby();
        return hall && !ScreenReader::topmost<TabbedPopup>(hall) ? ErrandStep::done() : ErrandStep::waiting();
    });
}

void ScriptedPlayer::planLobbyPopups()
{
    tapLobbyButton("chongzhi1.png", "the shop button");
    lookIntoPopup<ChargeBox>("shop", 1);
    tapLobbyButton("hallduijiang1.png", "the exchange button");
    lookIntoPopup<ExchangeBox>("exchange box", ExchangeBox::kPageCount);
}

void ScriptedPlayer::planHands() {}

void ScriptedPlayer::planBackToStart()
{
    m_errands.add("the back key in the lobby", m_plan.patience, [this] {
        HallLayer* hall = lobby();
        if (!hall || ScreenReader::topmost<TabbedPopup>(hall)) return ErrandStep::waiting();
        m_hands.back();
        return ErrandStep::done();
    });
    waitForStartScreen();
}

}  // namespace autoplay
