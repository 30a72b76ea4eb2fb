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
#include "protocol/GameProtocol.h"
#include "tov/HandRecorder.h"
#include "tov/OwnPlayer.h"
#include "tov/SceneLogic.h"
#include "tov/TOVsound.h"

SceneData SceneControl::m_SceneData;
SceneControl* SceneControl::s_pListening = nullptr;

namespace {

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

SceneControl* SceneControl::createForReplay() { return finishCreate(new SceneControl(true)); }

void SceneControl::setViewMaker(ViewMaker maker) { viewMaker() = std::move(maker); }

bool SceneControl::hasViewMaker() { return static_cast<bool>(viewMaker()); }

void SceneControl::setMatchDialogMaker(DialogMaker maker) { matchDialogMaker() = std::move(maker); }

engine::Node* SceneControl::makeMatchDialog() { return matchDialogMaker() ? matchDialogMaker()() : nullptr; }

SceneControl::SceneControl(bool replay) : m_bReplay(replay)
{
    // Player updates reach the table only while the dispatcher knows a table exists.
    if (MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch(); dispatch && !replay)
        dispatch->setGameStatus(true);
    if (!replay) m_pRecorder = std::make_unique<HandRecorder>();
    TOVsound::SceneCutMusic();
}

SceneControl::~SceneControl() { unregisterMessager(); }

bool SceneControl::init()
{
    if (!engine::Scene::init()) return false;
    initData();

    m_pSceneLogic = SceneLogic::create();
    if (!m_pSceneLogic) return false;
    m_pSceneLogic->setData(m_SceneData);
    m_pSceneLogic->setController(this);
    m_pSceneLogic->setRecorder(m_pRecorder.get());
    m_pSceneLogic->setReplaying(m_bReplay);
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
    // Only a table that could be built takes the room over from the one before; a replay's
    // table leaves the room alone.
    if (!m_bReplay) registerMessager();
    if (m_pRecorder) recordTableStart();
    showOwnSeat();
    g_GlobalUnits.m_nLevelNoticeKind = 0;
    return true;
}

void SceneControl::registerMessager()
{
    if (s_pListening && s_pListening != this) s_pListening->unregisterMessager();
    s_pListening = this;
    engine::NotificationCenter& centre = engine::NotificationCenter::instance();
    centre.addObserver(this, &SceneControl::onUpdateTable, notice::MSG_UI_ANS_PLAYERUPDATE);
    centre.addObserver(this, &SceneControl::onMessageGame, notice::GBEVENT_UI_GAMEMESSAGE);
    centre.addObserver(this, &SceneControl::onMessageScene, notice::GBEVENT_UI_SCENEMESSAGE);
    centre.addObserver(this, &SceneControl::onUpdataMatch, notice::MSG_UI_ANS_MATCH);
}

void SceneControl::unregisterMessager()
{
    engine::NotificationCenter& centre = engine::NotificationCenter::instance();
    centre.removeObserver(this, notice::MSG_UI_ANS_PLAYERUPDATE);
    centre.removeObserver(this, notice::GBEVENT_UI_GAMEMESSAGE);
    centre.removeObserver(this, notice::GBEVENT_UI_SCENEMESSAGE);
    centre.removeObserver(this, notice::MSG_UI_ANS_MATCH);
    if (m_pSceneLogic) m_pSceneLogic->stopListening();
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
    m_SceneData.clearForNewTable();
    m_bGiftBoxOpened = false;
}

void SceneControl::onMessageGame(engine::Ref* object)
{
    const auto* message = static_cast<const tagGameBuffer*>(object);
    if (!message || !m_pSceneLogic) return;
    if (message->dwDataSize > sizeof message->cbData) {
        engine::log("SceneControl: game message %d of %u bytes refused", message->wSubCmdID,
                    static_cast<unsigned>(message->dwDataSize));
        return;
    }
    if (m_pRecorder) {
        if (message->wSubCmdID == protocol::SUB_S_GAME_END) recordRoomUsers();
        recordLocalPlayer();
        m_pRecorder->gameMessage(message->wSubCmdID, message->cbData, message->dwDataSize);
    }
    m_pSceneLogic->onGameMessage(message->wSubCmdID, message->cbData, message->dwDataSize);
    if (m_pRecorder && message->wSubCmdID == protocol::SUB_S_GAME_END) m_pRecorder->finishHand();
}

void SceneControl::recordRoomUsers()
{
    RoomFrame* room = EntityMgr::instance()->getRoomFrame();
    if (!room) return;
    for (uint32_t userId : m_SceneData.UserIdList) {
        IUserItem* item = room->getUserItem(userId);
        if (const tagUserData* user = item ? item->getUserData() : nullptr) m_pRecorder->roomUser(*user);
    }
    recordLocalPlayer();
}

// The seats, the genders and the settlement read the room's records: a replay starts from
// the users already at the player's table and the values the record keeps between hands.
void SceneControl::recordTableStart()
{
    m_pRecorder->carriedOver(m_SceneData.nCellScore, m_SceneData.nPrefetchDelay);
    recordLocalPlayer();
    RoomFrame* room = EntityMgr::instance()->getRoomFrame();
    const uint16_t tableId = own_player::table();
    if (!room || tableId == USER_NOT_AT_TABLE) return;
    for (const tagUserData& user : room->searchUserDate(tableId)) m_pRecorder->roomUser(user);
}

// The local player's chair decides every seat: it is noted whenever it may have moved.
void SceneControl::recordLocalPlayer()
{
    tagUserData own;
    if (own_player::record(own)) m_pRecorder->localPlayer(own);
}

void SceneControl::onMessageScene(engine::Ref* object)
{
    const auto* scene = static_cast<const tagSceneBuffer*>(object);
    if (!scene || !m_pSceneLogic) return;
    if (scene->dwDataSize > sizeof scene->cbData) {
        engine::log("SceneControl: game scene of %u bytes refused", static_cast<unsigned>(scene->dwDataSize));
        return;
    }
    if (m_pRecorder) recordLocalPlayer();
    if (m_pRecorder) m_pRecorder->sceneMessage(scene->cbGameStatus, scene->cbData, scene->dwDataSize);
    m_pSceneLogic->onSceneMessage(scene->cbGameStatus, scene->cbData, scene->dwDataSize);
}

void SceneControl::onUpdateTable(engine::Ref* object)
{
    const auto* update = static_cast<const tagUserBuffer*>(object);
    RoomFrame* room = EntityMgr::instance()->getRoomFrame();
    if (!update || !room || !m_pSceneLogic) return;
    IUserItem* item = room->getUserItem(update->dwUserID);
    const tagUserData* user = item ? item->getUserData() : nullptr;
    if (!user) return;
    const uint16_t seat = m_pSceneLogic->switchViewChairID(user->wChairID);
    if (!isViewSeat(seat)) {
        engine::log("SceneControl: user %u on chair %d has no seat at this table",
                    static_cast<unsigned>(user->dwUserID), user->wChairID);
        return;
    }
    // The record is copied: the view may change the room's users while it handles the update.
    const tagUserData record = *user;
    if (m_pRecorder) m_pRecorder->seatedPlayer(record);
    if (!m_pSceneView) return;
    m_pSceneView->SetUserState(record.cbUserStatus, seat, CGlobalMath::getUserFace(record.wFaceID, record.cbGender),
                               record, update->dwUserID);
    showOwnSeat();
}

void SceneControl::showOwnSeat()
{
    tagUserData own;
    if (!own_player::record(own)) return;
    if (m_pRecorder) m_pRecorder->localPlayer(own);
    if (!m_pSceneView) return;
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
    addChild(dialog, kMatchDialogZOrder);
}

void SceneControl::sendViewMessage(int message)
{
    if (m_pSceneView) m_pSceneView->onLogicUpdata(message);
}

void SceneControl::sendLogicMessage(int message)
{
    if (!isListening() && !m_bReplay) {
        engine::log("SceneControl: logic message %d of a table that has handed over ignored", message);
        return;
    }
    if (m_pSceneLogic) m_pSceneLogic->onViewUpdata(message);
}

void SceneControl::leaveReplay()
{
    if (!m_ReplayExit) {
        engine::log("SceneControl: a replay's table has nowhere to go back to");
        return;
    }
    // The exit may replace this scene: it runs on a copy.
    const std::function<void()> exit = m_ReplayExit;
    exit();
}

bool SceneControl::requestNextHand() { return isListening() && m_pSceneLogic && m_pSceneLogic->sendNextHand(); }
