/*
 * Shows the result of a finished round and then leads the player on to another round or to the
 * hall. setData() decodes the game end message into m_End and draws what stands still: the stock,
 * the players and the winning hand. actionOut() then starts a chain in which each step schedules
 * the next: showHuType(), showTunNumber(), showExpensive() and the countdown in TimerReduce(). The
 * chain reads m_End and the scene data, so setData() has to come first. The winner's score rolls
 * on timers of its own beside this chain.
 */
#include "tov/GameEndView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/ScreenHelpers.h"
#include "engine/ActionComposite.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelTTF.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "foundation/TextFormat.h"
#include "msgDispatch/MsgDispatch.h"
#include "rules/Card.h"
#include "tov/LevelChange.h"
#include "tov/OwnPlayer.h"
#include "tov/PictureOrBlank.h"
#include "tov/SceneData.h"
#include "tov/TablePictures.h"

namespace {

using engine::Vec2;

constexpr uint8_t kShadeOpacity = 150;
constexpr size_t kStockCards = 20;
constexpr int kStockRow = 10;
constexpr int kLevels = 8;
constexpr char kScoreDigits[] = "0123456789";

// Digit strips: picture, glyph size, first character.
struct Strip {
    const char* picture;
    int width, height;
    char first;
};
// A glyph is picked by its character's distance from the first one. Strips that begin at '+' can
// therefore draw '+', ',' and '-' as well as digits, with '0' as the sixth glyph; the strip that
// begins at '0' is for plain digits.
constexpr Strip kNumberStrip{"shuzi.png", 17, 22, '+'};
constexpr Strip kWinnerStrip{"yingshu.png", 20, 31, '+'};
constexpr Strip kOtherStrip{"shushu.png", 17, 23, '+'};
constexpr Strip kWinNumberStrip{"winnumber.png", 22, 33, '0'};

constexpr float kTextSize = 14;
constexpr float kHuXiTextSize = 24;
constexpr float kHuXiScale = 0.8f;
constexpr float kFanTextSize = 18;
constexpr engine::Color3B kFanColour(0, 162, 232);
constexpr engine::Color3B kWhite(255, 255, 255);
constexpr float kCountdownTextSize = 25;
constexpr engine::Color3B kCountdownColour(99, 161, 208);
constexpr float kChargeTextSize = 18;
constexpr engine::Color3B kChargeColour(114, 116, 117);
constexpr char kChargeKey[] = "t81";
constexpr float kWinNumberScale = 1.5f;
constexpr float kCoinScale = 0.6f;

const Vec2 kLowerLeft(0, 0);
constexpr float kLinesPastFrame = 4;
constexpr float kEdgeMargin = 8;
const Vec2 kLeftMiddle(0, 0.5f);
const Vec2 kCentre(0.5f, 0.5f);

bool isRedCard(uint8_t card)
{
    const int value = cardValue(card);
    return value == 2 || value == 7 || value == 10;
}

// Counts through weaveCards(), the same filter that chooses the cards to draw, so a byte that is
// not drawn is not counted either.
template <class Test>
int countCards(const tagHuCardInfo& hand, Test test)
{
    int count = 0;
    const int weaves = std::min<int>(hand.weaveCount, MAX_WEAVES);
    for (int w = 0; w < weaves; ++w)
        for (uint8_t card : GameEndView::weaveCards(hand.weaves[w])) count += test(card) ? 1 : 0;
    return count;
}

bool hasEye(const tagHuCardInfo& hand) { return isValidCard(hand.eyeCard); }

// The hand stores one eye card but it stands for a pair, so a red eye adds 2. Up to 10 red cards
// give 2 and each further card one more: 11 give 3, 13 give 5. The two forms meet at 10, where 10
// - 8 is also 2.
int redCardMultiplier(const tagHuCardInfo& hand)
{
    const int n = countCards(hand, isRedCard) + (hasEye(hand) && isRedCard(hand.eyeCard) ? 2 : 0);
    return n <= 10 ? 2 : n - 8;
}

// The same scheme with a floor of 6: 18 big cards give 6, 19 give 7.
int bigCardMultiplier(const tagHuCardInfo& hand)
{
    const int n = countCards(hand, isBigCard) + (hasEye(hand) && isBigCard(hand.eyeCard) ? 2 : 0);
    return n <= 18 ? 6 : n - 12;
}

// Here the floor is 8: 16 small cards give 8, 18 give 10.
int smallCardMultiplier(const tagHuCardInfo& hand)
{
    auto small = [](uint8_t card) { return !isBigCard(card); };
    const int n = countCards(hand, small) + (hasEye(hand) && small(hand.eyeCard) ? 2 : 0);
    return n <= 16 ? 8 : n - 8;
}

// The fan list's rows: bit, text, and the fixed multiplier (0 where the cards decide it).
struct FanRow {
    uint16_t bit;
    const char* textKey;
    int multiplier;
    int (*counted)(const tagHuCardInfo&);
};
// The order here is the order on the screen. A counting function takes precedence over the fixed
// number, and a flag bit without a row is passed over.
const FanRow kFanRows[] = {
    {0x0002, "t800", 0, redCardMultiplier}, {0x0004, "t804", 4, nullptr},
    {0x0020, "t805", 6, nullptr},           {0x0040, "t803", 6, nullptr},
    {0x0080, "t806", 0, bigCardMultiplier}, {0x0100, "t801", 0, smallCardMultiplier},
    {0x0200, "t802", 4, nullptr},           {0x0400, "t807", 4, nullptr},
    {0x0800, "t808", 4, nullptr},
};

const char* weaveKindPicture(uint8_t kind)
{
    switch (kind) {
        case WEAVE_TI: return "ti2.png";
        case WEAVE_PAO: return "pao2.png";
        case WEAVE_WEI: return "wei2.png";
        case WEAVE_CHI: return "chi2.png";
        case WEAVE_PENG: return "peng2.png";
        case WEAVE_CHOUWEI: return "chouwei2.png";
        default: return "";
    }
}

// The array's size caps the search for the terminator, so a field filled to its last byte is not
// read beyond its end.
template <std::size_t N>
std::string fieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// The result stays within 0 to 7 because showUserView() makes a picture name from it. Without a
// dispatcher it is 0, the value hasNoRoomLevel() tests for.
int levelOfGold(int64_t gold)
{
    MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch();
    return dispatch ? std::clamp(dispatch->getLevelbyScore(gold), 0, kLevels - 1) : 0;
}

// The grouped digits of a score's size; a size beyond the largest 32-bit value shows that.
std::string scoreSize(int32_t score)
{
    // Widened before the sign is dropped: -2147483648 has no positive counterpart in 32 bits, so
    // it becomes 2147483648 in 64 and is then cut to 2147483647.
    const int64_t size = std::llabs(static_cast<int64_t>(score));
    return addCommaToNumber(static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX)));
}

