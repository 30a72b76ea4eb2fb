#include "entity/SessionConnect.h"

#include <functional>

#include "core/EntityMgr.h"
#include "core/Notifications.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/NotificationCenter.h"
#include "entity/Login.h"
#include "entity/RoomFrame.h"
#include "msgDispatch/MsgDispatch.h"

namespace session_connect {

namespace {

void postOnMainThread(const char* name)
{
    engine::MainThreadQueue::instance().post([name] { engine::NotificationCenter::instance().postNotification(name); });
}

void rememberAccountOnMainThread(const std::string& account)
{
    engine::MainThreadQueue::instance().post([account] { EntityMgr::instance()->m_vecUserInfo.push_back(account); });
}

// Queues the job: connect to the login server and, when that worked, send the request; then
// tell the screens the attempt is over, and of a failed connect. The entities are taken here,
// on the queuing thread: the worker is joined before any of them goes.
bool withLoginConnection(bool fromDialog, const std::string& account, std::function<int(Login&)> request)
{
    EntityMgr& manager = *EntityMgr::instance();
    MsgDispatch* dispatch = manager.getMsgDispatch();
    Login* login = manager.getLogin();
    if (!dispatch || !login) return false;
    return dispatch->runOnSessionWorker([dispatch, login, fromDialog, account, request = std::move(request)] {
        login->setDialogFlag(fromDialog);
        MsgDispatch::ConnectionLock lock = dispatch->connectionLock();
        const bool connected = dispatch->connectLoginServer() == 1;
        if (connected) request(*login);
        lock.unlock();

        postOnMainThread(notice::MSG_UI_DISMASS_WAITTING);
        if (!connected) {
            engine::log("network faild...");
            postOnMainThread(notice::MSG_UI_ANS_NETWORKSHUT);
            return;
        }
        rememberAccountOnMainThread(account);
        engine::log("network success...");
    });
}

}  // namespace

bool logInAccount(const std::string& account, const std::string& password, bool fromDialog)
{
    return withLoginConnection(fromDialog, account,
                               [account, password](Login& login) { return login.setUserLogin(account, password); });
}

bool registerAccount(const std::string& account, const std::string& password, std::uint16_t face, std::uint8_t gender,
                     bool fromDialog)
{
    return withLoginConnection(fromDialog, account, [account, password, face, gender](Login& login) {
        return login.setUserRegister(account, password, face, gender);
    });
}

bool enterGameServer()
{
    EntityMgr& manager = *EntityMgr::instance();
    MsgDispatch* dispatch = manager.getMsgDispatch();
    RoomFrame* room = manager.getRoomFrame();
    if (!dispatch) return false;
    return dispatch->runOnSessionWorker([dispatch, room] {
        MsgDispatch::ConnectionLock lock = dispatch->connectionLock();
        if (dispatch->connectGameServer() != 1) {
            engine::log("network faild...");
            return;
        }
        // Read when the game-server login is answered: it is up before the login goes out, so
        // no answer can find it down, and down again when the login never left.
        if (room) room->setQueueFlag(true);
        if (dispatch->sendLoginPacket() != 1) {
            if (room) room->setQueueFlag(false);
            engine::log("network faild...");
            return;
        }
        engine::log("network success...");
    });
}

bool bindPhone(std::uint32_t userId, const std::string& phone, std::function<void(bool sent)> outcome)
{
    EntityMgr& manager = *EntityMgr::instance();
    MsgDispatch* dispatch = manager.getMsgDispatch();
    Login* login = manager.getLogin();
    if (!dispatch || !login) return false;
    return dispatch->runOnSessionWorker([dispatch, login, userId, phone, outcome = std::move(outcome)] {
        MsgDispatch::ConnectionLock lock = dispatch->connectionLock();
        const bool sent = dispatch->connectLoginServer() == 1 && login->BindingPhone(userId, phone) == 1;
        lock.unlock();
        engine::MainThreadQueue::instance().post([outcome, sent] {
            if (outcome) outcome(sent);
        });
    });
}

}  // namespace session_connect
