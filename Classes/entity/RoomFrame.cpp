/*
 * Handles the game server's messages: onRoomMsg bounds the payload, OnEventTcpGameRead routes it
 * by main command, and the group handlers route it by subcommand. Arrivals and status changes keep
 * m_UserMap current, while m_PendingStatus holds a status that comes ahead of its user.
 * m_pMeUserItem points at the player's own item, owned either by m_UserMap or by
 * m_pDetachedMeItem. A new seat, or a finished login with a seat still remembered, requests the
 * table's scene. Game messages and scenes go on to the table as notifications.
 */
#include "entity/RoomFrame.h"

#include <algorithm>
#include <cstring>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "entity/ReplyRecord.h"
#include "msgDispatch/MsgDispatch.h"
#include "msgDispatch/ServerText.h"
#include "protocol/ByteStream.h"
#include "protocol/DescribedFields.h"
#include "protocol/GameProtocol.h"

namespace {

// May be null, so the callers in this class test the result before using it.
MsgDispatch* dispatch() { return EntityMgr::instance()->getMsgDispatch(); }

// Handlers pass pointers to their own locals here, so the object is valid only until the posting
// function returns.
void post(const char* name, engine::Ref* object = nullptr)
{
    engine::NotificationCenter::instance().postNotification(name, object);
}

tagUserStatus userStatus(std::uint16_t table, std::uint16_t chair, std::uint8_t status)
{
    // Value-initialised, so members of the status that are not set below are zero.
    tagUserStatus result{};
    result.wTableID = table;
    result.wChairID = chair;
    result.cbUserStatus = status;
    return result;
}

// The largest described field of each type a user record accepts; 0 for types it skips.
std::size_t describedLimit(std::uint16_t type)
{
    // These limits count raw bytes before conversion. The types must stay in step with
    // storeDescribedText: one missing here is dropped unless it is empty, and one missing there is
    // accepted but not stored.
    switch (type) {
        case protocol::DTP_USER_NAME:
        case protocol::DTP_USER_TEXT3:
        case protocol::DTP_USER_TEXT1:
        case protocol::DTP_USER_TEXT2:
        case protocol::DTP_TABLE_TEXT: return 32;
        case protocol::DTP_USER_TEXT4: return 7;
        default: return 0;
    }
}

void storeDescribedText(tagUserData& user, const protocol::DescribedField& field)
{
    const std::string& gb = field.data;
    switch (field.type) {
        case protocol::DTP_USER_NAME: server_text::storeConverted(user.szName, gb.data(), gb.size()); break;
        case protocol::DTP_USER_TEXT3: server_text::storeConverted(user.szUserText3, gb.data(), gb.size()); break;
        case protocol::DTP_USER_TEXT1: server_text::storeConverted(user.szUserText1, gb.data(), gb.size()); break;
        case protocol::DTP_USER_TEXT2: server_text::storeConverted(user.szUserText2, gb.data(), gb.size()); break;
        case protocol::DTP_USER_TEXT4: server_text::storeConverted(user.szUserText4, gb.data(), gb.size()); break;
        case protocol::DTP_TABLE_TEXT: server_text::storeConverted(user.szTableText, gb.data(), gb.size()); break;
        default: break;
    }
}

}  // namespace

RoomFrame::RoomFrame() { GBEvent::instance()->regist(GBEVENT_ROOM_MSG, this, &RoomFrame::onRoomMsg); }

// Must name the same event, object and method as the constructor, so that no event reaches a
// destroyed room frame.
RoomFrame::~RoomFrame() { GBEvent::instance()->unregist(GBEVENT_ROOM_MSG, this, &RoomFrame::onRoomMsg); }

void RoomFrame::onRoomMsg(const GBEventArg& arg)
{
    // Caps the stated size at the view's capacity before a handler uses it as a length.
    OnEventTcpGameRead(arg.message.command, arg.message.payload,
                       std::min<std::size_t>(arg.message.payloadSize, GBEventMessageView::kCapacity));
}

