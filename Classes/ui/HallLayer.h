#pragma once
// The lobby: the screen between logging in and playing. It shows the player (face, level,
// name, gold, coupons), starts a game, opens its popups (free rewards, shop, coupon exchange),
// switches the sound, sends the lobby's few login-server requests and hands the exchange
// replies to the exchange box. Every way into the lobby (after a login, from a table, from a
// prompt) builds a fresh one in a fresh scene, so a lobby never carries state from an earlier
// visit except what its opener sets right after creating it and the class-level flag
// s_bOpenExchangeBox.
//
// Its back key follows one marker, the open popup (LobbyPopupHost's markers), which the lobby
// and the popups themselves keep up to date; with no popup open it returns to the start screen.
//
// Where the other screens plug in; each is one small edit:
//  - A popup of this module (free-reward panel, charge box, exchange box, new-player chest):
//    its factory goes into its line of the popup table at the top of HallLayer.cpp (tests set
//    one of their own with setPopupFactory; an empty one gives the popup's own back). The
//    lobby does its own part around it: an earlier one under the same tag is removed, the new
//    one added at its depth with its tag, the marker set, the pop-in run, and the extra steps
//    (touch, fragment request, game connection). A popup the lobby talks to also derives from
//    its interface in ui/LobbyPopups.h: the charge box from LobbyTouchPopup, the exchange box
//    from LobbyExchangeBox, the chest from LobbyGiftChest; and a popup that talks to the lobby
//    finds it among its ancestors as their LobbyPopupHost (core/LobbyPopupHost.h). A popup that
//    cannot be built logs one line and nothing opens.
//  - Screens of the table's module (the table scene, the level-change screen): that module
//    sits beside this one and neither includes the other, so the launch, which links both,
//    hands them in with setTableScreens(). Until then the start button logs one line instead.
//  - The back key: the table at the top of HallLayer.cpp holds one row per marker value,
//    marker → handler. A popup that brings a marker of its own adds its row there.
//
// Threads: main thread only, and it never waits on the network. Every connect of the lobby is a
// job of the dispatcher's session worker: the game connect, the charge box's game login, and
// the connect a login-server request needs when the login connection is down (the request is
// then queued behind it; with the connection up it goes out at once).

#include <cstdint>
#include <functional>

#include "core/LobbyPopupHost.h"
#include "engine/Layer.h"
#include "ui/LobbyPopups.h"

namespace engine {
class Scene;
}

// The open-popup markers (kNoPopup, kFreeReward, ...) are LobbyPopupHost's: while a popup is
// the lobby's own child its marker is also its tag.
class HallLayer : public engine::Layer, public LobbyPopupHost {
public:
    // The buttons of the lobby's menu; each button's tag.
    enum Button : int {
        kStartButton = 0,
        kRewardButton = 1,
        kShopButton = 2,
        kExchangeButton = 3,
        kSoundOnButton = 4,  // shown while the sound is off
        kSoundOffButton = 5,  // shown while the sound is on
    };
    enum Tag : int {
        kMenuTag = 100,
        kGoldLabelTag = 10000,
        kCouponLabelTag = 10001,
        kLevelPictureTag = 20140704,
        kBindMessageTag = 501,
        kBindShadeTag = 502,
    };
    // The popups of this module the lobby opens.
    enum class Popup { FreeReward, ChargeBox, ExchangeBox, NewPlayerChest };
    using PopupFactory = std::function<engine::Layer*()>;

    // What the lobby opens from the table's module, handed in by the launch.
    struct TableScreens {
        // A new table scene (SceneControl::create()).
        std::function<engine::Scene*()> createTableScene;
        // Adds a new level-change screen to `lobby` with its m_fromView cleared and lets it
        // show what the player's level calls for (LevelChange::create(), ShowChangeLevel()).
        std::function<void(HallLayer& lobby)> showLevelChange;
        // Asks the bankruptcy screen (the lobby's child 20003) for the daily relief gold
        // (SendDayGlodGet); `byBackKey` also marks the screen as asked by the back key
        // (m_fromView := 2).
        std::function<void(engine::Node& screen, bool byBackKey)> askForReliefGold;
    };

