#pragma once
// Every notification name of the game, in one place. Entities publish results to the screens
// under these names and the screens observe them; neither side spells a name by itself.

namespace notice {

// Connection and waiting screen.
inline constexpr char MSG_UI_ANS_NETWORKSHUT[] = "MSG_UI_ANS_NETWORKSHUT";
inline constexpr char MSG_UI_SHOW_WAITTING[] = "MSG_UI_SHOW_WAITTING";
inline constexpr char MSG_UI_DISMASS_WAITTING[] = "MSG_UI_DISMASS_WAITTING";

// Account login, registration and recovery.
inline constexpr char MSG_UI_ANS_LOGINFINISH[] = "MSG_UI_ANS_LOGINFINISH";
inline constexpr char MSG_UI_ANS_REGSUCC[] = "MSG_UI_ANS_REGSUCC";
inline constexpr char MSG_UI_ANS_LOGINFAIL[] = "MSG_UI_ANS_LOGINFAIL";
inline constexpr char MSG_UI_ANS_REGNFAIL[] = "MSG_UI_ANS_REGNFAIL";  // tagRegBuffer
inline constexpr char MSG_UI_ANS_FINDPASS[] = "MSG_UI_ANS_FINDPASS";  // tagGetPassObj
inline constexpr char MSG_UI_ANS_USERLIST[] = "MSG_UI_ANS_USERLIST";  // tagUserListObj

// Login-server replies of the lobby, shop and exchange.
inline constexpr char MSG_UI_BIND_CELLPHONE[] = "MSG_UI_BIND_CELLPHONE";  // tagBindCellphone
inline constexpr char MSG_UI_ANS_PRESENT[] = "MSG_UI_ANS_PRESENT";  // tagScoreGifObj
inline constexpr char MSG_UI_ANS_CHARGE[] = "MSG_UI_ANS_CHARGE";  // tagChargeObj
inline constexpr char MSG_UI_ANS_LOADDEBRIS[] = "MSG_UI_ANS_LOADDEBRIS";
inline constexpr char MSG_UI_ANS_EXCHAGEDEBRIS[] = "MSG_UI_ANS_EXCHAGEDEBRIS";  // tagExchangeDebrisObj
inline constexpr char MSG_UI_ANS_EXCHAGEHISTORY[] = "MSG_UI_ANS_EXCHAGEHISTORY";

// Lobby and room.
inline constexpr char MSG_UI_ANS_STARTGAME[] = "MSG_UI_ANS_STARTGAME";
inline constexpr char MSG_UI_UPDATE_USER_SCORE[] = "MSG_UI_UPDATE_USER_SCORE";
inline constexpr char MSG_UI_ANS_PLAYERUPDATE[] = "MSG_UI_ANS_PLAYERUPDATE";  // tagUserBuffer
inline constexpr char MSG_UI_ANS_MATCH[] = "MSG_UI_ANS_MATCH";
inline constexpr char GBEVENT_UI_GAMEMESSAGE[] = "GBEVENT_UI_GAMEMESSAGE";  // tagGameBuffer
inline constexpr char GBEVENT_UI_SCENEMESSAGE[] = "GBEVENT_UI_SCENEMESSAGE";  // tagSceneBuffer
inline constexpr char MSG_UI_OPEN_GIFTBOX_RET[] = "MSG_UI_OPEN_GIFTBOX_RET";  // none, or tagOpenGiftBoxObj
inline constexpr char MSG_UI_DAY_GLOD_GET[] = "MSG_UI_DAY_GLOD_GET";  // tagDayGetGlod
inline constexpr char MSG_TASK_REWARD[] = "MSG_TASK_REWARD";  // tagTaskReward
inline constexpr char MS_UI_BIGWINNER[] = "MS_UI_BIGWINNER";  // tagBigWinnerNotice

// The table.
inline constexpr char MSG_UI_ANS_EXPRESSION[] = "MSG_UI_ANS_EXPRESSION";  // tagExpressObj
inline constexpr char MSG_UI_ANS_OUT_POS[] = "MSG_UI_ANS_OUT_POS";  // tagCardPos
inline constexpr char MSG_UI_OUT_CARD[] = "MSG_UI_OUT_CARD";
inline constexpr char MSG_UI_OUT_CARD_DIS[] = "MSG_UI_OUT_CARD_DIS";
inline constexpr char MSG_UI_OUT_CARDS[] = "MSG_UI_OUT_CARDS";
inline constexpr char MSG_UI_OUT_CARDS_DIS[] = "MSG_UI_OUT_CARDS_DIS";
inline constexpr char MSG_UI_ANS_SIGOUT[] = "MSG_UI_ANS_SIGOUT";  // tagSigOutObj
inline constexpr char MSG_UI_ANS_LEAVE_GAME[] = "MSG_UI_ANS_LEAVE_GAME";  // tagSigOutObj

// Observed by the engine's own components after the drawing surface was recreated.
inline constexpr char EVENT_COME_TO_FOREGROUND[] = "event_come_to_foreground";

}  // namespace notice
