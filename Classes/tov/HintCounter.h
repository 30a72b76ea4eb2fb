#pragma once
// The count behind the play hints that teach a new player to play a card by dragging it past
// the line: while it is at most two the table shows the line and "slide past the line", later
// only "please slide" (and the hand view posts the matching pair of drag notifications).
//
// It counts the hands finished on this device, so it outlives every table: a table starts from
// the stored setting "QM_GUEST_GAMENUM", and every settlement adds one and stores it. Within a
// table each card played by dragging adds one too, for that table only: a player who has
// dragged a few cards has learnt the move even before his first hand ends.

class HintCounter {
public:
    // The count for a table being built: the hands finished on this device.
    static void startTable();
    static int value() { return s_nValue; }
    // Past the first two hands, or as many cards played by dragging at this table.
    static bool isPastBeginnerHands() { return s_nValue > kBeginnerHands; }
    static void countDragPlay();
    // A hand was settled: stored at once.
    static void countFinishedHand();

    static constexpr int kBeginnerHands = 2;

private:
    static int s_nValue;
};
