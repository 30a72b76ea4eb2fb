// What a player sees of the settlement, the seat panels, the chat panel and a notice with a face
// and a phrase, drawn offscreen over the table's background and written as PNG files into the
// build tree (screenshots/); each is checked at the pixels of its parts against the bare table.

#include <memory>
#include <set>

#include "engine/FileUtils.h"
#include "engine/LabelTTF.h"
#include "engine/SdlRenderer.h"
#include "protocol/GameProtocol.h"
#include "protocol/RoomProtocol.h"
#include "rules/Card.h"
#include "server/common/GbText.h"
#include "tests/support/ScreenshotFolder.h"
#include "tests/support/WindowBoxes.h"
#include "tests/tov/EndViewFixture.h"
#include "tov/ChatUI.h"
#include "tov/GameEndView.h"
#include "tov/GameGFMessageDeal.h"
#include "tov/GameMessageManager.h"
#include "tov/SeatPanels.h"
#include "tov/TOVUserInfoFromSprite.h"
#include "tov/UserInfoView.h"

namespace tovtest {
namespace {

using engine::Rect;
using engine::Vec2;

const std::string kFolder = supporttest::screenshotFolder();

class Seats : public GameMessageManager {
public:
    uint16_t switchViewChairID(unsigned int chair) override { return chair < 3 ? uint16_t(chair) : 0xFFFF; }
    uint8_t getChairGender(unsigned short chair) override { return chair == 0 ? 2 : 1; }
};

class NoOwner : public IGameEndOwner {
public:
    void ResetScence() override {}
    void setsourceScene(int) override {}
    LevelChange* getLevelChangeView() const override { return nullptr; }
    void setBackKeyMode(int) override {}
    void goToHall(int) override {}
};

class EndViewScreenshots : public EndViewFixture {
protected:
    void SetUp() override
    {
        EndViewFixture::SetUp();
        renderer = engine::SdlRenderer::createOffscreen(854, 480);
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(engine::FileUtils::createDirectories(kFolder));
        engine::Sprite* table = engine::Sprite::create("back.jpg");
        ASSERT_NE(table, nullptr);
        table->setPosition(427, 240);
        m_pScene->addChild(table, 0);
        step();
        draw();
        bare = pixels();
        ASSERT_TRUE(panels.build(*m_pScene));
    }

    void draw() { director().drawScene(*renderer); }
    std::vector<engine::Color4B> pixels() const
    {
        std::vector<engine::Color4B> all;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 854; ++x) all.push_back(renderer->readPixel(x, y));
        return all;
    }
    void shoot(const std::string& name)
    {
        draw();
        EXPECT_TRUE(renderer->saveScreenshot(kFolder + "/" + name + ".png"));
        shot = pixels();
    }
    static size_t at(int x, int yUp) { return static_cast<size_t>((479 - yUp) * 854 + x); }
    static bool same(const engine::Color4B& a, const engine::Color4B& b)
    {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    }
    // The share of the pixels of `area` (design points, y up) that differ from the bare table,
    // and how many colours it shows.
    double changed(const Rect& area) const
    {
        size_t differ = 0, all = 0;
        for (int y = int(area.getMinY()); y < int(area.getMaxY()); ++y)
            for (int x = int(area.getMinX()); x < int(area.getMaxX()); ++x, ++all)
                differ += !same(shot[at(x, y)], bare[at(x, y)]);
        return all ? double(differ) / double(all) : 0;
    }
    size_t colours(const Rect& area) const
    {
        std::set<uint32_t> seen;
        for (int y = int(area.getMinY()); y < int(area.getMaxY()); ++y)
            for (int x = int(area.getMinX()); x < int(area.getMaxX()); ++x) {
                const engine::Color4B& p = shot[at(x, y)];
                seen.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
            }
        return seen.size();
    }

    void seatThree()
    {
        tagUserData right = user(2002, "张三丰", 1032000, 0, 3, 2);
        std::strcpy(right.szTableText, "胜 38 负 21");
        tagUserData me = user(1001, "字牌高手", 52300, 1, 2, 1);
        me.lCoupon = 1260;
        tagUserData left = user(3003, "赵灵儿", 86500, 2, 24, 2);
        std::strcpy(left.szTableText, "胜 7 负 9");
        panels.SetUserState(5, 0, CGlobalMath::getUserFace(3, 2), right, 2002, m_data);
        panels.SetUserState(5, 1, CGlobalMath::getUserFace(2, 1), me, 0, m_data);
        panels.SetUserState(5, 2, CGlobalMath::getUserFace(24, 2), left, 3003, m_data);
        m_data.EndUserData[0] = right;
        m_data.EndUserData[1] = me;
        m_data.EndUserData[2] = left;
    }

