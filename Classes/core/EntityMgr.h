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

// Makes the three entities. They are built on the dispatcher and the network, which lie
// above this layer, so the layer that links them all (app) supplies the factory before the
// first init(). Each entity comes with the deleter that runs its destructor.
class IEntityFactory {
public:
    template <class T>
    using Owned = std::unique_ptr<T, void (*)(T*)>;

    virtual ~IEntityFactory() = default;
    virtual Owned<Login> createLogin() const = 0;
    virtual Owned<RoomFrame> createRoomFrame() const = 0;
    // The dispatcher comes initialised: its per-frame pump is scheduled.
    virtual Owned<MsgDispatch> createMsgDispatch() const = 0;
};

class EntityMgr : public ans::Singleton<EntityMgr, BaseObject> {
public:
    ~EntityMgr() override;

    // The factory stays in use until it is replaced; it must outlive every init().
    void setEntityFactory(const IEntityFactory* factory) { m_pFactory = factory; }

    // Creates Login, RoomFrame and MsgDispatch, in that order; called once at launch. A second
    // call while the entities exist changes nothing and returns false, and so does a call
    // before a factory is set.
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

    const IEntityFactory* m_pFactory = nullptr;
    IEntityFactory::Owned<Login> m_pLogin{nullptr, nullptr};
    IEntityFactory::Owned<RoomFrame> m_pRoomFrame{nullptr, nullptr};
    IEntityFactory::Owned<MsgDispatch> m_pMsgDispatch{nullptr, nullptr};
};
