/*
 * Builds a panel over a dimmed lobby with one row for binding a phone and one for playing, and
 * reacts to their buttons. Both report to FreeWardMenuSelect, which tells them apart by tag, then
 * either asks the lobby for a game or puts a binding dialog on the panel. Whenever a popup opens
 * or closes here, the lobby is told which one is now in front, because its back key acts on that
 * marker. The panel finds the lobby through its parents and skips those steps when there is none.
 */
#include "ui/FreeReward.h"

#include <string>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/LobbyPopupHost.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "foundation/TextFormat.h"
#include "msgDispatch/MsgDispatch.h"
#include "ui/BindingPhone.h"
#include "ui/Widgets.h"

namespace {

constexpr float kLineSize = 18;

// Null when the panel is not under a lobby, so callers test the result.
LobbyPopupHost* lobbyOf(const engine::Node* panel) { return LobbyPopupHost::of(panel); }

// Level 0 means the gold reaches no room. A missing player record or dispatcher gives the same
// answer, so the play button then treats the player as bankrupt.
bool hasRoomLevel()
{
    const tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData();
    MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch();
    return record && dispatch && dispatch->getLevelbyScore(record->lGold) > 0;
}

}  // namespace

// A panel that fails to build is deleted here, as nothing else holds it yet. A finished one is
// autoreleased, so the caller has to add it to a parent or retain it before the frame ends.
FreeReward* FreeReward::createFreeReward()
{
    auto* panel = new FreeReward();
    if (!panel->initFreeReward()) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool FreeReward::initFreeReward()
{
    if (!engine::Layer::init()) return false;
    const engine::Size window = engine::Director::instance().getWinSize();
    auto* shade = engine::LayerColor::create(engine::Color4B(66, 66, 66, 100), window.width, window.height);
    m_pFrame = ui::pictureNamed("dikuang.png");
    engine::Sprite* chest = ui::pictureNamed("baoxiang.png");  // measured only: the pictures stand beside it
    if (!shade || !m_pFrame || !chest) return false;
    addChild(shade);
    m_pFrame->setPosition(window.width * 0.5f, window.height * 0.5f);
    addChild(m_pFrame);

    const engine::Size frame = m_pFrame->getContentSize();
    const float beside = chest->getContentSize().width;
    // With a frame 400 high the phone row lies at 360 - 65 = 295 and the subsidy row 66 lower, at
    // 229. The text lines use 68 and 131 + 3 for the same rows, which puts their lower edges 3
    // below the row's line.
    const float phoneRow = frame.height * 0.9f - 65;
    const float subsidyRow = frame.height * 0.9f - 131;
    auto select = [this](engine::Ref* sender) { FreeWardMenuSelect(sender); };
    engine::MenuItemSprite* play = ui::buttonNamed("quwanyouxi1.png", "quwanyouxi2.png", select);
    engine::MenuItemSprite* bind = ui::buttonNamed("qubangshouji1.png", "qubangshouji2.png", select);
    engine::MenuItemSprite* close =
        ui::buttonNamed("cha1.png", "cha2.png", [this](engine::Ref* sender) { closeFreeReward(sender); });
    // The reward is read once, so an open panel keeps the figure it was built with.
    engine::LabelTTF* bindLine =
        ui::labelWithText(formatText(ui::text("t152"), {std::to_string(g_GlobalUnits.m_dwFreeRewardValue)}), kLineSize,
                          ui::kPanelTextColour);
    engine::LabelTTF* playLine = ui::labelWithText(ui::text("t153"), kLineSize, ui::kPanelTextColour);
    if (!play || !bind || !close || !bindLine || !playLine) return false;
    play->setTag(kPlayButton);
    play->setPosition(frame.width * 0.9f - 10, subsidyRow);
    bind->setTag(kBindButton);
    bind->setPosition(frame.width * 0.9f - 10, phoneRow);
    close->setPosition(frame.width * 0.958f, frame.height * 0.915f);
    m_pMenu = engine::Menu::create({play, bind, close});
    if (!m_pMenu) return false;
    // At the frame's origin, so the button positions above are in the frame's coordinates.
    m_pMenu->setPosition(0, 0);
    m_pFrame->addChild(m_pMenu, 1);

    if (!addOnFrame(ui::pictureNamed("biaoti.png"), frame.width * 0.14f, frame.height * 0.947f, 2) ||
        !addOnFrame(ui::pictureNamed("shouji.png"), beside + 25, phoneRow, 1) ||
        !addOnFrame(ui::pictureNamed("buzhu.png"), beside + 20, subsidyRow, 1))
        return false;
    // Anchored at the lower left, so both lines start at the same x however long their texts are.
    for (engine::LabelTTF* line : {bindLine, playLine}) line->setAnchorPoint(engine::Vec2(0, 0));
    addOnFrame(bindLine, frame.width * 0.24f, frame.height * 0.9f - 68, 1);
    addOnFrame(playLine, frame.width * 0.24f, frame.height * 0.9f - 134, 1);

    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    return true;
}

// Takes null and answers false, so a picture can be passed straight from its loader. m_pFrame must
// be set before the first call.
bool FreeReward::addOnFrame(engine::Node* node, float x, float y, int depth)
{
    if (!node) return false;
    node->setPosition(x, y);
    m_pFrame->addChild(node, depth);
    return true;
}

void FreeReward::FreeWardMenuSelect(engine::Ref* sender)
{
    switch (static_cast<engine::Node*>(sender)->getTag()) {
        case kPlayButton: {
            // Without a room level the lobby shows the bankruptcy screen over the panel, which
            // its back key then treats as opened from here.
            const bool bankrupt = !hasRoomLevel();
            // The gold is judged before the lobby acts, and the marker is set after it, so this
            // marker replaces one set during the call.
            EnterGame();
            if (LobbyPopupHost* lobby = lobbyOf(this); lobby && bankrupt)
                lobby->setOpenPopup(LobbyPopupHost::kBankruptcyFromFreeReward);
            break;
        }
        case kBindButton: openBinding(); break;
        default: break;
    }
}

void FreeReward::openBinding()
{
    // An earlier dialog carries the marker's tag by now; two under one tag would leave the
    // lobby's back key looking at the old, hidden one.
    removeChildByTag(kBindingMadeTag);
    removeChildByTag(LobbyPopupHost::kPhoneBinding);
    // The earlier dialog is gone by now, so if this fails the panel has no dialog and the lobby's
    // marker stays unchanged.
    BindingPhone* binding = BindingPhone::createBindingDialog();
    if (!binding) return;
    addChild(binding, kBindingDepth, kBindingMadeTag);
    // Retagged once attached, so that the lobby finds the dialog under the same value it is given
    // as the open popup.
    binding->setTag(LobbyPopupHost::kPhoneBinding);
    if (LobbyPopupHost* lobby = lobbyOf(this)) lobby->setOpenPopup(LobbyPopupHost::kPhoneBinding);
    ui::popIn(binding);
}

void FreeReward::closeFreeReward(engine::Ref*)
{
    // Its buttons are done; the panel still holds every touch until it is gone.
    m_pMenu->setEnabled(false);
    ui::popOut(this, [this] { setTouchEnabled(false); });
    // Set at once and not when the animation ends, so the back key no longer counts the panel as
    // open while it shrinks.
    if (LobbyPopupHost* lobby = lobbyOf(this)) lobby->setOpenPopup(LobbyPopupHost::kNoPopup);
}

void FreeReward::EnterGame()
{
    if (LobbyPopupHost* lobby = lobbyOf(this)) lobby->EnterGame();
}

bool FreeReward::onTouchBegan(engine::Touch*) { return true; }
