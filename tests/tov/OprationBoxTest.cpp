// The operation box on its own in a bare scene, its answers recorded: the buttons an offer
// shows, the answers they give (once), and the chi chain driven by touches on the option
// cards, with the chi kinds it writes into the record and the boxes' places as the chain moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/ScreenHelpers.h"
#include "core/StoredSettings.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "protocol/GameProtocol.h"
#include "rules/Card.h"
#include "tests/tov/ViewFixture.h"
#include "tov/CardChiBox.h"
#include "tov/OprationBox.h"
#include "tov/TableMessages.h"
#include "tov/TablePictures.h"

namespace tovtest {
namespace {

using Cards = std::vector<uint8_t>;
using Request = std::vector<uint8_t>;

constexpr uint8_t small(int value) { return static_cast<uint8_t>(value); }
constexpr uint8_t big(int value) { return static_cast<uint8_t>(0x10 + value); }

// Takes every touch that reaches it: what the box lets through.
class TouchesBelow : public engine::TouchHandler {
public:
    TouchesBelow() { director().getTouchDispatcher().addTargetedHandler(this, 0, true); }
    ~TouchesBelow() override { director().getTouchDispatcher().removeHandler(this); }
    bool onTouchBegan(engine::Touch*) override
    {
        ++received;
        return true;
    }
    int received = 0;

private:
    static engine::Director& director() { return engine::Director::instance(); }
};

class OprationBoxTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_pBox = OprationBox::create();
        ASSERT_NE(m_pBox, nullptr);
        m_pBox->setData(m_data);
        m_pBox->setDecisionSink([this](int logicMessage) { m_decisions.push_back(logicMessage); });
        m_pBox->close(nullptr);
        m_pScene->addChild(m_pBox);
        step();
    }

