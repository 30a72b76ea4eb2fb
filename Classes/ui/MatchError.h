#pragma once
// Asks the player whether to go on waiting for a match; the answer goes to the game server.
// Only its buttons take touches: the table under it stays usable.

#include "engine/Layer.h"

namespace engine {
class Menu;
}

class MatchError : public engine::Layer {
public:
    // The queue answers the game server understands.
    static constexpr unsigned kRefuse = 1;
    static constexpr unsigned kAgree = 2;

    static MatchError* MatchErrorWith();
    bool initMatchError();

    void agreeMatch(engine::Ref* sender);
    void refuseMatch(engine::Ref* sender);

protected:
    MatchError() = default;

private:
    void answer(unsigned value);

    engine::Menu* m_pButtonMenu = nullptr;
};
