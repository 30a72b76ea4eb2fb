// The settlement view on a bare table: what it lays out from the record, the timed fan list,
// tun column, charge and countdown, the winner's rolling score, the ways out (once more, the
// countdown, the level change after a promotion), and a record out of range.

#include <algorithm>
#include <cmath>

#include "core/GlobalUnits.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "protocol/GameProtocol.h"
#include "rules/Card.h"
#include "tests/tov/EndViewFixture.h"
#include "tov/GameEndView.h"
#include "tov/LevelChange.h"
#include "tov/TablePictures.h"

namespace tovtest {
namespace {

using engine::Vec2;

// Expected positions are fractions of one of two sizes. The scores, countdown, charge and button
// use kW x kH; the stock, weaves, fan rows, tun column and the three faces use kBw x kBh. A
// position computed from the wrong pair matches nothing.
constexpr float kW = 854, kH = 480;
constexpr float kBw = 820, kBh = 440;

// Card bytes: the low four bits hold the value and bit 0x10 marks a big card, so s(10) is 0x0A and
// b(3) is 0x13. Zero is an empty place.
constexpr uint8_t s(int v) { return static_cast<uint8_t>(v); }
constexpr uint8_t b(int v) { return static_cast<uint8_t>(0x10 + v); }

// The list must not be empty, because its first card also becomes the centre card, and it must fit
// cardList, because the copy is not bounded. Places past the given cards stay zero.
tagWeaveItem weave(uint8_t kind, std::initializer_list<uint8_t> cards)
{
    tagWeaveItem item{};
    item.weaveKind = kind;
    item.cardCount = static_cast<uint8_t>(cards.size());
    std::copy(cards.begin(), cards.end(), item.cardList);
    item.centerCard = *cards.begin();
    return item;
}

// Weaves are appended by raising weaveCount from zero, so the count matches what was given. An eye
// of 0 means a hand without an eye.
tagHuCardInfo hand(std::initializer_list<tagWeaveItem> weaves, uint8_t eye)
{
    tagHuCardInfo info{};
    info.eyeCard = eye;
    for (const tagWeaveItem& w : weaves) info.weaves[info.weaveCount++] = w;
    return info;
}

// What the owner of the view, the table, was asked.
class Owner : public IGameEndOwner {
public:
    void ResetScence() override { ++resets; }
    void setsourceScene(int source) override { sourceScenes.push_back(source); }
    // Null unless a test supplies a level change view, which the promotion test does. The
    // "promoted" row of the notice table therefore runs with none to show.
    LevelChange* getLevelChangeView() const override { return levelChange; }
    void setBackKeyMode(int mode) override { backKeyModes.push_back(mode); }
    void goToHall(int fromSource) override { halls.push_back(fromSource); }

    int resets = 0;
    // The vectors keep the arguments in call order, so one comparison checks both how often the
    // owner was called and with what.
    std::vector<int> sourceScenes;
    std::vector<int> backKeyModes;
    std::vector<int> halls;
    LevelChange* levelChange = nullptr;
};

// A test edits `end` and `m_data` first and then calls settle(), which builds the view from them.
// The defaults describe a win by seat 1 without extra win kinds, with a score of 1234 and four
// weaves plus an eye.
class GameEndViewTest : public EndViewFixture {
protected:
    void SetUp() override
    {
        EndViewFixture::SetUp();
        end.wWinUser = 1;
        // The two losers carry opposite signs on purpose: both must come out as "-617", so a view
        // that printed the raw number would fail for seat 0.
        end.lGameScore = {617, 1234, -617};
        end.lExpense = 10;
        end.wTunCount = 3;
        end.wFanCount = 0;
        m_data.wWinnerView = 1;
        m_data.nCellScore = 100;
        m_data.EndUserData[0] = user(2002, "right", 120000, 0, 3, 2);
        m_data.EndUserData[1] = user(1001, "me", 20000, 1);
        m_data.EndUserData[2] = user(3003, "left", 5000, 2, 25, 2);
        // One weave of each kind, so each kind picture can be looked up by name and found exactly
        // once. b(5) occurs only as the eye, which lets tests tell the eye column from the rest.
        m_data.HuCardInfo = hand({weave(WEAVE_PENG, {s(1), s(1), s(1)}), weave(WEAVE_CHI, {s(2), s(7), s(10)}),
                                  weave(WEAVE_TI, {b(3), b(3), b(3), b(3)}), weave(WEAVE_WEI, {b(4), b(4), b(4)})},
                                 b(5));
        // The values 3, 4, 5 and 6 differ, so each label can be found by its text; their sum, 18,
        // is what the first line of the tun column shows.
        for (int w = 0; w < 4; ++w) m_data.nWeaveHuXi[w] = 3 + w;
    }

