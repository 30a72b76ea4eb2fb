#pragma once
// The settlement of a hand with a winner: the winner's hand laid out weave by weave with the hu
// xi of each, the cards left in the stock, the three players with their faces and the score of
// the hand (the winner's rolling up digit by digit), the extra win kinds with the multiplier
// each adds, the tun count and the win number, the table charge and a fifteen-second
// countdown. The once-more button starts the next hand (or, for a player whose gold reaches
// no room, the lobby); when the countdown runs out the table goes back to the lobby.
//
// Everything shown comes from the table record as the game message handler filled it at the
// end of the hand. The record is read within its bounds: a seat, weave, card or count out of
// range is left out (and logged), and the rest is shown.
//
// The table's root view makes one, hidden, with the table; its settlement sequence gives it
// the record (setData), shows it and starts its entry (actionOut).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Layer.h"
#include "entity/UserData.h"
#include "protocol/GameProtocol.h"
#include "rules/HandRecords.h"

namespace engine {
class LabelAtlas;
class LabelTTF;
class Sprite;
}  // namespace engine
class LevelChange;
struct SceneData;

// What the settlement asks of the table it belongs to.
class IGameEndOwner {
public:
    // The next hand at this table.
    virtual void ResetScence() = 0;
    // 1: the next-hand operation returns to the lobby instead.
    virtual void setsourceScene(int source) = 0;
    // The table's level-change screen; null when it has none.
    virtual LevelChange* getLevelChangeView() const = 0;
    virtual void setBackKeyMode(int mode) = 0;
    // The lobby replaces the table at once; `fromSource` 1 has it show the level hint.
    virtual void goToHall(int fromSource) = 0;

protected:
    ~IGameEndOwner() = default;
};

class GameEndView : public engine::Layer {
public:
    static constexpr int kOnceMoreTag = 101;
    static constexpr int kWinnerScoreTag = 20140626;
    static constexpr int kCountdownSeconds = 15;
    static constexpr float kEntrySeconds = 0.5f;
    // Rows, lines and the roll come one after another, this far apart.
    static constexpr float kStepSeconds = 0.5f;
    static constexpr float kRollDelay = 2;
    static constexpr float kRollTick = 0.03f;
    static constexpr float kLevelChangeDelay = 1;
    static constexpr int kBackKeyNormal = 30000;
    static constexpr int kBackKeyLevelChange = 30001;
    static constexpr int kLevelPromotion = 6;
    static constexpr int kLevelDemotion = 7;
    // The win kind drawn from the stock by the winner himself, shown in the tun column.
    static constexpr uint16_t kSelfDrawnFlag = 0x0001;

    // One extra win kind of the hand as the fan list shows it.
    struct WinKind {
        uint16_t bit = 0;
        const char* textKey = "";
        int multiplier = 0;
    };
    // The extra win kinds set in `huFlags`, in the fan list's order, with the multipliers the
    // winner's weaves give them.
    static std::vector<WinKind> winKinds(uint16_t huFlags, const tagHuCardInfo& hand);
    // The valid cards among the first cardCount cards of a weave (at most four).
    static std::vector<uint8_t> weaveCards(const tagWeaveItem& weave);

    static GameEndView* create();
    bool init() override;

    void setOwner(IGameEndOwner* owner) { m_pOwner = owner; }
    // Takes the record of the hand and lays out the stock, the players and the winner's weaves.
    void setData(SceneData* data);
    // The entry, then the timed presentation.
    void actionOut();
    void onceMore(engine::Ref* sender);
    void TimerReduce(float elapsed);
    void goToHall(int fromSource);

    int totalMultiplier() const { return m_nTotalMultiplier; }
    int countdown() const { return m_nCountdown; }
    int winNumber() const;
    const std::string& scoreText() const { return m_strScoreText; }
    const std::string& displayText() const { return m_strDisplayText; }
    engine::Sprite* background() const { return m_pBackground; }
    engine::LabelTTF* countdownLabel() const { return m_pCountdownLabel; }
    engine::LabelTTF* chargeLabel() const { return m_pChargeLabel; }
    const protocol::CMD_S_GameEnd& gameEnd() const { return m_End; }

protected:
    GameEndView() = default;

private:
    void showBackCard();
    void showUserInfo();
    void showHuxiCard();
    void showHuType();
    void showTunNumber(float elapsed);
    void showExpensive(float elapsed);
    void delayShowLevelChange(float elapsed);
    void showAnimate(float elapsed);
    void showScoreAnimation(float elapsed);
    void stopRoll();
    // A player's face with its frame, level badge, name, gold and table text, at `point`.
    engine::Sprite* showUserView(const tagUserData& user, const engine::Vec2& point);

    engine::Node* onBackground(engine::Node* node, const engine::Vec2& place, int zOrder = 0);
    engine::Node* onBackground(const std::string& picture, const engine::Vec2& place, int zOrder = 0);
    // Hidden now, shown `delay` seconds later.
    static void showLater(engine::Node* node, float delay);
    bool isPromotion() const;
    bool hasNoRoomLevel() const;

    SceneData* m_pSceneData = nullptr;
    IGameEndOwner* m_pOwner = nullptr;
    engine::Sprite* m_pBackground = nullptr;
    int m_nTotalMultiplier = 0;
    engine::Size m_WinSize;
    int m_nCountdown = kCountdownSeconds;
    engine::LabelTTF* m_pCountdownLabel = nullptr;
    engine::LabelTTF* m_pChargeLabel = nullptr;
    std::string m_strScoreText;
    std::string m_strDisplayText;
    // The roll: the position rolled, counted from the right end of the score text, and the
    // digit shown there. Each settlement starts them at zero.
    size_t m_nRollPosition = 0;
    int m_nRollValue = 0;
    protocol::CMD_S_GameEnd m_End;
    int m_nShownWeaves = 0;
};
