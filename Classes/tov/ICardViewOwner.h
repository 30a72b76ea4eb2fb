#pragma once
// What the hand view asks of the table's root view, its parent: the two requests it makes. The
// hand view never reaches the logic but through these.

class ICardViewOwner {
public:
    // Passes a logic message (LogicMessage) on to the table's logic.
    virtual void sendViewMessage(int logicMessage) = 0;
    // Leaves auto-play.
    virtual void cannelAuto() = 0;

protected:
    ~ICardViewOwner() = default;
};
