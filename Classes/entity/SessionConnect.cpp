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

// Connects to the login server and, when that worked, sends the request; then tells the
// screens the attempt is over, and of a failed connect.
bool withLoginConnection(bool fromDialog, const std::string& account, const std::function<int(Login&)>& request)
{
    EntityMgr& manager = *EntityMgr::instance();
    MsgDispatch& dispatch = *manager.getMsgDispatch();
    Login& login = *manager.getLogin();
    login.setDialogFlag(fromDialog);

    MsgDispatch::ConnectionLock lock = dispatch.connectionLock();
    const bool connected = dispatch.connectLoginServer() == 1;
    const bool sent = connected && request(login) == 1;
    lock.unlock();

    postOnMainThread(notice::MSG_UI_DISMASS_WAITTING);
    if (!connected) {
        engine::log("network faild...");
        postOnMainThread(notice::MSG_UI_ANS_NETWORKSHUT);
        return false;
    }
    rememberAccountOnMainThread(account);
    engine::log("network success...");
    return sent;
}

}  // namespace

bool logInAccount(const std::string& account, const std::string& password, bool fromDialog)
{
    return withLoginConnection(fromDialog, account,
                               [&](Login& login) { return login.setUserLogin(account, password); });
}

bool registerAccount(const std::string& account, const std::string& password, std::uint16_t face, std::uint8_t gender,
                     bool fromDialog)
{
    return withLoginConnection(fromDialog, account,
                               [&](Login& login) { return login.setUserRegister(account, password, face, gender); });
}

bool enterGameServer()
{
    EntityMgr& manager = *EntityMgr::instance();
    MsgDispatch& dispatch = *manager.getMsgDispatch();
    MsgDispatch::ConnectionLock lock = dispatch.connectionLock();
    if (dispatch.connectGameServer() != 1) {
        engine::log("network faild...");
        return false;
    }
    const bool sent = dispatch.sendLoginPacket() == 1;
    if (RoomFrame* room = manager.getRoomFrame()) room->setQueueFlag(true);
    engine::log("network success...");
    return sent;
}

}  // namespace session_connect
