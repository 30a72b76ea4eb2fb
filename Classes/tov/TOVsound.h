#pragma once
// The table's sound effects, each played only while the player's sound switch is on.

#include <string>

// Plays `name` as a sound effect when the sound is on; otherwise nothing.
void playSound(const std::string& name, bool loop = false);

namespace TOVsound {

// A table scene is built.
void SceneCutMusic();

}  // namespace TOVsound