// False means that a handler refused the message or could not act on it. Unknown main commands
// return true, so they count as handled.
bool RoomFrame::OnEventTcpGameRead(const CMD_Command& command, const std::uint8_t* payload, std::size_t size)
{
    switch (command.wMainCmdID) {
        case protocol::MDM_GR_LOGON:
            engine::log("MDM_GR_LOGON! file(%s) line(%d)", __FILE__, __LINE__);
            return OnSocketGameLogin(command, payload, size);
        case protocol::MDM_GR_USER:
            engine::log("MDM_GR_USER! file(%s) line(%d)", __FILE__, __LINE__);
            return OnSocketGameUser(command, payload, size);
        case protocol::MDM_GR_INFO:
            engine::log("MDM_GR_INFO! file(%s) line(%d)", __FILE__, __LINE__);
            return OnSocketGameInfo(command, payload, size);
        case protocol::MDM_GR_STATUS:
            engine::log("MDM_GR_STATUS! file(%s) line(%d)", __FILE__, __LINE__);
            return OnSocketGameStatus(command, payload, size);
        case protocol::MDM_GR_SYSTEM:
            engine::log("MDM_GR_SYSTEM! file(%s) line(%d)", __FILE__, __LINE__);
            return OnSocketGameSystem(command, payload, size);
        case protocol::MDM_GR_SERVER_INFO:
            engine::log("MDM_GR_SERVER_INFO! file(%s) line(%d)", __FILE__, __LINE__);
            return OnSocketGameServerInfo(command, payload, size);
        case protocol::MDM_GF_GAME: return OnGameMessage(command.wSubCmdID, payload, size);
        case protocol::MDM_GF_FRAME: return OnFrameMessage(command.wSubCmdID, payload, size);
        default: return true;
    }
}

// --- login -----------------------------------------------------------------------------

bool RoomFrame::OnSocketGameLogin(const CMD_Command& command, const std::uint8_t* payload, std::size_t size)
{
    switch (command.wSubCmdID) {
        case protocol::SUB_GR_LOGON_SUCCESS:
            engine::log("游戏服务登陆成功! file(%s) line(%d)", __FILE__, __LINE__);
            return true;
        case protocol::SUB_GR_LOGON_ERROR: {
            // A refused login also drops the wish to queue; otherwise a later successful login
            // would join a queue on behalf of this one. The flag and the socket are dealt with
            // before decoding, so the return value only tells whether the error reply was
            // readable.
            m_bQueueFlag = false;
            if (MsgDispatch* network = dispatch()) network->closeGameSocket();
            engine::log("游戏服务登陆失败! file(%s) line(%d)", __FILE__, __LINE__);
            protocol::CMD_GR_LogonError reply;
            return protocol::CMD_GR_LogonError::decode(payload, size, reply);
        }
        case protocol::SUB_GR_LOGON_FINISH:
            engine::log("----------------------游戏服务登陆完成!-------------------------- file(%s) line(%d)", __FILE__,
                        __LINE__);
            // exchange reads and clears the flag in one step, so one request leads to at most one
            // join packet. This happens before the check of the own item, so the join is sent even
            // when that item is absent.
            if (m_bQueueFlag.exchange(false)) sendQueuePacket(protocol::QUEUE_JOIN);
            // forgetALostSeat dereferences the own item without a check and relies on this return.
            if (!m_pMeUserItem) return false;
            // Has to run before the chair test below, or a seat the server has given up would
            // still trigger a scene request.
            forgetALostSeat();
            // Already seated, for instance after a reconnection: the server restores the table.
            if (m_wMeChairID != USER_NO_CHAIR) startClientGame();
            return true;
        default: return true;
    }
}

// The login's own record of the player is the server's word on where he sits. A seat the
// client still remembers from before a reconnection, which the server no longer gives him (it
// was restarted and lost its tables), is gone: asking it for that table's scene would leave
// the player waiting at a table that nobody plays.
void RoomFrame::forgetALostSeat()
{
    const tagUserData* record = m_pMeUserItem->getUserData();
    // The remembered seat is kept if there is none to forget, if there is no record, or if the
    // record still names a chair. With chair 2 at table 5 remembered and no chair in the record,
    // both members go back to their "none" values.
    if (m_wMeChairID == USER_NO_CHAIR || !record || record->wChairID != USER_NO_CHAIR) return;
    engine::log("the game server no longer seats the player at table %u", static_cast<unsigned>(m_wMeTableID));
    m_wMeTableID = USER_NOT_AT_TABLE;
    m_wMeChairID = USER_NO_CHAIR;
}

// --- users -----------------------------------------------------------------------------

