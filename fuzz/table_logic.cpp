// Arbitrary game messages, game scenes and view requests for the table's logic half, from a
// seated player whose hand has been dealt. The messages come through the room frame as the
// game server's packets do; most of them name a real chair and real cards so that the
// handlers' deeper paths are reached. After every one the shared record must still describe a
// possible table: counts, seats and indices in range, the local hand packed and made of cards.
//
// Nothing is connected, so every request the logic makes is refused and reported to the view,
// which the fuzzed table does not have.

#include <fuzzer/FuzzedDataProvider.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/EntityFactory.h"
#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "engine/Ref.h"
#include "entity/RoomFrame.h"
#include "entity/UserItem.h"
#include "fuzz/FuzzSupport.h"
#include "protocol/GameProtocol.h"
#include "protocol/RoomProtocol.h"
#include "rules/Card.h"
#include "tov/SceneControl.h"
#include "tov/SceneLogic.h"
#include "tov/TableMessages.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kUsers[] = {10, 20, 30};
constexpr std::uint16_t kTable = 4;

// A game message the logic knows, with where its chair and card bytes sit (-1: none).
struct Layout {
    std::uint16_t sub;
    std::size_t size;
    int chairAt;
    int cardAt;
};
const Layout kLayouts[] = {
    {protocol::SUB_S_CELL_SCORE, 20, -1, -1},    {protocol::SUB_S_GAME_START, 28, 0, 24},
    {protocol::SUB_S_USER_TI_CARD, 6, 0, 2},     {protocol::SUB_S_GAME_END, 124, 2, 1},
    {protocol::SUB_S_OUT_CARD, 4, 0, 2},         {protocol::SUB_S_SEND_CARD, 6, 2, 0},
    {protocol::SUB_S_OUT_CARD_NOTIFY, 4, 2, -1}, {protocol::SUB_S_USER_PAO_CARD, 6, 0, 2},
    {protocol::SUB_S_USER_WEI_CARD, 6, 0, 2},    {protocol::SUB_S_USER_PENG_CARD, 4, 0, 2},
    {protocol::SUB_S_USER_CHI_CARD, 14, 0, 2},   {protocol::SUB_S_OPERATE_NOTIFY, 4, 0, 2},
    {protocol::SUB_S_SUPPLE_CARD, 6, 0, 2},      {protocol::SUB_S_DEAL_FIRST_CARD, 2, -1, -1},
    {protocol::SUB_S_PREFETCH, 0, -1, -1},
};

std::uint8_t someCard(FuzzedDataProvider& input)
{
    const auto index = input.ConsumeIntegralInRange<std::uint8_t>(0, CARD_INDEX_COUNT - 1);
    return indexToCard(index);
}

// Mostly the record's own size with a real chair and card; now and then anything at all.
Bytes gameMessage(FuzzedDataProvider& input, const Layout& layout)
{
    const bool exact = input.ConsumeIntegralInRange(0, 3) != 0;
    const std::size_t size = exact ? layout.size : input.ConsumeIntegralInRange<std::size_t>(0, 160);
    Bytes payload = input.ConsumeBytes<std::uint8_t>(size);
    payload.resize(size, 0);
    if (layout.chairAt >= 0 && payload.size() >= static_cast<std::size_t>(layout.chairAt) + 2 && input.ConsumeBool()) {
        payload[layout.chairAt] = input.ConsumeIntegralInRange<std::uint8_t>(0, 2);
        payload[layout.chairAt + 1] = 0;
    }
    if (layout.cardAt >= 0 && payload.size() > static_cast<std::size_t>(layout.cardAt) && input.ConsumeBool())
        payload[layout.cardAt] = someCard(input);
    return payload;
}

// A hand for the player: real cards, dealt with the player or a bot as the banker.
void dealAHand(FuzzedDataProvider& input, RoomFrame& room)
{
    protocol::CMD_S_GameStart start;
    start.wBankerUser = start.wCurrentUser = input.ConsumeIntegralInRange<std::uint16_t>(0, 2);
    for (std::uint8_t& card : start.cbCardData) card = someCard(input);
    start.cbFirstCard = someCard(input);
    const Bytes deal = start.encode();
    room.OnEventTcpGameRead(CMD_Command{protocol::MDM_GF_GAME, protocol::SUB_S_GAME_START}, deal.data(), deal.size());
    const Bytes first = protocol::CMD_S_DealFirstCard{1}.encode();
    room.OnEventTcpGameRead(CMD_Command{protocol::MDM_GF_GAME, protocol::SUB_S_DEAL_FIRST_CARD}, first.data(),
                            first.size());
}

void seatThePlayer(FuzzedDataProvider& input, EntityMgr& manager)
{
    auto record = std::make_unique<tagGlobalUserData>();
    record->dwUserID = kUsers[0];
    record->dwGamesPerGiftBox = 3;
    g_GlobalUnits.setGolbalUserData(record.release());
    const auto ownChair = input.ConsumeIntegralInRange<std::uint16_t>(0, 2);
    RoomFrame& room = *manager.getRoomFrame();
    for (std::uint16_t k = 0; k < 3; ++k) {
        tagUserData user{};
        user.dwUserID = kUsers[k];
        user.wTableID = kTable;
        user.wChairID = static_cast<std::uint16_t>((ownChair + k) % 3);
        user.cbGender = static_cast<std::uint8_t>(k % 2 + 1);
        user.cbUserStatus = protocol::US_PLAY;
        room.insertItem(user);
        if (k == 0) room.setMeUserItem(new CUserItem(user));
    }
}

