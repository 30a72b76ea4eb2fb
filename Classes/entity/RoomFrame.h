#pragma once
// The game-server room session: receives every packet of the game connection, keeps the
// room's users, follows the player's own table and chair, runs the start-up handshake once
// the player is seated, and hands the game's own messages to the table as UI notifications.
// One instance, owned by the entity manager; main thread only, except the queue flag.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/BaseObject.h"
#include "core/Command.h"
#include "core/GBEvent.h"
#include "engine/Ref.h"
#include "entity/UserItem.h"
#include "protocol/RoomProtocol.h"

class RoomFrame : public BaseObject, public engine::Ref {
public:
    RoomFrame();
    ~RoomFrame() override;

    // Receiver of GBEVENT_ROOM_MSG.
    void onRoomMsg(const GBEventArg& arg);

    // Routing by main command, then by sub command. Each returns true when it took the
    // packet and false when it refused it (wrong length), which has no effect at all.
    bool OnEventTcpGameRead(const CMD_Command& command, const std::uint8_t* payload, std::size_t size);
    bool OnSocketGameLogin(const CMD_Command& command, const std::uint8_t* payload, std::size_t size);
    bool OnSocketGameUser(const CMD_Command& command, const std::uint8_t* payload, std::size_t size);
    bool OnSocketGameInfo(const CMD_Command& command, const std::uint8_t* payload, std::size_t size);
    bool OnSocketGameStatus(const CMD_Command& command, const std::uint8_t* payload, std::size_t size);
    bool OnSocketGameSystem(const CMD_Command& command, const std::uint8_t* payload, std::size_t size);
    bool OnSocketGameServerInfo(const CMD_Command& command, const std::uint8_t* payload, std::size_t size);
    bool OnGameMessage(std::uint16_t subCmdId, const std::uint8_t* payload, std::size_t size);
    bool OnFrameMessage(std::uint16_t subCmdId, const std::uint8_t* payload, std::size_t size);
    // A won gift box: the table opens it after its animations.
    bool OnSocketSubGetGiftBox(const std::uint8_t* payload, std::size_t size);

    // --- users ---------------------------------------------------------------------------
    IUserItem* getUserItem(std::uint32_t userId) const;
    // Replaces the record of a known user, or adds a new one.
    IUserItem* insertItem(const tagUserData& userData);
    void removeItem(std::uint32_t userId);
    void updateUserStatus(std::uint32_t userId, const tagUserStatus& status);
    // Tells the table that a user at the player's table changed, while a table exists.
    void updateMeTable(std::uint32_t userId);
    std::vector<std::uint32_t> searchUser(std::uint16_t tableId) const;
    std::vector<tagUserData> searchUserDate(std::uint16_t tableId) const;
    std::size_t userCount() const { return m_UserMap.size(); }
    std::size_t pendingStatusCount() const { return m_PendingStatus.size(); }

    // The player's own item, made by the login entity from the login reply. Takes ownership
    // and frees the item installed before, which nobody may hold on to.
    void setMeUserItem(IUserItem* item);
    IUserItem* getMeUserItem() const { return m_pMeUserItem; }
    std::uint32_t getMeTableID() const { return m_wMeTableID; }
    std::uint32_t getMeChairID() const { return m_wMeChairID; }
    std::uint8_t getGameStatus() const { return m_cbGameStatus; }

    // --- requests ------------------------------------------------------------------------
    void startClientGame();
    void OnClientStartGame();
    void sendLoginPacket();
    void sendQueuePacket(int answer);

    // Written by the lobby's connecting thread once its login is sent; read when the login
    // reply is handled.
    void setQueueFlag(bool queue) { m_bQueueFlag = queue; }
    bool queueFlag() const { return m_bQueueFlag; }

    // Releases every user item and the player's own; table and chair keep their values.
    void reset();

private:
    bool OnSocketSubUserCome(const std::uint8_t* payload, std::size_t size);
    bool OnSocketSubStatus(const std::uint8_t* payload, std::size_t size);
    void applyUserStatus(const protocol::CMD_GR_UserStatus& status);
    void forgetALostSeat();
    bool OnSocketSubScore(const std::uint8_t* payload, std::size_t size);
    bool OnSocketSubFragment(const std::uint8_t* payload, std::size_t size);
    bool OnSocketSubGiftBoxOk(const std::uint8_t* payload, std::size_t size);
    bool OnSocketSubGiftBoxFail(const std::uint8_t* payload, std::size_t size);
    bool OnSocketSubDayGold(const std::uint8_t* payload, std::size_t size);
    bool postGameMessage(std::uint16_t subCmdId, const std::uint8_t* payload, std::size_t size);
    bool isMe(std::uint32_t userId) const;
    void sendFrame(std::uint16_t subCmdId, const void* data = nullptr, std::size_t size = 0);
    void sendGame(std::uint16_t subCmdId);

    IUserItem* m_pMeUserItem = nullptr;
    // Holds the player's item while it is not in the user map (before the server announced
    // him, or after he left the room).
    std::unique_ptr<IUserItem> m_pDetachedMeItem;
    std::uint32_t m_wMeChairID = USER_NO_CHAIR;
    std::uint32_t m_wMeTableID = USER_NOT_AT_TABLE;
    std::map<std::uint32_t, std::unique_ptr<IUserItem>> m_UserMap;
    std::uint8_t m_cbGameStatus = 0;
    std::atomic<bool> m_bQueueFlag{false};
    std::map<std::uint32_t, protocol::CMD_GR_UserStatus> m_PendingStatus;
};