bool RoomFrame::OnSocketGameUser(const CMD_Command& command, const std::uint8_t* payload, std::size_t size)
{
    // Subcommands without stored state return true, so they are not taken for refused messages.
    switch (command.wSubCmdID) {
        case protocol::SUB_GR_USER_COME: return OnSocketSubUserCome(payload, size);
        case protocol::SUB_GR_USER_STATUS: return OnSocketSubStatus(payload, size);
        case protocol::SUB_GR_USER_SCORE: return OnSocketSubScore(payload, size);
        case protocol::SUB_GR_SIT_FAILED:
            engine::log("sitdown error! file(%s) line(%d)", __FILE__, __LINE__);
            return true;
        case protocol::SUB_GR_FRAGMENT_INFO: return OnSocketSubFragment(payload, size);
        case protocol::SUB_GR_GIFT_BOX_WON: return OnSocketSubGetGiftBox(payload, size);
        case protocol::SUB_GR_OPEN_GIFT_BOX_OK: return OnSocketSubGiftBoxOk(payload, size);
        case protocol::SUB_GR_OPEN_GIFT_BOX_FAIL: return OnSocketSubGiftBoxFail(payload, size);
        case protocol::SUB_GR_DAY_GOLD_GET: return OnSocketSubDayGold(payload, size);
        default:
            // Rights, member order, chat, invitations, matches and the rest: nothing to keep.
            engine::log("room user message %d! file(%s) line(%d)", command.wSubCmdID, __FILE__, __LINE__);
            return true;
    }
}

bool RoomFrame::OnSocketSubUserCome(const std::uint8_t* payload, std::size_t size)
{
    protocol::CMD_GR_UserCome come;
    if (!protocol::CMD_GR_UserCome::decode(payload, size, come)) return false;

    // Value-initialised, so texts that the message does not bring stay empty and numbers stay
    // zero. insertItem copies this whole record over an existing user, so nothing from an earlier
    // arrival survives.
    tagUserData user{};
    user.wFaceID = come.wFaceID;
    user.dwUserID = come.dwUserID;
    user.dwUserValue1 = come.dwUserValue1;
    user.dwUserValue2 = come.dwUserValue2;
    user.dwUserValue3 = come.dwUserValue3;
    user.dwUserValue4 = come.dwUserValue4;
    user.cbGender = come.cbGender;
    user.cbUserValue1 = come.cbUserValue1;
    user.cbUserValue2 = come.cbUserValue2;
    user.wTableID = come.wTableID;
    user.wChairID = come.wChairID;
    user.cbUserStatus = come.cbUserStatus;
    user.wSortID = come.wSortID;
    user.lGold = come.lGold;
    user.lCoupon = come.lCoupon;
    user.dwUserValue7 = come.dwUserValue7;
    for (std::size_t i = 0; i < come.lGameCount.size(); ++i) user.lGameCount[i] = come.lGameCount[i];
    user.lUserValue8 = come.lUserValue8;
    user.lMatchScore = come.lMatchScore;
    user.dwUserValue5 = come.dwUserValue5;
    user.dwUserValue6 = come.dwUserValue6;

    for (const protocol::DescribedField& field : come.described) {
        // A field above its limit is left out whole; the rest of the record is still used.
        if (field.size <= describedLimit(field.type)) storeDescribedText(user, field);
    }
    engine::log("玩家名字：%s", user.szName);

    IUserItem* item = insertItem(user);
    // The login creates the player's item apart from the map. When the server announces the same
    // user id, the pointer moves to the map's item first and the detached one is destroyed after
    // that, so m_pMeUserItem never points at a deleted object.
    if (m_pMeUserItem && m_pMeUserItem != item && m_pMeUserItem->getUserID() == user.dwUserID) {
        m_pMeUserItem = item;
        m_pDetachedMeItem.reset();
    }
    const auto pending = m_PendingStatus.find(user.dwUserID);
    if (pending != m_PendingStatus.end()) {
        // Copied before the erase, since erasing the entry destroys the status it holds. The entry
        // is gone before the status is applied, so it is used once.
        const protocol::CMD_GR_UserStatus status = pending->second;
        m_PendingStatus.erase(pending);
        applyUserStatus(status);
    }
    return true;
}

bool RoomFrame::OnSocketSubStatus(const std::uint8_t* payload, std::size_t size)
{
    protocol::CMD_GR_UserStatus status;
    if (!protocol::CMD_GR_UserStatus::decode(payload, size, status)) return false;
    engine::log("cbUserStatus = %d", status.cbUserStatus);
    applyUserStatus(status);
    return true;
}

