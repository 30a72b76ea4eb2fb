#pragma once
// A wei weave on the table: three cards face down, the sprite itself the bottom one and two
// more standing 22 and 44 points higher behind it. The local player owns his wei and may
// touch one to see its cards for a second; another player's wei stays hidden and the touch
// goes on to whatever lies below.
//
// The peek's end is an action of the sprite, so a weave redrawn (and this sprite removed)
// during the peek leaves nothing behind that could touch it afterwards.

#include <cstdint>

#include "engine/Sprite.h"
#include "engine/TouchDispatcher.h"

class WeiCardSprite : public engine::Sprite, public engine::TouchHandler {
public:
    static constexpr float kCardStep = 22;
    static constexpr float kPeekSeconds = 1;
    static constexpr int kTouchPriority = -1;

    // A wei of `card` owned by view seat `seat`; null when the pictures are not loaded.
    static WeiCardSprite* WeiCardSpriteWith(uint8_t card, int seat);
    bool initWeiPaiCard(uint8_t card, int seat);

    uint8_t card() const { return m_cbCard; }
    int seat() const { return m_nSeat; }
    engine::Sprite* secondCard() const { return m_pSecondCard; }
    engine::Sprite* thirdCard() const { return m_pThirdCard; }
    bool isShowingFaces() const { return m_bShowingFaces; }

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch) override;
    // The three cards face down again.
    void weiCardRcoverBack();

protected:
    WeiCardSprite() = default;

private:
    engine::Sprite* addStandingCard(float height, int zOrder);
    void showOnAllCards(const char* frameName);
    // The touch area in the parent's space: from one card height below the bottom card to two
    // card heights above its bottom edge.
    engine::Rect touchBox() const;

    uint8_t m_cbCard = 0;
    engine::Sprite* m_pSecondCard = nullptr;
    engine::Sprite* m_pThirdCard = nullptr;
    int m_nSeat = 0;
    bool m_bShowingFaces = false;
};
