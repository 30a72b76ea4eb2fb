// The exchange box over a stand-in lobby, without a login server: its pages and tabs, the
// offers with the configured prices, the number input and its checks, the gold page, the
// replies it shows, and the one request in flight.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "ExchangeFixture.h"
#include "core/Payloads.h"
#include "core/StoredSettings.h"
#include "engine/LabelTTF.h"
#include "msgDispatch/MsgDispatch.h"
#include "tests/support/WindowBoxes.h"
#include "ui/GoldLayer.h"

namespace {

using uitest::text;

// A login server that takes connections and requests and never answers.
class SilentServer {
public:
    // Port 0 lets the system pick a free port, which is read back and set as the login server's.
    // Nothing calls accept: the kernel completes connections from the listen backlog and buffers
    // what is sent, so a client sees a good connection and then silence. Construct it before the
    // request is made, since SetUp has pointed the login at no server.
    SilentServer() : m_listener(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_listener, 4), 0);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        build_settings::overrideLoginServer("127.0.0.1", ntohs(address.sin_port));
    }
    // Closes the listening socket only. The login server override stays in place until something
    // sets another, as SetUp does for the next test.
    ~SilentServer() { ::close(m_listener); }

private:
    int m_listener;
};

// Each test begins with 2000 coupons, the fixture's four prices and an open box, with no login
// server to connect to. Tests that need a connection to succeed create a SilentServer themselves;
// replies are handed straight to the box's display methods.
class ExchangeBoxTest : public uitest::ExchangeFixture {
protected:
    void SetUp() override
    {
        ExchangeFixture::SetUp();
        pointAtNoServer();
        // Set before the box is built, because the coupon label takes its text then and does not
        // follow later changes to the count by itself.
        player().lCoupon = 2000;
        ASSERT_NE(openBox(), nullptr);
    }

    std::string couponLabel() const
    {
        return static_cast<engine::LabelTTF*>(box->getChildByTag(ExchangeBox::kCouponLabelTag))->getString();
    }
    // The tab of the shown page is the disabled one, so it cannot be pressed again.
    bool tabIsCurrent(int page) const { return !box->tabMenu(page)->isEnabled(); }
};

TEST_F(ExchangeBoxTest, TabsShowOnePageAtATimeAndTheCouponsOnThePrizePages)
{
    // A coupon is worth ten gold, hence 20000 for 2000.
    EXPECT_EQ(couponLabel(), "我的奖券：2000（价值20000金币）");
    const struct {
        int page;
        bool couponsShown;
    } visits[] = {{3, false}, {2, false}, {1, true}, {0, true}};
    for (const auto& visit : visits) {
        tapNode(box->tabMenu(visit.page)->getChildren()[0]);
        EXPECT_EQ(box->currentPage(), visit.page);
        for (int page = 0; page < ExchangeBox::kPageCount; ++page) {
            EXPECT_EQ(box->page(page)->isVisible(), page == visit.page) << visit.page << " shows " << page;
            EXPECT_EQ(tabIsCurrent(page), page == visit.page) << visit.page << " marks " << page;
            // A table has a visible flag of its own that must follow its page's. Pages without a
            // table give null and are skipped.
            if (engine::TableView* table = tableOf(box->page(page)))
                EXPECT_EQ(table->isVisible(), page == visit.page) << page;
        }
        EXPECT_EQ(box->getChildByTag(ExchangeBox::kCouponLabelTag)->isVisible(), visit.couponsShown) << visit.page;
    }
    EXPECT_EQ(lobby->touches, 0);
}

