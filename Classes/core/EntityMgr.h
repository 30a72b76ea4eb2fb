#pragma once
// Owner of the network entities for the whole run, and keeper of the facts the host hands
// over at start. Screens reach the network only through it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/BaseObject.h"
#include "foundation/Singleton.h"

class Login;
class MsgDispatch;
class RoomFrame;

class EntityMgr : public ans::Singleton<EntityMgr, BaseObject> {
public:
    ~EntityMgr() override;

    // Creates Login, RoomFrame and MsgDispatch, in that order; called once at launch. A second
    // call while the entities exist changes nothing and returns false.
    bool init();
    // Deletes MsgDispatch (which stops and joins its session worker first), Login and
    // RoomFrame, in that order; nothing may use them afterwards.
    void clear();

    Login* getLogin() const { return m_pLogin.get(); }
    RoomFrame* getRoomFrame() const { return m_pRoomFrame.get(); }
    MsgDispatch* getMsgDispatch() const { return m_pMsgDispatch.get(); }

    std::vector<std::string> m_vecUserInfo;
    std::vector<std::string> m_vecLevelStandard;
    std::vector<std::string> m_vecDangweiStandard;
    std::string m_strDeviceId;
    std::string m_strSpreader;
    std::string m_strVersion;
    bool m_bSoundOn = true;
    bool m_bAutoLogin = false;
    int32_t m_lGoldEggs = 0;

private:
    friend class ans::Singleton<EntityMgr, BaseObject>;
    EntityMgr();

    std::unique_ptr<Login> m_pLogin;
    std::unique_ptr<RoomFrame> m_pRoomFrame;
    std::unique_ptr<MsgDispatch> m_pMsgDispatch;
};
