// Arbitrary commands and payloads for the client's session handlers: the dispatcher's routing
// of login-server commands (server list, user commands, level table, and through the bus the
// login entity's replies) and the room frame's game-server commands.
//
// Every input starts from a logged-in player seated at a table with two other users, so the
// handlers' deeper paths (own status, leaving users, scores, rewards, the handshake) are
// within reach. Nothing is connected: every answer the handlers send is refused by the framer.

#include <fuzzer/FuzzedDataProvider.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/EntityFactory.h"
#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "engine/UserSettings.h"
#include "entity/Login.h"
#include "entity/RoomFrame.h"
#include "fuzz/FuzzSupport.h"
#include "msgDispatch/MsgDispatch.h"
#include "protocol/LoginProtocol.h"
#include "protocol/RoomProtocol.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kMe = 10;
constexpr std::uint32_t kKnownUsers[] = {kMe, 20, 21, 30};
constexpr std::uint16_t kTable = 5;

struct Command {
    std::uint16_t main;
    std::initializer_list<std::uint16_t> subs;
};

// The commands the handlers know, so that most inputs reach a real handler.
const Command kLoginCommands[] = {
    {protocol::MDM_GP_LOGON, {7, 100, 101, 102, 105, 111, 112, 113, 456}},
    {protocol::MDM_GP_SERVER_LIST, {100, 101, 102, 103}},
    {protocol::MDM_GP_SYSTEM, {1}},
    {protocol::MDM_GP_USER, {208, 240, 241, 242, 400, 451, 453}},
};
const Command kRoomCommands[] = {
    {protocol::MDM_GR_LOGON, {100, 101, 102}},
    {protocol::MDM_GR_USER,
     {100, 101, 102, 103, 104, 105, 106, 107, 108, 200, 201, 300, 400, 404, 408, 410, 901, 902, 903, 904, 905, 906}},
    {protocol::MDM_GR_INFO, {100, 103, 104}},
    {protocol::MDM_GR_STATUS, {100, 101}},
    {protocol::MDM_GR_SYSTEM, {1}},
    {protocol::MDM_GR_SERVER_INFO, {1}},
    {protocol::MDM_GF_GAME, {407, 451, 600, 5002, 5004, 5005}},
    {protocol::MDM_GF_FRAME, {100, 101, 300, 555, 556}},
};

template <std::size_t N>
CMD_Command pickCommand(FuzzedDataProvider& input, const Command (&known)[N])
{
    if (input.ConsumeIntegralInRange(0, 15) == 0)
        return CMD_Command{input.ConsumeIntegral<std::uint16_t>(), input.ConsumeIntegral<std::uint16_t>()};
    const Command& command = known[input.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
    const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, command.subs.size() - 1);
    return CMD_Command{command.main, *(command.subs.begin() + at)};
}

Bytes pickPayload(FuzzedDataProvider& input)
{
    const std::size_t size = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::size_t>(0, 320)
                                                 : input.ConsumeIntegralInRange<std::size_t>(0, 5000);
    Bytes payload = input.ConsumeBytes<std::uint8_t>(size);
    // Name a user the room knows, where records start with a user id (status) or carry it at
    // 8 (score), so that the handlers find him.
    if (payload.size() >= 12 && input.ConsumeBool()) {
        const std::uint32_t user = kKnownUsers[input.ConsumeIntegralInRange<std::size_t>(0, 3)];
        const std::size_t at = input.ConsumeBool() ? 0 : (input.ConsumeBool() ? 4 : 8);
        std::memcpy(payload.data() + at, &user, sizeof(user));
    }
    return payload;
}

void feedRoom(RoomFrame& room, std::uint16_t main, std::uint16_t sub, const Bytes& payload)
{
    room.OnEventTcpGameRead(CMD_Command{main, sub}, payload.data(), payload.size());
}

// A logged-in player, seated at kTable with two others, while the table scene exists.
void buildLoggedInState(EntityMgr& manager)
{
    auto record = std::make_unique<tagGlobalUserData>();
    record->dwUserID = kMe;
    record->lGold = 5000;
    g_GlobalUnits.setGolbalUserData(record.release());
    auto me = std::make_unique<CUserItem>();
    me->cleanData();
    me->getUserData()->dwUserID = kMe;
    manager.getRoomFrame()->setMeUserItem(me.release());
    manager.getMsgDispatch()->setGameStatus(true);

    RoomFrame& room = *manager.getRoomFrame();
    for (std::uint16_t chair = 0; chair < 3; ++chair) {
        protocol::CMD_GR_UserCome come;
        come.dwUserID = kKnownUsers[chair];
        come.wTableID = kTable;
        come.wChairID = chair;
        come.cbUserStatus = protocol::US_SIT;
        come.szName = "user";
        feedRoom(room, protocol::MDM_GR_USER, protocol::SUB_GR_USER_COME, come.encode());
        protocol::CMD_GR_UserStatus status;
        status.dwUserID = come.dwUserID;
        status.wTableID = kTable;
        status.wChairID = chair;
        status.cbUserStatus = protocol::US_SIT;
        feedRoom(room, protocol::MDM_GR_USER, protocol::SUB_GR_USER_STATUS, status.encode());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::keepReportsOnStderr();
    // The finish of a login writes the saved account; keep that in a private memory folder.
    fuzzsupport::settingsInMemory("session");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietStderr quiet;
    FuzzedDataProvider input(data, size);
    EntityMgr& manager = *EntityMgr::instance();
    installEntityFactory();
    manager.init();
    buildLoggedInState(manager);
    MsgDispatch& dispatch = *manager.getMsgDispatch();
    dispatch.setRegistering(input.ConsumeBool());

    const int count = input.ConsumeIntegralInRange(1, 8);
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        if (input.ConsumeBool()) {
            const CMD_Command command = pickCommand(input, kLoginCommands);
            const Bytes payload = pickPayload(input);
            dispatch.setLoginState(LOGIN_STATE_LOGIN);
            dispatch.onEventTcpLoginRead(command, payload.data(), payload.size());
        } else {
            const CMD_Command command = pickCommand(input, kRoomCommands);
            const Bytes payload = pickPayload(input);
            dispatch.OnEventTcpGameRead(command, payload.data(), payload.size());
        }
    }
    manager.clear();
    g_GlobalUnits.setGolbalUserData(nullptr);
    return 0;
}
