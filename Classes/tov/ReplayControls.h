#pragma once
// The controls over a replayed hand's table: restart, step one action, play or pause, the
// speed (x0.5 to x4) and leaving, with the time played and the speed shown beside them. Every
// frame moves the replay on by the frame's time.
//
// openReplay puts a recorded hand on screen: the first replay table replaces the running scene,
// each restart replaces it with a new one; leaving (the exit button, the table's back key or
// its settlement) empties the room of the recorded players and runs `exit`.

#include <functional>
#include <memory>

#include "engine/Layer.h"
#include "tov/ReplayFile.h"

namespace engine {
class LabelTTF;
class MenuItemSprite;
class Sprite;
}  // namespace engine
class ReplayPlayer;
class SceneControl;

class ReplayControls : public engine::Layer {
public:
    // Over everything the table shows, its prompts included.
    static constexpr int kZOrder = 2000;
    static constexpr int kTag = 20230;

    static ReplayControls* create(std::shared_ptr<ReplayPlayer> player);
    // False when the replay table could not be built.
    static bool openReplay(ReplayHand hand, std::function<void()> exit);

    bool init() override;
    void update(float elapsed) override;

    // --- the buttons, and what tests read ---
    void restart();
    void step();
    void playOrPause();
    void nextSpeed();
    void leave();
    ReplayPlayer& player() const { return *m_pPlayer; }
    engine::LabelTTF* statusLabel() const { return m_pStatus; }

protected:
    explicit ReplayControls(std::shared_ptr<ReplayPlayer> player) : m_pPlayer(std::move(player)) {}

private:
    void refresh();

    std::shared_ptr<ReplayPlayer> m_pPlayer;
    engine::MenuItemSprite* m_pPlayButton = nullptr;
    engine::LabelTTF* m_pStatus = nullptr;
    engine::Sprite* m_pStatusPlate = nullptr;
    bool m_bShownPlaying = false;
};
