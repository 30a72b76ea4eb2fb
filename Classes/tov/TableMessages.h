#pragma once
// The two vocabularies spoken between the halves of the table. The logic tells the view what
// happened with a view message (LOGIC_MESSAGE, carried by SceneControl::sendViewMessage); the
// views answer with a logic message (carried by SceneControl::sendLogicMessage), which the
// logic turns into a request to the game server. Neither half ever calls the other.

// View messages: what the logic has just written into the scene data.
enum LOGIC_MESSAGE : int {
    LM_GAME_START = 0,  // the hand is dealt
    LM_SCENE_HAND = 1,  // reconnection: the hand is restored
    LM_TIMER = 2,  // a turn timer is to run for nCountdown seconds
    LM_FIRST_CARD = 4,  // the banker takes the first card
    LM_OUT_CARD = 5,  // a card is played
    LM_SEND_CARD = 6,  // a card is turned from the stock
    LM_OPERATE_NOTIFY = 7,  // the local player is offered chi, peng or hu
    LM_SUPPLE_CARD = 8,  // a card is added to a hand
    LM_MY_TURN = 9,  // the local player must play a card
    LM_PENG = 10,
    LM_CHI = 11,  // a chi of one group
    LM_CHI_BI = 12,  // a chi with follow-up groups
    LM_WEI = 13,
    LM_CHOUWEI = 14,
    LM_TI = 15,
    LM_PAO = 16,
    LM_DISCARD = 17,  // the previous current card goes to its owner's discard row
    LM_SCENE_DISCARDS = 18,  // reconnection: discard rows restored
    LM_SCENE_WEAVES = 19,  // reconnection: weaves restored
    LM_GAME_END_DRAW = 20,  // the hand ended without a winner
    LM_GAME_END = 21,  // the hand ended with a winner
    LM_SCENE_START = 22,  // reconnection: banker and acting player restored
    LM_LEFT_CARD = 23,  // the stock count changed or was restored
    LM_NET_ERROR = 24,  // the connection is lost, or the server played another card than ours
    LM_FIRST_GAME = 25,  // the first hand ever started on this device
    LM_GIFT_BOX = 26,  // a gift box is to be shown after the settlement (sent by the views)
    LM_SCENE_FREE = 27,  // reconnection to a table that is not playing
    LM_SCENE_END = 28,  // reconnection: the table is restored
};

// Logic messages: what a view asks the logic to do. Other ids have no effect.
enum LogicMessage : int {
    LOGIC_DEAL_OVER = 0,  // the deal animation ended
    LOGIC_CHI = 2,  // operate with the chi kinds the operation box wrote into cbOperateRequest
    LOGIC_PENG = 3,
    LOGIC_HU = 4,
    LOGIC_PASS = 5,
    LOGIC_OUT_CARD = 6,  // play cbCurrentCard
    LOGIC_SHOW_FRAME = 9,
    LOGIC_HIDE_FRAME = 10,
};
