#pragma once
// The panel of one seat at the table: the face of the player seated there with his name, gold,
// third line and level badge (TOVUserInfoFromSprite). The table's root view fills it and shows
// it when a player sits down and hides it when he leaves. Every ten seconds, shown or not, the
// level badge runs its sweep.

#include <cstdint>
#include <string>

#include "engine/Node.h"

class TOVUserInfoFromSprite;

class UserInfoView : public engine::Node {
public:
    static constexpr float kSweepInterval = 10;
    static constexpr char kDefaultFace[] = "tx_boy0.png";

    // The panel of view seat `seat`, its face at `point`, hidden; null when it cannot be made.
    static UserInfoView* UserInfoViewWith(int seat, const engine::Vec2& point);

    void setUserInfo(const std::string& name, int32_t gold, const std::string& thirdLine, int level, int seat);
    void setLabelColor(const engine::Color3B& name, const engine::Color3B& gold, const engine::Color3B& thirdLine);
    // Shows the named face picture (the fallback picture for an unknown name).
    void setUserFaceID(int seat, const std::string& picture);
    void showUserInfo(int seat, bool shown);
    void showLevelSpriteAction(float elapsed);

    TOVUserInfoFromSprite* face() const { return m_pFace; }
    bool isShown() const;

protected:
    UserInfoView() = default;

private:
    TOVUserInfoFromSprite* m_pFace = nullptr;
};