template <class NodeType>
NodeType* anchored(NodeType* node, const Vec2& anchor)
{
    node->setAnchorPoint(anchor);
    return node;
}

template <class NodeType>
NodeType* placed(NodeType* node, const Vec2& anchor, const Vec2& place)
{
    anchored(node, anchor)->setPosition(place);
    return node;
}

engine::LabelAtlas* digits(const std::string& text, const Strip& strip)
{
    return engine::LabelAtlas::create(text, strip.picture, strip.width, strip.height, strip.first);
}

}  // namespace

// cardCount is cut to the array's size before a byte is read. Bytes that are not cards are left
// out, so the result may be shorter than cardCount.
std::vector<uint8_t> GameEndView::weaveCards(const tagWeaveItem& weave)
{
    std::vector<uint8_t> cards;
    const int count = std::min<int>(weave.cardCount, static_cast<int>(std::size(weave.cardList)));
    std::copy_if(weave.cardList, weave.cardList + count, std::back_inserter(cards), isValidCard);
    return cards;
}

// Flags 0x0006 with 12 red cards in the hand give two entries: 12 - 8 = 4 from the count, and the
// fixed 4.
std::vector<GameEndView::WinKind> GameEndView::winKinds(uint16_t huFlags, const tagHuCardInfo& hand)
{
    std::vector<WinKind> kinds;
    for (const FanRow& row : kFanRows)
        if (huFlags & row.bit)
            kinds.push_back({row.bit, row.textKey, row.counted ? row.counted(hand) : row.multiplier});
    return kinds;
}

