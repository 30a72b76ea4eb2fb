#pragma once
// The face picture of a seat panel, carrying the rest of the panel as its children: the frame
// behind the face, the name, the gold with its coin, a third line (the local player's coupons,
// another player's table text), and the level badge, a bar that fills from its middle. On the
// local seat the labels run along the bottom of the screen and a coupon button opens a short
// introduction of coupons.
//
// The level sweep fills the badge in two seconds and runs two sparkles from its middle to its
// ends; each sparkle removes itself once it has died out.
//
// Children are placed in the face picture's own coordinates (origin at its lower left).

#include <cstdint>
#include <string>

#include "engine/Sprite.h"

namespace engine {
class LabelTTF;
class Menu;
class ProgressTimer;
}  // namespace engine

class TOVUserInfoFromSprite : public engine::Sprite {
public:
    static constexpr int kLevels = 8;
    static constexpr int kIntroductionTag = 100;
    static constexpr float kIntroductionSeconds = 2.5f;
    static constexpr float kSweepSeconds = 2;
    // Another player's name longer than this is shown as its first bytes and "...".
    static constexpr std::size_t kLongestName = 12;

    // The face `picture` placed at `point` for view seat `seat`; null when it cannot be made.
    static TOVUserInfoFromSprite* TOVUserInfoFromSpriteWith(int seat, const engine::Vec2& point,
                                                            const std::string& picture);
    bool initTOVUserInfoFromSprite(const engine::Vec2& point);

    void setUserInfo(const std::string& name, int32_t gold, const std::string& thirdLine, int level, int seat);
    void setLabelPos(int seat);
    void setLabelColor(const engine::Color3B& name, const engine::Color3B& gold, const engine::Color3B& thirdLine);
    void runLevelLabelAction();
    void showJQIntroduction(engine::Ref* sender);
    void closeJQIntroduction(float elapsed);

    int seat() const { return m_cbSeat; }
    int level() const { return m_nLevel; }
    int32_t gold() const { return m_lGold; }
    const std::string& shownName() const { return m_strName; }
    const std::string& thirdLine() const { return m_strThirdLine; }
    engine::LabelTTF* nameLabel() const { return m_pNameLabel; }
    engine::LabelTTF* goldLabel() const { return m_pGoldLabel; }
    engine::LabelTTF* thirdLineLabel() const { return m_pThirdLineLabel; }
    engine::Sprite* levelPicture() const { return m_pLevelPicture; }
    engine::ProgressTimer* levelBar() const { return m_pLevelBar; }
    engine::Sprite* coin() const { return m_pCoin; }
    engine::Menu* couponMenu() const { return m_pCouponMenu; }

protected:
    TOVUserInfoFromSprite() = default;

private:
    void addSparkle(float endX);

    std::string m_strName;
    std::string m_strThirdLine;
    int32_t m_lGold = 0;
    int m_nLevel = 0;
    engine::Size m_Size;
    engine::LabelTTF* m_pNameLabel = nullptr;
    engine::LabelTTF* m_pGoldLabel = nullptr;
    engine::LabelTTF* m_pThirdLineLabel = nullptr;
    engine::Sprite* m_pLevelPicture = nullptr;
    engine::ProgressTimer* m_pLevelBar = nullptr;
    int m_cbSeat = 0;
    engine::Sprite* m_pCoin = nullptr;
    engine::Menu* m_pCouponMenu = nullptr;
};