    // The view made, given the record and shown, as the table's settlement sequence does it.
    GameEndView& settle()
    {
        // The message travels in the record as encoded bytes. They have to be copied before
        // setData, and a change made to `end` after this point no longer reaches the record.
        const std::vector<uint8_t> bytes = end.encode();
        std::copy(bytes.begin(), bytes.end(), m_data.GameEndMessage);
        view = GameEndView::create();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function returns a reference.
        EXPECT_NE(view, nullptr);
        view->setOwner(&owner);
        m_pScene->addChild(view, 10);
        view->setData(&m_data);
        view->setVisible(true);
        // Times in the tests are counted from this call; countdownStart() gives its result
        // relative to it.
        view->actionOut();
        return *view;
    }
    engine::Node& background() { return *view->background(); }
    engine::LabelAtlas* winnerScore() const
    {
        // The cast is unchecked but passes null through, so a view without a winner's score yields
        // nullptr here. The out-of-range test relies on that.
        return static_cast<engine::LabelAtlas*>(view->getChildByTag(GameEndView::kWinnerScoreTag));
    }
    // The time it takes until the countdown starts, from actionOut.
    double countdownStart(int fanRows, bool selfDrawn) const
    {
        // r is 2 with the self-drawn line and 1 without. No fan rows and no self-draw give 0.5 * 1
        // + 0.5 * 4 = 2.5 s; the self-drawn line adds another half second, making 3 s.
        const int r = selfDrawn ? 2 : 1;
        return 0.5 * (fanRows + 1) + 0.5 * (r + 3);
    }

