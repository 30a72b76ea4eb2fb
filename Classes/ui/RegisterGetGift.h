#pragma once
// The new-player gift over the lobby, right after a registration: a chest to tap (or to open
// with the back key), its shaking and opening, then the gold and coupons the new account starts
// with. Its OK button starts a game.
//
// The chest opens once: a tap or a back key while it shakes does nothing more, and the lobby's
// marker says so from the first moment.
//
// Modal: its own handler claims and swallows every touch; its menus, registered after it at
// the same priority, are asked first.

#include "engine/Layer.h"
#include "ui/LobbyPopups.h"

namespace engine {
class Sprite;
}

enum eRegisterGiftDialogType : int {
    REGISTER_GIFT_CHEST = 0,
    REGISTER_GIFT_REWARD = 1,
};

class RegisterGetGift : public engine::Layer, public LobbyGiftChest {
public:
    static constexpr int kTouchPriority = -128;
    static constexpr int kChestMenuTag = 20140715;
    // The reward dialog takes the chest's place under the lobby at this depth.
    static constexpr int kRewardDepth = 1;

    static RegisterGetGift* DialogBoxWith(int type);
    bool initDialogBox(int type);

    // `sender` is the chest's button, or null when the lobby's back key opens it.
    void openGiftBox(engine::Ref* sender) override;
    void onShowOpenGiftBox();
    void onOpenGiftBoxAnimatieOver();
    // The reward's OK button: the lobby starts a game.
    void openMoreGiftList(engine::Ref* sender);

    int dialogType() const { return m_eDialogType; }
    bool isOpening() const { return m_bOpening; }
    engine::Sprite* chest() const { return m_pChestSprite; }

    bool onTouchBegan(engine::Touch* touch) override;

protected:
    RegisterGetGift() = default;

private:
    bool buildChest();
    bool buildReward();
    bool addPicture(const char* name, float x, float y, int depth = 0);

    engine::Size m_WindowSize;
    int m_eDialogType = REGISTER_GIFT_CHEST;
    engine::Sprite* m_pChestSprite = nullptr;
    bool m_bOpening = false;
};