GameEndView* GameEndView::create() { return finishCreate(new GameEndView()); }

bool GameEndView::init()
{
    if (!engine::Layer::init()) return false;
    m_WinSize = engine::Director::instance().getWinSize();
    engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, kShadeOpacity));
    m_pBackground = pictureOrBlank("acount_back.png");
    engine::MenuItemSprite* onceMore = table_picture::button("bt_zailyb0.png", "bt_zailyb1.png",
                                                             [this](engine::Ref* sender) { this->onceMore(sender); });
    engine::Menu* menu = onceMore ? engine::Menu::create({onceMore}) : nullptr;
    if (!shade || !menu) return false;
    addChild(shade, -1);
    m_nTotalMultiplier = 0;
    m_nCountdown = kCountdownSeconds;
    m_pBackground->setPosition(0.5f * m_WinSize.width, 0.5f * m_WinSize.height);
    addChild(m_pBackground);
    menu->setPosition(0.5f * m_WinSize.width, 0.1f * m_WinSize.height - 5);
    addChild(menu, 1, kOnceMoreTag);
    return true;
}

// --- the static content ----------------------------------------------------------------

void GameEndView::setData(SceneData* data)
{
    m_pSceneData = data;
    m_End = protocol::CMD_S_GameEnd{};
    m_nRollPosition = 0;
    m_nRollValue = 0;
    if (!data || !protocol::CMD_S_GameEnd::decode(data->GameEndMessage, sizeof data->GameEndMessage, m_End)) {
        engine::log("GameEndView: no game end to show");
        return;
    }
    // showUserInfo() and showHuxiCard() read m_pSceneData without a test, so they must stay behind
    // the check above. All three add children and remove none, so a view is meant to be filled
    // once.
    showBackCard();
    showUserInfo();
    showHuxiCard();
}

// The place is in the background's own coordinates, so the node moves and scales with it. The node
// must not be null; it is returned so that the call can be wrapped in showLater().
engine::Node* GameEndView::onBackground(engine::Node* node, const Vec2& place, int zOrder)
{
    node->setPosition(place);
    m_pBackground->addChild(node, zOrder);
    return node;
}

engine::Node* GameEndView::onBackground(const std::string& name, const Vec2& place, int zOrder)
{
    return onBackground(pictureOrBlank(name), place, zOrder);
}

void GameEndView::showBackCard()
{
    const engine::Size bg = m_pBackground->getContentSize();
    onBackground(anchored(pictureOrBlank("acount_dipai.png"), kLeftMiddle), Vec2(16, bg.height - 60));
    // Counts cards drawn rather than bytes read, so empty or bad bytes leave no gap. The eleventh
    // card finds 10 here, which gives column 0 of the lower row: x 80, 90 below the top.
    int placedCards = 0;
    for (size_t k = 0; k < kStockCards; ++k) {
        const uint8_t card = m_End.cbLeftCardData[k];
        if (card == 0) continue;
        if (!isValidCard(card)) {
            engine::log("GameEndView: stock byte %d (%d) is not a card", static_cast<int>(k), card);
            continue;
        }
        const float x = 80 + 23.0f * (placedCards % kStockRow);
        const float y = placedCards < kStockRow ? bg.height - 50 : bg.height - 90;
        onBackground(table_picture::tableCard(card), Vec2(x, y));
        ++placedCards;
    }
}

