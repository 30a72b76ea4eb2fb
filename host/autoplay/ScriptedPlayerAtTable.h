#pragma once
// The scripted player's eyes and hands at a game table: he watches every frame whether the hand
// shown is still being played, and when he is asked to act he does what the table asks of him
// with a touch: drags a card past the play line on his turn, answers the operation box (a win
// always; peng or chi often, chi with its follow-up groups picked box by box; otherwise pass),
// says a phrase from the chat panel now and then, opens a gift box, answers a match offer,
// slides the auto-play lock away and starts the next hand from the settlement. Where he has a
// choice, the seeded draw of the player decides.
//
// What he reads is what the table shows: his hand's columns, the buttons and option boxes
// that are up, the settlement's faces with their names and scores. He reads the settlement
// before he leaves it, so a run can tell what the settlements showed him.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/autoplay/Hands.h"

class GameEndView;
class SceneView;

namespace autoplay {

class ScriptedPlayerAtTable {
public:
    ScriptedPlayerAtTable(Hands& hands, std::mt19937_64& random) : m_hands(hands), m_random(random) {}

    // Once per frame: counts the hands that end on the screen.
    void watch();
    // One decision when the table waits for one; `nextHand` whether the settlement's once-more
    // starts another hand (otherwise he stays at the settlement). True when he touched something.
    bool act(bool nextHand);
    // At a settlement or at a table between hands, the back key takes him to the lobby. False
    // while a hand is still played (or nothing is there to press it on).
    bool leaveBetweenHands();
    // In the middle of a hand: the back key, then the confirm of the prompt it opens. True once
    // the confirm is touched.
    bool leaveMidHand();

    // His name as the lobby shows it: how he finds his own face in a settlement.
    void setOwnName(std::string name) { m_ownName = std::move(name); }

    int handsEnded() const { return m_handsEnded; }
    int drawnHands() const { return m_drawnHands; }
    // His score of each settlement, as it was shown (a win with its plus, a loss with its minus).
    const std::vector<long long>& scoresShown() const { return m_scoresShown; }
    int cardsPlayed() const { return m_cardsPlayed; }
    // Taps on the operation box's buttons (an offer the box re-lays under the finger is tapped
    // again).
    int offersAnswered() const { return m_offersAnswered; }
    // Chis taken (their first group picked), and follow-up groups picked after them.
    int chisTaken() const { return m_chisTaken; }
    int chiFollowUps() const { return m_chiFollowUps; }
    int phrasesSaid() const { return m_phrasesSaid; }

private:
    // A decision each, true when it touched something.
    bool answerGiftBox(SceneView& table);
    bool answerMatchOffer();
    bool slideAutoPlayLock(SceneView& table);
    bool answerSettlement(SceneView& table, bool nextHand);
    bool answerOffer(SceneView& table);
    bool playACard(SceneView& table);
    bool sayAPhrase(SceneView& table);

    // Reads his score off the settlement once its roll has stopped; false until then.
    bool readSettlement(GameEndView& settlement);
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    template <class T>
    const T& anyOf(const std::vector<T>& choices)
    {
        return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(m_random)];
    }

    Hands& m_hands;
    std::mt19937_64& m_random;
    std::string m_ownName;
    bool m_sawPlaying = false;
    int m_handsEnded = 0;
    int m_drawnHands = 0;
    // The settlement of the hand that ended last has been read.
    bool m_settlementRead = false;
    std::vector<long long> m_scoresShown;
    // A chi the rules gave no way for: he answers the same offer otherwise.
    bool m_chiListedNothing = false;
    bool m_phraseThisHand = false;
    int m_cardsPlayed = 0;
    int m_offersAnswered = 0;
    int m_chisTaken = 0;
    int m_chiFollowUps = 0;
    int m_phrasesSaid = 0;
};

}  // namespace autoplay