bool isSeatOrNone(std::uint16_t seat) { return isViewSeat(seat) || seat == NO_VIEW_SEAT; }

// What every record must keep, whatever it was told.
void checkRecord(const SceneData& d)
{
    bool sound = d.nLeftCardCount >= 0 && d.HuCardInfo.weaveCount <= MAX_WEAVES;
    for (std::uint16_t seat : {d.wBankerView, d.wCurrentView, d.wCardOwnerView, d.wLastDiscardView, d.wWinnerView})
        sound = sound && isSeatOrNone(seat);
    for (std::size_t seat = 0; seat < VIEW_SEATS; ++seat) {
        sound = sound && d.nCardCount[seat] >= 0 && d.nCardCount[seat] <= static_cast<int>(MAX_HAND_CARDS);
        sound = sound && d.nWeaveCount[seat] >= 0 && d.nWeaveCount[seat] <= static_cast<int>(TABLE_WEAVES);
        sound = sound && d.nDiscardCount[seat] >= 0 && d.nDiscardCount[seat] <= static_cast<int>(DISCARD_ROW_CARDS);
        for (int k = 0; sound && k < d.nDiscardCount[seat]; ++k) sound = isValidCard(d.cbDiscardCard[seat][k]);
        for (int w = 0; sound && w < d.nWeaveCount[seat]; ++w) {
            const tagWeaveItem& weave = d.WeaveItemArray[seat][w];
            for (int k = 0; sound && k < weave.cardCount && k < 4; ++k) sound = isValidCard(weave.cardList[k]);
        }
    }
    // The local hand: its count of cards at the front, nothing after them.
    const int length = d.nCardCount[VIEW_SEAT_ME];
    for (int k = 0; sound && k < static_cast<int>(MAX_HAND_CARDS); ++k)
        sound = k < length ? isValidCard(d.cbHandCardData[k]) : d.cbHandCardData[k] == 0;
    if (!sound) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::keepReportsOnStderr();
    // The deal counts the hands of the device in the stored settings.
    fuzzsupport::settingsInMemory("table");
    // The entities live for the whole run, as in the game; each input seats the player anew.
    installEntityFactory();
    EntityMgr::instance()->init();
    EntityMgr::instance()->m_bSoundOn = false;  // the audio engine would record every table's sound
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietStderr quiet;
    FuzzedDataProvider input(data, size);
    EntityMgr& manager = *EntityMgr::instance();
    manager.getRoomFrame()->reset();
    seatThePlayer(input, manager);
    SceneControl* table = SceneControl::create();
    table->retain();
    RoomFrame& room = *manager.getRoomFrame();
    dealAHand(input, room);
    SceneData& record = SceneControl::m_SceneData;
    record.UserIdList = {kUsers[1], kUsers[2], kUsers[1], 99};

    const int count = input.ConsumeIntegralInRange(1, 24);
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        switch (input.ConsumeIntegralInRange(0, 9)) {
            case 0: {
                const auto status = input.PickValueInArray<std::uint8_t>({protocol::GS_FREE, protocol::GS_PLAYING, 7});
                const Bytes state = protocol::CMD_GF_GameStatus{status}.encode();
                room.OnEventTcpGameRead(CMD_Command{protocol::MDM_GF_FRAME, protocol::SUB_GF_GAME_STATUS}, state.data(),
                                        state.size());
                const std::size_t length = input.ConsumeBool() ? protocol::CMD_S_StatusPlay::kSize
                                                               : input.ConsumeIntegralInRange<std::size_t>(0, 300);
                Bytes scene = input.ConsumeBytes<std::uint8_t>(length);
                scene.resize(length, 0);
                room.OnEventTcpGameRead(CMD_Command{protocol::MDM_GF_FRAME, protocol::SUB_GF_GAME_SCENE}, scene.data(),
                                        scene.size());
                break;
            }
            case 1: {
                // A view asking for something, after writing what views write: a card to play,
                // the kinds of a chi.
                const int message = input.ConsumeIntegralInRange(-1, 12);
                if (message == LOGIC_OUT_CARD) record.cbCurrentCard = input.ConsumeIntegral<std::uint8_t>();
                for (std::uint8_t& byte : record.cbOperateRequest) byte = input.ConsumeIntegral<std::uint8_t>();
                table->sendLogicMessage(message);
                break;
            }
            default: {
                const Layout layout = input.ConsumeIntegralInRange(0, 15) == 0
                    ? Layout{input.ConsumeIntegral<std::uint16_t>(), 8, -1, -1}
                    : kLayouts[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kLayouts) - 1)];
                const Bytes payload = gameMessage(input, layout);
                room.OnEventTcpGameRead(CMD_Command{protocol::MDM_GF_GAME, layout.sub}, payload.data(), payload.size());
                break;
            }
        }
        checkRecord(record);
    }
    table->release();
    engine::AutoreleasePool::current().drain();
    return 0;
}