    std::unique_ptr<engine::SdlRenderer> renderer;
    std::vector<engine::Color4B> bare, shot;
    SeatPanels panels;
};

tagWeaveItem weave(uint8_t kind, std::initializer_list<uint8_t> cards)
{
    tagWeaveItem item{};
    item.weaveKind = kind;
    item.cardCount = static_cast<uint8_t>(cards.size());
    std::copy(cards.begin(), cards.end(), item.cardList);
    return item;
}

TEST_F(EndViewScreenshots, Settlement)
{
    seatThree();
    // The local player won on a card he drew himself: red cards and a big-card hand.
    protocol::CMD_S_GameEnd end;
    end.wWinUser = 1;
    end.lGameScore = {-2400, 4750, -2400};
    end.lExpense = 150;
    end.wHuFlags = 0x0001 | 0x0002 | 0x0080;
    end.wFanCount = 11;
    end.wTunCount = 5;
    end.cbLeftCardData = {0x03, 0x15, 0x08, 0x1A, 0x11, 0x06, 0x19, 0x02, 0x14, 0x0A, 0x17, 0x05};
    const std::vector<uint8_t> bytes = end.encode();
    std::copy(bytes.begin(), bytes.end(), m_data.GameEndMessage);
    m_data.wWinnerView = 1;
    m_data.nCellScore = 50;
    tagHuCardInfo& info = m_data.HuCardInfo;
    info = {};
    info.eyeCard = 0x1A;
    const tagWeaveItem weaves[] = {
        weave(WEAVE_TI, {0x12, 0x12, 0x12, 0x12}), weave(WEAVE_PENG, {0x17, 0x17, 0x17}),
        weave(WEAVE_CHI, {0x02, 0x07, 0x0A}),      weave(WEAVE_WEI, {0x13, 0x13, 0x13}),
        weave(WEAVE_CHI, {0x14, 0x15, 0x16}),      weave(WEAVE_PAO, {0x18, 0x18, 0x18, 0x18})};
    for (const tagWeaveItem& w : weaves) info.weaves[info.weaveCount++] = w;
    const int huXi[] = {12, 6, 3, 6, 0, 9};
    std::copy(std::begin(huXi), std::end(huXi), m_data.nWeaveHuXi);
    NoOwner owner;
    GameEndView* view = GameEndView::create();
    ASSERT_NE(view, nullptr);
    view->setOwner(&owner);
    m_pScene->addChild(view, 10);
    view->setData(&m_data);
    view->actionOut();
    stepSeconds(5.5);
    shoot("settlement");
    // The panel covers the table; the once-more button, the winner's score, the win number.
    EXPECT_GT(changed(Rect(40, 60, 770, 360)), 0.9);
    EXPECT_GT(colours(Rect(332, 24, 190, 56)), 30u);
    EXPECT_EQ(view->displayText(), "+4,750");
    EXPECT_GT(colours(Rect(70, 156, 95, 34)), 20u);
    EXPECT_GT(colours(Rect(740, 110, 60, 50)), 20u);
}

TEST_F(EndViewScreenshots, SeatPanels)
{
    seatThree();
    stepSeconds(2.2);
    shoot("seat-panels");
    // Faces at their places, names beside them, the local line along the bottom.
    for (const Vec2& face : {Vec2(811, 451), Vec2(43, 53), Vec2(51, 451)})
        EXPECT_GT(changed(Rect(face.x - 25, face.y - 25, 50, 50)), 0.8) << face.x;
    EXPECT_GT(changed(Rect(90, 5, 200, 22)), 0.05);  // name, coin and gold of the local player
    EXPECT_GT(changed(Rect(700, 420, 70, 40)), 0.05);  // the right player's lines, left of his face
}

TEST_F(EndViewScreenshots, ChatPanel)
{
    seatThree();
    ChatUI* chat = ChatUI::create();
    ASSERT_NE(chat, nullptr);
    chat->setPosition(427, 264);
    m_pScene->addChild(chat, 7);
    chat->actionIn();
    stepSeconds(0.5);
    shoot("chat-panel");
    EXPECT_GT(changed(Rect(290, 120, 274, 290)), 0.9);
    for (int row = 0; row < 6; ++row) EXPECT_GT(colours(Rect(330, 150 + 45 * row, 190, 18)), 10u) << row;
}

TEST_F(EndViewScreenshots, NoticeWithAFaceAndAPhrase)
{
    seatThree();
    EntityMgr::instance()->getMsgDispatch()->setGameStatus(true);
    Seats seats;
    GameGFMessageDeal* messages = GameGFMessageDeal::create();
    ASSERT_NE(messages, nullptr);
    messages->setMessageManager(&seats);
    m_pScene->addChild(messages, 20);
    const auto send = [&](uint16_t sub, const std::vector<uint8_t>& payload) {
        EXPECT_TRUE(messages->onGameMessage(sub, payload.data(), payload.size()));
    };
    send(protocol::SUB_GF_SYSTEM_MESSAGE,
         protocol::CMD_GR_SystemMessage{0x0001, zipai_server::utf8ToGb("周末比赛奖金翻倍，快来参加！")}.encode());
    send(protocol::SUB_GF_EXPRESSION, protocol::CMD_GF_EXPRESSION{1, 2, 5}.encode());
    send(protocol::SUB_GF_EXPRESSION, protocol::CMD_GF_EXPRESSION{2, 0, 1}.encode());
    stepSeconds(0.3);
    shoot("notice-face-phrase");
    EXPECT_GT(changed(Rect(190, 442, 474, 36)), 0.9);  // the notice bar
    // It fits between the other players' lines: no name, gold or third line goes under it.
    const Rect bar = supporttest::windowBox(*messages->noticeBox());
    for (const uint16_t seat : {uint16_t{0}, uint16_t{2}}) {
        const TOVUserInfoFromSprite& face = *panels.panel(seat)->face();
        for (const engine::Node* line : {face.nameLabel(), face.goldLabel(), face.thirdLineLabel()})
            EXPECT_FALSE(supporttest::overlaps(bar, supporttest::windowBox(*line))) << "seat " << seat;
    }
    EXPECT_GT(colours(Rect(300, 448, 250, 24)), 10u);  // its text
    EXPECT_GT(changed(Rect(98, 306, 60, 60)), 0.3);  // the face over the left seat
    EXPECT_GT(changed(Rect(570, 320, 220, 80)), 0.8);  // the bubble over the right seat
}

}  // namespace
}  // namespace tovtest
