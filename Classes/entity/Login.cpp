/*
 * Sends login, registration and phone-binding requests through the dispatcher and handles the
 * login server's answers. A message enters at onSocketLogin, which drops it outside the login
 * state, and onEventLoginRead routes it by subcommand. The success reply builds the global user
 * record and the player's own item; the finish reply then saves the credentials and tells the
 * screens. m_strAccount and m_strPassword link these steps: requests fill them, the success reply
 * may replace the account with the server's name, and the finish reply stores them.
 */
#include "entity/Login.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/StoredSettings.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "entity/ReplyRecord.h"
#include "entity/RoomFrame.h"
#include "entity/UserItem.h"
#include "foundation/FixedText.h"
#include "foundation/TextConvert.h"
#include "msgDispatch/MsgDispatch.h"
#include "msgDispatch/ServerText.h"
#include "protocol/DescribedFields.h"
#include "protocol/LoginProtocol.h"

namespace {

// How much of a described text the login reply converts before it is cut to its field.
constexpr std::size_t kDescribedTextReach = 255;
// Output limit for the converter in onConfig, which zeroes the whole target field beforehand.
constexpr std::size_t kConfigTextWritten = 50;

// Dereferences without a check, so the entity manager must already have its dispatcher when a
// request or reply comes through here.
MsgDispatch& dispatch() { return *EntityMgr::instance()->getMsgDispatch(); }

// The object is often a local of the calling handler and dies when that handler returns, so an
// observer that needs the data later has to copy it.
void post(const char* name, engine::Ref* object = nullptr)
{
    engine::NotificationCenter::instance().postNotification(name, object);
}

// The array length is deduced from the target, so a text is cut to its own record field without
// the caller passing a size.
template <std::size_t N>
void storeDescribed(char (&target)[N], const protocol::DescribedField& field)
{
    const std::string& gb = field.data;
    setFixedText(target, server_text::toUtf8(gb.data(), gb.size(), kDescribedTextReach, kDescribedTextReach).c_str());
}

// The largest described field of each type the login reply accepts; 0 for types it skips.
std::size_t describedLimit(std::uint16_t type)
{
    switch (type) {
        case protocol::DTP_USER_NAME: return 32;
        case protocol::DTP_USER_PASSWORD: return 33;
        case protocol::DTP_USER_TEXT2: return 32;
        case protocol::DTP_UNDER_WRITE: return 128;
        case protocol::DTP_TABLE_TEXT: return 32;
        default: return 0;
    }
}

}  // namespace

Login::Login() { GBEvent::instance()->regist(GBEVENT_LOGIN_MSG, this, &Login::onSocketLogin); }

// Event, object and method must be the same three as in the constructor, or the registration would
// outlive this object.
Login::~Login() { GBEvent::instance()->unregist(GBEVENT_LOGIN_MSG, this, &Login::onSocketLogin); }

int Login::setUserLogin(const std::string& account, const std::string& password)
{
    // Stored before the request leaves, so that the reply always finds them.
    MsgDispatch::ConnectionLock lock = dispatch().connectionLock();
    m_strAccount = account;
    m_strPassword = password;
    return dispatch().setUserLogin(account, password, false);
}

// The account is not kept here, unlike in setUserLogin. m_strAccount takes the name from the
// success reply, and that is what onLogonFinish saves.
int Login::setUserRegister(const std::string& account, const std::string& password, std::uint16_t face,
                           std::uint8_t gender)
{
    engine::log("%d", face);
    MsgDispatch::ConnectionLock lock = dispatch().connectionLock();
    m_strPassword = password;
    return dispatch().setUserRegister(account, password, face, gender);
}

// The user id and phone are kept, and the phone is written to the settings, whatever the send
// result; the caller learns of a failed send only from the return value.
int Login::BindingPhone(std::uint32_t userId, const std::string& phone)
{
    const int sent = dispatch().BindingPhone(userId, phone);
    m_dwBindUserID = userId;
    m_strPhone = phone;
    stored_settings::setPhone(phone);
    return sent;
}