    // `card` is offered to the hand `hand`; the box opens with the buttons given.
    void offer(const Cards& hand, uint8_t card, bool chi = true, bool peng = false, bool hu = false)
    {
        std::fill(std::begin(m_data.cbHandCardData), std::end(m_data.cbHandCardData), 0);
        std::copy(hand.begin(), hand.end(), m_data.cbHandCardData);
        m_data.nCardCount[VIEW_SEAT_ME] = static_cast<int>(hand.size());
        m_data.cbOperateCard = card;
        m_pBox->setButtonStatus(chi, peng, hu);
        m_pBox->actionIn();
        stepSeconds(0.3);
    }
    static engine::Vec2 centreOf(const engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    static void tapOn(const engine::Node* node) { tap(centreOf(node)); }
    CardChiBox& chiBox(int type) const { return *m_pBox->chiBox(type); }
    // Option k of box `type`, touched on its middle card.
    void pick(int type, int k) { tapOn(chiBox(type).cardSprite(3 * k + 1)); }
    std::vector<uint8_t> kinds(int type) const
    {
        std::vector<uint8_t> found;
        for (int k = 0; k < chiBox(type).optionCount(); ++k) found.push_back(chiBox(type).option(k).chiKind);
        return found;
    }
    Request request() const { return Request(std::begin(m_data.cbOperateRequest), std::end(m_data.cbOperateRequest)); }
    static float pictureWidth(const char* name) { return spriteFrame(name)->originalSize().width; }

    OprationBox* m_pBox = nullptr;
    std::vector<int> m_decisions;
};

// --- the buttons -----------------------------------------------------------------------------

TEST_F(OprationBoxTest, TheButtonsOfAnOfferShowOneAfterAnotherAndTheOthersAreGreyed)
{
    struct Case {
        bool chi, peng, hu;
    };
    for (const Case c : {Case{true, false, false}, Case{false, true, false}, Case{false, false, true},
                         Case{true, true, true}, Case{true, false, true}}) {
        SCOPED_TRACE(testing::Message() << "chi " << c.chi << " peng " << c.peng << " hu " << c.hu);
        m_pBox->setButtonStatus(c.chi, c.peng, c.hu);
        m_pBox->actionIn();
        step();
        // The chi button at once, the others 0.05 s apart.
        EXPECT_TRUE(m_pBox->chiButton()->isVisible());
        EXPECT_FALSE(m_pBox->pengButton()->isVisible());
        EXPECT_FALSE(m_pBox->cancelButton()->isVisible());
        stepSeconds(0.3);
        EXPECT_TRUE(m_pBox->isVisible());
        EXPECT_FLOAT_EQ(m_pBox->background()->getScale(), 1);
        for (engine::MenuItemSprite* button :
             {m_pBox->chiButton(), m_pBox->pengButton(), m_pBox->huButton(), m_pBox->cancelButton()}) {
            EXPECT_TRUE(button->isVisible());
            EXPECT_FLOAT_EQ(button->getScale(), 1);
        }
        EXPECT_EQ(m_pBox->chiButton()->isEnabled(), c.chi);
        EXPECT_EQ(m_pBox->pengButton()->isEnabled(), c.peng);
        EXPECT_EQ(m_pBox->huButton()->isEnabled(), c.hu);
        EXPECT_TRUE(m_pBox->cancelButton()->isEnabled());
        // A greyed button shows its third picture.
        if (!c.peng) EXPECT_EQ(m_pBox->pengButton()->shownImage(), m_pBox->pengButton()->getDisabledImage());
        m_pBox->close(nullptr);
    }
    // No usable button: no box at all.
    m_pBox->setButtonStatus(false, false, false);
    EXPECT_FALSE(m_pBox->isVisible());
    EXPECT_FALSE(m_pBox->isOpen());
    EXPECT_TRUE(m_decisions.empty());
}

TEST_F(OprationBoxTest, AnAnswerIsGivenOnceAndClosesTheBox)
{
    struct Case {
        const char* button;
        int answer;
        bool sound;
    };
    // The buttons' sound follows the stored sound switch.
    ASSERT_TRUE(stored_settings::setSoundOn(true));
    for (const Case c :
         {Case{"peng", LOGIC_PENG, true}, Case{"hu", LOGIC_HU, true}, Case{"cancel", LOGIC_PASS, false}}) {
        SCOPED_TRACE(c.button);
        m_decisions.clear();
        audio().clearRecord();
        offer({small(2), small(3)}, small(1), true, true, true);
        const std::string which = c.button;
        engine::MenuItemSprite* button = which == "peng" ? m_pBox->pengButton()
            : which == "hu"                              ? m_pBox->huButton()
                                                         : m_pBox->cancelButton();
        const engine::Vec2 at = centreOf(button);
        tap(at);
        EXPECT_EQ(m_decisions, std::vector<int>{c.answer});
        EXPECT_FALSE(m_pBox->isOpen());
        EXPECT_FALSE(m_pBox->isVisible());
        EXPECT_EQ(effects().size(), c.sound ? 1u : 0u);
        tap(at);
        EXPECT_EQ(m_decisions.size(), 1u);
    }
    // A greyed button answers nothing.
    m_decisions.clear();
    offer({small(2), small(3)}, small(1), true, false, false);
    tapOn(m_pBox->pengButton());
    tapOn(m_pBox->huButton());
    EXPECT_TRUE(m_decisions.empty());
    EXPECT_TRUE(m_pBox->isOpen());
}

// --- the chi chain ---------------------------------------------------------------------------

TEST_F(OprationBoxTest, WithoutACopyOfTheOfferedCardAnyOptionGoesAtOnceWithItsKindAlone)
{
    // Small one offered to small two, three and two big ones: one-and-two and the run.
    const Cards hand = {small(2), small(3), big(1), big(1), small(9)};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        m_decisions.clear();
        offer(hand, small(1));
        tapOn(m_pBox->chiButton());
        ASSERT_TRUE(chiBox(1).isVisible());
        ASSERT_EQ(kinds(1), (std::vector<uint8_t>{CHI_TWO_BIG, CHI_LEFT}));
        const uint8_t kind = chiBox(1).option(k).chiKind;
        pick(1, k);
        EXPECT_EQ(m_decisions, std::vector<int>{LOGIC_CHI});
        EXPECT_EQ(request(), (Request{kind, protocol::OPERATE_CHI, 0, 0}));
        EXPECT_FALSE(m_pBox->isVisible());
        EXPECT_FALSE(chiBox(1).isVisible());
        EXPECT_FALSE(chiBox(1).isTakingTouches());
    }
}