void GameEndView::showUserInfo()
{
    const engine::Size bg = m_pBackground->getContentSize();
    const Vec2 otherFaces[] = {Vec2(0.5f * bg.width, 0.91f * bg.height), Vec2(0.78f * bg.width, 0.91f * bg.height)};
    const Vec2 otherScores[] = {Vec2(0.6f * m_WinSize.width, 0.76f * m_WinSize.height),
                                Vec2(0.87f * m_WinSize.width, 0.76f * m_WinSize.height)};
    size_t others = 0;
    for (uint16_t chair = 0; chair < VIEW_SEATS; ++chair) {
        const uint16_t seat = own_player::viewSeatOf(chair);
        if (!isViewSeat(seat)) {
            engine::log("GameEndView: chair %d has no seat at this table", chair);
            continue;
        }
        const std::string score = scoreSize(m_End.lGameScore[chair]);
        // Two numberings meet here: the message's scores go by chair, the user data by view seat.
        // A chair without a seat has to be skipped before its seat is used as an index.
        const tagUserData& user = m_pSceneData->EndUserData[seat];
        if (seat == m_pSceneData->wWinnerView) {
            addChild(showUserView(user, Vec2(0.1f * bg.width, 0.56f * bg.height)));
            if (engine::LabelAtlas* label = digits("", kWinnerStrip)) {
                placed(label, kCentre, Vec2(0.137f * m_WinSize.width, 0.36f * m_WinSize.height));
                addChild(label, 0, kWinnerScoreTag);
            }
            m_strScoreText = "+" + score;
            // Commas and the plus sign stay, so both strings have the same length and one index
            // serves both: "+1,250" starts as "+0,000".
            m_strDisplayText = m_strScoreText;
            for (char& c : m_strDisplayText)
                if (c != ',' && c != '+') c = '0';
            scheduleOnce(&GameEndView::showAnimate, kRollDelay);
            continue;
        }
        // The two arrays of places are filled in chair order; this test keeps a third player from
        // indexing past them.
        if (others == std::size(otherFaces)) {
            engine::log("GameEndView: chair %d is a third player besides the winner", chair);
            continue;
        }
        addChild(showUserView(user, otherFaces[others]));
        if (engine::LabelAtlas* label = digits("-" + score, kOtherStrip))
            addChild(placed(label, kCentre, otherScores[others]));
        ++others;
    }
}

engine::Sprite* GameEndView::showUserView(const tagUserData& user, const Vec2& point)
{
    engine::Sprite* face = pictureOrBlank(CGlobalMath::getUserFace(user.wFaceID, user.cbGender));
    face->setPosition(point);
    const engine::Size size = face->getContentSize();
    const float fw = size.width;
    // Everything hangs on the face and is placed in its coordinates, so moving the face moves the
    // whole block. A label that could not be made is skipped.
    auto add = [face](engine::Node* node, const Vec2& anchor, const Vec2& place) {
        if (node) face->addChild(placed(node, anchor, place));
    };
    // Centred on the face, the frame ends at (fw + its width) / 2. A face 60 wide in a frame of 80
    // gives 70, and 4 more start the lines at 74; a frame of 50 gives 59, so the face's own 60 is
    // used.
    engine::Sprite* frame = pictureOrBlank("touxiangkuang.png");
    add(frame, kCentre, Vec2(fw / 2, size.height / 2));
    add(pictureOrBlank("userinfo_level" + std::to_string(levelOfGold(user.lGold)) + ".png"), kCentre, Vec2(fw / 2, 0));
    // The lines start at the face's right edge, or past the frame where it reaches further.
    const float lines = std::max(fw, (fw + frame->getContentSize().width) / 2 + kLinesPastFrame);
    add(table_picture::label(fieldText(user.szName), kTextSize, kWhite), kLowerLeft, Vec2(lines, 40));
    engine::Sprite* coin = pictureOrBlank("jinbi.png");
    coin->setScale(kCoinScale);
    add(coin, kLowerLeft, Vec2(lines, 20));
    add(table_picture::label(std::to_string(user.lGold), kTextSize, kWhite), kLowerLeft, Vec2(lines + 20, 21));
    add(table_picture::label(fieldText(user.szTableText), kTextSize, kWhite), kLowerLeft, Vec2(lines, 4));
    return face;
}

