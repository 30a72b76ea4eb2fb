// Game messages and scenes that do not fit their layout, or name a chair, card, count or index
// out of range, are refused: the record stays exactly as it was and the view hears nothing.

#include "core/Notifications.h"
#include "core/Payloads.h"
#include "engine/NotificationCenter.h"
#include "tests/tov/TableFixture.h"

namespace tovtest {
namespace {

using namespace protocol;

// Cuts the payload or pads it with zeros to reach the size. It works on its own copy, so one valid
// record can serve both its short and its long case.
Bytes resized(Bytes bytes, size_t size)
{
    bytes.resize(size, 0);
    return bytes;
}
// Overwrites one byte in a copy. The access goes through at(), so an offset beyond the payload
// throws instead of writing outside it and leaving the case to test nothing.
Bytes with8(Bytes bytes, size_t at, uint8_t value)
{
    bytes.at(at) = value;
    return bytes;
}
// Writes a two-byte field with the low byte first, as the messages carry chairs: chair 3 becomes
// the bytes 03 00. The offset is that of the low byte.
Bytes with16(Bytes bytes, size_t at, uint16_t value)
{
    bytes.at(at) = static_cast<uint8_t>(value);
    bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
    return bytes;
}

// One row of the message table: the sub-command and the payload posted under it. The name is only
// the label of a failure.
struct GameCase {
    const char* name;
    uint16_t sub;
    Bytes payload;
};
// The same for scenes, where the status goes with the payload because the free scene and the play
// scene have different layouts.
struct SceneCase {
    const char* name;
    uint8_t status;
    Bytes payload;
};

// Every test starts from a hand already under way, so a refused message has real state to spoil.
// On an empty record, a handler that wrongly cleared or reset something could go unnoticed.
class MalformedMessages : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        seatPlayers();
        openTable();
        // A hand under way: dealt, a chi on the right, the left seat's weaves all used, a card
        // in play.
        deal(ordinaryHand(), VIEW_SEAT_ME, big(9));
        game(SUB_S_DEAL_FIRST_CARD, CMD_S_DealFirstCard{1}.encode());
        CMD_S_UserChiCard chi;
        chi.wActionUser = chairOf(VIEW_SEAT_RIGHT);
        chi.cbActionCard = small(2);
        chi.cbResultCount = 1;
        chi.cbCardData[0] = {small(1), small(2), small(3)};
        game(SUB_S_USER_CHI_CARD, chi.encode());
        // The card cycles through small four, five and six: w = 0, 3 and 6 all lay down fours.
        // That is more copies than a deck could hold, but these weaves are here only to bring the
        // seat's count to seven.
        for (int w = 0; w < 7; ++w)
            action(SUB_S_USER_WEI_CARD, VIEW_SEAT_LEFT, small(static_cast<uint8_t>(4 + w % 3)), WEAVE_WEI);
        // A fatal check, since the cases about an eighth weave mean something only when this seat
        // is full. A failure here keeps the test body from running.
        ASSERT_EQ(record().nWeaveCount[VIEW_SEAT_LEFT], 7);
        sendCard(VIEW_SEAT_RIGHT, small(5));
        ASSERT_EQ(record().cbCurrentCard, small(5));
    }

    // Feeds one bad input and compares the state around it. Each call takes its own snapshot, so a
    // case is judged only by what its own input changed, even if an earlier one got through.
    void expectRefused(const char* name, const std::function<void()>& feed)
    {
        const SceneData before = record();
        // Earlier messages, from the set-up or a previous case, must not count against this input.
        view().clear();
        feed();
        // The trace starts after the feed, so the name is attached to failures of the two checks
        // below and not to one raised inside the feed itself.
        SCOPED_TRACE(name);
        expectSameRecord(before, record());
        EXPECT_TRUE(view().messages().empty());
    }
};

