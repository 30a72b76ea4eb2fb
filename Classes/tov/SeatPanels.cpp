/*
 * Gives each view seat its panel at a fixed share of the window and turns a player's status into
 * what that panel shows. userStatusEffect sorts the status first: it is ignored, empties the seat
 * or fills it. Filling cuts the record's character fields into strings, looks the gold up as a
 * level and sets texts, colours and face before the panel is shown. Until build has made a seat's
 * panel, a change for it is only logged.
 */
#include "tov/SeatPanels.h"

#include <algorithm>
#include <cstring>

#include "core/EntityMgr.h"
#include "core/ScreenHelpers.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "msgDispatch/MsgDispatch.h"
#include "tov/UserInfoView.h"

namespace {

const engine::Color3B kLabelColour(255, 255, 255);

template <std::size_t N>
std::string fieldText(const char (&field)[N])
{
    // strnlen stops at N, so a field filled to its last character, with no terminator, is not read
    // past its end.
    return std::string(field, strnlen(field, N));
}

// Without a dispatcher the level is 0.
int levelOfGold(int32_t gold)
{
    MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch();
    return dispatch ? dispatch->getLevelbyScore(gold) : 0;
}

}  // namespace

engine::Vec2 SeatPanels::placeOf(uint16_t seat)
{
    // In a window of 800 by 480 the local panel stands at (40, 52.8).
    const engine::Size window = engine::Director::instance().getWinSize();
    switch (seat) {
        case VIEW_SEAT_RIGHT: return engine::Vec2(0.95f * window.width, 0.94f * window.height);
        case VIEW_SEAT_ME: return engine::Vec2(0.05f * window.width, 0.11f * window.height);
        default: return engine::Vec2(0.06f * window.width, 0.94f * window.height);
    }
}

bool SeatPanels::build(engine::Node& table)
{
    for (uint16_t seat = 0; seat < VIEW_SEATS; ++seat) {
        m_pPanels[seat] = UserInfoView::UserInfoViewWith(seat, placeOf(seat));
        if (!m_pPanels[seat]) return false;
        table.addChild(m_pPanels[seat], seat == VIEW_SEAT_ME ? kLocalZOrder : kOtherZOrder);
    }
    return true;
}

void SeatPanels::SetUserState(uint8_t status, uint16_t seat, const std::string& face, const tagUserData& user,
                              uint32_t userId, SceneData& data)
{
    UserInfoView* view = panel(seat);
    if (!view) {
        engine::log("SeatPanels: no seat %d at the table", seat);
        return;
    }
    switch (userStatusEffect(status)) {
        case UserStatusEffect::NoEffect: return;
        case UserStatusEffect::LeftRoom:
        case UserStatusEffect::NotPlaying: {
            if (seat == VIEW_SEAT_ME) return;
            view->showUserInfo(seat, false);
            std::vector<uint32_t>& seated = data.UserIdList;
            auto found = std::find(seated.begin(), seated.end(), userId);
            if (found != seated.end()) seated.erase(found);
            return;
        }
        case UserStatusEffect::SeatedAtTable: break;
    }
    const int level = levelOfGold(user.lGold);
    if (seat == VIEW_SEAT_ME) {
        // The third line differs by seat: the local player sees his coupons, the others show their
        // table text.
        view->setUserInfo(fieldText(user.szName), user.lGold, addCommaToNumber(user.lCoupon), level, seat);
    } else {
        data.UserIdList.push_back(userId);
        view->setUserInfo(fieldText(user.szName), user.lGold, fieldText(user.szTableText), level, seat);
    }
    view->setLabelColor(kLabelColour, kLabelColour, kLabelColour);
    view->setUserFaceID(seat, face);
    view->showUserInfo(seat, true);
}
