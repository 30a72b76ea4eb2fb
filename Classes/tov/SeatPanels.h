#pragma once
// The three seat panels of the table and what a player's change of state shows on them. The
// table's root view owns one and hands it every change it hears (SetUserState). A player who
// sits down fills his seat's panel and shows it; one who leaves hides it, except that the
// local player's own panel always stays. The other players seated are kept in the table
// record's UserIdList: once for every update that finds them seated, one entry less when they
// leave.

#include <array>
#include <cstdint>
#include <string>

#include "engine/EngineTypes.h"
#include "entity/UserData.h"
#include "tov/SceneData.h"

namespace engine {
class Node;
}  // namespace engine
class UserInfoView;

class SeatPanels {
public:
    static constexpr int kLocalZOrder = 4;
    static constexpr int kOtherZOrder = 3;

    // Where each view seat's face stands in the window.
    static engine::Vec2 placeOf(uint16_t seat);

    // Makes the three panels, hidden, and adds them to `table`; false when one could not be made.
    bool build(engine::Node& table);
    void SetUserState(uint8_t status, uint16_t seat, const std::string& face, const tagUserData& user, uint32_t userId,
                      SceneData& data);

    UserInfoView* panel(uint16_t seat) const { return isViewSeat(seat) ? m_pPanels[seat] : nullptr; }

private:
    std::array<UserInfoView*, VIEW_SEATS> m_pPanels{};
};
