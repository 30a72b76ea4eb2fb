#pragma once
// The desktop's `--replay FILE`: the game starts as usual, and once its pictures are loaded it
// shows the recorded hand of FILE instead of the start screen, with no server at all; leaving
// the replay ends the program.

#include <string>

// False, with the reason a person reads, when the file is refused; nothing is changed then.
bool prepareReplayLaunch(const std::string& path, std::string& error);
