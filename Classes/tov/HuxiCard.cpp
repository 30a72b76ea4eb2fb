/*
 * Draws one seat's weaves as columns of small card sprites. setHuxiData copies the weaves into the
 * node and calls showHuxiCard, which puts the taken card of each chi in its place and passes every
 * weave on to drawWeave. A wei becomes a single WeiCardSprite, while other weaves get one sprite
 * per card, face down for the lowest ones where the kind asks for it.
 */
#include "tov/HuxiCard.h"

#include <algorithm>
#include <utility>

#include "engine/Sprite.h"
#include "tov/TablePictures.h"
#include "tov/WeiCardSprite.h"

namespace {

// A chi in either of its two kinds: the card it took from the table stands on top.
constexpr uint8_t kChiKinds[] = {WEAVE_CHI, 0x18};

bool isChi(const tagWeaveItem& weave)
{
    return std::find(std::begin(kChiKinds), std::end(kChiKinds), weave.weaveKind) != std::end(kChiKinds);
}

// Cards a weave shows face down, from its bottom card up.
int hiddenCards(const tagWeaveItem& weave)
{
    if (weave.weaveKind == WEAVE_TI) return 3;
    if (weave.weaveKind == WEAVE_CHOUWEI) return 2;
    return 0;
}

// Null when there is no sprite for the picture; the caller has to check.
engine::Sprite* tableCard(const std::string& picture, const engine::Vec2& position)
{
    engine::Sprite* card = table_picture::sprite(picture);
    if (card) card->setPosition(position);
    return card;
}

}  // namespace

HuxiCard* HuxiCard::create() { return finishCreate(new HuxiCard()); }

bool HuxiCard::init() { return Node::init(); }

void HuxiCard::setHuxiData(int huXi, int weaveCount, const tagWeaveItem* weaves, const engine::Vec2& origin,
                           uint16_t seat)
{
    m_nHuXi = huXi;
    // Null weaves count as none, which also makes the copy below an empty range.
    m_nWeaveCount = weaves ? std::clamp(weaveCount, 0, static_cast<int>(TABLE_WEAVES)) : 0;
    std::fill(std::begin(m_WeaveItemArray), std::end(m_WeaveItemArray), tagWeaveItem{});
    std::copy(weaves, weaves + m_nWeaveCount, m_WeaveItemArray);
    m_Origin = origin;
    m_wViewSeat = isViewSeat(seat) ? seat : VIEW_SEAT_ME;
    showHuxiCard();
}

float HuxiCard::weaveX(int index) const
{
    // The right seat's row runs leftwards: with the origin at x 400, weave 2 stands at 400 - 44 +
    // 6 = 362, for other seats at 444.
    if (m_wViewSeat == VIEW_SEAT_RIGHT) return m_Origin.x - kWeavePitch * index + 6;
    return m_Origin.x + kWeavePitch * index;
}

void HuxiCard::showHuxiCard()
{
    if (m_nWeaveCount <= 0) return;
    removeAllChildren();
    for (int k = 0; k < m_nWeaveCount; ++k) {
        tagWeaveItem& weave = m_WeaveItemArray[k];
        weave.cardCount = std::min<uint8_t>(weave.cardCount, 4);
        if (isChi(weave) && weave.cardCount >= 3) {
            uint8_t* taken = std::find(weave.cardList, weave.cardList + weave.cardCount, weave.centerCard);
            // Slot 2 is the top of a chi: 3, 4, 5 with 3 taken becomes 5, 4, 3. The kept weave
            // itself is reordered, so weave() returns the new order, and drawWeave relies on it
            // for dimming.
            if (taken != weave.cardList + weave.cardCount) std::swap(*taken, weave.cardList[2]);
        }
        drawWeave(weave, weaveX(k));
    }
}

void HuxiCard::drawWeave(const tagWeaveItem& weave, float x)
{
    if (weave.weaveKind == WEAVE_WEI) {
        drawWeiWeave(weave.cardList[0], x);
        return;
    }
    const int hidden = hiddenCards(weave);
    // Cards below `hidden` show their back, so a ti of four shows only its top card.
    for (int j = 0; j < weave.cardCount; ++j) {
        const uint8_t card = weave.cardList[j];
        engine::Sprite* sprite = tableCard(j < hidden ? table_picture::kTableCardBack : table_picture::tableCard(card),
                                           {x, m_Origin.y + kWeavePitch * j});
        // Positions depend on j, so a missing picture leaves a gap and the other cards stay in
        // place.
        if (!sprite) continue;
        if (isChi(weave) && j == 2 && card == weave.centerCard) sprite->setOpacity(kDimmed);
        // The falling z-order draws each card under the one below it in the column.
        addChild(sprite, -j);
    }
}

void HuxiCard::drawWeiWeave(uint8_t card, float x)
{
    WeiCardSprite* wei = WeiCardSprite::WeiCardSpriteWith(card, m_wViewSeat);
    if (!wei) return;
    wei->setPosition(x, m_Origin.y);
    addChild(wei);
}
