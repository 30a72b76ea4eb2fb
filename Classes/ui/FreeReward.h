#pragma once
// The free-reward panel of the lobby's reward button: two ways to earn rewards, playing games
// (relief gold for a player without a room level) and binding a phone number, whose dialog it
// holds as a child.
//
// Playing goes through the lobby, which either starts a game or, when the player's gold
// reaches no room, shows the bankruptcy screen over the panel.
//
// Modal: its own handler claims and swallows every touch; its menus, registered after it at
// the same priority, are asked first.

#include "engine/Layer.h"

namespace engine {
class Menu;
class Sprite;
}  // namespace engine

class FreeReward : public engine::Layer {
public:
    static constexpr int kTouchPriority = -128;
    enum Button : int { kPlayButton = 1, kBindButton = 2 };
    // The phone-binding dialog is made under this tag, then carries the lobby's marker as its tag.
    static constexpr int kBindingMadeTag = 1001;
    static constexpr int kBindingDepth = 2;

    static FreeReward* createFreeReward();
    bool initFreeReward();

    void FreeWardMenuSelect(engine::Ref* sender);
    void closeFreeReward(engine::Ref* sender);
    // Through the lobby: a table, or the bankruptcy screen.
    void EnterGame();

    engine::Sprite* frame() const { return m_pFrame; }

    bool onTouchBegan(engine::Touch* touch) override;

protected:
    FreeReward() = default;

private:
    bool addOnFrame(engine::Node* node, float x, float y, int depth);
    void openBinding();

    engine::Sprite* m_pFrame = nullptr;
    engine::Menu* m_pMenu = nullptr;
};