// Applies one status in a fixed order: the user's item, the table's view of him, removal from the
// map, then the player's own seat. Both the arrival and the status handler come through here.
void RoomFrame::applyUserStatus(const protocol::CMD_GR_UserStatus& status)
{
    IUserItem* user = getUserItem(status.dwUserID);
    if (!user) {
        // The user has not arrived yet, so the status waits for OnSocketSubUserCome. A later
        // status for the same id replaces the waiting one. US_NULL is not kept, as there is no
        // item to remove.
        if (status.cbUserStatus != protocol::US_NULL) m_PendingStatus[status.dwUserID] = status;
        return;
    }
    // A copy, not a reference, because setUserStatus below changes the item while the old seat and
    // status are still needed.
    const tagUserData before = *user->getUserData();
    // Read before the item changes: when the status concerns the player himself, the same call
    // would afterwards return his new table.
    const std::uint16_t mine = m_pMeUserItem ? m_pMeUserItem->getTableID() : USER_NOT_AT_TABLE;
    const bool me = isMe(status.dwUserID);

    // Leaving the player's table: the table still finds the user at his old seat while it
    // hides him.
    if (mine != USER_NOT_AT_TABLE && before.wTableID == mine && status.wTableID != mine) {
        // Suppose the player sits at table 3 and a user leaves its chair 1. The item is first set
        // to table 3, chair 1 with the new status, the table is told, and only then does the item
        // get its new seat.
        user->setUserStatus(userStatus(before.wTableID, before.wChairID, status.cbUserStatus));
        updateMeTable(status.dwUserID);
        if (me) engine::log("玩家再来一局");
    }
    user->setUserStatus(userStatus(status.wTableID, status.wChairID, status.cbUserStatus));
    // Someone else at the player's table is shown again only if his status value differs from the
    // one before. The player's own change is left to the seat handling further down.
    if (mine != USER_NOT_AT_TABLE && status.wTableID == mine && !me) {
        if (status.cbUserStatus == before.cbUserStatus)
            engine::log("状态重复");
        else
            updateMeTable(status.dwUserID);
    }

    // Keeps a leaving user's item alive until the end of the function, because m_pMeUserItem may
    // point at it. If it is not the player's, it is destroyed on return.
    std::unique_ptr<IUserItem> left;
    if (status.cbUserStatus == protocol::US_NULL) {
        const auto found = m_UserMap.find(status.dwUserID);
        left = std::move(found->second);
        m_UserMap.erase(found);
    }
    if (me) {
        // Compared before the members are overwritten. With table 5, chair 2 remembered, the same
        // seat again starts nothing, while chair 3 at that table requests the scene.
        const bool moved = status.wTableID != m_wMeTableID || status.wChairID != m_wMeChairID;
        m_wMeTableID = status.wTableID;
        m_wMeChairID = status.wChairID;
        if (status.wTableID != USER_NOT_AT_TABLE && moved) {
            engine::log("第一次启动游戏开始！");
            startClientGame();
        } else {
            engine::log("OnSocketSubStatus finish");
        }
    }
    // The player's own item outlives his leaving the room.
    if (left && left.get() == m_pMeUserItem) m_pDetachedMeItem = std::move(left);
}

bool RoomFrame::OnSocketSubScore(const std::uint8_t* payload, std::size_t size)
{
    protocol::CMD_GR_UserScore reply;
    if (!protocol::CMD_GR_UserScore::decode(payload, size, reply)) return false;
    IUserItem* user = getUserItem(reply.dwUserID);
    // A score for a user not in the map is ignored but counts as handled; unlike a status, it is
    // not kept for later.
    if (!user) return true;
    tagUserScore score{};
    constexpr std::size_t kScoreAt = protocol::CMD_GR_UserScore::kScoreOffset;
    // The score is the tail of the message. If either layout changes so that the two parts no
    // longer add up to the whole, the build stops here.
    static_assert(kScoreAt + tagUserScore::kByteSize == protocol::CMD_GR_UserScore::kSize);
    // Must stay behind the successful decode, since size - kScoreAt would wrap around for a
    // payload shorter than the offset.
    tagUserScore::fromBytes(payload + kScoreAt, size - kScoreAt, score);
    if (isMe(reply.dwUserID)) {
        // The own item and the map's item can be two objects with one id, when setMeUserItem has
        // installed a new item while the map still holds the earlier one. Both get the score, and
        // the own one gets it before the notification, so that screens reading it see the new
        // values.
        m_pMeUserItem->setUserScore(score);
        // The global record holds its own copy of gold and coupons and has to follow the item.
        if (tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData()) {
            record->lGold = score.lGold;
            record->lCoupon = score.lCoupon;
        }
        engine::log("分数 ＝ %d", score.lGold);
        post(notice::MSG_UI_UPDATE_USER_SCORE);
    }
    user->setUserScore(score);
    return true;
}