    // Set by the gift box's exchange button: the next lobby built clears it and opens its
    // exchange box half a second later.
    static bool s_bOpenExchangeBox;

    static void setPopupFactory(Popup popup, PopupFactory factory);
    static void setTableScreens(TableScreens screens);

    static HallLayer* create();
    // Replaces the running scene at once, without a transition, by a new scene holding a new
    // lobby told where it was opened from. Returns the new lobby (null when it could not be
    // built; the running scene then stays).
    static HallLayer* replaceRunningScene(int fromSource);

    ~HallLayer() override;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void keyBackClicked() override;

    // 0: opened normally; 1: opened from a table, so the level-change screen may follow.
    virtual int getFromSource() const { return m_nFromSource; }
    virtual void setFromSource(int source) { m_nFromSource = source; }

    int getOpenPopup() const { return m_nOpenPopup; }
    // Popups write the marker themselves when they close or change.
    void setOpenPopup(int marker) override { m_nOpenPopup = marker; }

    void hallMenuSelect(engine::Ref* sender);
    // The start button, the free-reward panel and the exchange input: to a table, or to the
    // bankruptcy screen when the player's gold reaches no room.
    void EnterGame() override;
    void startGame(engine::Ref* payload);
    void OpenFreeReward();
    void OpenChargeBox();
    void OpenExchangeBox();
    void SwitchVoice(bool on);
    // Gold, coupons and level from the player's record.
    void UpdateUsreGold(engine::Ref* sender) override;

    // One request to the login server, connecting first when its connection is not up. True
    // when the dispatcher took it: sent at once, or queued behind the connect.
    static bool SendDataToLoginServer(std::uint16_t mainCmdId, std::uint16_t subCmdId, const void* data,
                                      std::uint32_t length);
    static bool SendRegistGameKindMsg();
    // Asks for the fragment counts and the exchange history.
    static bool SendExchangeRecordReq();
    // SendExchangeRecordReq once per login: the login counts as asked once the request went
    // out, so one that could not go is asked again next time.
    void SendDebirsListMsg();
    // Hands the game connect (connect, game-server login, then the queue) to the session
    // worker.
    static bool connectServer();

    void onLoadDebrisList(engine::Ref* payload);
    void onExchangeHistoryRet(engine::Ref* payload);
    void onExchangeDebrisRet(engine::Ref* payload);
    void onExchangeCouponRet(engine::Ref* payload);
    void onBindCellPhoneRet(engine::Ref* payload);

protected:
    HallLayer() = default;

private:
    struct BackKeyRow;
    static const BackKeyRow kBackKeyRows[];

    bool buildScreen(bool registering);
    bool buildMenu();
    bool buildAnimation();
    bool buildPlayerPanel(bool registering);
    void placeLevelPicture(std::int32_t gold);
    void observeNotifications();
    void showSoundButtons(bool soundOn);
    void startLobbyMusic();
    void showLevelChange();
    // Makes the popup and puts it in place under the lobby; openPopup also pops it in.
    engine::Layer* addPopup(Popup popup);
    engine::Layer* openPopup(Popup popup);
    LobbyExchangeBox* exchangeBox(bool mustBeVisible) const;
    // Every exchange reply: after a done exchange the counts and the history are asked for
    // again; the box may send its next request.
    void exchangeAnswered(bool exchanged);
    void showBindMessage(const char* text);

    // Back-key handlers: true when the key is to be handled again from the start.
    bool backToStartScreen();
    bool backClosesMarkedPopup();
    bool backAsksForRelief();
    bool backClosesExchangeInput();
    bool backClosesFreeReward();
    bool backAsksForReliefOnce();
    bool backClosesReliefScreen();
    bool backClosesPhoneBinding();
    bool backOpensChest();
    bool closeVisibleChildOrLeave(int tag);

    int m_nFromSource = 0;
    int m_nOpenPopup = kNoPopup;
    // Set once the table scene has been asked for: the lobby is on its way out.
    bool m_bLeaving = false;
};
