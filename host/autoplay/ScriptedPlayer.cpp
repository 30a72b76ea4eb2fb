/*
 * Drives a game from the start screen to the lobby, the table and back by queuing errands and
 * working them off frame by frame. The constructor turns the plan into an ordered list of errands;
 * each looks at the screen and either waits, fails, or hands its touches, keys and text to
 * `m_hands`. `afterFrame` moves the hands on, lets `m_table` count the hands of the game, and asks
 * the errands only when the fingers are idle. An errand rarely checks its own effect: the one
 * after it waits for the screen that should follow. Planning and table play draw from one seeded
 * generator, so the order of draws is part of a run.
 */
#include "host/autoplay/ScriptedPlayer.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "host/autoplay/ScreenReader.h"
#include "tov/LevelChange.h"
#include "tov/SceneView.h"
#include "ui/BindingPhone.h"
#include "ui/ChargeBox.h"
#include "ui/ExchangeBox.h"
#include "ui/FreeReward.h"
#include "ui/HallLayer.h"
#include "ui/RegisterGetGift.h"
#include "ui/StartLayer.h"
#include "ui/UserLoginDialog.h"
#include "ui/WaittingLayer.h"

namespace autoplay {

namespace {

// What a field may hold: more deletions than this clear any of them.
constexpr int kLongestField = 40;
// Frames a person looks at a popup's page before the next tap.
constexpr int kLookFrames = 20;
// The longest a hand may take, in real seconds: the server plays for a player whose turn
// timer runs out, so even a hand he cannot touch ends well within it.
constexpr double kHandPatience = 300;

// A screen a finger can use: drawn, standing still, no scene change under way and nothing
// waiting for the network over it.
bool usable(const engine::Node* node)
{
    // The null test comes first because the later tests look into the node. This asks nothing
    // about popups lying over the node; callers that need a bare lobby use `clearLobby`.
    return node && ScreenReader::acceptsTouches() && ScreenReader::isShown(node) && ScreenReader::isSettled(node) &&
        !ScreenReader::topmost<WaittingLayer>();
}

template <class Screen>
Screen* usableTop()
{
    // Only the topmost screen of the type is considered: if that one is moving or covered by a
    // wait, the answer is null and the errand looks again later.
    Screen* screen = ScreenReader::topmost<Screen>();
    return usable(screen) ? screen : nullptr;
}

// The lobby with nothing over it.
HallLayer* clearLobby()
{
    HallLayer* hall = usableTop<HallLayer>();
    if (!hall || ScreenReader::topmost<TabbedPopup>(hall) || ScreenReader::topmost<FreeReward>(hall) ||
        ScreenReader::topmost<RegisterGetGift>(hall) || ScreenReader::topmost<LevelChange>(hall))
        return nullptr;
    return hall;
}

// The topmost dialog of the start screen, of `type`.
UserLoginDialog* dialogOf(eDialogType type)
{
    UserLoginDialog* dialog = usableTop<UserLoginDialog>();
    // Login and registration share one class, so only the type tells whether the expected form is
    // up.
    return dialog && dialog->dialogType() == type ? dialog : nullptr;
}

// Account names and passwords a registration accepts: letters and digits, 6 to 16 of them.
std::string madeUpName(std::mt19937_64& random, const char* prefix)
{
    // The prefix must be shorter than ten characters for letters to be drawn. "auto" gets six
    // letters and "pw" eight, which makes ten; one to four digits follow, so names run from 11 to
    // 14 characters, inside the limit of 16.
    std::string name = prefix;
    while (name.size() < 10) name += static_cast<char>('a' + random() % 26);
    return name + std::to_string(random() % 10000);
}

// A mobile number the binding accepts: 139 and eight more digits.
std::string madeUpPhone(std::mt19937_64& random)
{
    std::string number = "139";
    while (number.size() < 11) number += static_cast<char>('0' + random() % 10);
    return number;
}

}  // namespace

// The seed is read from `m_plan`, since `plan` has been moved from by then; this relies on
// `m_plan` being declared before `m_random`. `m_table` keeps using the same hands and generator,
// so a draw added while planning shifts every later choice at the table for the same seed.
ScriptedPlayer::ScriptedPlayer(InputSink& sink, PlayerPlan plan)
    : m_plan(std::move(plan)), m_hands(sink), m_random(m_plan.seed)
{
    // Nothing is touched yet, these calls only queue errands, and the order of the calls is the
    // order of the run. The popups come after the hands because both begin and end in the lobby,
    // while going back to the start screen leaves it.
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
    // Hands and table get every frame, even while a gesture is under way. `watch` counts a hand by
    // seeing play stop between two frames, so skipping it while the fingers are busy could lose an
    // ending.
    m_hands.frame();
    m_table.watch();
    // What one errand queued is finished before the next look at the screen, so no errand decides
    // on a picture its predecessor is still changing.
    if (m_hands.busy()) return Verdict::Continue;
    if (!m_errands.run(m_now)) return Verdict::Failed;
    // The hands are not asked again here. That fits because each part of the plan ends with an
    // errand that only looks and leaves no gesture behind.
    return m_errands.empty() ? Verdict::Done : Verdict::Continue;
}

std::string ScriptedPlayer::report() const
{
    std::ostringstream out;
    if (!m_errands.failure().empty()) {
        // The screen is described when the report is asked for, not when the errand failed, so it
        // should be called before further frames change the picture.
        out << "scripted player (seed " << m_plan.seed << ") failed at frame " << m_frames << ", " << m_now
            << " s: " << m_errands.failure() << "\nthe screen:\n"
            << ScreenReader::describe() << "last events:\n";
        for (const std::string& event : m_hands.lastEvents()) out << "  " << event << "\n";
        return out.str();
    }
    out << "scripted player (seed " << m_plan.seed << "): " << handsPlayed() << " hands (" << m_table.drawnHands()
        << " drawn; " << m_table.cardsPlayed() << " cards dragged, " << m_table.offersAnswered()
        << " operation-box taps, " << m_table.chisTaken() << " chis with " << m_table.chiFollowUps()
        << " follow-up groups, " << m_table.phrasesSaid() << " phrases said) in " << m_frames << " frames; reached";
    // The first entry is recognised by its address, not its text, because names recur: one hand
    // after a quick start can give "start screen / lobby / table / lobby / start screen".
    for (const std::string& screen : m_reached) out << (&screen == &m_reached.front() ? " " : " / ") << screen;
    out << "\n";
    return out.str();
}

// Can exceed the planned number, as a drawn last hand runs straight on into another.
int ScriptedPlayer::handsPlayed() const { return m_table.handsEnded(); }

void ScriptedPlayer::reach(const std::string& screen) { m_reached.push_back(screen); }

void ScriptedPlayer::waitUntil(const std::string& what, std::function<bool()> ready, const std::string& reached)
{
    // The lambda keeps copies of `ready` and `reached`, since it runs frames after this call has
    // returned. An empty `reached` leaves no entry in the list of screens.
    m_errands.add(what, m_plan.patience, [this, ready, reached] {
        if (!ready()) return ErrandStep::waiting();
        if (!reached.empty()) reach(reached);
        return ErrandStep::done();
    });
}

// A button that is not there yet counts as waiting, so a wrong picture name shows up only when the
// patience runs out. The errand is done once the tap is queued; whether it worked is for the next
// errand to find out.
template <class Screen>
void ScriptedPlayer::tapOn(const std::string& picture, const std::string& what)
{
    m_errands.add(what, m_plan.patience, [this, picture] {
        Screen* screen = usableTop<Screen>();
        if (!screen) return ErrandStep::waiting();
        const std::optional<Button> button = ScreenReader::buttonShowing(screen, picture);
        if (!button) return ErrandStep::waiting();
        m_hands.tap(button->centre);
        return ErrandStep::done();
    });
}

template <class Screen>
void ScriptedPlayer::typeInto(int rowTag, const std::string& text, const std::string& what)
{
    m_errands.add(what, m_plan.patience, [this, rowTag, text] {
        Screen* screen = usableTop<Screen>();
        if (!screen) return ErrandStep::waiting();
        const std::optional<Button> row = ScreenReader::buttonTagged(screen, rowTag);
        // Unlike a button in `tapOn`, a row absent from a usable screen fails at once instead of
        // waiting.
        if (!row) return ErrandStep::failed("no input row " + std::to_string(rowTag));
        // The order matters: the tap picks the field, the two frames let it take the focus, and
        // the deletions clear old text before the new is typed. The deletions are a fixed number
        // because the field's present length is not read.
        m_hands.tap(row->centre);
        m_hands.pause(2);
        m_hands.deleteBackward(kLongestField);
        m_hands.type(text);
        return ErrandStep::done();
    });
}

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
    waitUntil(
        "the start screen", [] { return usableTop<StartLayer>() && !ScreenReader::topmost<UserLoginDialog>(); },
        "start screen");
}

