/*
 * Builds the table scene and passes messages between the room, the logic half and the view half.
 * Room notifications arrive in the observer callbacks: game and scene messages are checked for
 * size and go to the logic, while user changes are looked up in the room and go to the view.
 * s_pListening names the one table registered for them, and registering a new table unregisters
 * the previous one first. The record in m_SceneData is static and handed to both halves, so init
 * clears it before either gets it. The view is optional, hence the null checks before its use.
 */
#include "tov/SceneControl.h"

#include <utility>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/ScreenHelpers.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "entity/RoomFrame.h"
#include "msgDispatch/MsgDispatch.h"
#include "tov/OwnPlayer.h"
#include "tov/SceneLogic.h"
#include "tov/TOVsound.h"

SceneData SceneControl::m_SceneData;
SceneControl* SceneControl::s_pListening = nullptr;

namespace {

// Kept inside a function so that it is constructed on first use, whatever order the program's
// static objects are set up in. An unset maker is an empty function and tests false.
SceneControl::ViewMaker& viewMaker()
{
    static SceneControl::ViewMaker maker;
    return maker;
}

SceneControl::DialogMaker& matchDialogMaker()
{
    static SceneControl::DialogMaker maker;
    return maker;
}

}  // namespace

SceneControl* SceneControl::create() { return finishCreate(new SceneControl()); }

void SceneControl::setViewMaker(ViewMaker maker) { viewMaker() = std::move(maker); }

bool SceneControl::hasViewMaker() { return static_cast<bool>(viewMaker()); }

void SceneControl::setMatchDialogMaker(DialogMaker maker) { matchDialogMaker() = std::move(maker); }

// Null can mean that no maker is set or that the maker returned null; the caller handles both
// alike.
engine::Node* SceneControl::makeMatchDialog() { return matchDialogMaker() ? matchDialogMaker()() : nullptr; }

SceneControl::SceneControl()
{
    // Player updates reach the table only while the dispatcher knows a table exists.
    if (MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch()) dispatch->setGameStatus(true);
    TOVsound::SceneCutMusic();
}

// Catches a table destroyed without having left the screen, which would otherwise stay registered
// as an observer.
SceneControl::~SceneControl() { unregisterMessager(); }

bool SceneControl::init()
{
    if (!engine::Scene::init()) return false;
    initData();

    m_pSceneLogic = SceneLogic::create();
    if (!m_pSceneLogic) return false;
    m_pSceneLogic->setData(m_SceneData);
    m_pSceneLogic->setController(this);
    // Having no maker is allowed and gives a table with logic alone; a maker that returns null
    // makes init fail.
    if (viewMaker()) {
        m_pSceneView = viewMaker()();
        if (!m_pSceneView) {
            engine::log("SceneControl: the table view could not be made");
            return false;
        }
        m_pSceneView->setData(m_SceneData);
        addChild(m_pSceneView->viewNode(), kViewZOrder);
    }
    addChild(m_pSceneLogic, kLogicZOrder);
    // Only a table that could be built takes the room over from the one before.
    registerMessager();
    // Shows the local player's panel at once, without waiting for a player update.
    showOwnSeat();
    g_GlobalUnits.m_nLevelNoticeKind = 0;
    return true;
}

void SceneControl::registerMessager()
{
    // The old table lets go before this one registers, so no notification reaches both.
    if (s_pListening && s_pListening != this) s_pListening->unregisterMessager();
    s_pListening = this;
    engine::NotificationCenter& centre = engine::NotificationCenter::instance();
    centre.addObserver(this, &SceneControl::onUpdateTable, notice::MSG_UI_ANS_PLAYERUPDATE);
    centre.addObserver(this, &SceneControl::onMessageGame, notice::GBEVENT_UI_GAMEMESSAGE);
    centre.addObserver(this, &SceneControl::onMessageScene, notice::GBEVENT_UI_SCENEMESSAGE);
    centre.addObserver(this, &SceneControl::onUpdataMatch, notice::MSG_UI_ANS_MATCH);
}

// Called when the transition starts, on exit, from the destructor and when another table takes
// over, so it must stay harmless when repeated or when init never finished.
void SceneControl::unregisterMessager()
{
    engine::NotificationCenter& centre = engine::NotificationCenter::instance();
    centre.removeObserver(this, notice::MSG_UI_ANS_PLAYERUPDATE);
    centre.removeObserver(this, notice::GBEVENT_UI_GAMEMESSAGE);
    centre.removeObserver(this, notice::GBEVENT_UI_SCENEMESSAGE);
    centre.removeObserver(this, notice::MSG_UI_ANS_MATCH);
    if (m_pSceneLogic) m_pSceneLogic->stopListening();
    // An outgoing table may get here after a new one has registered; the comparison keeps it from
    // wiping out the new table's claim.
    if (s_pListening == this) s_pListening = nullptr;
}

