#pragma once
// The game table: one engine scene holding the table's two halves, the game message handler
// SceneLogic, which keeps the shared record from the game server's messages, and the view
// half, which shows it. The scene hears the room frame's notifications for the table, hands
// game and scene messages to the logic and player changes to the view, and carries view
// messages from the logic to the view and logic messages from the views to the logic. The
// halves never call each other.
//
// Every hand builds a new table scene. Only one table hears the room at a time: a new table
// takes the room over the moment it is made, and a table leaving the screen lets go, so an
// outgoing table never sees, nor answers, the next hand's messages. What outlives a hand is
// class-level: the record.

#include <cstdint>
#include <functional>

#include "engine/Scene.h"
#include "tov/ISceneView.h"
#include "tov/SceneData.h"

class SceneLogic;

class SceneControl : public engine::Scene {
public:
    // Makes the view half of a new table; null when it could not be built.
    using ViewMaker = std::function<ISceneView*()>;
    // Makes a dialog shown over the table.
    using DialogMaker = std::function<engine::Node*()>;

    static constexpr int kViewZOrder = 0;
    static constexpr int kLogicZOrder = 1;
    static constexpr int kMatchDialogZOrder = 101;
    // The seat panel status that shows the local player's own panel.
    static constexpr uint8_t kOwnPanelStatus = 5;

    // The table's one record, made when the library loads.
    static SceneData m_SceneData;

    static SceneControl* create();
    // Until a maker is set, a table runs with its logic half alone and its view messages go
    // nowhere.
    static void setViewMaker(ViewMaker maker);
    static bool hasViewMaker();
    // The match prompt of the dialogs, which sit beside the table in the module graph.
    static void setMatchDialogMaker(DialogMaker maker);
    // A new match prompt; null (logged by the caller) while no maker is set.
    static engine::Node* makeMatchDialog();
    // The table that hears the room now, if any.
    static SceneControl* listeningTable() { return s_pListening; }

    bool init() override;
    ~SceneControl() override;

    void registerMessager();
    void unregisterMessager();
    bool isListening() const { return s_pListening == this; }

    void onMessageGame(engine::Ref* object);
    void onMessageScene(engine::Ref* object);
    void onUpdateTable(engine::Ref* object);
    void onUpdataMatch(engine::Ref* object);

    // From the logic to the view (LOGIC_MESSAGE).
    virtual void sendViewMessage(int message);
    // From the views to the logic (LogicMessage); ignored once this table has handed over.
    virtual void sendLogicMessage(int message);
    void initData();
    // The table's next hand: asks the game server for it (the root view does so once this new
    // table has replaced the one of the hand before). False when the request could not go out.
    bool requestNextHand();

    virtual int getGetGoldCount() const { return m_nGetGoldCount; }
    virtual void setGetGoldCount(int count) { m_nGetGoldCount = count; }
    virtual bool getGiftBoxOpened() const { return m_bGiftBoxOpened; }
    virtual void setGiftBoxOpened(bool opened) { m_bGiftBoxOpened = opened; }

    SceneLogic* getSceneLogic() const { return m_pSceneLogic; }
    ISceneView* getSceneView() const { return m_pSceneView; }

    void onExitTransitionDidStart() override;
    void onExit() override;

protected:
    SceneControl();

private:
    void showOwnSeat();

    static SceneControl* s_pListening;

    SceneLogic* m_pSceneLogic = nullptr;
    ISceneView* m_pSceneView = nullptr;
    int m_nGetGoldCount = 0;
    bool m_bGiftBoxOpened = false;
};