// --- rewards ---------------------------------------------------------------------------

bool RoomFrame::OnSocketSubFragment(const std::uint8_t* payload, std::size_t size)
{
    protocol::CMD_GR_FragmentInfo reply;
    if (!protocol::CMD_GR_FragmentInfo::decode(payload, size, reply)) return false;
    tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData();
    // Before a login has set the record there is nowhere to keep the counters, so the message is
    // dropped as handled.
    if (!record) return true;
    record->dwGamesToGiftBox = reply.dwGamesLeft;
    record->dwGamesPerGiftBox = reply.dwGamesPerBox;
    engine::log("还剩 %d 次开宝箱", static_cast<int>(reply.dwGamesLeft));
    for (std::size_t i = 0; i < reply.lDebris.size(); ++i) {
        record->lDebris[i] = reply.lDebris[i];
        engine::log("碎片[%d] = %d", static_cast<int>(i), reply.lDebris[i]);
    }
    return true;
}

// Only raises a global flag; neither the payload nor a notification is involved, so a screen
// learns of the box by reading the flag.
bool RoomFrame::OnSocketSubGetGiftBox(const std::uint8_t*, std::size_t)
{
    engine::log("获得宝箱! file(%s) line(%d)", __FILE__, __LINE__);
    g_GlobalUnits.m_bGiftBoxPending = true;
    return true;
}

bool RoomFrame::OnSocketSubGiftBoxOk(const std::uint8_t* payload, std::size_t size)
{
    protocol::CMD_GR_OpenGiftBoxOk reply;
    if (!protocol::CMD_GR_OpenGiftBoxOk::decode(payload, size, reply)) return false;
    engine::log("dwRewardType:%d, dwDebrisIdx:%d, dwMoneyNum:%d , cbPow:%d", static_cast<int>(reply.dwRewardType),
                static_cast<int>(reply.dwDebrisIdx), static_cast<int>(reply.dwMoneyNum), reply.cbPow);
    // Signed, to match the balances it is added to.
    const std::int32_t amount = static_cast<std::int32_t>(reply.dwMoneyNum);
    if (tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData()) {
        record->dwRewardType = reply.dwRewardType;
        record->dwDebrisIdx = reply.dwDebrisIdx;
        record->dwMoneyNum = reply.dwMoneyNum;
        record->cbPow = reply.cbPow;
        // The reply brings an amount to add, not a new balance, and the record and the own item
        // each hold a balance. With 500 gold and a gold reward of 200, both must end at 700. Other
        // reward types leave the balances alone and are only recorded.
        if (reply.dwRewardType == protocol::GIFT_REWARD_COUPON) record->lCoupon += amount;
        if (reply.dwRewardType == protocol::GIFT_REWARD_GOLD) record->lGold += amount;
    }
    if (m_pMeUserItem) {
        tagUserData& user = *m_pMeUserItem->getUserData();
        if (reply.dwRewardType == protocol::GIFT_REWARD_COUPON) user.lCoupon += amount;
        if (reply.dwRewardType == protocol::GIFT_REWARD_GOLD) user.lGold += amount;
    }
    // Success and failure share this notification: here it carries no object, while
    // OnSocketSubGiftBoxFail passes one with the server's message.
    post(notice::MSG_UI_OPEN_GIFTBOX_RET);
    return true;
}

bool RoomFrame::OnSocketSubGiftBoxFail(const std::uint8_t* payload, std::size_t size)
{
    std::vector<std::uint8_t> bytes = asRecord(payload, size, protocol::CMD_GR_OpenGiftBoxFail::kSize);
    // Forces a terminator into the last byte, even when the server filled the whole record.
    bytes.back() = 0;
    protocol::CMD_GR_OpenGiftBoxFail reply;
    if (!protocol::CMD_GR_OpenGiftBoxFail::decode(bytes.data(), bytes.size(), reply)) return false;
    tagOpenGiftBoxObj notice;
    server_text::storeConverted(notice.szMessage, reply.szMessage.data(), reply.szMessage.size());
    post(notice::MSG_UI_OPEN_GIFTBOX_RET, &notice);
    return true;
}

bool RoomFrame::OnSocketSubDayGold(const std::uint8_t* payload, std::size_t size)
{
    protocol::CMD_GR_DayGoldGet reply;
    if (!protocol::CMD_GR_DayGoldGet::decode(payload, size, reply)) return false;
    tagDayGetGlod notice;
    notice.cbValue1 = reply.cbResult;
    notice.cbValue2 = reply.cbCount;
    notice.lGold = reply.lGold;
    post(notice::MSG_UI_DAY_GLOD_GET, &notice);
    return true;
}