void ScriptedPlayer::planQuickStart()
{
    tapOn<StartLayer>("kuaisukaishi1.png", "quick start");
    waitForLobby("quick start");
}

void ScriptedPlayer::planAccountLogin()
{
    tapOn<StartLayer>("zhanghaodenglu1.png", "the account login button");
    // `typeInto` takes any `UserLoginDialog`, so the form's type has to be settled here before
    // typing starts.
    waitUntil(
        "the login dialog", [] { return dialogOf(DIALOG_LOGIN) != nullptr; }, "login dialog");
    typeInto<UserLoginDialog>(UserLoginDialog::kAccountInput, m_plan.account, "typing the account");
    typeInto<UserLoginDialog>(UserLoginDialog::kLoginPasswordInput, m_plan.password, "typing the password");
    tapOn<UserLoginDialog>("denglu1.png", "the login button");
    waitForLobby("the account login");
}

void ScriptedPlayer::planRegistration()
{
    // Both are drawn while planning, and the typing errands carry copies.
    const std::string account = madeUpName(m_random, "auto");
    const std::string password = madeUpName(m_random, "pw");
    tapOn<StartLayer>("zhanghaodenglu1.png", "the account login button");
    tapOn<UserLoginDialog>("mianfeizhuce1.png", "the free registration button");
    // Both forms use the `kAccountInput` tag. Without this wait the new account could be typed
    // into the login form that is still up.
    waitUntil(
        "the registration dialog", [] { return dialogOf(DIALOG_REGISTER) != nullptr; }, "registration dialog");
    typeInto<UserLoginDialog>(UserLoginDialog::kAccountInput, account, "typing the new account");
    typeInto<UserLoginDialog>(UserLoginDialog::kRegisterPasswordInput, password, "typing the new password");
    // The choice is drawn now, not at the tap: an odd number takes the first picture, an even one
    // the second.
    tapOn<UserLoginDialog>(m_random() % 2 ? "nanwanjia2.png" : "nvwanjia1.png", "choosing a gender");
    tapOn<UserLoginDialog>("zhuce1.png", "the register button");
    waitForLobby("the registration");
}