TEST_F(OprationBoxTest, OneCopyLeftInTheHandOpensTheCompareBoxBesideTheShrunkChiBox)
{
    // Small one offered to one small one, two small twos and threes and a big one: the
    // two-and-one takes the hand's small one; the run leaves it to be put down.
    const Cards hand = {small(1), big(1), small(2), small(2), small(3), small(3)};
    offer(hand, small(1));
    tapOn(m_pBox->chiButton());
    ASSERT_EQ(kinds(1), (std::vector<uint8_t>{CHI_TWO_SMALL, CHI_LEFT}));
    const float boxWidth = chiBox(1).getContentSize().width;
    EXPECT_FLOAT_EQ(boxWidth, 1.5f * 2 * pictureWidth("dakuang.png"));

    pick(1, 1);
    EXPECT_TRUE(m_decisions.empty());
    EXPECT_EQ(request(), (Request{CHI_LEFT, protocol::OPERATE_CHI, 0, 0}));
    ASSERT_TRUE(chiBox(2).isVisible());
    EXPECT_EQ(kinds(2), std::vector<uint8_t>{CHI_LEFT});
    EXPECT_TRUE(chiBox(1).selectionMarker()->isVisible());
    EXPECT_FLOAT_EQ(chiBox(2).getPositionX(), OprationBox::kChiRightEdge - boxWidth);
    // The chi box shrinks out of the way and takes no touch until the compare box is beside it.
    stepSeconds(0.25);
    EXPECT_FALSE(chiBox(1).isTakingTouches());
    EXPECT_GT(chiBox(1).getScale(), 0.5f);
    EXPECT_LT(chiBox(1).getScale(), 1);
    stepSeconds(0.3);
    EXPECT_FLOAT_EQ(chiBox(1).getScale(), OprationBox::kShrunkScale);
    EXPECT_FLOAT_EQ(chiBox(2).getPositionX(), OprationBox::kChiRightEdge - boxWidth / 2);
    EXPECT_TRUE(chiBox(1).isTakingTouches());
    EXPECT_TRUE(chiBox(2).isTakingTouches());

    pick(2, 0);
    EXPECT_EQ(m_decisions, std::vector<int>{LOGIC_CHI});
    EXPECT_EQ(request(), (Request{CHI_LEFT, protocol::OPERATE_CHI, CHI_LEFT, 0}));
    EXPECT_FALSE(m_pBox->isVisible());
    EXPECT_FLOAT_EQ(chiBox(1).getScale(), 1);

    // The two-and-one that takes the hand's own copy goes at once.
    m_decisions.clear();
    offer(hand, small(1));
    tapOn(m_pBox->chiButton());
    pick(1, 0);
    EXPECT_EQ(m_decisions, std::vector<int>{LOGIC_CHI});
    EXPECT_EQ(request(), (Request{CHI_TWO_SMALL, protocol::OPERATE_CHI, 0, 0}));
}