TEST_F(MalformedMessages, GameMessagesOfTheWrongLengthOrOutOfRangeAreRefused)
{
    // Messages name chairs while the record is indexed by view seat, so the payloads below need
    // the chair of each seat.
    const uint16_t me = chairOf(VIEW_SEAT_ME);
    const uint16_t left = chairOf(VIEW_SEAT_LEFT);
    const uint16_t right = chairOf(VIEW_SEAT_RIGHT);
    // Layout used by the cases: banker at 0, actor at 2, twenty hand cards at 4 to 23 and the
    // first card at 24, in a record of 28 bytes.
    CMD_S_GameStart startRecord;
    startRecord.wBankerUser = startRecord.wCurrentUser = me;
    const Cards hand = ordinaryHand();
    std::copy(hand.begin(), hand.end(), startRecord.cbCardData.begin());
    startRecord.cbFirstCard = big(9);
    const Bytes start = startRecord.encode();
    const Bytes ti = CMD_S_UserActionCard{right, big(8), 3}.encode();
    const Bytes pao = CMD_S_UserActionCard{right, big(8), 3}.encode();
    const Bytes wei = CMD_S_UserActionCard{right, big(8), WEAVE_WEI}.encode();
    const Bytes peng = CMD_S_UserPengCard{right, big(8)}.encode();
    // Layout: chair at 0, taken card at 2, group count at 3, then groups of three cards from 4.
    // Three groups end at byte 13, inside the 14-byte record; a fourth would run to 16, past its
    // end.
    CMD_S_UserChiCard chiRecord;
    chiRecord.wActionUser = right;
    chiRecord.cbActionCard = small(5);
    chiRecord.cbResultCount = 1;
    chiRecord.cbCardData[0] = {small(4), small(5), small(6)};
    const Bytes chi = chiRecord.encode();
    const Bytes out = CMD_S_OutCard{right, big(8)}.encode();
    const Bytes send = CMD_S_SendCard{big(8), left, 1}.encode();
    const Bytes notify = CMD_S_OutCardNotify{1, me}.encode();
    const Bytes operate = CMD_S_OperateNotify{me, small(5), OPERATE_PENG}.encode();
    const Bytes supple = CMD_S_SuppleCard{right, big(8)}.encode();
    const Bytes first = CMD_S_DealFirstCard{1}.encode();
    CMD_S_GameEnd endRecord;
    endRecord.wWinUser = me;
    // Three cards are counted so that byte 32, the second hand card, belongs to a hand. The counts
    // themselves lie at 28 to 30 and the winner at 2.
    endRecord.cbCardCount = {0, 3, 0};
    endRecord.cbCardData[0] = endRecord.cbCardData[1] = endRecord.cbCardData[2] = big(10);
    const Bytes end = endRecord.encode();

    // Bad cards include the values just past each suit: 0x0B follows small ten (0x0A) and 0x1B
    // follows big ten (0x1A). Chairs run from 0 to 2, so 3 is the first one out of range. Edits
    // are nested where a case needs more than one field: the new ti sets the count at 3 to four,
    // then the chair at 0 to the full seat.
    const std::vector<GameCase> cases = {
        // Lengths: exact records one byte off either way, minimum records one byte short.
        {"cell score of 16 bytes", SUB_S_CELL_SCORE, Bytes(16, 0)},
        {"game start short", SUB_S_GAME_START, resized(start, 27)},
        {"game start long", SUB_S_GAME_START, resized(start, 29)},
        {"ti short", SUB_S_USER_TI_CARD, resized(ti, 5)},
        {"ti long", SUB_S_USER_TI_CARD, resized(ti, 7)},
        {"game end short", SUB_S_GAME_END, resized(end, 123)},
        {"game end long", SUB_S_GAME_END, resized(end, 125)},
        {"out card empty", SUB_S_OUT_CARD, {}},
        {"out card short", SUB_S_OUT_CARD, resized(out, 2)},
        {"send card empty", SUB_S_SEND_CARD, {}},
        {"send card short", SUB_S_SEND_CARD, resized(send, 4)},
        {"out card notify empty", SUB_S_OUT_CARD_NOTIFY, {}},
        {"out card notify short", SUB_S_OUT_CARD_NOTIFY, resized(notify, 3)},
        {"pao short", SUB_S_USER_PAO_CARD, resized(pao, 5)},
        {"pao long", SUB_S_USER_PAO_CARD, resized(pao, 7)},
        {"wei short", SUB_S_USER_WEI_CARD, resized(wei, 5)},
        {"wei long", SUB_S_USER_WEI_CARD, resized(wei, 7)},
        {"peng short", SUB_S_USER_PENG_CARD, resized(peng, 3)},
        {"peng long", SUB_S_USER_PENG_CARD, resized(peng, 5)},
        {"chi short", SUB_S_USER_CHI_CARD, resized(chi, 13)},
        {"chi long", SUB_S_USER_CHI_CARD, resized(chi, 15)},
        {"operate notify short", SUB_S_OPERATE_NOTIFY, resized(operate, 3)},
        {"operate notify long", SUB_S_OPERATE_NOTIFY, resized(operate, 5)},
        {"supple short", SUB_S_SUPPLE_CARD, resized(supple, 5)},
        {"supple long", SUB_S_SUPPLE_CARD, resized(supple, 7)},
        {"first card short", SUB_S_DEAL_FIRST_CARD, resized(first, 1)},
        {"first card long", SUB_S_DEAL_FIRST_CARD, resized(first, 3)},
        // Chairs.
        {"game start banker 3", SUB_S_GAME_START, with16(start, 0, 3)},
        {"game start actor 0xFFFF", SUB_S_GAME_START, with16(start, 2, 0xFFFF)},
        {"ti chair 3", SUB_S_USER_TI_CARD, with16(ti, 0, 3)},
        {"pao chair 0xFFFF", SUB_S_USER_PAO_CARD, with16(pao, 0, 0xFFFF)},
        {"wei chair 3", SUB_S_USER_WEI_CARD, with16(wei, 0, 3)},
        {"peng chair 0xFFFF", SUB_S_USER_PENG_CARD, with16(peng, 0, 0xFFFF)},
        {"chi chair 3", SUB_S_USER_CHI_CARD, with16(chi, 0, 3)},
        {"out card chair 0xFFFF", SUB_S_OUT_CARD, with16(out, 0, 0xFFFF)},
        {"send card chair 3", SUB_S_SEND_CARD, with16(send, 2, 3)},
        {"out card notify chair 0xFFFF", SUB_S_OUT_CARD_NOTIFY, with16(notify, 2, 0xFFFF)},
        {"operate notify chair 3", SUB_S_OPERATE_NOTIFY, with16(operate, 0, 3)},
        {"offer to nobody", SUB_S_OPERATE_NOTIFY, with16(operate, 0, 0xFFFF)},
        {"supple chair 3", SUB_S_SUPPLE_CARD, with16(supple, 0, 3)},
        {"game end winner 3", SUB_S_GAME_END, with16(end, 2, 3)},
        // Card bytes that are not cards.
        {"game start card 0x0B", SUB_S_GAME_START, with8(start, 10, 0x0B)},
        {"game start hand card 0", SUB_S_GAME_START, with8(start, 23, 0)},
        {"game start first card 0x1B", SUB_S_GAME_START, with8(start, 24, 0x1B)},
        {"ti card 0", SUB_S_USER_TI_CARD, with8(ti, 2, 0)},
        {"pao card 0x20", SUB_S_USER_PAO_CARD, with8(pao, 2, 0x20)},
        {"wei card 0x1B", SUB_S_USER_WEI_CARD, with8(wei, 2, 0x1B)},
        {"peng card 0x0B", SUB_S_USER_PENG_CARD, with8(peng, 2, 0x0B)},
        {"chi taken card 0", SUB_S_USER_CHI_CARD, with8(chi, 2, 0)},
        {"chi group card 0x2A", SUB_S_USER_CHI_CARD, with8(chi, 5, 0x2A)},
        {"out card 0x0B", SUB_S_OUT_CARD, with8(out, 2, 0x0B)},
        {"send card 0xFF", SUB_S_SEND_CARD, with8(send, 0, 0xFF)},
        {"offered card 0", SUB_S_OPERATE_NOTIFY, with8(operate, 2, 0)},
        {"supple card 0x1F", SUB_S_SUPPLE_CARD, with8(supple, 2, 0x1F)},
        {"game end hand card 0x0B", SUB_S_GAME_END, with8(end, 32, 0x0B)},
        {"game end hu card 0x2F", SUB_S_GAME_END, with8(end, 1, 0x2F)},
        // Counts.
        {"chi of no group", SUB_S_USER_CHI_CARD, with8(chi, 3, 0)},
        {"chi of four groups", SUB_S_USER_CHI_CARD, with8(chi, 3, 4)},
        {"ti of five cards", SUB_S_USER_TI_CARD, with8(ti, 3, 5)},
        {"pao of four cards from the hand", SUB_S_USER_PAO_CARD, with8(pao, 3, 4)},
        {"game end hand of 22 cards", SUB_S_GAME_END, with8(end, 29, 22)},
        {"game end hands past the record", SUB_S_GAME_END, with8(with8(with8(end, 28, 30), 29, 30), 30, 30)},
        // An eighth weave.
        {"peng for a seat of seven weaves", SUB_S_USER_PENG_CARD, with16(peng, 0, left)},
        {"wei for a seat of seven weaves", SUB_S_USER_WEI_CARD, with16(wei, 0, left)},
        {"chi for a seat of seven weaves", SUB_S_USER_CHI_CARD, with16(chi, 0, left)},
        {"new ti for a seat of seven weaves", SUB_S_USER_TI_CARD, with16(with8(ti, 3, 4), 0, left)},
        {"new pao for a seat of seven weaves", SUB_S_USER_PAO_CARD, with16(pao, 0, left)},
    };
    for (const GameCase& c : cases) expectRefused(c.name, [&] { game(c.sub, c.payload); });

    // The same payloads in range are taken, so the table above tests the checks alone.
    game(SUB_S_USER_PENG_CARD, peng);
    // One weave from the chi in the set-up and one from this peng. A total of two also shows that
    // no refused message left a weave behind.
    EXPECT_EQ(record().nWeaveCount[VIEW_SEAT_RIGHT], 2);
    // Posted directly because the declared size is what is wrong, not the bytes. An out card has
    // only a minimum length, so an exact-length comparison would not be what stops it.
    expectRefused("a game message longer than its buffer", [] {
        tagGameBuffer message;
        message.wSubCmdID = SUB_S_OUT_CARD;
        message.dwDataSize = tagGameBuffer::kDataBytes + 1;
        engine::NotificationCenter::instance().postNotification(notice::GBEVENT_UI_GAMEMESSAGE, &message);
    });
}