TEST_F(ExchangeBoxTest, PrizeOffersShowTheirPicturesNamesAndConfiguredPrices)
{
    const struct {
        int page;
        unsigned offer;
        const char* picture;
        std::string name;
        std::string price;
    } offers[] = {
        {0, 0, "Exchange_Gift0.png", text("t96"), "价格：120奖券"},
        {0, 1, "Exchange_Gift1.png", text("t97"), "价格：340奖券"},
        {0, 2, "Exchange_Gift2.png", text("t98"), "价格：560奖券"},
        {0, 3, "Exchange_Gift3.png", text("t99"), "价格：1100奖券"},
        {1, 0, "Exchange_GiftQQ0.png", "10Q币", "价格：120奖券"},
        {1, 1, "Exchange_GiftQQ1.png", "50Q币", "价格：560奖券"},
        {1, 2, "Exchange_GiftQQ2.png", "100Q币", "价格：1100奖券"},
    };
    for (const auto& offer : offers) {
        SCOPED_TRACE(offer.picture);
        EXPECT_TRUE(shows(offerPart(offer.page, offer.offer, CouponLayer::kPictureTag), offer.picture));
        EXPECT_EQ(offerText(offer.page, offer.offer, CouponLayer::kNameTag), offer.name);
        EXPECT_EQ(offerText(offer.page, offer.offer, CouponLayer::kPriceTag), offer.price);
    }
    // The unused slot keeps its plate, labels and button as hidden nodes, but a picture is never
    // made for it, so that lookup gives null.
    for (int tag : {CouponLayer::kItemBackTag, CouponLayer::kNameTag, CouponLayer::kPriceTag, CouponLayer::kButtonTag})
        EXPECT_FALSE(offerPart(1, 3, tag)->isVisible()) << "the QQ page's fourth slot stays empty: " << tag;
    EXPECT_EQ(offerPart(1, 3, CouponLayer::kPictureTag), nullptr);

    // Refilled cells show the same offers.
    tableOf(box->page(0))->reloadData();
    EXPECT_TRUE(shows(offerPart(0, 3, CouponLayer::kPictureTag), "Exchange_Gift3.png"));
    EXPECT_EQ(offerText(0, 3, CouponLayer::kPriceTag), "价格：1100奖券");
}

// The fragment count of a phone card has its own line under the card's well, clear of the
// well's rim above and of the plate's inner border below.
TEST_F(ExchangeBoxTest, TheFragmentCountSitsBetweenTheWellAndThePlatesBorder)
{
    // The count is read when a cell is filled, so the table must be reloaded after this change for
    // the label to show it.
    player().lDebris[1] = 4;
    tableOf(box->page(0))->reloadData();
    for (unsigned offer = 0; offer < 4; ++offer) {
        SCOPED_TRACE(offer);
        auto* count = dynamic_cast<engine::LabelTTF*>(offerPart(0, offer, CouponLayer::kFragmentsTag));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->getString(), offer == 1 ? "碎片：4/10" : "碎片：0/10");
        const engine::Rect label = supporttest::windowBox(*count);
        const engine::Rect picture = supporttest::windowBox(*offerPart(0, offer, CouponLayer::kPictureTag));
        const engine::Rect plate = supporttest::windowBox(*offerPart(0, offer, CouponLayer::kItemBackTag));
        // World y grows upwards: the first gap runs from the label's top to the picture's bottom,
        // the second from the plate's bottom to the label's bottom.
        EXPECT_GE(picture.getMinY() - label.getMaxY(), 5.0f) << "below the well";
        EXPECT_GE(label.getMinY() - plate.getMinY(), 9.0f) << "above the plate's inner border";
        EXPECT_NEAR(label.getMidX(), picture.getMidX(), 1.0f);
    }
}