TEST_F(OprationBoxTest, TwoCopiesLeftTakeAllThreeBoxesAndNameEveryGroup)
{
    // Two small ones, twos and threes and two big ones: after a run the copy left may go with
    // the big ones or as another run, which in turn leaves the last copy to the big ones.
    offer({small(1), small(1), small(2), small(2), small(3), small(3), big(1), big(1)}, small(1));
    tapOn(m_pBox->chiButton());
    ASSERT_EQ(kinds(1), (std::vector<uint8_t>{CHI_TWO_SMALL, CHI_TWO_BIG, CHI_LEFT}));
    const float width1 = chiBox(1).getContentSize().width;
    pick(1, 2);
    ASSERT_EQ(kinds(2), (std::vector<uint8_t>{CHI_TWO_SMALL, CHI_TWO_BIG, CHI_LEFT}));
    const float width2 = chiBox(2).getContentSize().width;
    stepSeconds(0.6);
    pick(2, 2);
    ASSERT_TRUE(chiBox(3).isVisible());
    ASSERT_EQ(kinds(3), std::vector<uint8_t>{CHI_TWO_BIG});
    EXPECT_FLOAT_EQ(chiBox(3).getPositionX(), OprationBox::kChiRightEdge - width1 - width2);
    stepSeconds(0.6);
    EXPECT_FLOAT_EQ(chiBox(2).getScale(), OprationBox::kShrunkScale);
    EXPECT_FLOAT_EQ(chiBox(3).getPositionX(), OprationBox::kChiRightEdge - width1 / 2 - width2 / 2);
    EXPECT_TRUE(m_decisions.empty());

    pick(3, 0);
    EXPECT_EQ(m_decisions, std::vector<int>{LOGIC_CHI});
    EXPECT_EQ(request(), (Request{CHI_LEFT, protocol::OPERATE_CHI, CHI_LEFT, CHI_TWO_BIG}));
    for (int type = 1; type <= 3; ++type) {
        EXPECT_FALSE(chiBox(type).isVisible());
        EXPECT_FLOAT_EQ(chiBox(type).getScale(), 1);
    }
}

TEST_F(OprationBoxTest, GoingBackRestoresTheBoxBeforeAndSendsNothing)
{
    const Cards hand = {small(1), small(1), small(2), small(2), small(3), small(3), big(1), big(1)};
    struct Case {
        const char* name;
        int backFrom;  // the box whose pick or close button goes back
        bool byCloseButton;
        bool boxThreeOpen;
    };
    for (const Case c : {Case{"a second pick in box 1", 1, false, false}, Case{"box 2's close", 2, true, false},
                         Case{"box 2's close with box 3 open", 2, true, true}, Case{"box 3's close", 3, true, true}}) {
        SCOPED_TRACE(c.name);
        offer(hand, small(1));
        tapOn(m_pBox->chiButton());
        pick(1, 2);
        stepSeconds(0.6);
        if (c.boxThreeOpen) {
            pick(2, 2);
            stepSeconds(0.6);
            ASSERT_TRUE(chiBox(3).isVisible());
        }
        if (c.byCloseButton) {
            engine::Node* close = chiBox(c.backFrom).closeMenu()->getChildren().at(0);
            tapOn(close);
        } else {
            pick(c.backFrom, 0);
        }
        const int kept = c.backFrom == 3 ? 2 : 1;  // the boxes still shown
        for (int type = 1; type <= 3; ++type) EXPECT_EQ(chiBox(type).isVisible(), type <= kept) << "box " << type;
        EXPECT_FLOAT_EQ(chiBox(kept).getScale(), 1);
        EXPECT_FALSE(chiBox(kept).selectionMarker()->isVisible());
        EXPECT_TRUE(chiBox(kept).isTakingTouches());
        EXPECT_TRUE(m_decisions.empty());
        EXPECT_TRUE(m_pBox->isOpen());
        m_pBox->close(nullptr);
    }
}

