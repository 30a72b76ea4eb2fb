#pragma once
// Plays a recorded hand back through a replay table (SceneControl::createForReplay): the same
// logic half and views as the live hand, fed from the file instead of the room. The room frame
// is given the recorded players (the local one first), so seats, genders, panels and the
// settlement read what they read live. Time is the player's own: it runs at the chosen speed
// while playing, stands while paused, and a step delivers the next message at once.
//
// Restarting builds a new replay table from the start (a hand always starts on a new table);
// whoever shows the table puts it on screen and is told through onTable.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "tov/ReplayFile.h"

class SceneControl;

class ReplayPlayer {
public:
    static constexpr float kSpeeds[] = {0.5f, 1.0f, 2.0f, 4.0f};
    static constexpr size_t kSpeedCount = sizeof kSpeeds / sizeof kSpeeds[0];
    static constexpr size_t kNormalSpeed = 1;

    explicit ReplayPlayer(ReplayHand hand);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // A new table built for a (re)start, before its first entry; the caller shows it.
    std::function<void(SceneControl& table)> onTable;
    // After every entry the table was given.
    std::function<void(const ReplayEntry& entry)> onEntry;

    // A fresh table at the start of the hand, paused or playing as before. False when the
    // table could not be built.
    bool restart();
    void play() { m_bPlaying = true; }
    void pause() { m_bPlaying = false; }
    bool isPlaying() const { return m_bPlaying && !atEnd(); }
    // Delivers everything up to and including the next message and pauses there.
    void stepOneAction();
    void setSpeedIndex(size_t index);
    size_t speedIndex() const { return m_nSpeed; }
    float speed() const { return kSpeeds[m_nSpeed]; }
    // The next speed up, from the fastest back to the slowest.
    void nextSpeed() { setSpeedIndex((m_nSpeed + 1) % kSpeedCount); }

    // One frame of `seconds`: while playing, the entries whose time has come.
    void advance(float seconds);
    // Everything left at once (tests, and a person who wants the end).
    void playToEnd();

    bool atEnd() const { return m_nNext >= m_Hand.entries.size(); }
    size_t position() const { return m_nNext; }
    size_t entryCount() const { return m_Hand.entries.size(); }
    double elapsedSeconds() const { return m_fClock; }
    double lengthSeconds() const;
    SceneControl* table() const { return m_pTable; }
    const ReplayHand& hand() const { return m_Hand; }

private:
    void deliver(const ReplayEntry& entry);
    void deliverNext();
    void seatLocalPlayer(const tagUserData& user);

    ReplayHand m_Hand;
    size_t m_nNext = 0;
    double m_fClock = 0;
    size_t m_nSpeed = kNormalSpeed;
    bool m_bPlaying = true;
    SceneControl* m_pTable = nullptr;
};