TEST_F(ExchangeBoxTest, AnOfferOpensTheNumberInputOfItsKindAndTier)
{
    // The tier is an index into the configured prices, not the offer's place on the page. On the
    // QQ page offers 0, 1 and 2 cost 120, 560 and 1100, which are tiers 0, 2 and 3. The cases also
    // sit on both sides of the limits: 339 and 340 coupons for a price of 340, nine and ten
    // fragments for a card.
    const struct {
        int page;
        unsigned offer;
        std::int32_t coupons;
        std::int32_t fragments;
        int kind;
        int tier;
        const char* title;
    } choices[] = {
        {0, 2, 2000, 0, ExchangeInputPhone::kPhoneNumber, 2, "Exchange_InputTitle1.png"},
        {1, 0, 2000, 0, ExchangeInputPhone::kQQNumber, 0, "Exchange_InputTitle2.png"},
        {1, 1, 2000, 0, ExchangeInputPhone::kQQNumber, 2, "Exchange_InputTitle2.png"},
        {1, 2, 2000, 0, ExchangeInputPhone::kQQNumber, 3, "Exchange_InputTitle2.png"},
        {0, 1, 339, 0, ExchangeInputPhone::kNotEnoughCoupons, 1, "Exchange_InputTitle0.png"},
        {0, 1, 340, 0, ExchangeInputPhone::kPhoneNumber, 1, "Exchange_InputTitle1.png"},
        // Ten fragments of a card pay for it without coupons.
        {0, 3, 0, 10, ExchangeInputPhone::kPhoneNumber, 3, "Exchange_InputTitle1.png"},
        {0, 3, 0, 9, ExchangeInputPhone::kNotEnoughCoupons, 3, "Exchange_InputTitle0.png"},
        {1, 2, 0, 10, ExchangeInputPhone::kNotEnoughCoupons, 3, "Exchange_InputTitle0.png"},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(std::to_string(choice.page) + "/" + std::to_string(choice.offer) + " with " +
                     std::to_string(choice.coupons));
        // Coupons and fragments are set before the press, since the kind of input is decided when
        // the offer is chosen.
        player().lCoupon = choice.coupons;
        player().lDebris[choice.offer] = choice.fragments;
        chooseOffer(choice.page, choice.offer);
        ExchangeInputPhone* shown = input();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->kind(), choice.kind);
        EXPECT_EQ(shown->tier(), choice.tier);
        EXPECT_EQ(lobby->marker(), HallLayer::kExchangeInput);
        bool titled = false;
        for (engine::Node* child : shown->getChildren()) titled |= shows(child, choice.title);
        EXPECT_TRUE(titled);
        // The box that reports too few coupons has no entry fields, so only the other two kinds
        // track one.
        EXPECT_EQ(shown->trackedField(0) != nullptr, choice.kind != ExchangeInputPhone::kNotEnoughCoupons);
        // Button 2 dismisses the input, as button 0 does; button 1 confirms.
        tapNode(inputButton(2));
        stepFrames(kPopFrames);
        EXPECT_FALSE(shown->isVisible());
        EXPECT_FALSE(box->getChildByTag(ExchangeBox::kInputShadeTag)->isVisible());
        EXPECT_EQ(lobby->marker(), HallLayer::kExchangeBox);
        // Coupons are set anew for each case, but fragments are set only for the chosen offer, so
        // leftovers would pay for a card in a later case.
        player().lDebris[choice.offer] = 0;
    }
}

TEST_F(ExchangeBoxTest, NumbersAreCheckedBeforeAnythingIsSent)
{
    // Each page has its own tips for an empty and for a malformed entry, and a mismatch has a
    // third. The mismatched pair is otherwise well formed, so only the comparison can refuse it.
    // Nine digits are too few for a phone, and full-width digits look right but are not ASCII
    // digits.
    const struct {
        int page;
        std::string first;
        std::string second;
        const char* tip;
    } refused[] = {
        {0, "", "", "t170"},
        {1, "", "", "t207"},
        {0, "13800001111", "13800001112", "t171"},
        {0, "123a", "123a", "t172"},
        {1, "123a", "123a", "t208"},
        {0, "138000011", "138000011", "t172"},
        {0, "１３８００００１１１１", "１３８００００１１１１", "t172"},
    };
    for (const auto& attempt : refused) {
        SCOPED_TRACE(attempt.first);
        chooseOffer(attempt.page, 0);
        typeInto(0, attempt.first);
        typeInto(1, attempt.second);
        confirm();
        EXPECT_EQ(box->tipText(), text(attempt.tip));
        EXPECT_FALSE(ExchangeBox::m_bProcessFlag) << "nothing was sent";
        EXPECT_TRUE(input()->isVisible()) << "the player may correct it";
        // The number is remembered only once a request goes out, so a refused entry leaves the
        // setting empty.
        EXPECT_TRUE(stored_settings::contactPhone().empty());
        // A refusal leaves the input open, so it is closed before the next case chooses an offer.
        tapNode(inputButton(2));
        stepFrames(kPopFrames);
    }
}

