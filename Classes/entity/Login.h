#pragma once
// The login-server session entity: turns the login server's account replies into the
// player's state and UI notifications. One instance, owned by the entity manager.

#include <cstdint>
#include <string>

#include "core/BaseObject.h"
#include "core/GBEvent.h"
#include "engine/Ref.h"

class Login : public BaseObject, public engine::Ref {
public:
    Login();
    ~Login() override;

    // Receiver of GBEVENT_LOGIN_MSG.
    void onSocketLogin(const GBEventArg& arg);

    std::string m_strAccount;
    std::string m_strPassword;  // memory only, never logged or stored in clear
    std::string m_strPhone;
    uint32_t m_dwBindUserID = 0;
};
