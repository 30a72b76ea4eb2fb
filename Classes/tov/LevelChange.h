#pragma once
// The level-change screen: how the game answers the player's standing. A player's room level
// follows from his gold (0 when it reaches no room). The screen shows a promotion or a
// demotion after a hand, bankruptcy when the player wants to play without a room level, and
// the daily relief gold once the game server granted it. It offers a quick purchase through
// the host's payment bridge and, when bankrupt, the relief gold.
//
// It lives on the table view (built with the table, hidden, shown after a hand) or over the
// lobby. Over the lobby it keeps the lobby's open-popup marker in step; the lobby is found
// among its ancestors, however deep the screen lies.
//
// The relief gold: one request at a time, only from the bankruptcy screen; a daily-gold reply
// counts only on the screen that asked for it, once, so several screens can never add the
// same grant twice. A request that goes unanswered may be made again after a while.

#include <cstdint>
#include <functional>

#include "engine/Layer.h"

namespace engine {
class LabelTTF;
class Sprite;
}  // namespace engine

class LevelChange : public engine::Layer {
public:
    // What the screen shows.
    enum enTargetType : int {
        TARGET_DEMOTION = 1,
        TARGET_PROMOTION = 2,
        TARGET_BANKRUPTCY = 3,
        TARGET_RELIEF_GRANTED = 4,
    };
    // The payment bridge's kind of a purchase from the screen.
    enum PayKind : int { kNoPurchase = 0, kDemotionPurchase = 1, kBankruptcyPurchase = 3 };
    struct tagRechargeItem {
        std::int32_t nPrice = 0;
        std::int32_t nPriceTimesTen = 0;
        std::int32_t nReserved = 0;
    };

    static constexpr int kTouchPriority = -1800;
    static constexpr int kButtonPriority = -2000;
    static constexpr int kMaxRechargeLevel = 2;
    // m_fromView once the lobby's back key asked the screen for the relief gold.
    static constexpr std::intptr_t kFromBackKey = 2;
    // How long an asked-for relief gold may stay unanswered before it may be asked again.
    static constexpr float kReliefAnswerSeconds = 10;

    // Cleared by every creator before it shows the screen; kFromBackKey once the lobby's back
    // key asked for the relief gold, so that leaving tells the lobby so.
    static std::intptr_t m_fromView;

    static LevelChange* create();
    bool init() override;

    // The last hand at the table ended without a winner (the table view sets it).
    virtual bool getHuangOver() const { return m_bHuangOver; }
    virtual void setHuangOver(bool huangOver) { m_bHuangOver = huangOver; }
    // What closing a promotion after a drawn hand runs: the table view's next hand.
    void setResetTable(std::function<void()> resetTable) { m_resetTable = std::move(resetTable); }

    void GetChargeInfo(tagRechargeItem& item);
    // Shows what the player's standing calls for; stays hidden when it calls for nothing.
    void ShowChangeLevel();
    void initTarget(int target);

    void OpenChargeBox(engine::Ref* sender);
    void SendDayGlodGet(engine::Ref* sender);
    void closeMe(engine::Ref* sender);
    void closeMeFromPool(engine::Ref* sender);
    // "MSG_UI_DAY_GLOD_GET".
    void NotifyGetGlod(engine::Ref* reply);

    int target() const { return m_nTarget; }
    int payKind() const { return m_nPayKind; }
    bool isAskingForRelief() const { return m_bAskingForRelief; }
    engine::Sprite* frame() const { return m_pFrame; }

    // Touch handling follows visibility.
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;
    bool onTouchBegan(engine::Touch* touch) override;

protected:
    LevelChange() = default;

private:
    void addTextLines(const char* firstKey, const std::string& second);
    void addLevelPictures();
    void addButtons(void (LevelChange::*ok)(engine::Ref*), void (LevelChange::*close)(engine::Ref*));
    void showFrame(const char* picture);
    void reliefUnanswered(float dt);
    void stopAskingForRelief();
    // Tells the lobby, when the screen lies over it, that it closed.
    void closedOverLobby();

    bool m_bHuangOver = false;
    int m_nRechargeLevel = 0;
    tagRechargeItem m_RechargeItem;
    engine::Sprite* m_pFrame = nullptr;
    engine::Size m_FrameSize;
    engine::LabelTTF* m_pFirstLabel = nullptr;
    engine::LabelTTF* m_pSecondLabel = nullptr;
    int m_nPayKind = kNoPurchase;

    int m_nTarget = 0;
    bool m_bAskingForRelief = false;
    int m_nReliefCount = 0;
    std::function<void()> m_resetTable;
};