TEST_F(ExchangeBoxTest, AFailedSendSaysSoFreesTheNextRequestAndTheNumberIsRemembered)
{
    // Twenty digits pass the check, while the remembered number is cut to fifteen.
    exchangeFor(0, 0, "13800001111222233334");
    EXPECT_TRUE(ExchangeBox::m_bProcessFlag) << "in flight while the connection is tried";
    // The failed connect clears the flag; if it did not, every later exchange would be refused as
    // already in flight.
    ASSERT_TRUE(stepUntil([] { return !ExchangeBox::m_bProcessFlag; }));
    EXPECT_EQ(box->tipText(), text("t177"));
    EXPECT_EQ(stored_settings::contactPhone(), "138000011112222") << "the first fifteen digits";
    stepFrames(kPopFrames);
    EXPECT_FALSE(input()->isVisible());

    chooseOffer(0, 1);
    // A new input opens with the remembered number in both fields, so it can be confirmed without
    // typing.
    EXPECT_EQ(input()->trackedField(0)->getString(), "138000011112222");
    EXPECT_EQ(input()->trackedField(1)->getString(), "138000011112222");
}

TEST_F(ExchangeBoxTest, OnlyOneRequestIsInFlight)
{
    // The silent server keeps the first request pending. With no server the connect would fail and
    // clear the flag before the second exchange is confirmed.
    SilentServer server;
    exchangeFor(1, 0, "12345");
    ASSERT_TRUE(ExchangeBox::m_bProcessFlag);
    EXPECT_FALSE(input()->buttons()->isEnabled()) << "the closing box takes no second tap";
    // A second exchange in the same frame, before the first one's outcome is known.
    exchangeFor(1, 1, "12345");
    EXPECT_EQ(box->tipText(), text("t218"));
    EXPECT_TRUE(input()->isVisible()) << "the refused one may be tried again";
    // This number was stored by the first request, the one that went out.
    EXPECT_EQ(stored_settings::contactQQ(), "12345");
}

TEST_F(ExchangeBoxTest, ARequestWithoutReplyTimesOut)
{
    SilentServer server;
    tapNode(box->tabMenu(ExchangeBox::kGoldPage)->getChildren()[0]);
    // The gold page needs no number, so its button sends at once.
    tapNode(box->page(ExchangeBox::kGoldPage)->getChildByTag(GoldLayer::kButtonTag)->getChildren()[0]);
    ASSERT_TRUE(ExchangeBox::m_bProcessFlag);
    // At 30 frames a second the flag must still be set three frames before the limit and be clear
    // three frames after it. The margin keeps the test from depending on the exact frame.
    stepFrames(static_cast<int>(ExchangeBox::kReplySeconds * 30) - 3);
    EXPECT_TRUE(ExchangeBox::m_bProcessFlag);
    stepFrames(6);
    EXPECT_FALSE(ExchangeBox::m_bProcessFlag);
    EXPECT_EQ(box->tipText(), text("t177"));
}

