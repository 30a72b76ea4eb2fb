#pragma once
// The logged-in player as the lobby's popups see him.

#include <cstdint>

namespace ui {

// The player's user id: that of his own user item at the room frame, else that of his record;
// 0 when nobody is logged in.
std::uint32_t playerUserId();

}  // namespace ui