void Login::onSocketLogin(const GBEventArg& arg)
{
    if (dispatch().loginState() != LOGIN_STATE_LOGIN) return;
    // The stated size is capped at the view's capacity, so the handlers never get a length larger
    // than the payload buffer. The explicit template argument gives both operands of min one type.
    onEventLoginRead(arg.message.command, arg.message.payload,
                     std::min<std::size_t>(arg.message.payloadSize, GBEventMessageView::kCapacity));
}

// Unknown subcommands return 1 and so count as handled; 0 comes from handlers whose decode failed.
int Login::onEventLoginRead(const CMD_Command& command, const std::uint8_t* payload, std::size_t size)
{
    switch (command.wSubCmdID) {
        case protocol::SUB_GP_CONFIG: return onConfig(payload, size);
        case protocol::SUB_GP_LOGON_SUCCESS: return onLogonSuccess(payload, size);
        case protocol::SUB_GP_LOGON_ERROR: return onLogonError(payload, size);
        case protocol::SUB_GP_LOGON_FINISH: return onLogonFinish();
        case protocol::SUB_GP_FIND_PASSWORD_RESULT: return onFindPasswordResult(payload, size);
        case protocol::SUB_GP_USER_LIST: return onUserList(payload, size);
        case protocol::SUB_GP_NOTICE: return onNotice(payload, size);
        default: return 1;
    }
}

int Login::onConfig(const std::uint8_t* payload, std::size_t size)
{
    protocol::CMD_GP_Config reply;
    // Decoding goes into a local first, so a refused reply leaves the global values as they were.
    if (!protocol::CMD_GP_Config::decode(payload, size, reply)) return 0;
    g_GlobalUnits.m_dwConfigValue = reply.dwConfigValue;
    g_GlobalUnits.m_dwFreeRewardValue = reply.dwFreeRewardValue;
    std::copy(reply.dwCouponPrice.begin(), reply.dwCouponPrice.end(), g_GlobalUnits.m_dwCouponPrice);
    std::memset(g_GlobalUnits.m_szConfigText, 0, sizeof(g_GlobalUnits.m_szConfigText));
    utf::utf_gb_convert("gb2312", "utf-8", g_GlobalUnits.m_szConfigText, kConfigTextWritten, reply.szConfigText.data(),
                        reply.szConfigText.size());
    return 1;
}

