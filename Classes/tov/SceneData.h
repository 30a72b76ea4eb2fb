#pragma once
// The whole state of a hand as the client knows it: one record shared by the logic half of
// the table, which writes it from the game server's messages, and the view half, which shows
// it. Cards are the rules' card bytes, weaves the rules' tagWeaveItem.
//
// Every per-player array is indexed by view seat: 0 the player on the right, 1 the local
// player, 2 the player on the left (SceneLogic::switchViewChairID turns a chair into a seat).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "entity/UserData.h"
#include "protocol/GameProtocol.h"
#include "rules/Card.h"
#include "rules/HandRecords.h"
#include "rules/WeaveItem.h"

constexpr uint16_t VIEW_SEAT_RIGHT = 0;
constexpr uint16_t VIEW_SEAT_ME = 1;
constexpr uint16_t VIEW_SEAT_LEFT = 2;
constexpr uint16_t VIEW_SEATS = 3;
// A seat or chair that is not known (yet).
constexpr uint16_t NO_VIEW_SEAT = 0xFFFF;

// cbCurrentCard once the card in play was taken into a weave or a hand.
constexpr uint8_t CURRENT_CARD_TAKEN = 0xFF;

constexpr size_t DISCARD_ROW_CARDS = protocol::DISCARD_ROW;
constexpr size_t TABLE_WEAVES = protocol::MAX_TABLE_WEAVES;

constexpr bool isViewSeat(unsigned seat) { return seat < VIEW_SEATS; }

struct SceneData {
    uint16_t wBankerView = NO_VIEW_SEAT;  // the player who starts with 21 cards
    uint8_t cbHandCardData[MAX_HAND_CARDS] = {};  // the local hand as a card list
    int nCardCount[VIEW_SEATS] = {};  // cards in hand; seat 1's is the length of cbHandCardData
    uint8_t cbFirstCard = 0;
    int nPrefetchDelay = 0;  // seconds before the pre-fetch request is answered
    int nCellScore = 0;
    int nLeftCardCount = 0;  // cards left in the stock
    // The card just turned from the stock or played, CURRENT_CARD_TAKEN once taken; also the
    // card the local player chooses to play.
    uint8_t cbCurrentCard = 0;
    uint8_t cbShowCard = 0;  // the card just turned is shown face up
    uint8_t cbWaitOutCard = 0;  // 1 while the local player is expected to play
    int nCountdown = 0;  // seconds of the turn timer to start next
    uint16_t wCurrentView = NO_VIEW_SEAT;  // the acting player
    uint16_t wCardOwnerView = NO_VIEW_SEAT;  // whose card cbCurrentCard is
    uint16_t wCurrentGender = 0;  // of the acting player, refreshed before every view message
    uint8_t cbOperateCard = 0;
    uint8_t cbOperateCode = 0;  // the actions of the last operate notify
    uint8_t cbPengCard = 0;
    uint8_t cbPaoCard = 0;
    uint8_t cbWeiCard = 0;  // of the last wei or chou wei
    uint8_t cbTiCard = 0;
    uint8_t ChiCardMessage[protocol::CMD_S_UserChiCard::kSize] = {};  // the last chi message as received
    int nActionCardCount = 0;  // cards the last ti or pao took from the hand; 2 after a peng
    // The chi request the operation box builds: chi kind, operate code, the kinds of the two
    // follow-up groups.
    uint8_t cbOperateRequest[protocol::CMD_C_OperateCard::kSize] = {};
    int nHuXi[VIEW_SEATS] = {};  // hu xi shown per seat
    int nWeaveCount[VIEW_SEATS] = {};
    tagWeaveItem WeaveItemArray[VIEW_SEATS][TABLE_WEAVES] = {};
    uint8_t GameEndMessage[protocol::CMD_S_GameEnd::kSize] = {};  // the last game end as received
    uint16_t wWinnerView = 0;
    tagHuCardInfo HuCardInfo = {};  // the winner's weaves for the settlement
    int nWeaveHuXi[MAX_WEAVES] = {};  // hu xi of each weave of HuCardInfo
    tagUserData EndUserData[VIEW_SEATS] = {};
    int nEndScore[VIEW_SEATS] = {};
    uint8_t cbDiscardCard[VIEW_SEATS][DISCARD_ROW_CARDS] = {};
    int nDiscardCount[VIEW_SEATS] = {};
    uint8_t cbLastDiscardCard = 0;
    uint8_t cbDiscardFlag = 0;  // 1: the last current card went to a discard row; 0: it was taken
    uint16_t wLastDiscardView = NO_VIEW_SEAT;
    // The other users seated at the table, kept by the view half as players come and go.
    std::vector<uint32_t> UserIdList;

    // A new table: everything cleared and every seat unknown, except the pre-fetch delay and
    // the cell score, which the table keeps from the hand before.
    void clearForNewTable();
    // The local hand's length as a safe bound for cbHandCardData.
    uint8_t localHandLength() const;
};