void ScriptedPlayer::waitForLobby(const std::string& after)
{
    m_errands.add("the lobby after " + after, m_plan.patience, [this] {
        // `clearLobby` would not do here: it stays null while the gift lies over the lobby, and
        // the gift would never be answered.
        HallLayer* hall = usableTop<HallLayer>();
        if (!hall) return ErrandStep::waiting();
        reach("lobby");
        // A new account is greeted with its gift first.
        if (ScreenReader::topmost<RegisterGetGift>(hall)) answerNewPlayerGift();
        return ErrandStep::done();
    });
}

void ScriptedPlayer::answerNewPlayerGift()
{
    // In front of what was planned next, in this order.
    m_errands.addFirst("the lobby after the new-player gift", m_plan.patience,
                       [] { return clearLobby() ? ErrandStep::done() : ErrandStep::waiting(); });
    // The errands are added last step first: the chest added below is tapped first, then the
    // reward is put away, then the lobby is awaited. Chest and reward are the same class, so the
    // dialog type tells when the reward has replaced the chest.
    m_errands.addFirst("closing the new-player reward with the back key", m_plan.patience, [this] {
        RegisterGetGift* gift = usableTop<RegisterGetGift>();
        if (!gift || gift->dialogType() != REGISTER_GIFT_REWARD) return ErrandStep::waiting();
        reach("new-player reward");
        m_hands.pause(kLookFrames);
        m_hands.back();
        return ErrandStep::done();
    });
    m_errands.addFirst("the new-player chest", m_plan.patience, [this] {
        RegisterGetGift* gift = usableTop<RegisterGetGift>();
        if (!gift) return ErrandStep::waiting();
        const std::optional<Button> chest = ScreenReader::buttonShowing(gift, "baoxiang0.png");
        if (!chest) return ErrandStep::waiting();
        reach("new-player chest");
        m_hands.tap(chest->centre);
        return ErrandStep::done();
    });
}