// --- room information ------------------------------------------------------------------

bool RoomFrame::OnSocketGameInfo(const CMD_Command& command, const std::uint8_t*, std::size_t size)
{
    switch (command.wSubCmdID) {
        // Only the length is tested; the configuration itself is not read.
        case protocol::SUB_GR_ROOM_CONFIG: return size >= protocol::ROOM_CONFIG_MIN_SIZE;
        case protocol::SUB_GR_ROOM_COLUMNS: engine::log("列表解释！ \r\n"); return true;
        case protocol::SUB_GR_ROOM_CONFIG_DONE: engine::log("配置完成！ \r\n"); return true;
        default: return true;
    }
}

bool RoomFrame::OnSocketGameStatus(const CMD_Command& command, const std::uint8_t* payload, std::size_t size)
{
    switch (command.wSubCmdID) {
        case protocol::SUB_GR_TABLE_INFO: {
            // A count of 16-bit words, then the words.
            if (size < 2) return false;
            protocol::ByteReader reader(payload, size);
            const std::size_t count = reader.u16();
            // The length has to match exactly. A count of 3 needs (3 + 1) * 2 = 8 bytes, the extra
            // word being the count itself.
            return size == (count + 1) * 2;
        }
        case protocol::SUB_GR_TABLE_STATUS:
            engine::log("table status! file(%s) line(%d)", __FILE__, __LINE__);
            return true;
        default: return true;
    }
}

bool RoomFrame::OnSocketGameSystem(const CMD_Command&, const std::uint8_t* payload, std::size_t size)
{
    protocol::CMD_GR_SystemMessage message;
    if (!protocol::CMD_GR_SystemMessage::decode(payload, size, message)) return false;
    // wType is tested as a set of bits, so a message with further bits set still notifies. Without
    // the global bit it is accepted silently.
    if (message.wType & protocol::SMT_GLOBAL) post(notice::MSG_UI_ANS_MATCH);
    return true;
}

bool RoomFrame::OnSocketGameServerInfo(const CMD_Command&, const std::uint8_t*, std::size_t) { return true; }

// --- game and frame messages -----------------------------------------------------------

bool RoomFrame::postGameMessage(std::uint16_t subCmdId, const std::uint8_t* payload, std::size_t size)
{
    if (size > tagGameBuffer::kDataBytes) {
        // Cut short, it would read as a different message; the table never sees it.
        engine::log("game message %d too long (%d bytes)", subCmdId, static_cast<int>(size));
        return false;
    }
    tagGameBuffer buffer;
    buffer.wSubCmdID = subCmdId;
    // Skipped for an empty message, whose payload pointer may be null; memcpy must not be given
    // one.
    if (size > 0) std::memcpy(buffer.cbData, payload, size);
    buffer.dwDataSize = static_cast<std::uint32_t>(size);
    post(notice::GBEVENT_UI_GAMEMESSAGE, &buffer);
    return true;
}

bool RoomFrame::OnGameMessage(std::uint16_t subCmdId, const std::uint8_t* payload, std::size_t size)
{
    switch (subCmdId) {
        // Answered here and not passed to the table: the ready message goes out first, then
        // OnClientStartGame sends its own message and fires the start event.
        case protocol::SUB_S_CLIENT_STARTED:
            engine::log("客户端启动完成，通知举手");
            sendFrame(protocol::SUB_GF_USER_READY);
            OnClientStartGame();
            return true;
        case protocol::SUB_S_UNUSED_RECORD: return size == protocol::UNUSED_RECORD_SIZE;
        case protocol::SUB_S_CELL_SCORE: {
            protocol::CMD_S_CellScore cell;
            if (!protocol::CMD_S_CellScore::decode(payload, size, cell)) return false;
            // The level notice is set before the message is forwarded, so the table can already
            // read it while handling the message. A level-up counts regardless of the values; a
            // level-down counts only with lValueB above 0, so 0 leaves the earlier notice in
            // place.
            if (cell.wKind == protocol::CELL_KIND_LEVEL_UP)
                g_GlobalUnits.m_nLevelNoticeKind = protocol::CELL_KIND_LEVEL_UP;
            if (cell.wKind == protocol::CELL_KIND_LEVEL_DOWN) {
                engine::log("gameend setParking2");
                if (cell.lValueB > 0) g_GlobalUnits.m_nLevelNoticeKind = protocol::CELL_KIND_LEVEL_DOWN;
            }
            return postGameMessage(subCmdId, payload, size);
        }
        default: return postGameMessage(subCmdId, payload, size);
    }
}

