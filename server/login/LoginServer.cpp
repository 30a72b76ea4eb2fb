#include "server/login/LoginServer.h"

#include <ctime>

#include "core/BuildSettings.h"
#include "protocol/LoginProtocol.h"
#include "server/common/Credentials.h"
#include "server/common/GbText.h"

namespace zipai_server {

using namespace protocol;

namespace {

constexpr int32_t kErrorWrongLogin = 1;
constexpr int32_t kErrorRegistration = 2;
constexpr uint32_t kResultOk = 0;
constexpr uint32_t kResultRefused = 1;
constexpr size_t kMaxNameBytes = 32;

bool allDigits(const std::string& text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool isMobileNumber(const std::string& phone)
{
    if (phone.size() != 11 || !allDigits(phone)) return false;
    static const char* const kPrefixes[] = {"13", "15", "18", "170", "176", "177", "178", "145", "147"};
    for (const char* prefix : kPrefixes)
        if (phone.compare(0, std::char_traits<char>::length(prefix), prefix) == 0) return true;
    return false;
}

// Names are shown on every screen; control characters and empty names are refused.
bool isAcceptableName(const std::string& gbName)
{
    if (gbName.empty() || gbName.size() > kMaxNameBytes) return false;
    for (unsigned char c : gbName)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

class LoginServer::Session : public ConnectionHandler {
public:
    Session(LoginServer& server, ConnectionId id) : m_server(server), m_id(id) {}

    void onPacket(const Packet& packet) override
    {
        bool handled = false;
        if (packet.main == MDM_GP_LOGON) handled = onLogon(packet);
        if (packet.main == MDM_GP_USER) handled = onUser(packet);
        if (!handled)
            refuse("unexpected request " + std::to_string(packet.main) + "/" + std::to_string(packet.sub) + " of " +
                   std::to_string(packet.payload.size()) + " bytes");
    }
    void onClosed() override {}

private:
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

    void logonError(int32_t code, const std::string& text)
    {
        CMD_GP_LogonError error;
        error.lErrorCode = code;
        error.szErrorDescribe = utf8ToGb(text);
        send(MDM_GP_LOGON, SUB_GP_LOGON_ERROR, error.encode());
    }

    void logon(const CMD_GP_LogonByAccounts& request)
    {
        std::string name = gbToUtf8(request.szAccounts);
        auto account = m_server.m_store.findByName(name);
        if (!account || !sameDigest(account->digest, request.szPassword)) {
            m_server.m_loop.log("login refused for an account name of " + std::to_string(name.size()) + " bytes");
            logonError(kErrorWrongLogin, "帐号或密码错误，请重新输入");
            return;
        }
        welcome(*account);
    }

    void registerAccount(const CMD_GP_RegisterAccounts& request)
    {
        if (!isAcceptableName(request.szAccounts) || !isDigestText(request.szPassword)) {
            logonError(kErrorRegistration, "帐号或密码不符合要求");
            return;
        }
        const Economy& economy = m_server.m_config.economy;
        NewAccount account;
        account.name = gbToUtf8(request.szAccounts);
        account.digest = request.szPassword;
        account.faceId = request.wFaceID;
        account.gender = request.cbGender;
        account.spreader = gbToUtf8(request.szSpreader);
        account.deviceId = request.szMachineID;
        account.gold = economy.startingGold;
        account.coupons = economy.startingCoupons;
        account.gamesToGiftBox = economy.gamesPerGiftBox;
        uint32_t userId = 0;
        CreateResult result =
            account.name.empty() ? CreateResult::Failed : m_server.m_store.createAccount(account, userId);
        if (result == CreateResult::NameTaken) {
            logonError(kErrorRegistration, "该帐号已被注册，请换一个帐号");
            return;
        }
        auto created = result == CreateResult::Created ? m_server.m_store.findById(userId) : std::nullopt;
        if (!created) {
            logonError(kErrorRegistration, "注册失败，请稍后再试");
            return;
        }
        m_server.m_loop.log("registered user " + std::to_string(userId));
        welcome(*created);
    }

    // Everything the lobby needs comes before the finish, on which the client hangs up.
    void welcome(const Account& account)
    {
        m_server.m_loop.markAuthenticated(m_id);
        CMD_GP_LogonSuccess success;
        success.wFaceID = account.faceId;
        success.cbGender = account.gender;
        success.dwUserID = account.userId;
        success.dwGameID = account.userId;
        success.lGold = account.gold;
        success.lCoupon = account.coupons;
        success.szName = utf8ToGb(account.name);
        success.szPassword = account.digest;
        send(MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS, success.encode());
        sendServerList();
        sendLevelTable();
        sendNotice();
        send(MDM_GP_LOGON, SUB_GP_LOGON_FINISH, {});
    }

    void findPassword(const CMD_GP_FindPassword& request)
    {
        CMD_GP_FindPasswordResult result;
        result.dwResult = kResultRefused;
        auto account = m_server.m_store.findByName(gbToUtf8(request.szAccounts));
        if (!account) {
            result.szMessage = utf8ToGb("帐号不存在");
        } else if (account->deviceId.empty() || account->deviceId != request.szMachineID) {
            result.szMessage = utf8ToGb("只能在注册该帐号的设备上找回密码");
        } else {
            std::string password = randomPassword();
            if (!password.empty() && m_server.m_store.setDigest(account->userId, digestOf(password))) {
                result.dwResult = kResultOk;
                result.szPassword = password;
                result.szMessage = utf8ToGb("密码已重置，请用新密码登录");
            } else {
                result.szMessage = utf8ToGb("找回密码失败，请稍后再试");
            }
        }
        send(MDM_GP_LOGON, SUB_GP_FIND_PASSWORD_RESULT, result.encode());
    }

    void sendConfig()
    {
        const ServerConfig& config = m_server.m_config;
        CMD_GP_Config reply;
        reply.szConfigText = utf8ToGb(config.configText);
        reply.dwConfigValue = config.configValue;
        reply.dwFreeRewardValue = static_cast<uint32_t>(config.economy.phoneBindReward);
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
        server.cbServerAddr = {127, 0, 0, 1};
        server.dwOnLineCount = m_server.m_gameServer.onlineCount ? m_server.m_gameServer.onlineCount() : 0;
        send(MDM_GP_SERVER_LIST, SUB_GP_LIST_SERVER, encodeServerList({server}));
    }

    void sendLevelTable()
    {
        const Economy& economy = m_server.m_config.economy;
        CMD_GP_UserLevelResult thresholds;
        thresholds.dwKindID = 0;
        for (size_t i = 0; i < LEVEL_COUNT; ++i) thresholds.lValues[i + 1] = economy.levelThresholds[i];
        send(MDM_GP_USER, SUB_GP_USER_LEVEL, thresholds.encode());
        CMD_GP_UserLevelResult cells;
        cells.dwKindID = build_settings::GAME_KIND_ID;
        for (size_t i = 0; i < cells.lValues.size(); ++i) cells.lValues[i] = economy.cellScores[i];
        send(MDM_GP_USER, SUB_GP_USER_LEVEL, cells.encode());
    }

    void sendFragmentsAndHistory(uint32_t userId)
    {
        auto account = m_server.m_store.findById(userId);
        if (!account) {
            refuse("history of an unknown user");
            return;
        }
        CMD_GP_DebrisInfo debris;
        for (size_t i = 0; i < DEBRIS_KINDS; ++i) debris.lDebris[i] = account->fragments[i];
        send(MDM_GP_USER, SUB_GP_DEBRIS_INFO, debris.encode());
        CMD_GP_ExchangeHistory history;
        for (const auto& entry : m_server.m_store.exchangeHistory(userId, EXCHANGE_HISTORY_MAX)) {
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

    void bindPhone(const CMD_GP_BindPhone& request)
    {
        CMD_GP_GoldResult reply;
        reply.dwResult = kResultRefused;
        auto account = m_server.m_store.findById(request.dwUserID);
        if (account) reply.lGold = account->gold;
        if (!account) {
            reply.szMessage = utf8ToGb("帐号不存在");
        } else if (request.szPhone != request.szPhoneAgain || !isMobileNumber(request.szPhone)) {
            reply.szMessage = utf8ToGb("手机号码不正确");
        } else {
            bool rewarded = false;
            auto gold = m_server.m_store.bindPhone(request.dwUserID, request.szPhone,
                                                   m_server.m_config.economy.phoneBindReward, rewarded);
            if (gold) {
                reply.dwResult = kResultOk;
                reply.lGold = *gold;
                reply.szMessage = utf8ToGb(rewarded ? "绑定成功，获得" +
                                                   std::to_string(m_server.m_config.economy.phoneBindReward) + "金币"
                                                    : "绑定成功，手机号码已更新");
            } else {
                reply.szMessage = utf8ToGb("绑定失败，请稍后再试");
            }
        }
        send(MDM_GP_USER, SUB_GP_BIND_PHONE_RESULT, reply.encode());
    }

    std::optional<Account> verified(uint32_t userId, const std::string& digest)
    {
        auto account = m_server.m_store.findById(userId);
        if (!account || !sameDigest(account->digest, digest)) return std::nullopt;
        return account;
    }

    void present(const CMD_GP_ScoreGift& request)
    {
        CMD_GP_GoldResult reply;
        reply.dwResult = kResultRefused;
        auto sender = verified(request.dwUserID, request.szPassword);
        auto receiver = m_server.m_store.findByName(gbToUtf8(request.szText));
        if (sender) reply.lGold = sender->gold;
        if (!sender) {
            reply.szMessage = utf8ToGb("验证失败，请重新登录");
        } else if (!receiver || receiver->userId == sender->userId) {
            reply.szMessage = utf8ToGb("赠送对象不存在");
        } else if (request.dwValue == 0 || request.dwValue > static_cast<uint32_t>(sender->gold)) {
            reply.szMessage = utf8ToGb("金币不足");
        } else if (auto balance = m_server.m_store.transferGold(sender->userId, receiver->userId,
                                                                static_cast<int32_t>(request.dwValue))) {
            reply.dwResult = kResultOk;
            reply.lGold = balance->gold;
            reply.szMessage = utf8ToGb("赠送成功");
        } else {
            reply.szMessage = utf8ToGb("金币不足");
        }
        send(MDM_GP_USER, SUB_GP_PRESENT_RESULT, reply.encode());
    }

    void exchange(const CMD_GP_Charge& request)
    {
        const Economy& economy = m_server.m_config.economy;
        CMD_GP_ChargeResult reply;
        reply.dwResult = kResultRefused;
        auto account = verified(request.dwUserID, request.szPassword);
        auto refuseWith = [&](const std::string& text) {
            reply.szMessage = utf8ToGb(text);
            send(MDM_GP_USER, SUB_GP_CHARGE_RESULT, reply.encode());
        };
        if (!account) return refuseWith("验证失败，请重新登录");
        reply.lGold = account->gold;
        reply.lCoupon = account->coupons;

        ExchangeEntry entry;
        entry.time = static_cast<uint32_t>(std::time(nullptr));
        entry.number = request.szNumber;
        int32_t cost = 0;
        int32_t goldGain = 0;
        std::string success;
        if (request.dwKind == EXCHANGE_PHONE_CARD) {
            if (request.cbTier >= COUPON_TIERS) return refuseWith("兑换档次不存在");
            if (request.szNumber.size() < 10 || request.szNumber.size() > 15 || !allDigits(request.szNumber))
                return refuseWith("手机号码不正确");
            cost = static_cast<int32_t>(economy.couponPrices[request.cbTier]);
            entry.kind = HISTORY_PHONE_CARD;
            entry.value = request.cbTier;
            success = "兑换成功，话费将充入您的手机";
        } else if (request.dwKind == EXCHANGE_QQ_COIN) {
            if (request.cbTier >= COUPON_TIERS || economy.qqCoins[request.cbTier] == 0)
                return refuseWith("兑换档次不存在");
            if (request.szNumber.size() > 15 || !allDigits(request.szNumber)) return refuseWith("QQ号码不正确");
            cost = static_cast<int32_t>(economy.couponPrices[request.cbTier]);
            entry.kind = HISTORY_QQ_COIN;
            entry.value = cost;
            entry.amount = economy.qqCoins[request.cbTier];
            success = "兑换成功，Q币将充入您的QQ";
        } else if (request.dwKind == EXCHANGE_COUPON_TO_GOLD) {
            cost = account->coupons;
            goldGain = cost * economy.goldPerCoupon;
            entry.kind = HISTORY_GOLD;
            entry.value = cost;
            success = "兑换成功，获得" + std::to_string(goldGain) + "金币";
        } else {
            return refuseWith("兑换类型不存在");
        }
        if (cost <= 0 || cost > account->coupons) return refuseWith("奖券不足");
        auto balance = m_server.m_store.exchange(account->userId, cost, goldGain, entry);
        if (!balance) return refuseWith("奖券不足");
        reply.dwResult = kResultOk;
        reply.lGold = balance->gold;
        reply.lCoupon = balance->coupons;
        reply.szMessage = utf8ToGb(success);
        send(MDM_GP_USER, SUB_GP_CHARGE_RESULT, reply.encode());
    }

    LoginServer& m_server;
    ConnectionId m_id;
};

LoginServer::LoginServer(EventLoop& loop, AccountStore& store, const ServerConfig& config, GameServerInfo gameServer)
    : m_loop(loop), m_store(store), m_config(config), m_gameServer(std::move(gameServer))
{
}

bool LoginServer::prepare()
{
    if (m_store.findByName(build_settings::ANONYMOUS_ACCOUNT)) return true;
    NewAccount anonymous;
    anonymous.name = build_settings::ANONYMOUS_ACCOUNT;
    anonymous.digest = digestOf(build_settings::ANONYMOUS_PASSWORD);
    anonymous.faceId = 1;
    anonymous.gender = 1;
    anonymous.gold = m_config.economy.startingGold;
    anonymous.gamesToGiftBox = m_config.economy.gamesPerGiftBox;
    uint32_t userId = 0;
    return m_store.createAccount(anonymous, userId) != CreateResult::Failed;
}

uint16_t LoginServer::listen(uint16_t port)
{
    CMD_GP_Notice hangUp;
    hangUp.dwKind = NOTICE_KIND_CLOSE;
    return m_loop.listen(
        port, "login", [this](ConnectionId id) { return std::make_unique<Session>(*this, id); },
        Packet{MDM_GP_LOGON, SUB_GP_NOTICE, hangUp.encode()});
}

}  // namespace zipai_server
