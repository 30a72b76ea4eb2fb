#pragma once
// A player who knows the way: from the start screen in (quick start, an account login typed
// into the login dialog, or a new registration), through the lobby and its popups, to the
// table for a number of hands, and back out. He plays only with his hands (touches, keys,
// typed text) on what he sees on the screen; where he has a choice (which card, which group,
// whether to chat) a seeded draw decides, so a run can be told again by its seed.
//
// Every wait has a patience in real seconds: a screen that does not come fails the run with
// what was awaited and what the screen showed instead.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "host/autoplay/Errand.h"
#include "host/autoplay/FrameDriver.h"
#include "host/autoplay/Hands.h"
#include "host/autoplay/ScriptedPlayerAtTable.h"

namespace autoplay {

struct PlayerPlan {
    enum class Entry { QuickStart, AccountLogin, Registration };

    Entry entry = Entry::QuickStart;
    // The account login's account and password; a registration makes up its own.
    std::string account;
    std::string password;
    // Hands to play at the table; 0 stays in the lobby. He leaves at the first pause between
    // hands after these (a gift box after the last may start one more).
    int hands = 0;
    // Back in the lobby after the hands: the shop and the exchange box opened, their pages
    // looked at, and closed.
    bool visitLobbyPopups = false;
    // After the last hand: back to the lobby and with the back key to the start screen.
    bool backToStart = true;
    std::uint64_t seed = 1;
    // The longest wait for any one screen, in real seconds.
    double patience = 60;
};

class ScriptedPlayer : public FrameDriver {
public:
    ScriptedPlayer(InputSink& sink, PlayerPlan plan);
    ~ScriptedPlayer() override;

    Verdict afterFrame(const FrameFacts& facts) override;
    std::string report() const override;

    int handsPlayed() const;
    // The screens reached, in order, once each time they were reached ("start screen", ...).
    const std::vector<std::string>& reached() const { return m_reached; }
    const std::string& failure() const { return m_errands.failure(); }
    Hands& hands() { return m_hands; }
    const ScriptedPlayerAtTable& table() const { return m_table; }
    // The gold the lobby showed each time he came into it.
    const std::vector<long long>& lobbyGoldSeen() const { return m_lobbyGold; }

private:
    void planEntry();
    void planQuickStart();
    void planAccountLogin();
    void planRegistration();
    void planLobbyPopups();
    void planFreeReward();
    void planHands();
    void planHand(int hand);
    void planBackToStart();

    // Errand makers: wait until `ready` holds; wait for a usable screen of type Screen, then
    // tap its button showing `picture` (or tagged `tag`), or tap an input row and type.
    void waitUntil(const std::string& what, std::function<bool()> ready, const std::string& reached = {});
    template <class Screen>
    void tapOn(const std::string& picture, const std::string& what);
    template <class Screen>
    void typeInto(int rowTag, const std::string& text, const std::string& what);
    void waitForStartScreen();
    void waitForLobby(const std::string& after);
    void answerNewPlayerGift();
    template <class Popup>
    void lookIntoPopup(const std::string& name, int pages);
    void reach(const std::string& screen);
    // What the lobby shows of him: his name (for the settlements) and his gold.
    void readLobby(const engine::Node& lobby);

    PlayerPlan m_plan;
    Hands m_hands;
    Errands m_errands;
    std::mt19937_64 m_random;
    ScriptedPlayerAtTable m_table{m_hands, m_random};
    std::vector<long long> m_lobbyGold;
    std::vector<std::string> m_reached;
    double m_now = 0;
    unsigned m_frames = 0;
};

}  // namespace autoplay