bool RoomFrame::OnFrameMessage(std::uint16_t subCmdId, const std::uint8_t* payload, std::size_t size)
{
    switch (subCmdId) {
        case protocol::SUB_GF_GAME_STATUS: {
            protocol::CMD_GF_GameStatus status;
            if (!protocol::CMD_GF_GameStatus::decode(payload, size, status)) return false;
            // Remembered for the scene message, which does not get a status from its own payload.
            // The server's status therefore has to come first for the scene to carry it.
            m_cbGameStatus = status.cbGameStatus;
            engine::log("游戏状态!");
            sendGame(protocol::SUB_C_CLIENT_STARTED);
            engine::log("发送客户端启动完毕消息!");
            return true;
        }
        case protocol::SUB_GF_GAME_SCENE: {
            // Refused before anything is sent, so an oversized scene is neither answered nor shown
            // in part.
            if (size > tagSceneBuffer::kDataBytes) {
                engine::log("game scene too long (%d bytes)", static_cast<int>(size));
                return false;
            }
            sendGame(protocol::SUB_C_CLIENT_STARTED);
            tagSceneBuffer scene;
            // Filled from the last SUB_GF_GAME_STATUS message.
            scene.cbGameStatus = m_cbGameStatus;
            scene.dwDataSize = static_cast<std::uint32_t>(size);
            if (size > 0) std::memcpy(scene.cbData, payload, size);
            post(notice::GBEVENT_UI_SCENEMESSAGE, &scene);
            return true;
        }
        case protocol::SUB_GF_SYSTEM_MESSAGE: {
            protocol::CMD_GR_SystemMessage message;
            if (!protocol::CMD_GR_SystemMessage::decode(payload, size, message)) return false;
            // Compares the whole value, unlike the bit test in OnSocketGameSystem, and affects
            // only the log.
            if (message.wType == protocol::SMT_GLOBAL) engine::log("SMT_GLOBAL1");
            if (size > tagGameBuffer::kDataBytes) return false;
            tagGameBuffer buffer;
            buffer.wSubCmdID = subCmdId;
            std::memcpy(buffer.cbData, payload, size);
            // Overwrites the last received byte with a terminator: of 10 bytes, index 9 becomes 0
            // and the size stays 10. This needs at least one byte, so it depends on the decode
            // above refusing an empty payload.
            buffer.cbData[size - 1] = 0;
            buffer.dwDataSize = static_cast<std::uint32_t>(size);
            post(notice::GBEVENT_UI_GAMEMESSAGE, &buffer);
            return true;
        }
        case protocol::SUB_GF_START_SIGNAL: {
            if (size < protocol::CMD_GF_StartSignal::kMinSize) return false;
            // A start signal of another kind is valid but needs no answer, hence true and not
            // false.
            if (!protocol::CMD_GF_StartSignal::isRaiseHand(payload, size)) return true;
            engine::log("debug --------------start game1--------------------");
            sendFrame(protocol::SUB_GF_USER_READY);
            engine::log("debug --------------start game2--------------------");
            // The ready message has already gone out by now; without an own item there is just no
            // table to refresh.
            if (!m_pMeUserItem) return false;
            const std::uint16_t table = m_pMeUserItem->getTableID();
            if (table != USER_NOT_AT_TABLE) {
                // searchUser returns a separate list of ids, so this loop does not walk m_UserMap
                // while observers of the notification run.
                for (std::uint32_t userId : searchUser(table))
                    if (!isMe(userId)) updateMeTable(userId);
            }
            engine::log("debug --------------start game1--------------------");
            return true;
        }
        default: return true;
    }
}

// --- users -----------------------------------------------------------------------------

IUserItem* RoomFrame::getUserItem(std::uint32_t userId) const
{
    const auto found = m_UserMap.find(userId);
    // The map keeps ownership. The pointer is good until the user is removed or the map is
    // cleared.
    return found == m_UserMap.end() ? nullptr : found->second.get();
}

IUserItem* RoomFrame::insertItem(const tagUserData& userData)
{
    // Indexing creates an empty slot for a new id. A known user is overwritten in place and not
    // replaced, so that m_pMeUserItem and other pointers to the item stay valid.
    std::unique_ptr<IUserItem>& slot = m_UserMap[userData.dwUserID];
    if (slot)
        *slot->getUserData() = userData;
    else
        slot = std::make_unique<CUserItem>(userData);
    return slot.get();
}