TEST_F(OprationBoxTest, OptionsAreLaidOutInColumnsWithTheOfferedCardOnTopDimmed)
{
    struct Case {
        Cards hand;
        uint8_t offered;
        int options;
        float widthInPictures;
    };
    // One run; then the one-and-two, the 2-7-10 and two runs of an offered small two.
    for (const Case& c : {Case{{small(2), small(3)}, small(1), 1, 2},
                          Case{{big(2), big(2), small(1), small(3), small(4), small(7), small(10)}, small(2), 4, 6}}) {
        SCOPED_TRACE(c.options);
        offer(c.hand, c.offered);
        tapOn(m_pBox->chiButton());
        CardChiBox& box = chiBox(1);
        ASSERT_EQ(box.optionCount(), c.options);
        const engine::Size frame = box.frame()->getContentSize();
        EXPECT_FLOAT_EQ(frame.width, c.widthInPictures * pictureWidth("dakuang.png"));
        EXPECT_EQ(box.getContentSize(), frame);
        EXPECT_FLOAT_EQ(box.getPositionY(), CardChiBox::kBottom * 480);
        EXPECT_EQ(box.title()->getPosition(), engine::Vec2(frame.width / 2, frame.height - 20));
        const float column = std::floor(frame.width / c.options);
        for (int k = 0; k < c.options; ++k) {
            for (int i = 0; i < 3; ++i) {
                const engine::Sprite* card = box.cardSprite(3 * k + i);
                EXPECT_TRUE(card->isVisible());
                EXPECT_FLOAT_EQ(card->getPositionX(), k * column + column / 2);
                EXPECT_FLOAT_EQ(card->getPositionY(), frame.height / 2 - 15 + 40 * (i - 1));
                EXPECT_FLOAT_EQ(card->getScale(), CardChiBox::kCardScale);
            }
            const engine::Sprite* top = box.cardSprite(3 * k + 2);
            EXPECT_TRUE(top->isFrameDisplayed(spriteFrame(table_picture::handCard(c.offered))));
            EXPECT_EQ(top->getOpacity(), CardChiBox::kOfferedCardOpacity);
            EXPECT_EQ(box.cardSprite(3 * k)->getOpacity(), 255);
        }
        for (int index = 3 * c.options; index < CardChiBox::kCardSprites; ++index)
            EXPECT_FALSE(box.cardSprite(index)->isVisible());
        m_pBox->close(nullptr);
    }
}

TEST_F(OprationBoxTest, TheCardsLeftFromALongerOfferAreNeverPicked)
{
    // Four ways for an offered small two, then a single way for the next offer.
    offer({big(2), big(2), small(1), small(3), small(4), small(7), small(10)}, small(2));
    tapOn(m_pBox->chiButton());
    ASSERT_EQ(chiBox(1).optionCount(), 4);
    m_pBox->close(nullptr);
    offer({small(3), small(4)}, small(2));
    tapOn(m_pBox->chiButton());
    ASSERT_EQ(chiBox(1).optionCount(), 1);

    TouchesBelow below;
    for (int stale = 1; stale < 4; ++stale) {
        SCOPED_TRACE(stale);
        const int before = below.received;
        pick(1, stale);
        EXPECT_EQ(below.received, before + 1) << "the touch goes on to what lies below";
    }
    EXPECT_TRUE(m_decisions.empty());
    EXPECT_FALSE(chiBox(1).selectionMarker()->isVisible());
    pick(1, 0);
    EXPECT_EQ(request(), (Request{CHI_LEFT, protocol::OPERATE_CHI, 0, 0}));
}

TEST_F(OprationBoxTest, AClosedBoxAnswersNothingWhateverIsStillTouched)
{
    const Cards hand = {small(1), big(1), small(2), small(2), small(3), small(3)};
    offer(hand, small(1), true, true, false);
    tapOn(m_pBox->chiButton());
    const engine::Vec2 option = centreOf(chiBox(1).cardSprite(4));
    const engine::Vec2 peng = centreOf(m_pBox->pengButton());
    // A finger already on the peng button when the table closes the box.
    touch("began", peng);
    m_pBox->close(nullptr);
    touch("ended", peng);
    tap(option);
    tapOn(m_pBox->cancelButton());
    EXPECT_TRUE(m_decisions.empty());
    // Chi pressed with no way to chi: nothing, and the buttons stay.
    offer({small(9)}, small(1));
    tapOn(m_pBox->chiButton());
    EXPECT_FALSE(chiBox(1).isVisible());
    EXPECT_TRUE(m_pBox->isOpen());
    EXPECT_TRUE(m_decisions.empty());
}

}  // namespace
}  // namespace tovtest
