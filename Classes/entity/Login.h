#pragma once
// The login-server session entity: turns account actions of the screens into login-server
// requests, and the login server's account replies into the player's state (record, own user
// item, saved account and password) and UI notifications. One instance, owned by the entity
// manager.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/BaseObject.h"
#include "core/Command.h"
#include "core/GBEvent.h"
#include "engine/Ref.h"

class Login : public BaseObject, public engine::Ref {
public:
    Login();
    ~Login() override;

    // Requests; each returns the framer's send result (1, 0 or -1). Called by the connect
    // workers right after they connected, and by the phone-binding dialog.
    int setUserLogin(const std::string& account, const std::string& password);
    int setUserRegister(const std::string& account, const std::string& password, std::uint16_t face,
                        std::uint8_t gender);
    int BindingPhone(std::uint32_t userId, const std::string& phone);

    // Receiver of GBEVENT_LOGIN_MSG: handled only while the login server is the current
    // connection.
    void onSocketLogin(const GBEventArg& arg);
    // 1 handled, 0 refused (too short) with no effect.
    int onEventLoginRead(const CMD_Command& command, const std::uint8_t* payload, std::size_t size);

    // Set by the login dialog, cleared by the connect workers; the replies do not read it.
    void setDialogFlag(bool fromDialog) { m_bDialogFlag = fromDialog; }
    bool dialogFlag() const { return m_bDialogFlag; }

    const std::string& account() const { return m_strAccount; }

    std::string m_strAccount;
    std::string m_strPassword;  // memory only, never logged or stored in clear
    std::string m_strPhone;
    uint32_t m_dwBindUserID = 0;

private:
    int onConfig(const std::uint8_t* payload, std::size_t size);
    int onLogonSuccess(const std::uint8_t* payload, std::size_t size);
    int onLogonError(const std::uint8_t* payload, std::size_t size);
    int onLogonFinish();
    int onFindPasswordResult(const std::uint8_t* payload, std::size_t size);
    int onUserList(const std::uint8_t* payload, std::size_t size);
    int onNotice(const std::uint8_t* payload, std::size_t size);

    std::atomic<bool> m_bDialogFlag{false};
};