TEST_F(MalformedMessages, ScenesOfTheWrongLengthOrOutOfRangeAreRefused)
{
    const Bytes free = CMD_S_StatusFree{10, chairOf(VIEW_SEAT_LEFT)}.encode();
    // The values agree with each other, so each case breaks the scene by its own edit: two cards
    // of kind 0 match the count of two for chair 1, and the weave and the discard are both
    // counted.
    CMD_S_StatusPlay playRecord;
    playRecord.wBankerUser = chairOf(VIEW_SEAT_LEFT);
    playRecord.wCurrentUser = chairOf(VIEW_SEAT_ME);
    playRecord.cbCardIndex[0] = 2;
    playRecord.cbUserCardCount = {10, 2, 10};
    playRecord.cbWeaveCount[0] = 1;
    playRecord.WeaveItemArray[0][0] = makeAlikeWeave(WEAVE_PENG, big(1), 3);
    // Without this count the card at 189 + 42, the start of chair 2's row, would be an unused byte
    // and zeroing it would prove nothing.
    playRecord.cbDiscardCount[2] = 1;
    playRecord.cbDiscardCard[2][0] = small(9);
    const Bytes play = playRecord.encode();
    // Offsets in the play scene: banker 4, actor 6, counts 14, cards per chair 34, weave counts
    // 37, weaves 40 (7 bytes each), discard rows 189 (21 each), discard counts 252.
    Bytes crowded = play;
    // Six kinds of four cards make 24. Four of a kind is allowed, so no single count is wrong and
    // only the total is too large.
    for (size_t index = 0; index < 6; ++index) crowded[14 + index] = 4;

    // Inside the first weave, which starts at 40, byte 41 is its card count and byte 44 the second
    // card of its list. Byte 254 is the discard count of chair 2.
    const std::vector<SceneCase> cases = {
        {"free scene short", GS_FREE, resized(free, 11)},
        {"free scene long", GS_FREE, resized(free, 13)},
        {"free scene banker 3", GS_FREE, with16(free, 8, 3)},
        {"play scene short", GS_PLAYING, resized(play, 263)},
        {"play scene long", GS_PLAYING, resized(play, 265)},
        {"banker 3", GS_PLAYING, with16(play, 4, 3)},
        {"actor 0xFFFF", GS_PLAYING, with16(play, 6, 0xFFFF)},
        {"five of a card", GS_PLAYING, with8(play, 15, 5)},
        {"a hand of 24 cards", GS_PLAYING, crowded},
        {"a count of 22 cards", GS_PLAYING, with8(play, 34, 22)},
        {"eight weaves", GS_PLAYING, with8(play, 37, 8)},
        {"a weave of five cards", GS_PLAYING, with8(play, 41, 5)},
        {"a weave card that is not a card", GS_PLAYING, with8(play, 44, 0x0C)},
        {"21 discards", GS_PLAYING, with8(play, 254, 21)},
        {"a discard that is not a card", GS_PLAYING, with8(play, 189 + 42, 0)},
    };
    for (const SceneCase& c : cases) expectRefused(c.name, [&] { scene(c.status, c.payload); });

    expectRefused("a scene longer than its buffer", [] {
        tagSceneBuffer buffer;
        buffer.cbGameStatus = GS_PLAYING;
        buffer.dwDataSize = tagSceneBuffer::kDataBytes + 1;
        engine::NotificationCenter::instance().postNotification(notice::GBEVENT_UI_SCENEMESSAGE, &buffer);
    });
    // The unedited scene goes last because it is accepted and replaces the record. The two cards
    // come from its kind counts, not from the hand dealt in the set-up.
    scene(GS_PLAYING, play);
    EXPECT_EQ(record().nCardCount[VIEW_SEAT_ME], 2);
}

// The payload is the one the set-up sends after its deal, so nothing in its bytes is wrong; only
// the state of the table can make it refused.
TEST_F(MalformedMessages, TheFirstCardBeforeAnyDealIsRefused)
{
    // The set-up has already dealt a hand, so the table is opened again before the message is
    // sent.
    openTable();
    expectRefused("first card without a banker", [&] { game(SUB_S_DEAL_FIRST_CARD, CMD_S_DealFirstCard{1}.encode()); });
}

}  // namespace
}  // namespace tovtest