void RoomFrame::removeItem(std::uint32_t userId)
{
    const auto found = m_UserMap.find(userId);
    if (found == m_UserMap.end()) return;
    // The player's own item moves to the detached owner and m_pMeUserItem stays valid; the erase
    // then removes an empty slot. Other users' items are destroyed with their entry.
    if (found->second.get() == m_pMeUserItem) m_pDetachedMeItem = std::move(found->second);
    m_UserMap.erase(found);
}

void RoomFrame::updateUserStatus(std::uint32_t userId, const tagUserStatus& status)
{
    if (IUserItem* user = getUserItem(userId)) user->setUserStatus(status);
}

// Tells the table to refresh one user, but only while the dispatcher reports a game status. The
// notification carries just the id, so the item must already be in the state to be shown. For that
// reason applyUserStatus calls this before it removes a leaving user.
void RoomFrame::updateMeTable(std::uint32_t userId)
{
    MsgDispatch* network = dispatch();
    if (!network || !network->gameStatus()) return;
    tagUserBuffer buffer;
    buffer.dwUserID = userId;
    post(notice::MSG_UI_ANS_PLAYERUPDATE, &buffer);
}

std::vector<std::uint32_t> RoomFrame::searchUser(std::uint16_t tableId) const
{
    std::vector<std::uint32_t> users;
    for (const auto& [userId, item] : m_UserMap)
        if (item->getTableID() == tableId) users.push_back(userId);
    return users;
}

// Returns copies of the records, so the result stays usable after users leave.
std::vector<tagUserData> RoomFrame::searchUserDate(std::uint16_t tableId) const
{
    std::vector<tagUserData> users;
    for (const auto& entry : m_UserMap)
        if (entry.second->getTableID() == tableId) users.push_back(*entry.second->getUserData());
    return users;
}

void RoomFrame::setMeUserItem(IUserItem* item)
{
    // More than a shortcut: the current item may belong to m_UserMap, and putting it into
    // m_pDetachedMeItem as well would delete it twice.
    if (item == m_pMeUserItem) return;
    // Takes ownership of the new item and destroys the previously detached one. An own item held
    // by the map stays there.
    m_pDetachedMeItem.reset(item);
    m_pMeUserItem = item;
}

// False for every id while there is no own item.
bool RoomFrame::isMe(std::uint32_t userId) const { return m_pMeUserItem && m_pMeUserItem->getUserID() == userId; }

void RoomFrame::reset()
{
    // Cleared first, since the item it points to is destroyed by one of the next two lines. The
    // remembered seat and the pending statuses are not touched.
    m_pMeUserItem = nullptr;
    m_pDetachedMeItem.reset();
    m_UserMap.clear();
}

// --- requests --------------------------------------------------------------------------

void RoomFrame::sendFrame(std::uint16_t subCmdId, const void* data, std::size_t size)
{
    // Without a dispatcher the message is dropped silently, and callers get no sign of it.
    if (MsgDispatch* network = dispatch()) network->sendSocketDate(protocol::MDM_GF_FRAME, subCmdId, data, size);
}

void RoomFrame::sendGame(std::uint16_t subCmdId)
{
    if (MsgDispatch* network = dispatch()) network->sendSocketDate(protocol::MDM_GF_GAME, subCmdId);
}

void RoomFrame::startClientGame()
{
    engine::log("开始游戏!");
    const std::uint8_t lookOn = 0;
    // The request carries one byte with value 0. The server's answer comes back through
    // OnFrameMessage.
    sendFrame(protocol::SUB_GF_SCENE_REQUEST, &lookOn, sizeof(lookOn));
}

void RoomFrame::OnClientStartGame()
{
    // The server is told before the local start event fires, so whatever the event's receivers
    // send follows this message.
    sendGame(protocol::SUB_C_CLIENT_START_GAME);
    GBEvent::instance()->fire(GBEVENT_GAME_START);
}

void RoomFrame::sendLoginPacket()
{
    if (MsgDispatch* network = dispatch()) network->sendLoginPacket();
}

void RoomFrame::sendQueuePacket(int answer)
{
    if (MsgDispatch* network = dispatch()) network->sendQueuePacket(static_cast<std::uint32_t>(answer));
    // Statuses still waiting for a user are dropped, even if no packet could be sent, so none from
    // before the request is applied to a user who arrives later.
    m_PendingStatus.clear();
}