TEST_F(ExchangeBoxTest, TheGoldPageOffersOnlyCouponsThePlayerHas)
{
    auto* gold = static_cast<GoldLayer*>(box->page(ExchangeBox::kGoldPage));
    // Looks the label up on each call, so every check reads the text as it is then.
    auto label = [&] { return static_cast<engine::LabelTTF*>(gold->getChildByTag(GoldLayer::kLabelTag))->getString(); };
    engine::Node* button = gold->getChildByTag(GoldLayer::kButtonTag);
    EXPECT_EQ(label(), "您有2000张奖券，可兑换20000金币");
    EXPECT_TRUE(button->isVisible());

    // The count dropped after the page was built.
    player().lCoupon = 0;
    tapNode(box->tabMenu(ExchangeBox::kGoldPage)->getChildren()[0]);
    // The button is still there from when there were coupons, so the press itself must check the
    // current count and send nothing.
    tapNode(button->getChildren()[0]);
    EXPECT_EQ(box->tipText(), text("t203"));
    EXPECT_FALSE(ExchangeBox::m_bProcessFlag);

    tagChargeObj reply;
    reply.dwResult = 0;
    reply.lCoupon = 0;
    std::strcpy(reply.szMessage, "兑换成功");
    // A successful reply makes the page catch up: the label changes to the no-coupons text and the
    // button goes.
    box->DisplayCouponMsg(&reply);
    EXPECT_EQ(label(), text("t203"));
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(couponLabel(), "我的奖券：0（价值0金币）");
}

TEST_F(ExchangeBoxTest, ARefusedReplyShowsOnlyTheServersMessage)
{
    tagChargeObj reply;
    reply.dwResult = 1;
    std::strcpy(reply.szMessage, "奖券不足");
    // Were the label refreshed by a refusal, it would read 5 coupons worth 50 gold instead of the
    // old 2000.
    player().lCoupon = 5;  // what a success would have shown
    box->DisplayCouponMsg(&reply);
    EXPECT_EQ(box->tipText(), "奖券不足");
    EXPECT_EQ(couponLabel(), "我的奖券：2000（价值20000金币）");
    // The tip is above the number input, which it may be about.
    EXPECT_EQ(box->getChildByTag(ExchangeBox::kTipTag)->getZOrder(), INT_MAX);
}

TEST_F(ExchangeBoxTest, TheNewestBoxIsTheLiveOneWhicheverDiesFirst)
{
    EXPECT_EQ(g_pExchangeBox, box);
    ExchangeBox* newer = ExchangeBox::intWith();
    ASSERT_NE(newer, nullptr);
    // No parent holds this box, so the test keeps it alive across the frames with its own
    // reference, given up below.
    newer->retain();
    EXPECT_EQ(g_pExchangeBox, newer);
    // The dying box may clear the global pointer only if it still names that box; otherwise the
    // newer one would be lost. From here on `box` must not be used.
    lobby->removeChild(box);  // the old box dies after the new one was built
    stepFrames(1);
    EXPECT_EQ(g_pExchangeBox, newer);
    newer->release();
    stepFrames(1);
    EXPECT_EQ(g_pExchangeBox, nullptr);
}

TEST_F(ExchangeBoxTest, NotEnoughCouponsLeadsToAGameOrToTheLobbysBankruptcyScreen)
{
    protocol::CMD_GP_UserLevelResult levels;
    // The lowest level above zero starts at 1000 gold, so the two halves of this test, with 999
    // and 1000, fall on either side of it.
    levels.lValues = {0, 1000, 10000, 50000, 100000, 500000, 1000000, 5000000};
    const auto bytes = levels.encode();
    // The levels go in through the handler for login server messages, encoded as they would
    // arrive.
    EntityMgr::instance()->getMsgDispatch()->onEventTcpLoginRead(
        CMD_Command{protocol::MDM_GP_USER, protocol::SUB_GP_USER_LEVEL}, bytes.data(), bytes.size());
    // With no coupons and no fragments even the cheapest offer, at 120, opens the box that reports
    // too few coupons.
    player().lCoupon = 0;

    player().lGold = 999;
    chooseOffer(0, 0);
    ASSERT_EQ(input()->kind(), ExchangeInputPhone::kNotEnoughCoupons);
    confirm();
    // The counter rises in both halves because the same lobby call is made; what differs is
    // whether the exchange box stays.
    EXPECT_EQ(lobby->gamesEntered, 1) << "the lobby's play-now shows its bankruptcy screen";
    EXPECT_TRUE(box->isVisible());
    // The input is removed from its parent here, not merely hidden, which is why the lookup gives
    // null after a frame.
    stepFrames(1);
    EXPECT_EQ(input(), nullptr) << "the input box is gone";

    player().lGold = 1000;
    chooseOffer(0, 0);
    confirm();
    EXPECT_EQ(lobby->gamesEntered, 2);
    EXPECT_FALSE(box->isVisible()) << "a game starts; the box goes";
}

}  // namespace

