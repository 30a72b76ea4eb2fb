/*
 * Puts a recorded hand on screen and steers it from a bar of five buttons. openReplay() gives the
 * player a callback that receives a replay table, sets its way out, lays a new ReplayControls on
 * it and shows it as the scene. From then on update() passes the frame time to the player and
 * refresh() redraws the button and the status line from the player's state. The layer shares
 * ownership of the player and keeps only what it last drew, so controls on a new table pick up
 * where the old ones stopped.
 */
#include "tov/ReplayControls.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "core/EntityMgr.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "entity/RoomFrame.h"
#include "tov/ReplayPlayer.h"
#include "tov/SceneControl.h"
#include "tov/TablePictures.h"

namespace {

const engine::Vec2 kBarCentre(427, 452);
constexpr float kButtonPitch = 92;
const engine::Vec2 kStatusPosition(427, 410);
const engine::Color3B kStatusColour{255, 236, 170};

// Rounds down, so a second is shown only once it has fully passed: 75.9 gives "01:15". From 100
// minutes on the minutes take a third digit.
std::string clockText(double seconds)
{
    const int whole = static_cast<int>(std::floor(seconds));
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
    return text;
}

std::string speedText(float speed)
{
    char text[16];
    std::snprintf(text, sizeof text, speed < 1 ? "x%.1f" : "x%.0f", speed);
    return text;
}

void showOnScreen(SceneControl& table)
{
    // A director with no scene yet has nothing to replace and has to be started with one.
    engine::Director& director = engine::Director::instance();
    if (director.getRunningScene())
        director.replaceScene(&table);
    else
        director.runWithScene(&table);
}

}  // namespace

ReplayControls* ReplayControls::create(std::shared_ptr<ReplayPlayer> player)
{
    return finishCreate(new ReplayControls(std::move(player)));
}

bool ReplayControls::openReplay(ReplayHand hand, std::function<void()> exit)
{
    auto player = std::make_shared<ReplayPlayer>(std::move(hand));
    // The callback is stored in the player itself, so a shared pointer captured there would keep
    // the player alive forever.
    std::weak_ptr<ReplayPlayer> weak = player;
    player->onTable = [weak, exit](SceneControl& table) {
        std::shared_ptr<ReplayPlayer> held = weak.lock();
        if (!held) return;
        table.setReplayExit([exit] {
            // The recorded players belong to the replay alone.
            if (RoomFrame* room = EntityMgr::instance()->getRoomFrame()) room->reset();
            // Runs after the room is emptied, so what `exit` shows next does not find the recorded
            // players.
            if (exit) exit();
        });
        if (ReplayControls* controls = create(held)) table.addChild(controls, kZOrder, kTag);
        showOnScreen(table);
    };
    // The controls on the table keep the player alive from here on.
    return player->restart();
}

bool ReplayControls::init()
{
    if (!Layer::init()) return false;
    if (engine::Sprite* bar = table_picture::sprite("replay_bar.png")) {
        bar->setPosition(kBarCentre);
        addChild(bar);
    }
    // Each button has two pictures, the name with 1 for normal and with 2 for pressed.
    auto button = [this](const char* picture, void (ReplayControls::*press)()) {
        const std::string name = picture;
        return table_picture::button(name + "1.png", name + "2.png", [this, press](engine::Ref*) { (this->*press)(); });
    };
    // The order here is the order on the bar, from left to right.
    engine::MenuItemSprite* items[] = {
        button("replay_restart", &ReplayControls::restart), button("replay_step", &ReplayControls::step),
        m_pPlayButton = button("replay_pause", &ReplayControls::playOrPause),
        button("replay_speed", &ReplayControls::nextSpeed), button("replay_exit", &ReplayControls::leave)};
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(engine::Vec2(0, 0));
    // Five buttons centred on the bar: 427 - 2 * 92 = 243 for the first, 611 for the last. A
    // button that could not be made leaves its place empty and the others do not move.
    const float first = kBarCentre.x - 2 * kButtonPitch;
    for (size_t i = 0; i < std::size(items); ++i) {
        if (!items[i]) continue;
        items[i]->setPosition(engine::Vec2(first + i * kButtonPitch, kBarCentre.y));
        menu->addChild(items[i]);
    }
    addChild(menu, 1);
    // The status line stands on a dark plate of its own, readable over any screen.
    m_pStatusPlate = table_picture::sprite("hint_panel.png");
    if (m_pStatusPlate) {
        m_pStatusPlate->setPosition(kStatusPosition);
        addChild(m_pStatusPlate);
    }
    m_pStatus = table_picture::label("", 16, kStatusColour);
    if (m_pStatus) {
        m_pStatus->setPosition(kStatusPosition);
        addChild(m_pStatus, 1);
    }
    // Matches the pause picture the button was just made with; if the player is paused, refresh()
    // sees the difference and swaps it.
    m_bShownPlaying = true;
    refresh();
    scheduleUpdate();
    return true;
}

void ReplayControls::update(float elapsed)
{
    m_pPlayer->advance(elapsed);
    refresh();
}

void ReplayControls::refresh()
{
    const bool playing = m_pPlayer->isPlaying();
    // Compared with what is shown, because this runs each frame and new sprites are needed only
    // when the state changes.
    if (m_pPlayButton && playing != m_bShownPlaying) {
        const std::string name = playing ? "replay_pause" : "replay_play";
        m_pPlayButton->setNormalImage(table_picture::sprite(name + "1.png"));
        m_pPlayButton->setSelectedImage(table_picture::sprite(name + "2.png"));
        m_bShownPlaying = playing;
    }
    if (!m_pStatus) return;
    std::string text = table_picture::text("t904") + "  " + clockText(m_pPlayer->elapsedSeconds()) + " / " +
        clockText(m_pPlayer->lengthSeconds()) + "  " + speedText(m_pPlayer->speed());
    if (m_pPlayer->atEnd()) text += "  " + table_picture::text("t911");
    m_pStatus->setString(text);
    if (m_pStatusPlate) {
        const engine::Size plate = m_pStatusPlate->getContentSize();
        // The plate follows the text's width with 14 to spare on each side, and its height is
        // fixed at 28.
        m_pStatusPlate->setScaleX((m_pStatus->getContentSize().width + 28) / plate.width);
        m_pStatusPlate->setScaleY(28 / plate.height);
    }
}

void ReplayControls::restart()
{
    // The new table brings controls of its own; this layer goes with the table it lies on.
    m_pPlayer->restart();
}

void ReplayControls::step()
{
    m_pPlayer->stepOneAction();
    refresh();
}

void ReplayControls::playOrPause()
{
    // Played to its end, the hand plays again from the start.
    if (m_pPlayer->atEnd()) {
        // No refresh after this: the restart brings a new table, whose own controls draw the
        // state.
        m_pPlayer->play();
        m_pPlayer->restart();
        return;
    }
    if (m_pPlayer->isPlaying())
        m_pPlayer->pause();
    else
        m_pPlayer->play();
    refresh();
}

void ReplayControls::nextSpeed()
{
    m_pPlayer->nextSpeed();
    refresh();
}

void ReplayControls::leave()
{
    // Goes through the table so that the button leaves by the exit set in openReplay(); without a
    // table it does nothing.
    if (SceneControl* table = m_pPlayer->table()) table->leaveReplay();
}