void GameEndView::showHuxiCard()
{
    const tagHuCardInfo& hand = m_pSceneData->HuCardInfo;
    const engine::Size bg = m_pBackground->getContentSize();
    // Kept in a member because showTunNumber() later adds up the same weaves.
    m_nShownWeaves = std::min<int>(hand.weaveCount, MAX_WEAVES);
    if (hand.weaveCount > MAX_WEAVES)
        engine::log("GameEndView: %d weaves, of which %d are shown", hand.weaveCount, m_nShownWeaves);
    const float left = 0.45f * bg.width;
    for (int i = 0; i < m_nShownWeaves; ++i) {
        const tagWeaveItem& weave = hand.weaves[i];
        onBackground(weaveKindPicture(weave.weaveKind), Vec2(left + 3 + 40 * i, 0.65f * bg.height), 10);
        if (engine::LabelTTF* huXi =
                table_picture::label(std::to_string(m_pSceneData->nWeaveHuXi[i]), kHuXiTextSize, kWhite)) {
            huXi->setScale(kHuXiScale);
            onBackground(huXi, Vec2(left + 40 * i, 0.34f * bg.height), 10);
        }
        const std::vector<uint8_t> cards = weaveCards(weave);
        if (cards.size() != std::min<size_t>(weave.cardCount, std::size(weave.cardList)) || weave.cardCount > 4)
            engine::log("GameEndView: weave %d holds %d cards, of which %d are shown", i, weave.cardCount,
                        static_cast<int>(cards.size()));
        // Cards go up in steps of 26 while their z order falls from 100, so where two overlap the
        // lower one lies on top.
        for (size_t j = 0; j < cards.size(); ++j)
            onBackground(table_picture::tableCard(cards[j]), Vec2(left + 40 * i, 0.41f * bg.height + 26 * j),
                         100 - static_cast<int>(j));
    }
    // The pair takes the column after the last weave, at left + 200 for five weaves. With more
    // than six weaves it is not drawn.
    if (hand.eyeCard == 0 || m_nShownWeaves > 6) return;
    if (!isValidCard(hand.eyeCard)) {
        engine::log("GameEndView: the eye %d is not a card", hand.eyeCard);
        return;
    }
    for (int k = 0; k < 2; ++k)
        onBackground(table_picture::tableCard(hand.eyeCard),
                     Vec2(left + 40 * m_nShownWeaves, 0.41f * bg.height + 26 * k), 100 + k);
}

// --- the timed presentation ------------------------------------------------------------

void GameEndView::showLater(engine::Node* node, float delay)
{
    // The delay counts from this call, so a method can lay out its whole timetable at once in
    // multiples of kStepSeconds. A null node, as from a label that could not be made, is ignored.
    if (!node) return;
    node->setVisible(false);
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::Show::create()));
}

bool GameEndView::isPromotion() const { return g_GlobalUnits.m_nLevelNoticeKind == kLevelPromotion; }

bool GameEndView::hasNoRoomLevel() const
{
    const tagGlobalUserData* player = g_GlobalUnits.getGolbalUserData();
    return levelOfGold(player ? player->lGold : 0) == 0;
}

void GameEndView::actionOut()
{
    setScale(0);
    showHuType();
    runAction(engine::ScaleTo::create(kEntrySeconds, 1));
    if (isPromotion()) scheduleOnce(&GameEndView::delayShowLevelChange, kLevelChangeDelay);
}

void GameEndView::delayShowLevelChange(float)
{
    if (!m_pOwner) return;
    m_pOwner->setsourceScene(0);
    LevelChange* levelChange = m_pOwner->getLevelChangeView();
    if (!levelChange) return;
    LevelChange::m_fromView = 0;
    levelChange->ShowChangeLevel();
    // Comes last, so the back key is not switched over when there is no level view to show.
    m_pOwner->setBackKeyMode(kBackKeyLevelChange);
}