int Login::onLogonSuccess(const std::uint8_t* payload, std::size_t size)
{
    protocol::CMD_GP_LogonSuccess reply;
    if (!protocol::CMD_GP_LogonSuccess::decode(payload, size, reply)) return 0;

    // Record and item stay in unique_ptrs while they are being filled and are released only when
    // handed over, so an early exit or exception would not leak them.
    auto record = std::make_unique<tagGlobalUserData>();
    record->wFaceID = reply.wFaceID;
    record->cbGender = reply.cbGender;
    record->cbMemberOrder = reply.cbMemberOrder;
    record->dwUserID = reply.dwUserID;
    record->dwGameID = reply.dwGameID;
    record->lGold = reply.lGold;
    record->lCoupon = reply.lCoupon;
    // Maps the reply's array onto separately named fields by position. There are nine pointers, so
    // the reply's array must not be longer than that.
    std::uint32_t* const values[] = {&record->dwLogonValue1, &record->dwLogonValue2, &record->dwLogonValue3,
                                     &record->dwLogonValue4, &record->dwLogonValue5, &record->dwLogonValue6,
                                     &record->dwLogonValue7, &record->dwLogonValue8, &record->dwLogonValue9};
    for (std::size_t i = 0; i < reply.dwLogonValue.size(); ++i) *values[i] = reply.dwLogonValue[i];
    // Stored first on purpose: a described table text further down overwrites this fixed one,
    // which remains in place when no such field is present.
    server_text::storeConverted(record->szTableText, reply.szFixedTableText.data(), reply.szFixedTableText.size());

    for (const protocol::DescribedField& field : reply.described) {
        // An oversized field is dropped whole, not cut: a name of 33 raw bytes is skipped, one of
        // 32 is kept. Types with limit 0 are skipped too, and an empty one of those falls through
        // to the default case.
        if (field.size > describedLimit(field.type)) continue;
        switch (field.type) {
            case protocol::DTP_USER_NAME:
                engine::log("玩家名字：%s", field.data.c_str());
                storeDescribed(record->szName, field);
                // Takes the converted and possibly shortened name, so the saved account matches
                // what the record shows.
                m_strAccount = record->szName;
                engine::log("玩家名字：%s", record->szName);
                break;
            case protocol::DTP_USER_PASSWORD: storeDescribed(record->szPassword, field); break;
            case protocol::DTP_USER_TEXT2: storeDescribed(record->szUserText2, field); break;
            case protocol::DTP_UNDER_WRITE: storeDescribed(record->szUnderWrite, field); break;
            case protocol::DTP_TABLE_TEXT: storeDescribed(record->szTableText, field); break;
            default: break;
        }
    }

    auto item = std::make_unique<CUserItem>();
    item->cleanData();
    tagUserData& user = *item->getUserData();
    user.wFaceID = record->wFaceID;
    user.dwUserID = record->dwUserID;
    user.lGold = record->lGold;
    user.lCoupon = record->lCoupon;
    user.cbGender = record->cbGender;
    // Uses m_strAccount rather than the record's name, so a reply without a name field still gives
    // the item the account held since the request.
    setFixedText(user.szName, m_strAccount.c_str());
    setFixedText(user.szTableText, record->szTableText);
    // Ownership passes to the room frame, which keeps the item as its detached own item until the
    // user list holds one for the same id.
    EntityMgr::instance()->getRoomFrame()->setMeUserItem(item.release());

    // Copied out before the record is released, because the pointer is null afterwards.
    const int face = record->wFaceID;
    g_GlobalUnits.setGolbalUserData(record.release());
    engine::log("%d", face);
    engine::log("登陆成功! file(%s) line(%d)", __FILE__, __LINE__);
    return 1;
}

int Login::onLogonError(const std::uint8_t* payload, std::size_t size)
{
    // Closed before decoding, so even a reply that cannot be decoded ends the login connection.
    dispatch().closeLoginSocket();
    protocol::CMD_GP_LogonError reply;
    if (!protocol::CMD_GP_LogonError::decode(payload, size, reply)) return 0;
    // A refused login is reported without text. A refused registration carries the server's text
    // if there is any: a 12-byte reply yields at most 12 - 5 = 7 characters, and a 5-byte one
    // still posts, with an empty message.
    if (!dispatch().isRegistering()) {
        engine::log("登陆失败! file(%s) line(%d)", __FILE__, __LINE__);
        post(notice::MSG_UI_ANS_LOGINFAIL);
        return 1;
    }
    // A refused registration without text leaves the waiting screen to the start screen.
    if (size <= 4) return 1;
    // The reply's last byte is taken as its terminator.
    const std::string text = reply.szErrorDescribe.substr(0, size - 5);
    tagRegBuffer notice;
    server_text::storeConverted(notice.szMessage, text.data(), text.size());
    // Cleared before the notification, so an observer that asks the dispatcher no longer sees a
    // registration in progress.
    dispatch().setRegistering(false);
    post(notice::MSG_UI_ANS_REGNFAIL, &notice);
    return 1;
}

