/*
 * Answers the requests of the lobby client on the login port: logon, registration, password reset,
 * configuration, phone binding, gold gifts and coupon exchanges. Each connection gets a Session,
 * owned by the event loop and listed in the server's m_sessions by connection id. A packet goes
 * from onPacket to handle and is decoded by its main and sub numbers; work that needs a hash or a
 * password check passes through the sign-in gate and comes back in a second step on the same
 * Session. While that runs, later packets wait in order. Call prepare before listen so that the
 * anonymous account exists.
 */
#include "server/login/LoginServer.h"

#include <arpa/inet.h>

#include <ctime>
#include <deque>
#include <limits>

#include "core/BuildSettings.h"
#include "protocol/LoginProtocol.h"
#include "protocol/MobileNumber.h"
#include "server/common/Credentials.h"
#include "server/common/GbText.h"
#include "server/common/UserRecord.h"

namespace zipai_server {

using namespace protocol;
using Verdict = SignInGate::Verdict;

namespace {

// The code tells the client which form failed, not why: a storage failure during logon also
// carries kErrorWrongLogin, and only the text differs.
constexpr int32_t kErrorWrongLogin = 1;
constexpr int32_t kErrorRegistration = 2;
constexpr uint32_t kResultOk = 0;
constexpr uint32_t kResultRefused = 1;
// Requests a connection may send ahead while one is being checked; the client sends one.
constexpr size_t kMaxWaitingRequests = 8;

// These texts are UTF-8 here; the functions that build a reply convert them with utf8ToGb, so pass
// them on unconverted.
const char* const kStorageError = "数据保存失败，请稍后再试";
const char* const kBusy = "服务器繁忙，请稍后再试";
const char* const kTooManyTries = "尝试次数过多，请稍后再试";
const char* const kNotVerified = "验证失败，请重新登录";

int64_t secondsNow() { return static_cast<int64_t>(std::time(nullptr)); }

bool allDigits(const std::string& text)
{
    // An empty text counts as not numeric, which is why the QQ number check in exchangeProven
    // needs only an upper length limit.
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Names are shown on every screen; control characters and empty names are refused.
bool isAcceptableName(const std::string& gbName)
{
    // The limit counts GB bytes, not characters, so a Chinese character of two bytes uses up two
    // of the ACCOUNT_FIELD bytes.
    if (gbName.empty() || gbName.size() > ACCOUNT_FIELD) return false;
    // The byte must be unsigned: where char is signed, the bytes of Chinese characters from 0x80
    // up would be negative, fall below 0x20 and be refused as control characters.
    for (unsigned char c : gbName)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// Only spaces, the narrow and the ideographic kind: nothing would show on screen.
bool isBlank(const std::string& utf8)
{
    // This is U+3000 in UTF-8, three bytes long. For a narrow space followed by it, i goes 0, 1, 4
    // and the text is blank; for a space followed by "a" the loop stops at 1 with false. An empty
    // text is blank too.
    static const std::string kIdeographicSpace = "\xE3\x80\x80";
    for (size_t i = 0; i < utf8.size();) {
        if (utf8[i] == ' ') {
            ++i;
        } else if (utf8.compare(i, kIdeographicSpace.size(), kIdeographicSpace) == 0) {
            i += kIdeographicSpace.size();
        } else {
            return false;
        }
    }
    return true;
}

bool isAnonymous(const Account& account) { return account.name == build_settings::ANONYMOUS_ACCOUNT; }

}  // namespace

// One client connection. The session enters itself in m_sessions when it is built and leaves when
// it is destroyed, so a lookup by id finds only living sessions. The map holds plain pointers and
// owns nothing, and the server must outlive its sessions because they refer back to it.
class LoginServer::Session : public ConnectionHandler {
public:
    Session(LoginServer& server, ConnectionId id) : m_server(server), m_id(id) { server.m_sessions[id] = this; }
    ~Session() override { m_server.m_sessions.erase(m_id); }

    void onPacket(const Packet& packet) override
    {
        // The watcher sees a packet on arrival, before it is queued or refused, so it may see
        // requests that are never handled.
        if (m_server.m_requestWatcher) m_server.m_requestWatcher(packet);
        // When nothing is being checked on an open connection the queue is already empty, because
        // resume drains it, so handling the packet at once keeps the order of arrival.
        if (!m_busy) return handle(packet);
        // With one request being checked and eight waiting, the next one closes the connection,
        // which bounds the memory a client can take up.
        if (m_waiting.size() >= kMaxWaitingRequests) return refuse("too many requests ahead of an answer");
        m_waiting.push_back(packet);
    }
    void onClosed() override {}

private:
    // A step that runs when the slow part of a request is done, on this session if its
    // connection is still there, and then lets the requests that waited go on.
    template <class Arg>
    std::function<void(Arg)> afterwards(std::function<void(Session&, Arg)> step)
    {
        // Marks the session busy as soon as the continuation is made, before the slow work starts.
        // The continuation therefore has to be called in the end, even on failure; otherwise the
        // session stays busy and its waiting requests are never handled.
        m_busy = true;
        // Captures the connection id instead of the session, because the connection may be gone by
        // the time the work is done. The lookup then returns null and the result is dropped
        // without a reply.
        return [&server = m_server, id = m_id, step](Arg arg) {
            Session* session = server.session(id);
            if (!session) return;
            step(*session, arg);
            session->resume();
        };
    }

    void resume()
    {
        m_busy = false;
        // A handled packet may start another slow check, which sets m_busy again and leaves the
        // rest queued for the next resume. The isOpen test stops the loop when a step has closed
        // the connection, for example after too many wrong logins.
        while (!m_busy && !m_waiting.empty() && m_server.m_loop.isOpen(m_id)) {
            Packet packet = std::move(m_waiting.front());
            m_waiting.pop_front();
            handle(packet);
        }
    }

    void handle(const Packet& packet)
    {
        bool handled = false;
        if (packet.main == MDM_GP_LOGON) handled = onLogon(packet);
        if (packet.main == MDM_GP_USER) handled = onUser(packet);
        // An unknown main number, an unknown sub number and a payload that does not decode all end
        // here and close the connection without a reply.
        if (!handled)
            refuse("unexpected request " + std::to_string(packet.main) + "/" + std::to_string(packet.sub) + " of " +
                   std::to_string(packet.payload.size()) + " bytes");
    }

    bool onLogon(const Packet& p)
    {
        switch (p.sub) {
            case SUB_GP_LOGON_ACCOUNTS: {
                CMD_GP_LogonByAccounts request;
                if (!CMD_GP_LogonByAccounts::decode(p.payload.data(), p.payload.size(), request)) return false;
                logon(request);
                return true;
            }
            case SUB_GP_REGISTER_ACCOUNTS: {
                CMD_GP_RegisterAccounts request;
                if (!CMD_GP_RegisterAccounts::decode(p.payload.data(), p.payload.size(), request)) return false;
                registerAccount(request);
                return true;
            }
            case SUB_GP_FIND_PASSWORD: {
                CMD_GP_FindPassword request;
                if (!CMD_GP_FindPassword::decode(p.payload.data(), p.payload.size(), request)) return false;
                findPassword(request);
                return true;
            }
            case SUB_GP_CONFIG: {
                // Decoded only to check that the payload is well formed; the answer does not
                // depend on its fields.
                CMD_GP_GetConfig request;
                if (!CMD_GP_GetConfig::decode(p.payload.data(), p.payload.size(), request)) return false;
                sendConfig();
                return true;
            }
        }
        return false;
    }

    bool onUser(const Packet& p)
    {
        const uint8_t* data = p.payload.data();
        size_t size = p.payload.size();
        switch (p.sub) {
            case SUB_GP_REGIST_GAME_KIND: {
                CMD_GP_RegistGameKind request;
                if (!CMD_GP_RegistGameKind::decode(data, size, request)) return false;
                sendLevelTable();
                return true;
            }
            case SUB_GP_EXCHANGE_RECORD_REQ: {
                CMD_GP_UserIDRequest request;
                if (!CMD_GP_UserIDRequest::decode(data, size, request)) return false;
                sendFragmentsAndHistory(request.dwUserID);
                return true;
            }
            case SUB_GP_BIND_PHONE: {
                CMD_GP_BindPhone request;
                if (!CMD_GP_BindPhone::decode(data, size, request)) return false;
                bindPhone(request);
                return true;
            }
            case SUB_GP_SCORE_GIFT: {
                CMD_GP_ScoreGift request;
                if (!CMD_GP_ScoreGift::decode(data, size, request)) return false;
                present(request);
                return true;
            }
            case SUB_GP_CHARGE: {
                CMD_GP_Charge request;
                if (!CMD_GP_Charge::decode(data, size, request)) return false;
                exchange(request);
                return true;
            }
        }
        return false;
    }

    void send(uint16_t main, uint16_t sub, const std::vector<uint8_t>& payload)
    {
        m_server.m_loop.send(m_id, main, sub, payload);
    }

    void refuse(const std::string& why) { m_server.m_loop.close(m_id, "refused: " + why); }

    // The peer's address as the loop reports it. Sign-ins are remembered and looked up under it,
    // so a client that reconnects from another address has to sign in again before it can bind a
    // phone or read its history.
    std::string address() const { return m_server.m_loop.peerAddress(m_id); }
    SignInGate& gate() { return m_server.m_gate; }
    AccountStore& store() { return m_server.m_store; }
    const Economy& economy() const { return m_server.m_config.economy; }

    // Proves `digest` for `account` (or counts a try at `asked`, which does not exist) and goes
    // on with `proven`; a digest that does not prove it is answered with `reply`.
    void prove(const StoreResult<Account>& account, const std::string& asked, const std::string& digest,
               const std::string& wrongText, std::function<void(const std::string&)> reply,
               std::function<void(Session&)> proven)
    {
        // The callbacks may hold a plain pointer to this session, because afterwards drops the
        // step once the session has left m_sessions. Call prove last in a handler: the outcome
        // arrives through reply or proven, not as a return value.
        auto then = afterwards<Verdict>([wrongText, reply, proven](Session& session, Verdict verdict) {
            if (verdict == Verdict::Proven) return proven(session);
            session.notProven(verdict, wrongText, reply);
        });
        if (account)
            gate().check(*account, digest, address(), then);
        else
            gate().checkUnknown(asked, address(), then);
    }

    void notProven(Verdict verdict, const std::string& wrongText, const std::function<void(const std::string&)>& reply)
    {
        // A busy server is not the client's mistake, so it does not count as a failure.
        if (verdict == Verdict::Busy) return reply(kBusy);
        reply(verdict == Verdict::TooManyTries ? kTooManyTries : wrongText);
        // The count covers logons and spending requests on this connection together, and a success
        // does not reset it. With a limit of 3, the third failure is still answered and then the
        // connection is closed.
        if (++m_failures >= m_server.m_config.accounts.logins.failuresPerConnection) refuse("too many wrong logins");
    }

    void logonError(int32_t code, const std::string& text)
    {
        CMD_GP_LogonError error;
        error.lErrorCode = code;
        error.szErrorDescribe = utf8ToGb(text);
        send(MDM_GP_LOGON, SUB_GP_LOGON_ERROR, error.encode());
    }

    void logon(const CMD_GP_LogonByAccounts& request)
    {
        auto name = exactGbToUtf8(request.szAccounts);
        // A name that is not valid GB text is treated like an unknown account. A StoreResult has
        // three outcomes: a value, nothing found, or failed() for storage trouble, so failed()
        // must be tested before an empty result is taken to mean "no such account".
        auto account = name ? store().findByName(*name) : StoreResult<Account>::refusal();
        if (account.failed()) return logonError(kErrorWrongLogin, kStorageError);
        const std::string digest = request.szPassword;
        const uint32_t userId = account ? account->userId : 0;
        prove(
            account, "name " + name.value_or(request.szAccounts), digest, "帐号或密码错误，请重新输入",
            [this](const std::string& text) { logonError(kErrorWrongLogin, text); },
            [digest, userId](Session& session) { session.loggedIn(userId, digest); });
    }

    void loggedIn(uint32_t userId, const std::string& digest)
    {
        // Reads the account again, since its gold and other values may have changed while the
        // password was being checked.
        auto account = store().findById(userId);
        if (!account) return logonError(kErrorWrongLogin, kStorageError);
        welcome(*account, digest);
    }

    void registerAccount(const CMD_GP_RegisterAccounts& request)
    {
        auto name = exactGbToUtf8(request.szAccounts);
        // The length and control character checks work on the raw GB bytes, the blank check on the
        // converted text. The password field must already hold a digest, not the plain password.
        if (!isAcceptableName(request.szAccounts) || !name || isBlank(*name) || !isDigestText(request.szPassword))
            return logonError(kErrorRegistration, "帐号或密码不符合要求");
        NewAccount account;
        account.name = *name;
        account.faceId = request.wFaceID;
        account.gender = request.cbGender;
        account.spreader = gbToUtf8(request.szSpreader);
        account.deviceId = request.szMachineID;
        account.address = address();
        account.createdAt = secondsNow();
        account.gold = economy().startingGold;
        account.coupons = economy().startingCoupons;
        account.gamesToGiftBox = economy().gamesPerGiftBox;
        // Refused before the slow hash is made, and checked again when the account is stored.
        CreateResult allowed = store().registrationAllowed(account, registrationLimits());
        auto taken = store().findByName(account.name);
        // The registration limits take precedence over the name: a device that has used up its
        // accounts for the day is told so even if the name is taken as well.
        if (allowed == CreateResult::Created && taken) allowed = CreateResult::NameTaken;
        if (allowed == CreateResult::Created && taken.failed()) allowed = CreateResult::Failed;
        if (allowed != CreateResult::Created) return registrationRefused(allowed);
        const std::string digest = request.szPassword;
        gate().hash(digest, afterwards<std::string>([account, digest](Session& session, std::string credential) {
                        session.registered(account, credential, digest);
                    }));
    }

    void registered(NewAccount account, const std::string& credential, const std::string& digest)
    {
        // An empty credential means that no hash was made. Nothing has been stored yet, so the
        // client can simply try again.
        if (credential.empty()) return logonError(kErrorRegistration, kBusy);
        account.credential = credential;
        uint32_t userId = 0;
        // Another registration may have taken the name or used up the limit while the hash was
        // being made, so this result decides, not the earlier check.
        const CreateResult result = store().createAccount(account, userId, registrationLimits());
        if (result != CreateResult::Created) return registrationRefused(result);
        auto created = store().findById(userId);
        if (!created) return registrationRefused(CreateResult::Failed);
        // Registering counts as signing in: without this, the new player would be refused when
        // binding a phone or opening the history until the next logon.
        gate().rememberSignIn(userId, address());
        m_server.m_loop.log("registered user " + std::to_string(userId) + " from " + address());
        welcome(*created, digest);
    }

    RegistrationLimits registrationLimits() const
    {
        const AccountRules& rules = m_server.m_config.accounts;
        // The order matters: first the limit per device and day, then the limit per address and
        // hour.
        return {rules.accountsPerDevicePerDay, rules.registrationsPerAddressPerHour};
    }

    void registrationRefused(CreateResult result)
    {
        switch (result) {
            case CreateResult::NameTaken: return logonError(kErrorRegistration, "该帐号已被注册，请换一个帐号");
            case CreateResult::TooManyFromDevice:
                return logonError(kErrorRegistration, "本机今天注册的帐号已达上限，请明天再试");
            case CreateResult::TooManyFromAddress: return logonError(kErrorRegistration, "注册过于频繁，请稍后再试");
            default: return logonError(kErrorRegistration, "注册失败，请稍后再试");
        }
    }

    // Everything the lobby needs comes before the finish, on which the client hangs up. The
    // password field carries the digest that proved the account: the client sends it back in
    // its paid requests.
    void welcome(const Account& account, const std::string& digest)
    {
        m_server.m_loop.markAuthenticated(m_id);
        CMD_GP_LogonSuccess success;
        fillUserRecord(success, account);
        // The game id shown to the client is the user id; there is no separate number.
        success.dwGameID = account.userId;
        success.szPassword = digest;
        send(MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS, success.encode());
        sendServerList();
        sendLevelTable();
        sendNotice();
        send(MDM_GP_LOGON, SUB_GP_LOGON_FINISH, {});
    }

    void findPassword(const CMD_GP_FindPassword& request)
    {
        auto name = exactGbToUtf8(request.szAccounts);
        auto account = name ? store().findByName(*name) : StoreResult<Account>::refusal();
        if (account.failed()) return passwordResult(kStorageError);
        if (!account) return passwordResult("帐号不存在");
        // An account stored without a device id cannot be reset this way; without the first test,
        // a request with an empty machine id would match it.
        if (account->deviceId.empty() || account->deviceId != request.szMachineID)
            return passwordResult("只能在注册该帐号的设备上找回密码");
        const std::string password = randomPassword();
        if (password.empty()) return passwordResult("找回密码失败，请稍后再试");
        const uint32_t userId = account->userId;
        // The new password is hashed as the digest the client would send for it, so a later logon
        // with that password matches. It is sent to the client only after the credential has been
        // stored; if hashing or storing fails, the old password stays valid.
        gate().hash(digestOf(password),
                    afterwards<std::string>([userId, password](Session& session, std::string credential) {
                        if (credential.empty() || !session.store().setCredential(userId, credential))
                            return session.passwordResult("找回密码失败，请稍后再试");
                        session.passwordResult("密码已重置，请用新密码登录", password);
                    }));
    }

    void passwordResult(const std::string& message, const std::string& password = {})
    {
        CMD_GP_FindPasswordResult result;
        // The presence of a password decides the result code, so a caller reports success only by
        // passing one.
        result.dwResult = password.empty() ? kResultRefused : kResultOk;
        result.szPassword = password;
        result.szMessage = utf8ToGb(message);
        send(MDM_GP_LOGON, SUB_GP_FIND_PASSWORD_RESULT, result.encode());
    }

    void sendConfig()
    {
        const ServerConfig& config = m_server.m_config;
        CMD_GP_Config reply;
        reply.szConfigText = utf8ToGb(config.configText);
        reply.dwConfigValue = config.configValue;
        reply.dwFreeRewardValue = static_cast<uint32_t>(config.economy.phoneBindReward);
        // These are the same prices that exchangeProven charges, so the client shows what will be
        // taken.
        reply.dwCouponPrice = config.economy.couponPrices;
        send(MDM_GP_LOGON, SUB_GP_CONFIG, reply.encode());
        sendNotice();
    }

    void sendNotice()
    {
        CMD_GP_Notice notice;
        notice.dwKind = NOTICE_KIND_TEXT;
        notice.szText = utf8ToGb(m_server.m_config.noticeText);
        send(MDM_GP_LOGON, SUB_GP_NOTICE, notice.encode());
    }

    void sendServerList()
    {
        tagGameServer server;
        server.wKindID = build_settings::GAME_KIND_ID;
        server.wServerPort = m_server.m_gameServer.port;
        // The address field is in network byte order, so its first byte in memory is 127.
        server.dwServerAddr = htonl(INADDR_LOOPBACK);
        // The counter is optional; without one the server is listed with 0 players.
        server.dwOnLineCount = m_server.m_gameServer.onlineCount ? m_server.m_gameServer.onlineCount() : 0;
        send(MDM_GP_SERVER_LIST, SUB_GP_LIST_SERVER, encodeServerList({server}));
    }

    void sendLevelTable()
    {
        CMD_GP_UserLevelResult thresholds;
        thresholds.dwKindID = 0;
        // Both tables travel under the same sub number and are told apart by dwKindID, 0 for the
        // level thresholds and the game's kind for the cell scores. Thresholds are shifted by one:
        // the first goes into slot 1 and slot 0 keeps its default, so lValues needs at least
        // LEVEL_COUNT + 1 slots.
        for (size_t i = 0; i < LEVEL_COUNT; ++i) thresholds.lValues[i + 1] = economy().levelThresholds[i];
        send(MDM_GP_USER, SUB_GP_USER_LEVEL, thresholds.encode());
        CMD_GP_UserLevelResult cells;
        cells.dwKindID = build_settings::GAME_KIND_ID;
        for (size_t i = 0; i < cells.lValues.size(); ++i) cells.lValues[i] = economy().cellScores[i];
        send(MDM_GP_USER, SUB_GP_USER_LEVEL, cells.encode());
    }

    void sendFragmentsAndHistory(uint32_t userId)
    {
        // This request carries no password, so a recent sign-in of the same user from the same
        // address stands in for one.
        if (!gate().signedInLately(userId, address()))
            return refuse("history of user " + std::to_string(userId) + " with no sign-in from " + address());
        auto account = store().findById(userId);
        auto entries = store().exchangeHistory(userId, EXCHANGE_HISTORY_MAX);
        // Both reads are finished before anything is sent, so the client never gets the fragments
        // without the history.
        if (!account || !entries) return refuse("history of user " + std::to_string(userId) + " cannot be read");
        CMD_GP_DebrisInfo debris;
        for (size_t i = 0; i < DEBRIS_KINDS; ++i) debris.lDebris[i] = account->fragments[i];
        send(MDM_GP_USER, SUB_GP_DEBRIS_INFO, debris.encode());
        CMD_GP_ExchangeHistory history;
        for (const auto& entry : *entries) {
            tagExchangeRecord record;
            record.cbKind = entry.kind;
            record.lValue = entry.value;
            record.dwAmount = entry.amount;
            record.dwTime = entry.time;
            record.lNumber = static_cast<int32_t>(entry.id);
            record.cbStatus = entry.status;
            history.records.push_back(record);
        }
        send(MDM_GP_USER, SUB_GP_EXCHANGE_HISTORY, history.encode());
    }

    void goldResult(uint16_t sub, const std::string& message, std::optional<int32_t> gold = std::nullopt)
    {
        CMD_GP_GoldResult reply;
        // Success depends on whether a balance is given, not on its size: a player who gives away
        // the last coin gets gold 0 with kResultOk.
        reply.dwResult = gold ? kResultOk : kResultRefused;
        reply.lGold = gold.value_or(0);
        reply.szMessage = utf8ToGb(message);
        send(MDM_GP_USER, sub, reply.encode());
    }

    void bindPhone(const CMD_GP_BindPhone& request)
    {
        auto refused = [&](const std::string& text) { goldResult(SUB_GP_BIND_PHONE_RESULT, text); };
        if (!gate().signedInLately(request.dwUserID, address())) return refused("请重新登录后再绑定手机");
        // The number has to be typed twice the same way and look like a mobile number before the
        // store is asked.
        if (request.szPhone != request.szPhoneAgain || !protocol::isMobileNumber(request.szPhone))
            return refused("手机号码不正确");
        int32_t gold = 0;
        // The reward is handed to the store together with the number, so binding and payment are
        // one call, and gold returns the new balance.
        switch (store().bindPhone(request.dwUserID, request.szPhone, economy().phoneBindReward, gold)) {
            case BindResult::Bound:
                return goldResult(SUB_GP_BIND_PHONE_RESULT,
                                  "绑定成功，获得" + std::to_string(economy().phoneBindReward) + "金币", gold);
            case BindResult::AlreadyBound: return refused("该帐号已绑定手机");
            case BindResult::NumberTaken: return refused("该手机号码已绑定其他帐号");
            case BindResult::UnknownAccount: return refused("帐号不存在");
            case BindResult::Failed: return refused(kStorageError);
        }
    }

    // A request that spends from an account: its digest must prove the account, and the
    // anonymous account, whose password every client holds, spends nothing.
    void proveSpender(uint32_t userId, const std::string& digest, const std::string& anonymousText,
                      std::function<void(const std::string&)> reply, std::function<void(Session&)> proven)
    {
        auto account = store().findById(userId);
        if (account.failed()) return reply(kStorageError);
        // Answered before the password check, so it costs neither a hash nor a counted try. An
        // unknown id passes on to prove and gets the same text as a wrong digest.
        if (account && isAnonymous(*account)) return reply(anonymousText);
        prove(account, "user " + std::to_string(userId), digest, kNotVerified, std::move(reply), std::move(proven));
    }

    void present(const CMD_GP_ScoreGift& request)
    {
        proveSpender(
            request.dwUserID, request.szPassword, "游客帐号不能赠送金币",
            [this](const std::string& text) { goldResult(SUB_GP_PRESENT_RESULT, text); },
            [request](Session& session) { session.presentProven(request); });
    }

    void presentProven(const CMD_GP_ScoreGift& request)
    {
        auto reply = [this](const std::string& text) { goldResult(SUB_GP_PRESENT_RESULT, text); };
        // Both accounts are read only now, after the password check, because balances may have
        // changed while it ran.
        auto sender = store().findById(request.dwUserID);
        auto receiverName = exactGbToUtf8(request.szText);
        auto receiver = receiverName ? store().findByName(*receiverName) : StoreResult<Account>::refusal();
        if (sender.failed() || receiver.failed()) return reply(kStorageError);
        if (!sender) return reply(kNotVerified);
        if (!receiver || receiver->userId == sender->userId) return reply("赠送对象不存在");
        // Widened to 64 bits so that neither a dwValue above the int32 range nor the sum below can
        // wrap. The test against the sender's gold also keeps the later cast to int32_t in range.
        const int64_t value = request.dwValue;
        if (value == 0 || value > sender->gold) return reply("金币不足");
        // For example, a receiver with 2147483000 who is given 1000 would reach 2147484000, above
        // the limit of 2147483647, so the gift is refused.
        if (receiver->gold + value > std::numeric_limits<int32_t>::max()) return reply("对方金币已达上限");
        auto balance = store().transferGold(sender->userId, receiver->userId, static_cast<int32_t>(value));
        if (balance.failed()) return reply(kStorageError);
        if (!balance)
            return reply(value > sender->gold - sender->heldGold ? "牌局进行中，金币暂时不能赠送" : "金币不足");
        goldResult(SUB_GP_PRESENT_RESULT, "赠送成功", balance->gold);
    }

    void chargeResult(const std::string& message, std::optional<Balance> balance = std::nullopt)
    {
        CMD_GP_ChargeResult reply;
        reply.dwResult = balance ? kResultOk : kResultRefused;
        reply.lGold = balance ? balance->gold : 0;
        reply.lCoupon = balance ? balance->coupons : 0;
        reply.szMessage = utf8ToGb(message);
        send(MDM_GP_USER, SUB_GP_CHARGE_RESULT, reply.encode());
    }

    void exchange(const CMD_GP_Charge& request)
    {
        proveSpender(
            request.dwUserID, request.szPassword, "游客帐号不能兑换",
            [this](const std::string& text) { chargeResult(text); },
            [request](Session& session) { session.exchangeProven(request); });
    }

    void exchangeProven(const CMD_GP_Charge& request)
    {
        auto refuseWith = [this](const std::string& text) { chargeResult(text); };
        auto account = store().findById(request.dwUserID);
        if (account.failed()) return refuseWith(kStorageError);
        if (!account) return refuseWith(kNotVerified);

        ExchangeEntry entry;
        entry.time = static_cast<uint32_t>(std::time(nullptr));
        entry.number = request.szNumber;
        int64_t cost = 0;
        int64_t goldGain = 0;
        std::string success;
        // Each branch only works out cost, goldGain, the history entry and the success text;
        // nothing is taken until the shared checks below have passed. The exception is a phone
        // card paid with fragments, which returns early.
        if (request.dwKind == EXCHANGE_PHONE_CARD) {
            // The tier comes from the client and is used as an index right after this, so the
            // range check must come first.
            if (request.cbTier >= COUPON_TIERS) return refuseWith("兑换档次不存在");
            if (request.szNumber.size() < 10 || request.szNumber.size() > 15 || !allDigits(request.szNumber))
                return refuseWith("手机号码不正确");
            entry.kind = HISTORY_PHONE_CARD;
            entry.value = request.cbTier;
            // Gathered fragments are used before coupons, even if the player has enough coupons
            // for the card.
            if (account->fragments[request.cbTier] >= FRAGMENTS_PER_CARD)
                return payWithFragments(account->userId, request.cbTier, entry);
            cost = economy().couponPrices[request.cbTier];
            success = "兑换成功，话费将充入您的手机";
        } else if (request.dwKind == EXCHANGE_QQ_COIN) {
            // A tier with 0 coins in the configuration is not on offer and is answered like a tier
            // that does not exist.
            if (request.cbTier >= COUPON_TIERS || economy().qqCoins[request.cbTier] == 0)
                return refuseWith("兑换档次不存在");
            if (request.szNumber.size() > 15 || !allDigits(request.szNumber)) return refuseWith("QQ号码不正确");
            cost = economy().couponPrices[request.cbTier];
            entry.kind = HISTORY_QQ_COIN;
            // The history of a QQ coin exchange keeps the coupons paid in value and the coins
            // received in amount, while a phone card keeps its tier in value.
            entry.value = static_cast<int32_t>(cost);
            entry.amount = economy().qqCoins[request.cbTier];
            success = "兑换成功，Q币将充入您的QQ";
        } else if (request.dwKind == EXCHANGE_COUPON_TO_GOLD) {
            // Changes all coupons at once; the request names no amount. With 30 coupons at 100
            // gold each, cost is 30 and goldGain 3000.
            cost = account->coupons;
            goldGain = cost * economy().goldPerCoupon;
            entry.kind = HISTORY_GOLD;
            entry.value = static_cast<int32_t>(cost);
            success = "兑换成功，获得" + std::to_string(goldGain) + "金币";
        } else {
            return refuseWith("兑换类型不存在");
        }
        // In the change to gold, cost equals the coupons held, so the zero test is what refuses a
        // player without any.
        if (cost <= 0 || cost > account->coupons) return refuseWith("奖券不足");
        if (account->gold + goldGain > std::numeric_limits<int32_t>::max()) return refuseWith("金币已达上限");
        auto balance =
            store().exchange(account->userId, static_cast<int32_t>(cost), static_cast<int32_t>(goldGain), entry);
        if (balance.failed()) return refuseWith(kStorageError);
        // The store makes the final decision on the coupons; a refusal here means that nothing was
        // exchanged, although the check above passed.
        if (!balance) return refuseWith("奖券不足");
        chargeResult(success, *balance);
    }

    // A top-up card whose fragments (kind = the card's tier) the player has gathered is paid
    // with them instead of coupons, and answered as a fragment exchange.
    void payWithFragments(uint32_t userId, uint8_t card, const ExchangeEntry& entry)
    {
        auto left = store().exchangeFragments(userId, card, FRAGMENTS_PER_CARD, entry);
        CMD_GP_ExchangeDebrisResult reply;
        // Tests whether the store returned a count, not the count itself: using up the last
        // fragments leaves 0 and is still a success, sent as cbResult 0.
        reply.cbResult = left ? 0 : 1;
        if (left) {
            reply.szMessage =
                utf8ToGb("兑换成功，" + std::to_string(FRAGMENTS_PER_CARD) + "块碎片已兑换话费，将充入您的手机");
            reply.dwValue = static_cast<uint32_t>(*left);
            reply.cbValue1 = card;
            reply.cbValue2 = 1;
        } else {
            reply.szMessage = utf8ToGb(left.failed() ? kStorageError : "碎片不足");
        }
        send(MDM_GP_USER, SUB_GP_EXCHANGE_DEBRIS_RESULT, reply.encode());
    }

    LoginServer& m_server;
    const ConnectionId m_id;
    // Wrong or blocked password tries on this connection, counted by notProven.
    int m_failures = 0;
    bool m_busy = false;  // a request is being checked; the next ones wait in order
    std::deque<Packet> m_waiting;
};

LoginServer::LoginServer(EventLoop& loop, AccountStore& store, const ServerConfig& config, GameServerInfo gameServer)
    : m_loop(loop),
      m_store(store),
      m_config(config),
      m_gameServer(std::move(gameServer)),
      m_gate(loop, store, config.accounts, "login")
{
}

LoginServer::~LoginServer() = default;

// Returns null once the connection's session is gone; afterwards relies on this to drop late
// results.
LoginServer::Session* LoginServer::session(ConnectionId id)
{
    auto found = m_sessions.find(id);
    return found == m_sessions.end() ? nullptr : found->second;
}

// Makes sure the anonymous account exists and may be called at every start: if the account is
// found, nothing is changed. Returns false on storage trouble or when the credential could not be
// made.
bool LoginServer::prepare()
{
    auto existing = m_store.findByName(build_settings::ANONYMOUS_ACCOUNT);
    if (existing) return true;
    if (existing.failed()) return false;
    NewAccount anonymous;
    anonymous.name = build_settings::ANONYMOUS_ACCOUNT;
    // Its password is built into every client, so a dear hash would protect nothing and cost
    // every first start its time and memory: the cheapest one, made again at the usual limits
    // when someone logs in with it.
    anonymous.credential = hashCredential(digestOf(build_settings::ANONYMOUS_PASSWORD), kLightestCredentialLimits);
    anonymous.faceId = 1;
    anonymous.gender = 1;
    anonymous.createdAt = static_cast<int64_t>(std::time(nullptr));
    anonymous.gold = m_config.economy.startingGold;
    anonymous.gamesToGiftBox = m_config.economy.gamesPerGiftBox;
    uint32_t userId = 0;
    // The credential is tested first, so an account without a password is never stored. Only
    // Failed counts as an error; NameTaken means the account is already there, which is all that
    // is needed.
    return !anonymous.credential.empty() && m_store.createAccount(anonymous, userId) != CreateResult::Failed;
}

// Opens the port and returns the port number the loop reports. The session factory keeps a pointer
// to this server, so the server must live as long as the loop may still accept connections for it.
uint16_t LoginServer::listen(uint16_t port)
{
    CMD_GP_Notice hangUp;
    hangUp.dwKind = NOTICE_KIND_CLOSE;
    return m_loop.listen(
        port, "login", [this](ConnectionId id) { return std::make_unique<Session>(*this, id); },
        Packet{MDM_GP_LOGON, SUB_GP_NOTICE, hangUp.encode()});
}

}  // namespace zipai_server
