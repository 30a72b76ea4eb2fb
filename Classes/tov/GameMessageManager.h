#pragma once
// What the table's message handlers may ask about the players at the table: where a chair
// sits on screen and which voice its player has. The game message handler answers it.

#include <cstdint>

class GameMessageManager {
public:
    // The view seat of a server chair: (chair - own chair + 4) mod 3. NO_VIEW_SEAT for a
    // chair that is not one of the three, or while the player's own chair is not known.
    virtual uint16_t switchViewChairID(unsigned int chair) = 0;
    // cbGender of the user at the player's table on that chair; 0 when nobody sits there.
    virtual uint8_t getChairGender(unsigned short chair) = 0;

protected:
    ~GameMessageManager() = default;
};
