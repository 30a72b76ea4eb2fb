// The command ids the servers speak, spelled out once as numbers: every other test names them.
#include <gtest/gtest.h>

#include "protocol/GameProtocol.h"
#include "protocol/LoginProtocol.h"
#include "protocol/RoomProtocol.h"

using namespace protocol;

// Pins each constant to a literal, so renumbering one in a header fails here even when the code on
// both sides still agrees with itself. Values need not be unique: 100 appears for
// SUB_GP_LIST_TYPE, SUB_GR_ROOM_CONFIG and SUB_GR_TABLE_INFO, and 451 appears twice as well, so a
// sub id alone does not tell which message it is.
TEST(CommandIds, AreTheNumbersOnTheWire)
{
    struct Id {
        const char* name;
        // What the protocol headers define; the literal it must equal sits in the next member.
        unsigned value;
        unsigned wire;
    };
    const Id ids[] = {
        {"MDM_GP_SERVER_LIST", MDM_GP_SERVER_LIST, 2},
        {"MDM_GP_SYSTEM", MDM_GP_SYSTEM, 3},
        {"MDM_GP_USER", MDM_GP_USER, 4},
        {"SUB_GP_LIST_TYPE", SUB_GP_LIST_TYPE, 100},
        {"SUB_GP_LIST_KIND", SUB_GP_LIST_KIND, 101},
        {"SUB_GP_LIST_STATION", SUB_GP_LIST_STATION, 102},
        {"SUB_GP_LIST_SERVER", SUB_GP_LIST_SERVER, 103},
        {"SUB_GP_BIND_PHONE_RESULT", SUB_GP_BIND_PHONE_RESULT, 208},
        {"SUB_GP_REGIST_GAME_KIND", SUB_GP_REGIST_GAME_KIND, 217},
        {"SUB_GP_DEBRIS_INFO", SUB_GP_DEBRIS_INFO, 240},
        {"SUB_GP_EXCHANGE_DEBRIS_RESULT", SUB_GP_EXCHANGE_DEBRIS_RESULT, 241},
        {"SUB_GP_EXCHANGE_HISTORY", SUB_GP_EXCHANGE_HISTORY, 242},
        {"SUB_GP_PRESENT_RESULT", SUB_GP_PRESENT_RESULT, 400},
        {"SUB_GP_CHARGE_RESULT", SUB_GP_CHARGE_RESULT, 451},
        {"SUB_GP_USER_LEVEL", SUB_GP_USER_LEVEL, 453},
        {"SUB_GR_ROOM_CONFIG", SUB_GR_ROOM_CONFIG, 100},
        {"SUB_GR_ROOM_COLUMNS", SUB_GR_ROOM_COLUMNS, 103},
        {"SUB_GR_ROOM_CONFIG_DONE", SUB_GR_ROOM_CONFIG_DONE, 104},
        {"SUB_GR_TABLE_INFO", SUB_GR_TABLE_INFO, 100},
        {"SUB_GR_TABLE_STATUS", SUB_GR_TABLE_STATUS, 101},
        {"SUB_S_UNUSED_RECORD", SUB_S_UNUSED_RECORD, 451},
        {"UNUSED_RECORD_SIZE", UNUSED_RECORD_SIZE, 129},
        {"ROOM_CONFIG_MIN_SIZE", ROOM_CONFIG_MIN_SIZE, 16},
    };
    // EXPECT rather than ASSERT, so one wrong id does not hide the ones after it.
    for (const Id& id : ids) EXPECT_EQ(id.value, id.wire) << id.name;
}