// Fan k stands 40 * k below the first and appears k steps later. With two fans they come at steps
// 0 and 1, the total line at step 2 and showTunNumber() at step 3.
void GameEndView::showHuType()
{
    const engine::Size bg = m_pBackground->getContentSize();
    const float x1 = std::floor(0.32f * bg.width);
    const float x2 = std::floor(0.37f * bg.width);
    const float y0 = 0.63f * bg.height;
    int k = 0;
    const tagHuCardInfo empty{};
    for (const WinKind& kind : winKinds(m_End.wHuFlags, m_pSceneData ? m_pSceneData->HuCardInfo : empty)) {
        const float y = y0 - 40 * k;
        engine::LabelTTF* text = table_picture::label(table_picture::text(kind.textKey), kFanTextSize, kFanColour);
        engine::LabelTTF* times = table_picture::label("x" + std::to_string(kind.multiplier), kFanTextSize, kFanColour);
        if (text) showLater(onBackground(text, Vec2(x1, y)), kStepSeconds * k);
        if (times) showLater(onBackground(anchored(times, kLeftMiddle), Vec2(x2, y)), kStepSeconds * k);
        // The sum starts from the 0 set in init() and is not reset here, so this method must run
        // once per view for winNumber() to hold.
        m_nTotalMultiplier += kind.multiplier;
        ++k;
    }
    showLater(onBackground("zongfanshu.png", Vec2(x1, y0 - 40 * k)), kStepSeconds * k);
    if (engine::LabelAtlas* fan = digits(std::to_string(m_End.wFanCount), kNumberStrip))
        showLater(onBackground(fan, Vec2(x2, y0 - 40 * k - 10)), kStepSeconds * k);
    scheduleOnce(&GameEndView::showTunNumber, kStepSeconds * (k + 1));
}

// With no fan listed the factor is still 1: a count of 6 stays 6, and with a total of 8 it becomes
// 48. The total is complete once showHuType() has run.
int GameEndView::winNumber() const { return m_End.wTunCount * std::max(1, m_nTotalMultiplier); }

void GameEndView::showTunNumber(float)
{
    const engine::Size bg = m_pBackground->getContentSize();
    const float xp = std::floor(0.82f * bg.width);
    const float xn = std::floor(0.86f * bg.width);
    const float y1 = 0.6f * bg.height;
    auto line = [&](const std::string& caption, const Vec2& captionAt, const std::string& number, float delay) {
        showLater(onBackground(caption, captionAt), delay);
        engine::LabelAtlas* label = digits(number, kNumberStrip);
        if (label) showLater(onBackground(label, Vec2(xn, captionAt.y - 10)), delay);
        return label;
    };
    int huXi = 0;
    // Adds up just the weaves on display, so the total agrees with the numbers shown in their
    // columns.
    for (int w = 0; m_pSceneData && w < m_nShownWeaves; ++w) huXi += m_pSceneData->nWeaveHuXi[w];
    line("huxi.png", Vec2(xp, y1), std::to_string(huXi), 0);
    // r is both the next row and the next step. Normally the count comes at step 1, the cell score
    // at 2, the win number at 3 and showExpensive() at 4; the self-drawn line takes step 1 for
    // itself and moves each of them one step later.
    int r = 1;
    if (m_End.wHuFlags & kSelfDrawnFlag) {
        engine::LabelAtlas* plusOne = line("zimo2.png", Vec2(xp, y1 - 40), "+1", kStepSeconds);
        const float width = plusOne ? plusOne->getContentSize().width : 0;
        showLater(onBackground("tun.png", Vec2(xn + width + 15, y1 - 40)), kStepSeconds);
        r = 2;
    }
    line("tunshu.png", Vec2(xp, y1 - 40 * r), std::to_string(m_End.wTunCount), kStepSeconds * r);
    line("beilv.png", Vec2(xp, 0.3f * bg.height), std::to_string(m_pSceneData ? m_pSceneData->nCellScore : 0),
         kStepSeconds * (r + 1));
    const float last = kStepSeconds * (r + 2);
    showLater(onBackground("acount_tunshulabel.png", Vec2(xp, 0.23f * bg.height)), last);
    if (engine::LabelAtlas* number = digits(std::to_string(winNumber()), kWinNumberStrip)) {
        onBackground(anchored(number, kLeftMiddle), Vec2(xn + 20, 0.23f * bg.height));
        number->setScale(kWinNumberScale);
        number->setVisible(false);
        number->runAction(engine::Sequence::create(engine::DelayTime::create(last), engine::Show::create(),
                                                   engine::ScaleTo::create(kEntrySeconds, 1)));
    }
    scheduleOnce(&GameEndView::showExpensive, kStepSeconds * (r + 3));
}