template <class Popup>
void ScriptedPlayer::lookIntoPopup(const std::string& name, int pages)
{
    // All taps are queued in this one call, with the tabs' places read before the first is tapped,
    // so the tabs must not move when the page changes. With three pages he looks 20 frames, taps
    // tab 1, looks, taps tab 2 and looks again; with one page the loop does not run and he only
    // looks.
    m_errands.add("the " + name, m_plan.patience, [this, name, pages] {
        Popup* popup = usableTop<Popup>();
        if (!popup) return ErrandStep::waiting();
        reach(name);
        // Every page but the one shown first, by its tab.
        for (int page = 1; page < pages; ++page) {
            const std::vector<Button> tab = ScreenReader::buttons(popup->tabMenu(page));
            if (tab.empty()) return ErrandStep::failed("page " + std::to_string(page) + " has no tab to tap");
            m_hands.pause(kLookFrames);
            m_hands.tap(tab.front().centre);
        }
        m_hands.pause(kLookFrames);
        return ErrandStep::done();
    });
    tapOn<Popup>("Exchange_CloseNormal.png", "closing the " + name);
    // `tapOn<HallLayer>` does not notice a popup over the lobby. This wait keeps the next lobby
    // tap from landing on one that is still closing.
    waitUntil("the lobby after the " + name, [] { return clearLobby() != nullptr; });
}

void ScriptedPlayer::planLobbyPopups()
{
    waitUntil("the lobby with nothing over it", [] { return clearLobby() != nullptr; });
    tapOn<HallLayer>("chongzhi1.png", "the shop button");
    lookIntoPopup<ChargeBox>("shop", 1);
    tapOn<HallLayer>("hallduijiang1.png", "the exchange button");
    lookIntoPopup<ExchangeBox>("exchange box", ExchangeBox::kPageCount);
    planFreeReward();
}

void ScriptedPlayer::planFreeReward()
{
    // Drawn once, so both input rows get the same number.
    const std::string phone = madeUpPhone(m_random);
    tapOn<HallLayer>("jiangli1.png", "the reward button");
    waitUntil(
        "the free-reward panel", [] { return usableTop<FreeReward>() != nullptr; }, "free-reward panel");
    tapOn<FreeReward>("qubangshouji1.png", "the bind-a-phone button");
    waitUntil(
        "the phone-binding dialog", [] { return usableTop<BindingPhone>() != nullptr; }, "phone binding");
    typeInto<BindingPhone>(BindingPhone::kFirstInput, phone, "typing the phone number");
    typeInto<BindingPhone>(BindingPhone::kSecondInput, phone, "typing it again");
    tapOn<BindingPhone>("queren1.png", "confirming the binding");
    // The lobby shows the server's answer over everything.
    waitUntil(
        "the answer to the binding",
        [] {
            // `topmost` instead of `usableTop`: the message only has to be seen, and the lobby
            // need not be ready for a touch.
            HallLayer* hall = ScreenReader::topmost<HallLayer>();
            const engine::Node* message = hall ? hall->getChildByTag(HallLayer::kBindMessageTag) : nullptr;
            return message && ScreenReader::isShown(message);
        },
        "binding answer");
    m_errands.add("closing the phone binding, then the panel", m_plan.patience, [this] {
        // The binding dialog lies inside the panel and swallows every touch until it is gone.
        if (BindingPhone* binding = ScreenReader::topmost<BindingPhone>()) {
            const std::optional<Button> close = ScreenReader::buttonShowing(binding, "cha1.png");
            if (usable(binding) && close) m_hands.tap(close->centre);
            return ErrandStep::waiting();
        }
        FreeReward* panel = usableTop<FreeReward>();
        if (!panel) return ErrandStep::waiting();
        const std::optional<Button> close = ScreenReader::buttonShowing(panel, "cha1.png");
        if (!close) return ErrandStep::failed("the free-reward panel has no close button");
        m_hands.tap(close->centre);
        return ErrandStep::done();
    });
    waitUntil("the lobby after the free-reward panel", [] { return clearLobby() != nullptr; });
}

