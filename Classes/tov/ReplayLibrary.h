#pragma once
// The recorded hands kept in the data folder ("replays/" beside the stored settings): the newest kReplaysKept, named by
// the time their table was made so that names sort oldest first.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tov/ReplayFile.h"

constexpr size_t kReplaysKept = 50;

// One kept hand, as the list of recent hands shows it.
struct RecentReplay {
    std::string path;
    // Why the file cannot be replayed; ok() for a sound one, which alone has the rest.
    ReplayReadResult read;
    uint32_t startedSeconds = 0;
    // The room the hand was played in, known by its cell score.
    int32_t cellScore = 0;
    // The local player's score of the hand; hasResult is false for a hand left unfinished.
    bool hasResult = false;
    bool drawn = false;
    int32_t score = 0;
};

namespace replay_library {

// Ends with '/'; empty when the data folder cannot be had.
std::string folder();
// Saves the hand as the newest and removes the oldest beyond kReplaysKept. False (with
// `error`) when it could not be written.
bool saveHand(const ReplayHand& hand, std::string& savedPath, std::string& error);
// The kept hands, newest first; a damaged file is listed with the reason it is refused.
std::vector<RecentReplay> recentHands();
// What the list shows of a hand: its room, and its score as the local player saw it.
RecentReplay summarise(const std::string& path, const ReplayHand& hand);

}  // namespace replay_library