// A table leaving the screen (at the start of the transition to the next one, or at once)
// lets go of the room.
void SceneControl::onExitTransitionDidStart()
{
    unregisterMessager();
    engine::Scene::onExitTransitionDidStart();
}

void SceneControl::onExit()
{
    unregisterMessager();
    engine::Scene::onExit();
}

void SceneControl::initData()
{
    // The record is static and still holds the previous hand's values at this point.
    m_SceneData.clearForNewTable();
    m_bGiftBoxOpened = false;
}

void SceneControl::onMessageGame(engine::Ref* object)
{
    const auto* message = static_cast<const tagGameBuffer*>(object);
    // The cast is unchecked: whoever posts this notification must send a tagGameBuffer.
    if (!message || !m_pSceneLogic) return;
    // The size is a field of the message, separate from the fixed buffer, so a larger value would
    // let the logic read past the end. A size equal to the buffer is accepted.
    if (message->dwDataSize > sizeof message->cbData) {
        engine::log("SceneControl: game message %d of %u bytes refused", message->wSubCmdID,
                    static_cast<unsigned>(message->dwDataSize));
        return;
    }
    m_pSceneLogic->onGameMessage(message->wSubCmdID, message->cbData, message->dwDataSize);
}

void SceneControl::onMessageScene(engine::Ref* object)
{
    const auto* scene = static_cast<const tagSceneBuffer*>(object);
    if (!scene || !m_pSceneLogic) return;
    if (scene->dwDataSize > sizeof scene->cbData) {
        engine::log("SceneControl: game scene of %u bytes refused", static_cast<unsigned>(scene->dwDataSize));
        return;
    }
    m_pSceneLogic->onSceneMessage(scene->cbGameStatus, scene->cbData, scene->dwDataSize);
}

void SceneControl::onUpdateTable(engine::Ref* object)
{
    const auto* update = static_cast<const tagUserBuffer*>(object);
    RoomFrame* room = EntityMgr::instance()->getRoomFrame();
    if (!update || !room || !m_pSceneLogic) return;
    // The update carries a user id and no record, so the room has to be changed before this is
    // called. A user the room no longer knows is ignored.
    IUserItem* item = room->getUserItem(update->dwUserID);
    const tagUserData* user = item ? item->getUserData() : nullptr;
    if (!user) return;
    // The chair is the server's numbering; the view works with seats as the local player sees
    // them. A chair that maps to no such seat is logged and dropped.
    const uint16_t seat = m_pSceneLogic->switchViewChairID(user->wChairID);
    if (!isViewSeat(seat)) {
        engine::log("SceneControl: user %u on chair %d has no seat at this table",
                    static_cast<unsigned>(user->dwUserID), user->wChairID);
        return;
    }
    if (!m_pSceneView) return;
    // The record is copied: the view may change the room's users while it handles the update.
    const tagUserData record = *user;
    m_pSceneView->SetUserState(record.cbUserStatus, seat, CGlobalMath::getUserFace(record.wFaceID, record.cbGender),
                               record, update->dwUserID);
    // Refreshed after each update that was shown, whichever player it was about.
    showOwnSeat();
}

void SceneControl::showOwnSeat()
{
    tagUserData own;
    if (!m_pSceneView || !own_player::record(own)) return;
    // A fixed status replaces the player's real one to select the own panel, and the user id is
    // passed as 0.
    m_pSceneView->SetUserState(kOwnPanelStatus, VIEW_SEAT_ME, CGlobalMath::getUserFace(own.wFaceID, own.cbGender), own,
                               0);
}

void SceneControl::onUpdataMatch(engine::Ref*)
{
    engine::Node* dialog = makeMatchDialog();
    if (!dialog) {
        engine::log("SceneControl: no match dialog to show");
        return;
    }
    // Order 101 puts the dialog above the view at 0 and the logic at 1.
    addChild(dialog, kMatchDialogZOrder);
}

void SceneControl::sendViewMessage(int message)
{
    // Without a view half the message is dropped silently.
    if (m_pSceneView) m_pSceneView->onLogicUpdata(message);
}

void SceneControl::sendLogicMessage(int message)
{
    // Tables share one record, so a late press on an outgoing table could otherwise act on the
    // next hand's data.
    if (!isListening()) {
        engine::log("SceneControl: logic message %d of a table that has handed over ignored", message);
        return;
    }
    if (m_pSceneLogic) m_pSceneLogic->onViewUpdata(message);
}

// The checks run left to right, so nothing is sent by a table that has handed over or has no
// logic.
bool SceneControl::requestNextHand() { return isListening() && m_pSceneLogic && m_pSceneLogic->sendNextHand(); }