void ScriptedPlayer::readLobby(const engine::Node& lobby)
{
    auto* gold = dynamic_cast<const engine::LabelTTF*>(lobby.getChildByTag(HallLayer::kGoldLabelTag));
    // Without the gold label neither gold nor name is taken, as the name is found by its place
    // relative to it.
    if (!gold) return;
    // `atoll` reads the leading digits and gives 0 for text that does not start with a number.
    m_lobbyGold.push_back(std::atoll(gold->getString().c_str()));
    // His name stands left of his gold, on the same line.
    const engine::LabelTTF* name = nullptr;
    for (const engine::Node* child : lobby.getChildren()) {
        auto* label = dynamic_cast<const engine::LabelTTF*>(child);
        if (!label || label == gold || label->getPositionY() != gold->getPositionY() ||
            label->getPositionX() >= gold->getPositionX())
            continue;
        // The leftmost label wins. With gold at x 300 and labels at 120, 200 and 400 on its line,
        // 400 is skipped and 120 is taken.
        if (!name || label->getPositionX() < name->getPositionX()) name = label;
    }
    // The table finds his own score in a settlement by this name, so the lobby must be read before
    // the first hand ends.
    if (name) m_table.setOwnName(name->getString());
}

void ScriptedPlayer::planHands()
{
    // With no hands the lobby is not read either, so `lobbyGoldSeen()` stays empty.
    if (m_plan.hands <= 0) return;
    m_errands.add("the start button in the lobby", m_plan.patience, [this] {
        HallLayer* hall = clearLobby();
        if (!hall) return ErrandStep::waiting();
        const std::optional<Button> start =
            ScreenReader::buttonTagged(hall->getChildByTag(HallLayer::kMenuTag), HallLayer::kStartButton);
        if (!start) return ErrandStep::waiting();
        // Read before the tap, while the lobby is still there to be read.
        readLobby(*hall);
        m_hands.tap(start->centre);
        return ErrandStep::done();
    });
    waitUntil(
        "the table", [] { return ScreenReader::topmost<SceneView>() && ScreenReader::acceptsTouches(); }, "table");
    for (int hand = 1; hand <= m_plan.hands; ++hand) planHand(hand);
    // A drawn hand goes straight on into the next: one hand begun so is played to its end, a
    // second is left in its middle by the back key and the prompt's confirm.
    m_errands.add("the lobby by the back key after the hands", kHandPatience, [this] {
        const SceneView* table = ScreenReader::topmost<SceneView>();
        // With three hands planned and the third drawn, a fourth starts by itself; the count is 3,
        // so `act(false)` plays it. If that is drawn too, the count is 4 when the fifth begins,
        // and he leaves in its middle. `leaveMidHand` first brings up the prompt and reports
        // false, so this takes more than one look.
        if (m_table.handsEnded() > m_plan.hands && table && table->tableState() == SceneView::kStatePlaying)
            return m_table.leaveMidHand() ? ErrandStep::done() : ErrandStep::waiting();
        // A gift box or the level news may still ask for a touch.
        if (m_table.act(false)) return ErrandStep::waiting();
        // Reached only when `act` found nothing to do. It was called with false so that he does
        // not ask for another hand at the settlement, which has to be read before the back key is
        // pressed.
        return m_table.leaveBetweenHands() ? ErrandStep::done() : ErrandStep::waiting();
    });
    waitForLobby("the hands");
    m_errands.add("the gold in the lobby after the hands", m_plan.patience, [this] {
        HallLayer* hall = clearLobby();
        if (!hall) return ErrandStep::waiting();
        readLobby(*hall);
        return ErrandStep::done();
    });
}

void ScriptedPlayer::planHand(int hand)
{
    m_errands.add("hand " + std::to_string(hand) + " of " + std::to_string(m_plan.hands), kHandPatience, [this, hand] {
        // The count runs over the whole table visit, so errand 2 ends when it reaches 2. The
        // settlement of hand 1 is answered under errand 2, whose `act(true)` asks for another
        // hand; the last hand's settlement is left to the errand after the loop.
        if (m_table.handsEnded() >= hand) return ErrandStep::done();
        // Fails at once instead of sitting out `kHandPatience`. The lobby must be usable, so the
        // moment of a scene change, with neither screen ready, does not count.
        if (!ScreenReader::topmost<SceneView>() && usableTop<HallLayer>())
            return ErrandStep::failed("the table gave way to the lobby");
        m_table.act(true);
        return ErrandStep::waiting();
    });
}

void ScriptedPlayer::planBackToStart()
{
    m_errands.add("the back key in the lobby", m_plan.patience, [this] {
        // The lobby must be bare, or the back key could go to a popup instead of leaving for the
        // start screen.
        if (!clearLobby()) return ErrandStep::waiting();
        m_hands.back();
        return ErrandStep::done();
    });
    waitForStartScreen();
}

}  // namespace autoplay
