#pragma once
// The logic half of the table. Every game message of the game server and the game scene sent
// on (re)connection arrive here through the table controller: each is checked, decoded and
// written into the shared record SceneData, and the view half is told what happened with a
// view message (LOGIC_MESSAGE). The other way round, the views' logic messages become
// requests to the game server.
//
// Nothing from the server is trusted: a chair, card, count or index that is out of range
// refuses the whole message with a log line, so a refused message changes nothing and tells
// the view nothing. The client only mirrors the hand; the server decides it.
//
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "engine/Layer.h"
#include "rules/GameLogic.h"
#include "tov/GameMessageManager.h"
#include "tov/SceneData.h"

namespace protocol {
struct CMD_S_GameEnd;
struct CMD_S_StatusPlay;
struct CMD_S_UserChiCard;
struct CMD_S_UserActionCard;
}  // namespace protocol
class GameGFMessageDeal;
class SceneControl;

class SceneLogic : public engine::Layer, public GameMessageManager {
public:
    static constexpr float kCheckNetInterval = 8;
    static constexpr int kTurnSeconds = 15;
    static constexpr int kResumeSeconds = 5;
    static constexpr int kRestoredTurnSeconds = 10;
    static constexpr uint8_t kTurnFlagPlay = 1;
    static constexpr uint8_t kTurnFlagNothing = 0;

    // The first card of the current hand.
    static uint8_t m_FirstCard;

    static SceneLogic* create();
    bool init() override;
    ~SceneLogic() override;

    void setData(SceneData& data) { m_pSceneData = &data; }
    // The controller that carries this half's view messages; it owns this node.
    void setController(SceneControl* control) { m_pControl = control; }
    void setGFtestVisible(bool) {}
    // The handler of the table's frame messages (notices, tasks, expressions), a child.
    GameGFMessageDeal* getFrameMessages() const { return m_pFrameMessages; }

    // True when the message was taken, false when it was refused (and changed nothing).
    bool onGameMessage(uint16_t subCmdId, const uint8_t* data, size_t size);
    bool onSceneMessage(uint8_t gameStatus, const uint8_t* data, size_t size);
    void onViewUpdata(int logicMessage);

    // Sends a game message when the game connection is up; otherwise sends nothing, raises
    // LM_NET_ERROR and returns false.
    bool sendSeverData(uint16_t subCmdId, const void* data = nullptr, size_t size = 0);
    // The next hand at this table, asked for in the same way.
    bool sendNextHand();
    void sendViewMessage(int message);

    uint16_t switchViewChairID(unsigned int chair) override;
    uint8_t getChairGender(unsigned short chair) override;
    uint8_t getViewGender(uint16_t seat);

    void updateUserHuXiCount(uint16_t seat);
    // The current card goes to the seat's discard row (flag set) or was taken (flag clear).
    void updateUserDiscard(uint8_t card, uint16_t seat, bool toDiscard);

    void onExpression(engine::Ref* object);
    void checkNet(float elapsed);
    // The table handed over: no more notifications, checks or delayed requests.
    void stopListening();

protected:
    SceneLogic() = default;

private:
    bool handleGameMessage(uint16_t subCmdId, const uint8_t* data, size_t size);
    bool onCellScore(const uint8_t* data, size_t size);
    bool onGameStart(const uint8_t* data, size_t size);
    bool onDealFirstCard(const uint8_t* data, size_t size);
    bool onOutCardNotify(const uint8_t* data, size_t size);
    bool onOutCard(const uint8_t* data, size_t size);
    bool onSendCard(const uint8_t* data, size_t size);
    bool onSuppleCard(const uint8_t* data, size_t size);
    bool onOperateNotify(const uint8_t* data, size_t size);
    bool onChiCard(const uint8_t* data, size_t size);
    bool onPengCard(const uint8_t* data, size_t size);
    bool onWeiCard(const uint8_t* data, size_t size);
    bool onPaoCard(const uint8_t* data, size_t size);
    bool onTiCard(const uint8_t* data, size_t size);
    bool onGameEnd(const uint8_t* data, size_t size);
    bool onPrefetch(const uint8_t* data, size_t size);
    bool onSceneFree(const uint8_t* data, size_t size);
    bool onScenePlay(const uint8_t* data, size_t size);
    // Game messages of the table's frame (notices, tasks, expressions) belong to the frame
    // message handler.
    bool passToFrameMessages(uint16_t subCmdId, const uint8_t* data, size_t size);

    // The checks every message passes first; each false one is logged as the refusal.
    template <class Record>
    bool decoded(uint16_t subCmdId, const uint8_t* data, size_t size, Record& record);
    bool seated(uint16_t subCmdId, unsigned chair, uint16_t& seat);
    bool aCard(uint16_t subCmdId, uint8_t card);
    // Decodes an action record and finds its seat; false (logged) when either is refused.
    bool readAction(uint16_t subCmdId, const uint8_t* data, size_t size, protocol::CMD_S_UserActionCard& action,
                    uint16_t& seat);
    bool refuse(uint16_t subCmdId, const char* why);
    void sendOperate(uint8_t chiKind, uint8_t operateCode, uint8_t secondChiKind, uint8_t thirdChiKind);
    void playCurrentCard();
    void prefetchDone(float elapsed);
    bool gameConnectionUp() const;

    // The cards of a meld leave the local hand (its length follows), or another seat's count
    // drops by `count`.
    void takeFromHand(uint16_t seat, uint8_t card, int count);
    void takeCardsFromLocalHand(const uint8_t* cards, uint8_t count);
    // A card joins a hand: the local list, or another seat's count. False when it is full.
    bool addToHand(uint16_t seat, uint8_t card);
    void lowerCardCount(uint16_t seat, int count);
    bool hasWeaveRoom(uint16_t seat, int weaves) const;
    void appendWeave(uint16_t seat, const tagWeaveItem& weave);
    // `grown`, one of the seat's weaves, becomes `weave`; without one, `weave` is added.
    void placeWeave(uint16_t seat, tagWeaveItem* grown, const tagWeaveItem& weave);
    // The seat's first weave of one of `kinds` built on `card`; null when there is none.
    tagWeaveItem* findWeave(uint16_t seat, uint8_t card, uint8_t kinds);

    bool checkGameEnd(const protocol::CMD_S_GameEnd& end) const;
    void fillEndUserData();
    void fillHuCardInfo(const protocol::CMD_S_GameEnd& end, uint16_t winnerChair);
    bool checkScene(const protocol::CMD_S_StatusPlay& scene) const;

    CGameLogic m_GameLogic;
    SceneData* m_pSceneData = nullptr;
    SceneControl* m_pControl = nullptr;
    // The card in play as this half last left it: the view writes its choice of a card to play
    // over cbCurrentCard before it asks for the play.
    uint8_t m_cbCardInPlay = 0;
    // A play scene restored the table, which names no card in play; the first offer after it
    // names the card.
    bool m_bCardInPlayUnknown = false;
    // The card of the player's own play on its way to the server, until the server plays it.
    uint8_t m_cbPlaySent = 0;
    bool m_bListening = false;
    GameGFMessageDeal* m_pFrameMessages = nullptr;
};