int Login::onLogonFinish()
{
    dispatch().closeLoginSocket();
    // Account and password are stored here and not on the success reply, so a login that never
    // finishes does not replace the saved pair.
    stored_settings::setAccount(m_strAccount);
    stored_settings::setPassword(m_strPassword);
    if (dispatch().isRegistering()) {
        engine::log("注册完成! file(%s) line(%d)", __FILE__, __LINE__);
        stored_settings::incrementAccountCount();
        post(notice::MSG_UI_ANS_REGSUCC);
    } else {
        engine::log("登陆完成! file(%s) line(%d)", __FILE__, __LINE__);
        // Only a plain login fires this event, and it fires ahead of the screen notification. A
        // finished registration raises its counter and notifies the screens instead.
        GBEvent::instance()->fire(GBEVENT_LOGIN_FINISH);
        post(notice::MSG_UI_ANS_LOGINFINISH);
    }
    return 1;
}

int Login::onFindPasswordResult(const std::uint8_t* payload, std::size_t size)
{
    dispatch().closeLoginSocket();
    engine::log("找回密码! file(%s) line(%d)", __FILE__, __LINE__);
    // Padding with zeros lets a shortened reply decode: missing trailing bytes read as zero
    // instead of causing a refusal.
    const std::vector<std::uint8_t> bytes = asRecord(payload, size, protocol::CMD_GP_FindPasswordResult::kSize);
    protocol::CMD_GP_FindPasswordResult reply;
    if (!protocol::CMD_GP_FindPasswordResult::decode(bytes.data(), bytes.size(), reply)) return 0;
    tagGetPassObj notice;
    notice.dwResult = reply.dwResult;
    // The password bytes are copied without text conversion, and at most one less than the target
    // holds, so the copy never touches its last byte.
    std::memcpy(notice.szPassword, reply.szPassword.data(),
                std::min(reply.szPassword.size(), sizeof(notice.szPassword) - 1));
    server_text::storeConverted(notice.szMessage, reply.szMessage.data(), reply.szMessage.size());
    // The local variable does not hide the namespace of the same name, because a name in front of
    // :: is not looked up among variables.
    post(notice::MSG_UI_ANS_FINDPASS, &notice);
    return 1;
}

int Login::onUserList(const std::uint8_t* payload, std::size_t size)
{
    dispatch().closeLoginSocket();
    const std::vector<std::uint8_t> bytes = asRecord(payload, size, protocol::CMD_GP_UserList::kSize);
    protocol::CMD_GP_UserList reply;
    if (!protocol::CMD_GP_UserList::decode(bytes.data(), bytes.size(), reply)) return 0;
    tagUserListObj notice;
    notice.dwResult = reply.dwResult;
    std::copy(reply.cbUserList.begin(), reply.cbUserList.end(), notice.cbUserList);
    const char* list = reinterpret_cast<const char*>(notice.cbUserList);
    // The list need not contain a zero byte, so strnlen bounds the logged text by the array's
    // size.
    engine::log("获取用户列表！%s", std::string(list, strnlen(list, sizeof(notice.cbUserList))).c_str());
    post(notice::MSG_UI_ANS_USERLIST, &notice);
    return 1;
}

// A close notice ends the connection, and a text notice is only stored in the globals without a
// notification. Other kinds are accepted with no effect.
int Login::onNotice(const std::uint8_t* payload, std::size_t size)
{
    protocol::CMD_GP_Notice reply;
    if (!protocol::CMD_GP_Notice::decode(payload, size, reply)) return 0;
    if (reply.dwKind == protocol::NOTICE_KIND_CLOSE) {
        dispatch().closeLoginSocket();
    } else if (reply.dwKind == protocol::NOTICE_KIND_TEXT) {
        const std::string text =
            server_text::toUtf8(reply.szText.data(), reply.szText.size(), sizeof(g_GlobalUnits.m_szNoticeText),
                                sizeof(g_GlobalUnits.m_szNoticeText));
        engine::log("s = %s", text.c_str());
        setFixedText(g_GlobalUnits.m_szNoticeText, text.c_str());
    }
    return 1;
}