namespace {

TEST_F(ExchangeBoxTest, ATapGivesAFieldTheKeyboardWhichNeverCoversTheFields)
{
    // The keyboard covers the lowest 300 units, so the input's content has to move up for the
    // lower field to stay in view.
    engine::IMEDispatcher::instance().setPlayedKeyboardRect(engine::Rect(0, 0, 854, 300));
    chooseOffer(0, 0);
    engine::TextFieldTTF* first = input()->trackedField(0);
    engine::TextFieldTTF* second = input()->trackedField(1);
    const engine::Vec2 firstAt = first->getPosition();

    tapNode(first);
    EXPECT_TRUE(first->isAttachedWithIME());
    // The field's origin is its bottom edge here; half a unit is allowed for rounding.
    EXPECT_GE(second->convertToWorldSpace(engine::Vec2(0, 0)).y, 300 - 0.5f) << "the lower field is above the keyboard";
    tapNode(second);
    EXPECT_TRUE(second->isAttachedWithIME());
    EXPECT_FALSE(first->isAttachedWithIME());

    // A drag that ends on a field is no tap.
    const engine::Vec2 over = first->convertToWorldSpace(engine::Vec2(10, 10));
    // The touch begins 40 units above the point inside the field where it ends, so the first field
    // must not take the keyboard from the second.
    touchBegan(over + engine::Vec2(0, 40));
    touchEnded(over);
    EXPECT_TRUE(second->isAttachedWithIME());

    // A tap outside both fields gives the keyboard up and lets the content return to its resting
    // place.
    tap(engine::Vec2(427, 460));
    EXPECT_FALSE(first->isAttachedWithIME());
    EXPECT_FALSE(second->isAttachedWithIME());
    EXPECT_EQ(first->getPosition(), firstAt) << "the content is back where it was";
    EXPECT_EQ(lobby->touches, 0);
}

TEST_F(ExchangeBoxTest, ClosingTheInputGivesUpTheKeyboard)
{
    chooseOffer(1, 0);
    tapNode(input()->trackedField(0));
    ASSERT_TRUE(engine::IMEDispatcher::instance().isKeyboardShown());
    // Button 0 is pressed while a field still holds the keyboard; closing must detach it at once,
    // since no frames are stepped before the check.
    tapNode(inputButton(0));
    EXPECT_FALSE(engine::IMEDispatcher::instance().isKeyboardShown());
    EXPECT_EQ(lobby->marker(), HallLayer::kExchangeBox);
}

}  // namespace

namespace {

TEST_F(ExchangeBoxTest, AReplyAfterTheBoxClosedChangesOnlyWhatItWouldShow)
{
    // A closed box stays in the lobby as a hidden child, so a late reply can still reach it.
    box->closeUI(nullptr);
    stepFrames(kPopFrames + 2);
    ASSERT_FALSE(box->isVisible());
    player().lCoupon = 40;
    tagChargeObj reply;
    std::strcpy(reply.szMessage, "兑换成功");
    box->DisplayCouponMsg(&reply);
    tagExchangeDebrisObj fragments;
    std::strcpy(fragments.szMessage, "ok");
    box->DisplayExchangeResult(&fragments);
    EXPECT_EQ(box->getChildByTag(ExchangeBox::kTipTag), nullptr) << "no message pops up over the lobby";
    // The label follows the player's count even while hidden: 40 coupons, 400 gold.
    EXPECT_EQ(couponLabel(), "我的奖券：40（价值400金币）");
}

}  // namespace