void GameEndView::showExpensive(float)
{
    m_pCountdownLabel = table_picture::label(std::to_string(m_nCountdown), kCountdownTextSize, kCountdownColour);
    if (m_pCountdownLabel) {
        m_pCountdownLabel->setPosition(0.5f * m_WinSize.width + 110, 0.09f * m_WinSize.height);
        addChild(m_pCountdownLabel);
    }
    // Started at the end of the chain, so the countdown's seconds are not used up while the
    // results are still appearing.
    schedule(&GameEndView::TimerReduce, 1);
    const std::string charge = formatText(table_picture::text(kChargeKey), {std::to_string(m_End.lExpense / 3)});
    m_pChargeLabel = table_picture::label(charge, kChargeTextSize, kChargeColour);
    if (m_pChargeLabel) {
        // Centred at nine tenths of the width, unless a long fee would run off the edge.
        const float halfWidth = m_pChargeLabel->getContentSize().width / 2;
        // In a window 960 wide a label of 100 is centred at 864. One of 240 would pass the edge
        // there, so it goes to 960 - 8 - 120 = 832.
        m_pChargeLabel->setPosition(std::min(0.9f * m_WinSize.width, m_WinSize.width - kEdgeMargin - halfWidth), 15);
        addChild(m_pChargeLabel);
    }
}

void GameEndView::TimerReduce(float)
{
    // The 0 stays up for one more tick before the view moves on: from 2, the ticks show 1, then 0,
    // and the third one leaves.
    if (m_nCountdown > 0) {
        --m_nCountdown;
        if (m_pCountdownLabel) m_pCountdownLabel->setString(std::to_string(m_nCountdown));
        return;
    }
    unschedule(&GameEndView::TimerReduce);
    if (m_pOwner) m_pOwner->setsourceScene(1);
    if (g_GlobalUnits.m_nLevelNoticeKind == kLevelDemotion || hasNoRoomLevel()) {
        goToHall(1);
        return;
    }
    if (isPromotion() && m_pOwner)
        if (LevelChange* levelChange = m_pOwner->getLevelChangeView()) levelChange->setVisible(false);
    goToHall(0);
}

void GameEndView::onceMore(engine::Ref*)
{
    // A running countdown is stopped first, or it could still send the player to the hall after
    // the button was pressed.
    unschedule(&GameEndView::TimerReduce);
    // A promotion is enough by itself; otherwise there must be no demotion notice and the player's
    // gold must give a level above 0.
    const bool mayPlayOn = isPromotion() || (g_GlobalUnits.m_nLevelNoticeKind != kLevelDemotion && !hasNoRoomLevel());
    if (!mayPlayOn) {
        goToHall(1);
        return;
    }
    if (m_pOwner) m_pOwner->ResetScence();
}

void GameEndView::goToHall(int fromSource)
{
    if (m_pOwner) m_pOwner->goToHall(fromSource);
}

// --- the winner's score ----------------------------------------------------------------

void GameEndView::showAnimate(float) { schedule(&GameEndView::showScoreAnimation, kRollTick); }

void GameEndView::stopRoll()
{
    unschedule(&GameEndView::showScoreAnimation);
    m_nRollPosition = 0;
    m_nRollValue = 0;
}

// Settles the score from right to left. Each digit takes eleven ticks: ten show 0 to 9 and the
// next puts in the true one. A comma takes one tick without a change, and the plus sign ends the
// roll, so "+1,250" takes 4 * 11 + 1 + 1 = 46 ticks.
void GameEndView::showScoreAnimation(float)
{
    const size_t length = m_strScoreText.size();
    // Also covers an empty text, for which length - 1 below would wrap round.
    if (m_nRollPosition >= length) return stopRoll();
    const size_t i = length - 1 - m_nRollPosition;
    const char shown = m_strScoreText[i];
    if (shown == ',') {
        ++m_nRollPosition;
        m_nRollValue = 0;
        return;
    }
    if (shown == '+') return stopRoll();
    if (m_nRollValue > 9) {
        m_strDisplayText[i] = shown;
        ++m_nRollPosition;
        m_nRollValue = 0;
    } else {
        m_strDisplayText[i] = kScoreDigits[m_nRollValue++];
    }
    // The cast relies on kWinnerScoreTag being given to a LabelAtlas alone. If that label could
    // not be made, the roll still runs to its end without showing.
    if (auto* label = static_cast<engine::LabelAtlas*>(getChildByTag(kWinnerScoreTag)))
        label->setString(m_strDisplayText);
}