    protocol::CMD_S_GameEnd end;
    Owner owner;
    // The view of the latest settle(). A test that settles again takes the old one out of the
    // scene first, so lookups and taps meet only the new view.
    GameEndView* view = nullptr;
};

TEST_F(GameEndViewTest, TheStockStandsInTwoRowsOfTenPlacedByCount)
{
    // Twelve cards with empty bytes among them: ten on the upper line, two on the lower.
    end.cbLeftCardData = {s(1), 0, s(2), s(3), 0, s(4), s(5), s(6), 0, s(7), s(8), s(9), s(10), b(1), b(2), 0};
    settle();
    std::vector<Vec2> places;
    for (engine::Node* child : background().getChildren())
        for (uint8_t card : end.cbLeftCardData)
            if (card && shows(child, table_picture::tableCard(card)) && child->getPositionY() > kBh - 100)
                places.push_back(child->getPosition());
    ASSERT_EQ(places.size(), 12u);
    // Places are compared in child order, so this also checks that the cards were added in stock
    // order. The upper line runs from x = 80 to 80 + 23 * 9 = 287.
    for (int m = 0; m < 10; ++m) EXPECT_EQ(places[m], Vec2(80 + 23.0f * m, kBh - 50)) << m;
    EXPECT_EQ(places[10], Vec2(80, kBh - 90));
    EXPECT_EQ(places[11], Vec2(103, kBh - 90));
    const std::vector<engine::Node*> caption = showing(&background(), "acount_dipai.png");
    ASSERT_EQ(caption.size(), 1u);
    EXPECT_EQ(caption[0]->getPosition(), Vec2(16, kBh - 60));
    EXPECT_EQ(caption[0]->getAnchorPoint(), Vec2(0, 0.5f));
}

TEST_F(GameEndViewTest, PlayersShowTheirFacesAndTheAbsoluteScores)
{
    settle();
    // The winner's face and the first and second other player met by chair.
    const struct {
        Vec2 at;
        std::string face;
        std::string name;
        std::string gold;
        int level;
    } faces[] = {{Vec2(0.1f * kBw, 0.56f * kBh), CGlobalMath::getUserFace(2, 1), "me", "20000", 2},
                 {Vec2(0.5f * kBw, 0.91f * kBh), CGlobalMath::getUserFace(3, 2), "right", "120000", 4},
                 {Vec2(0.78f * kBw, 0.91f * kBh), CGlobalMath::getUserFace(25, 2), "left", "5000", 1}};
    for (const auto& f : faces) {
        SCOPED_TRACE(f.name);
        std::vector<engine::Node*> found = showing(view, f.face);
        // The picture alone does not identify a player's face, so the position is matched as well.
        // A face at the wrong place ends as a missing one at the assertion below.
        auto at = std::find_if(found.begin(), found.end(), [&](engine::Node* n) { return n->getPosition() == f.at; });
        ASSERT_NE(at, found.end());
        engine::Node& face = **at;
        const float fw = face.getContentSize().width;
        EXPECT_EQ(showing(&face, "touxiangkuang.png").size(), 1u);
        ASSERT_EQ(showing(&face, "userinfo_level" + std::to_string(f.level) + ".png").size(), 1u);
        EXPECT_EQ(showing(&face, "userinfo_level" + std::to_string(f.level) + ".png")[0]->getPosition(),
                  Vec2(fw / 2, 0));
        // The lines start clear of the frame, which reaches past the face.
        const float frameRight = showing(&face, "touxiangkuang.png")[0]->getBoundingBox().getMaxX();
        // The larger of the two wins. With a face 60 wide and a frame ending at 66, the text
        // starts at 70; with a frame ending inside the face, it starts at the face's own edge.
        const float lines = std::max(fw, frameRight + 4);
        ASSERT_NE(labelReading(&face, f.name), nullptr);
        EXPECT_EQ(labelReading(&face, f.name)->getPosition(), Vec2(lines, 40));
        ASSERT_NE(labelReading(&face, f.gold), nullptr);
        EXPECT_EQ(labelReading(&face, f.gold)->getPosition(), Vec2(lines + 20, 21));
        EXPECT_EQ(showing(&face, "jinbi.png")[0]->getScale(), 0.6f);
    }
    // Both others show "-" and the size of their score, whatever its sign.
    ASSERT_NE(stripReading(view, "-617"), nullptr);
    // stripReading hands back a single label, so the view's children are counted to prove that
    // both losers have one, at either of the two allowed places.
    int others = 0;
    for (engine::Node* child : view->getChildren())
        if (auto* label = dynamic_cast<engine::LabelAtlas*>(child); label && label->getString() == "-617") {
            EXPECT_TRUE(label->getPosition() == Vec2(0.6f * kW, 0.76f * kH) ||
                        label->getPosition() == Vec2(0.87f * kW, 0.76f * kH));
            ++others;
        }
    EXPECT_EQ(others, 2);
    ASSERT_NE(winnerScore(), nullptr);
    EXPECT_EQ(winnerScore()->getPosition(), Vec2(0.137f * kW, 0.36f * kH));
    // scoreText() holds the finished text at once, while the label itself is still empty and fills
    // during the roll.
    EXPECT_EQ(view->scoreText(), "+1,234");
}

// Each digit takes eleven ticks, ten to run from 0 to 9 and one to settle, and the comma takes
// one. For "+1,234" the ones use ticks 1 to 11, the tens 12 to 22, the hundreds 23 to 33, the
// comma 34 and the thousands 35 to 45.
TEST_F(GameEndViewTest, TheWinnersScoreRollsDigitByDigitAndEndsExact)
{
    settle();
    EXPECT_EQ(winnerScore()->getString(), "");
    // The text to roll is prepared with zeros in the digit places, and sign and comma already
    // stand, although the label shows nothing until the first tick after 2 s.
    EXPECT_EQ(view->displayText(), "+0,000");
    stepSeconds(2);
    EXPECT_EQ(winnerScore()->getString(), "");
    // Stepping by exactly the roll interval gives one change per call, so the loops below can
    // count ticks.
    const auto tick = [] { director().step(GameEndView::kRollTick); };
    tick();
    EXPECT_EQ(winnerScore()->getString(), "+0,000");
    for (int i = 1; i < 10; ++i) tick();
    EXPECT_EQ(winnerScore()->getString(), "+0,009");
    tick();
    EXPECT_EQ(winnerScore()->getString(), "+0,004");  // the rightmost digit settles
    tick();
    EXPECT_EQ(winnerScore()->getString(), "+0,004");  // the next digit starts at 0
    // 4 x 11 ticks for the digits and one for the comma.
    for (int i = 13; i < 45; ++i) tick();
    // After 44 ticks the leading digit still has to settle; the 45th tick makes the text exact.
    EXPECT_NE(winnerScore()->getString(), "+1,234");
    tick();
    EXPECT_EQ(winnerScore()->getString(), "+1,234");
    // Further time must leave the finished text alone.
    stepSeconds(1);
    EXPECT_EQ(winnerScore()->getString(), "+1,234");
}

TEST_F(GameEndViewTest, EverySettlementRollsFromTheRightEndEvenAfterOnceMoreCutARollShort)
{
    settle();
    stepSeconds(2.5);  // the roll is half-way through
    // Called directly rather than through the button, with no sender, while the digits are still
    // moving.
    view->onceMore(nullptr);
    EXPECT_EQ(owner.resets, 1);
    view->removeFromParent();
    // The next hand's settlement: a two-digit score rolls from its own right end.
    end.lGameScore = {-40, 80, -40};
    settle();
    stepSeconds(2);
    // Two digits need 22 ticks and there is no comma; the 23rd checks that the finished text
    // stays.
    for (int i = 0; i < 2 * 11 + 1; ++i) director().step(GameEndView::kRollTick);
    EXPECT_EQ(winnerScore()->getString(), "+80");
}

TEST_F(GameEndViewTest, TheWinnersWeavesStandInColumnsWithTheirHuXiAndTheEye)
{
    settle();
    // The first column stands at x = 369 and each next one 40 further, so the four weaves are at
    // 369, 409, 449 and 489.
    const float left = 0.45f * kBw;
    const char* kinds[] = {"peng2.png", "chi2.png", "ti2.png", "wei2.png"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::vector<engine::Node*> kind = showing(&background(), kinds[i]);
        ASSERT_EQ(kind.size(), 1u);
        EXPECT_EQ(kind[0]->getPosition(), Vec2(left + 3 + 40 * i, 0.65f * kBh));
        EXPECT_EQ(kind[0]->getZOrder(), 10);
        engine::LabelTTF* huXi = labelReading(&background(), std::to_string(3 + i));
        ASSERT_NE(huXi, nullptr);
        EXPECT_EQ(huXi->getPosition(), Vec2(left + 40 * i, 0.34f * kBh));
        EXPECT_EQ(huXi->getScale(), 0.8f);
        const tagWeaveItem& w = m_data.HuCardInfo.weaves[i];
        for (int j = 0; j < w.cardCount; ++j) {
            bool found = false;
            // A weave can hold the same card three times, so the picture is found several times
            // over. It is enough that one of them stands at this card's place with its z-order: 26
            // higher for each card, and drawn behind the one below.
            for (engine::Node* card : showing(&background(), table_picture::tableCard(w.cardList[j])))
                found |=
                    card->getPosition() == Vec2(left + 40 * i, 0.41f * kBh + 26 * j) && card->getZOrder() == 100 - j;
            EXPECT_TRUE(found) << "card " << j;
        }
    }
    // The eye is a fifth column of two cards.
    const std::vector<engine::Node*> eye = showing(&background(), table_picture::tableCard(b(5)));
    // Exactly two pictures from a single eye byte: the byte stands for a pair. The column's x is
    // 369 + 4 * 40 = 529, directly after the four weaves.
    ASSERT_EQ(eye.size(), 2u);
    EXPECT_EQ(eye[0]->getPosition(), Vec2(left + 160, 0.41f * kBh));
    EXPECT_EQ(eye[1]->getPosition(), Vec2(left + 160, 0.41f * kBh + 26));
}

// In the second case the record does carry an eye, b(5), but with seven weaves it must be ignored.
// No weave in either hand contains b(5), so one such picture would have to be an eye.
TEST_F(GameEndViewTest, NoEyeColumnWithoutAnEyeOrWithSevenWeaves)
{
    const struct {
        const char* name;
        tagHuCardInfo hand;
    } cases[] = {
        {"no eye", hand({weave(WEAVE_PENG, {s(1), s(1), s(1)})}, 0)},
        {"seven weaves",
         hand({weave(WEAVE_PENG, {s(1), s(1), s(1)}), weave(WEAVE_PENG, {s(3), s(3), s(3)}),
               weave(WEAVE_PENG, {s(4), s(4), s(4)}), weave(WEAVE_PENG, {s(6), s(6), s(6)}),
               weave(WEAVE_PENG, {s(8), s(8), s(8)}), weave(WEAVE_PENG, {s(9), s(9), s(9)}),
               weave(WEAVE_PENG, {b(1), b(1), b(1)})},
              b(5))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_data.HuCardInfo = c.hand;
        settle();
        EXPECT_TRUE(showing(&background(), table_picture::tableCard(b(5))).empty());
        view->removeFromParent();
    }
}

TEST_F(GameEndViewTest, ExtraWinKindsTakeTheirMultipliersFromTheWinnersCards)
{
    // n red, big or small cards: weaves of three, a pair as the eye (counted twice), and one
    // more card in a run.
    const auto counted = [](uint8_t card, int n) {
        // For n = 11 the remainder is 2, so the eye takes two and three weaves take nine. For n =
        // 10 three weaves leave one card, which goes into a run. For n = 18 there are six weaves
        // and no eye.
        tagHuCardInfo info{};
        int left = n;
        if (n % 3 == 2) {
            info.eyeCard = card;
            left -= 2;
        }
        for (; left >= 3; left -= 3) info.weaves[info.weaveCount++] = weave(WEAVE_PENG, {card, card, card});
        // The third card of a run: two of the other size, neither red.
        const uint8_t other = isBigCard(card) ? 0x00 : 0x10;
        if (left == 1)
            info.weaves[info.weaveCount++] = weave(WEAVE_CHI, {card, uint8_t(other | 9), uint8_t(other | 8)});
        return info;
    };
    const struct {
        const char* name;
        // The kinds whose multiplier depends on the cards come in neighbouring counts, each extra
        // card adding one: 10 red give 2 and 11 give 3. The other kinds have a fixed multiplier
        // and need no hand.
        uint16_t bit;
        tagHuCardInfo hand;
        int multiplier;
    } cases[] = {
        {"10 red", 0x0002, counted(s(2), 10), 2},
        {"11 red", 0x0002, counted(s(2), 11), 3},
        {"18 big", 0x0080, counted(b(3), 18), 6},
        {"19 big", 0x0080, counted(b(3), 19), 7},
        {"16 small", 0x0100, counted(s(3), 16), 8},
        {"17 small", 0x0100, counted(s(3), 17), 9},
        {"one red", 0x0004, {}, 4},
        {"dealt hand", 0x0020, {}, 6},
        {"no red", 0x0040, {}, 6},
        {"last card", 0x0200, {}, 4},
        {"0x0400", 0x0400, {}, 4},
        {"0x0800", 0x0800, {}, 4},
    };
    for (const auto& c : cases) {
        const std::vector<GameEndView::WinKind> kinds = GameEndView::winKinds(c.bit, c.hand);
        // Stops before the index below if the flag produced no row.
        ASSERT_EQ(kinds.size(), 1u) << c.name;
        EXPECT_EQ(kinds[0].multiplier, c.multiplier) << c.name;
    }
    // A hand without an eye adds nothing for it: fifteen small cards in weaves stay below 16.
    EXPECT_EQ(GameEndView::winKinds(0x0100, counted(s(3), 15))[0].multiplier, 8);
    // The self-drawn bit and the bits the list does not show give no rows.
    EXPECT_TRUE(GameEndView::winKinds(0x0001 | 0x0008 | 0x0010 | 0x1000, {}).empty());
    // Rows come in the list's order, whatever the bits' order.
    const std::vector<GameEndView::WinKind> rows = GameEndView::winKinds(0x0800 | 0x0040 | 0x0002, counted(s(2), 11));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_STREQ(rows[0].textKey, "t800");
    EXPECT_STREQ(rows[1].textKey, "t803");
    EXPECT_STREQ(rows[2].textKey, "t808");
}

TEST_F(GameEndViewTest, FanRowsAppearOneByOneThenTheTotalAndTheTunColumn)
{
    // Two rows, red (11 red cards, x3) and the dealt hand (x6), then the server's fan count.
    m_data.HuCardInfo = hand({weave(WEAVE_PENG, {s(2), s(2), s(2)}), weave(WEAVE_PENG, {s(7), s(7), s(7)}),
                              weave(WEAVE_PENG, {s(10), s(10), s(10)}), weave(WEAVE_CHI, {b(2), b(7), b(9)})},
                             s(3));
    // The hand has nine red cards in its first three weaves, and b(2) and b(7) in the run make
    // eleven. That gives 3 for red and 6 for the dealt hand, together 9, the same as the server's
    // count.
    end.wHuFlags = 0x0002 | 0x0020;
    end.wFanCount = 9;
    end.wTunCount = 4;
    settle();
    // The view starts at scale 0 and has grown to full size half a second later.
    EXPECT_EQ(view->getScale(), 0);
    // In numbers: captions at x = 262, multipliers at 303, first row at y = 277.2. Each row is 40
    // lower, so with two rows the total's caption stands 80 below the first and its number another
    // 10 down.
    const float x1 = std::floor(0.32f * kBw), x2 = std::floor(0.37f * kBw), y0 = 0.63f * kBh;
    // The rows are found before time has run: they are made at once and only hidden until their
    // turn.
    engine::LabelTTF* red = labelReading(&background(), table_picture::text("t800"));
    engine::LabelTTF* redTimes = labelReading(&background(), "x3");
    engine::LabelTTF* dealt = labelReading(&background(), table_picture::text("t805"));
    engine::LabelTTF* dealtTimes = labelReading(&background(), "x6");
    ASSERT_TRUE(red && redTimes && dealt && dealtTimes);
    EXPECT_EQ(red->getPosition(), Vec2(x1, y0));
    EXPECT_EQ(redTimes->getPosition(), Vec2(x2, y0));
    EXPECT_EQ(redTimes->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(dealt->getPosition(), Vec2(x1, y0 - 40));
    EXPECT_EQ(red->getColor(), engine::Color3B(0, 162, 232));
    const std::vector<engine::Node*> total = showing(&background(), "zongfanshu.png");
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(total[0]->getPosition(), Vec2(x1, y0 - 80));
    ASSERT_NE(stripReading(&background(), "9"), nullptr);
    EXPECT_EQ(stripReading(&background(), "9")->getPosition(), Vec2(x2, y0 - 90));

    // Row i appears at 0.5 * i seconds, so the first frame shows the first row, 0.5 s the second,
    // and 1 s the total in place of a third.
    step();
    EXPECT_TRUE(red->isVisible() && redTimes->isVisible());
    EXPECT_FALSE(dealt->isVisible() || total[0]->isVisible());
    stepSeconds(0.5);
    EXPECT_EQ(view->getScale(), 1);
    EXPECT_TRUE(dealt->isVisible() && dealtTimes->isVisible());
    EXPECT_FALSE(total[0]->isVisible());
    stepSeconds(0.5);
    EXPECT_TRUE(total[0]->isVisible());
    // Unlike the fan rows, the tun column is not made in advance: the lookup finds hidden nodes
    // too, and here it finds nothing.
    EXPECT_TRUE(showing(&background(), "huxi.png").empty());
    // The tun column after 0.5 (k + 1) s, its win number: tun x the rows' multipliers.
    stepSeconds(0.5);
    ASSERT_EQ(showing(&background(), "huxi.png").size(), 1u);
    EXPECT_EQ(view->totalMultiplier(), 9);
    // 4 tun times the summed multipliers, 3 + 6, gives 36; the multipliers are added to each
    // other, not multiplied.
    EXPECT_EQ(view->winNumber(), 36);
    ASSERT_NE(stripReading(&background(), "36"), nullptr);
}

TEST_F(GameEndViewTest, WithoutExtraWinsTheTotalStandsFirstAndTheWinNumberIsTheTun)
{
    end.wHuFlags = 0;
    end.wTunCount = 5;
    settle();
    const std::vector<engine::Node*> total = showing(&background(), "zongfanshu.png");
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(total[0]->getPositionY(), 0.63f * kBh);
    stepSeconds(0.5);
    EXPECT_EQ(showing(&background(), "huxi.png").size(), 1u);
    // With no rows there is nothing to multiply by, and the number must be the plain 5, not 5
    // times an empty sum of 0.
    EXPECT_EQ(view->winNumber(), 5);
}

TEST_F(GameEndViewTest, TheTunColumnLinesTheirCaptionsAndNumbers)
{
    // Only the self-drawn bit: it adds the "+1" line to the column but no fan row, so the column
    // still starts after half a second.
    end.wHuFlags = 0x0001;
    end.wTunCount = 4;
    settle();
    stepSeconds(0.5);  // no fan rows: the column starts after 0.5 s
    // Captions stand at x = 672 and numbers at 705. The first line is at y = 264, the next two 40
    // apart, while the last has its own height of 132.
    const float xp = std::floor(0.82f * kBw), xn = std::floor(0.86f * kBw), y1 = 0.6f * kBh;
    const struct {
        const char* caption;
        Vec2 at;
        std::string number;
        double shownAfter;
    } lines[] = {
        {"huxi.png", Vec2(xp, y1), "18", 0},  // 3 + 4 + 5 + 6
        {"zimo2.png", Vec2(xp, y1 - 40), "+1", 0.5},
        {"tunshu.png", Vec2(xp, y1 - 80), "4", 1},
        {"beilv.png", Vec2(xp, 0.3f * kBh), "100", 1.5},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.caption);
        const std::vector<engine::Node*> caption = showing(&background(), line.caption);
        ASSERT_EQ(caption.size(), 1u);
        EXPECT_EQ(caption[0]->getPosition(), line.at);
        engine::LabelAtlas* number = stripReading(&background(), line.number);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getPosition(), Vec2(xn, line.at.y - 10));
    }
    // The tun picture follows the "+1" on the same line, so its x depends on the measured width of
    // that number.
    engine::LabelAtlas* plusOne = stripReading(&background(), "+1");
    EXPECT_EQ(showing(&background(), "tun.png")[0]->getPosition(),
              Vec2(xn + plusOne->getContentSize().width + 15, y1 - 40));
    step();
    EXPECT_TRUE(showing(&background(), "huxi.png")[0]->isVisible());
    EXPECT_FALSE(plusOne->isVisible());
    stepSeconds(0.5);
    EXPECT_TRUE(plusOne->isVisible());
    EXPECT_FALSE(showing(&background(), "tunshu.png")[0]->isVisible());
    // The win number after 0.5 (r + 2) s, shrinking from 1.5 to 1 in 0.5 s.
    engine::LabelAtlas* winNumber = stripReading(&background(), "4");
    // The tun count and the win number both read "4" here, so the text cannot tell them apart. The
    // win number is the one still enlarged to 1.5.
    for (engine::Node* child : background().getChildren())
        if (auto* strip = dynamic_cast<engine::LabelAtlas*>(child); strip && strip->getScale() == 1.5f)
            winNumber = strip;
    ASSERT_NE(winNumber, nullptr);
    EXPECT_EQ(winNumber->getPosition(), Vec2(xn + 20, 0.23f * kBh));
    EXPECT_EQ(winNumber->getAnchorPoint(), Vec2(0, 0.5f));
    // With the self-drawn line r is 2, so the win number is due 2 s after the column starts. One
    // frame, 0.5 s and now 1.5 s have passed, which puts the test just after it appears, while it
    // is still shrinking.
    stepSeconds(1.5);
    EXPECT_TRUE(winNumber->isVisible());
    EXPECT_GT(winNumber->getScale(), 1);
    stepSeconds(0.5);
    EXPECT_EQ(winNumber->getScale(), 1);
    EXPECT_EQ(showing(&background(), "acount_tunshulabel.png")[0]->getPosition(), Vec2(xp, 0.23f * kBh));
}

TEST_F(GameEndViewTest, TheChargeShowsAThirdAndTheCountdownEndsInTheLobby)
{
    settle();
    // Stops one frame short of 2.5 s, so that the label's absence here and its presence after the
    // next step pin the start to a single frame.
    stepSeconds(countdownStart(0, false) - 1.0 / 30);
    EXPECT_EQ(view->countdownLabel(), nullptr);
    step();
    ASSERT_NE(view->countdownLabel(), nullptr);
    EXPECT_EQ(view->countdownLabel()->getString(), "15");
    EXPECT_EQ(view->countdownLabel()->getPosition(), Vec2(0.5f * kW + 110, 0.09f * kH));
    ASSERT_NE(view->chargeLabel(), nullptr);
    // The charge in the record is 10, and a third of it in whole numbers is 3. The text must hold
    // that share and not the full 10.
    EXPECT_NE(view->chargeLabel()->getString().find('3'), std::string::npos);
    EXPECT_EQ(view->chargeLabel()->getString().find("10"), std::string::npos);
    // At nine tenths of the width, moved in only as far as the text needs to stay on the screen.
    const engine::LabelTTF& charge = *view->chargeLabel();
    EXPECT_EQ(charge.getPositionY(), 15);
    // A text 100 wide allows x up to 796, so it stays at 768.6; one 200 wide allows only 746 and
    // moves in to there.
    EXPECT_FLOAT_EQ(charge.getPositionX(), std::min(0.9f * kW, kW - 8 - charge.getContentSize().width / 2));
    // Reading "0" is not yet the end: the way to the lobby follows one second later, 16 s after
    // the countdown began.
    stepSeconds(15);
    EXPECT_EQ(view->countdownLabel()->getString(), "0");
    EXPECT_TRUE(owner.halls.empty());
    stepSeconds(1);
    // 20000 gold reaches a room: back to the lobby without the level hint.
    EXPECT_EQ(owner.halls, std::vector<int>{0});
    EXPECT_EQ(owner.sourceScenes, std::vector<int>{1});
    // The countdown must not fire again after it has led out once.
    stepSeconds(3);
    EXPECT_EQ(owner.halls.size(), 1u);
}

TEST_F(GameEndViewTest, WhereTheCountdownAndOnceMoreLeadByTheLevelNotice)
{
    const struct {
        const char* name;
        int levelNotice;
        int32_t gold;
        // The value handed to goToHall: 0 for a plain return, 1 for one with the level hint. A
        // demotion gives 1 even when the gold would reach a room.
        int hallAtCountdown;
        bool onceMorePlaysOn;
    } cases[] = {
        {"a room level", 0, 20000, 0, true},
        {"demoted", 7, 20000, 1, false},
        {"no room level", 0, 500, 1, false},
        {"promoted", 6, 500, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The notice and the gold are globals, set before settle() so that the view made for this
        // row works with them.
        g_GlobalUnits.m_nLevelNoticeKind = c.levelNotice;
        g_GlobalUnits.getGolbalUserData()->lGold = c.gold;
        // Assignment clears what was recorded while the object keeps its address, which is the one
        // settle() hands to the view.
        owner = Owner{};
        settle();
        stepSeconds(countdownStart(0, false) + 16);
        EXPECT_EQ(owner.halls, std::vector<int>{c.hallAtCountdown});
        view->removeFromParent();

        owner = Owner{};
        settle();
        // Three seconds into the countdown the button is there and about twelve seconds are left.
        stepSeconds(countdownStart(0, false) + 3);
        engine::Node* menu = view->getChildByTag(GameEndView::kOnceMoreTag);
        ASSERT_NE(menu, nullptr);
        // The button, pressed: it stops the countdown, and nothing leads to the lobby later.
        const Vec2 button = menu->convertToWorldSpace(Vec2());
        EXPECT_EQ(button, Vec2(0.5f * kW, 0.1f * kH - 5));
        // The tap goes through the scene at the button's place, (427, 43), so position and touch
        // handling are tested along with the action.
        tap(button);
        EXPECT_EQ(owner.resets, c.onceMorePlaysOn ? 1 : 0);
        EXPECT_EQ(owner.halls, c.onceMorePlaysOn ? std::vector<int>{} : std::vector<int>{1});
        // Longer than the time left, so a countdown that was still running would have reached the
        // lobby and added a call.
        stepSeconds(20);
        EXPECT_EQ(owner.halls.size(), c.onceMorePlaysOn ? 0u : 1u);
        view->removeFromParent();
    }
}

TEST_F(GameEndViewTest, APromotionShowsTheLevelChangeASecondInAndHidesItAtTheEnd)
{
    g_GlobalUnits.m_nLevelNoticeKind = 6;
    LevelChange* levelChange = LevelChange::create();
    ASSERT_NE(levelChange, nullptr);
    levelChange->setVisible(false);
    m_pScene->addChild(levelChange, 12);
    owner.levelChange = levelChange;
    // A value other than the expected 0, so the check below proves that the view sets it.
    LevelChange::m_fromView = 2;
    settle();
    stepSeconds(1 - 1.0 / 30);
    EXPECT_FALSE(levelChange->isVisible());
    step();
    EXPECT_TRUE(levelChange->isVisible());
    EXPECT_EQ(levelChange->target(), LevelChange::TARGET_PROMOTION);
    EXPECT_EQ(LevelChange::m_fromView, 0);
    EXPECT_EQ(owner.sourceScenes, std::vector<int>{0});
    EXPECT_EQ(owner.backKeyModes, std::vector<int>{GameEndView::kBackKeyLevelChange});
    // One second has already passed, so this reaches 18.5 s in total, the moment the countdown
    // leads out. The level change must be hidden by then.
    stepSeconds(countdownStart(0, false) + 15);
    EXPECT_FALSE(levelChange->isVisible());
    // A promotion alone does not bring the level hint; the "promoted" row, which gets 1, differs
    // in having only 500 gold.
    EXPECT_EQ(owner.halls, std::vector<int>{0});
}

TEST_F(GameEndViewTest, ARecordOutOfRangeShowsWhatIsValid)
{
    // Nine weaves claimed, a weave of six cards with a byte that is no card, a stock byte that
    // is no card, an eye that is no card, and a winner seat that is none of the three.
    m_data.HuCardInfo = hand({weave(WEAVE_PENG, {s(1), s(1), s(1)}), weave(0x7F, {s(2), 0x0F, s(2)})}, 0x3C);
    m_data.HuCardInfo.weaveCount = 9;
    // The claimed count goes past the three bytes that were filled in, so the weave reads as s(2),
    // a byte that is no card, s(2), and nothing more.
    m_data.HuCardInfo.weaves[1].cardCount = 6;
    for (int w = 2; w < 7; ++w) m_data.HuCardInfo.weaves[w] = weave(WEAVE_CHI, {s(4), s(5), s(6)});
    m_data.wWinnerView = 5;
    end.cbLeftCardData = {s(9), 0x2B, s(9)};
    settle();
    // Seven weave columns; the unknown kind shows the fallback picture; two cards of the
    // second weave.
    int columns = 0;
    // Kind pictures are recognised by z-order 10, one for each weave column. Nine were claimed and
    // seven may appear.
    for (engine::Node* child : background().getChildren())
        columns += child->getZOrder() == 10 && dynamic_cast<engine::Sprite*>(child);
    EXPECT_EQ(columns, 7);
    // Exactly one fallback, for the weave of unknown kind: the bytes that are no cards must be
    // skipped, not drawn as fallback pictures.
    EXPECT_EQ(showing(&background(), kFallbackFrameName).size(), 1u);
    EXPECT_EQ(showing(&background(), table_picture::tableCard(s(2))).size(), 2u);
    EXPECT_EQ(showing(&background(), table_picture::tableCard(s(9))).size(), 2u);
    // The invalid byte between the two cards uses up no place, so the second card stands at 80 +
    // 23 = 103.
    EXPECT_EQ(showing(&background(), table_picture::tableCard(s(9)))[1]->getPosition(), Vec2(103, kBh - 50));
    // No winner among the seats: the first two players met stand as the others.
    EXPECT_EQ(winnerScore(), nullptr);
    int scores = 0;
    for (engine::Node* child : view->getChildren()) scores += dynamic_cast<engine::LabelAtlas*>(child) != nullptr;
    EXPECT_EQ(scores, 2);
    // The timed part must run as usual: the countdown starts after 2.5 s at 15 and has dropped to
    // 14 one second later.
    stepSeconds(countdownStart(0, false) + 1);
    EXPECT_EQ(view->countdown(), 14);
}

}  // namespace
}  // namespace tovtest
