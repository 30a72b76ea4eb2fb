#pragma once
// Every sound of the table: the effects of the table views, the spoken words of the actions
// and cards, and the table music. Each plays only while the player's sound switch is on
// (EntityMgr::m_bSoundOn); only the music's end ignores it, so music started before the
// switch went off still stops.

#include <cstdint>
#include <string>

// Plays `name` as a sound effect when the sound is on; otherwise nothing.
void playSound(const std::string& name, bool loop = false);

namespace TOVsound {

// A hand is dealt.
void gameBegain();
// The banker is shown as the waiting pile goes.
void ZhuangOutMusic();
// One card of the deal.
void SendCardMusic();
// One of the last seconds of a turn timer.
void TimeUpMusic();
// The local hand was re-arranged by a drag.
void huaCardMusic();
// A table scene is built.
void SceneCutMusic();
// A finished task or a big winner is announced.
void TaskOverMusic();
// A step of the task-reward animation.
void DaYingJiaMusic();

// The effect of an animation item of view message `kind`; `local` when the item's seat is the
// local player's. Kinds without an effect play nothing.
void palyActionMusic(int kind, bool local);
// The effect number of palyActionMusic ("talk<N>.mp3"), 0 for none.
int actionMusicNumber(int kind, bool local);

// The word spoken for a meld or a win of view message `kind`, in the voice of `gender` (1 a
// man's, any other a woman's). `otherWord` picks the second word of a kind that has two:
// "chi1" for a chi, "hu1" for a win on a card the winner drew himself.
void palyActionSound(int kind, uint16_t gender, bool otherWord);
// The name of a card spoken: voice 1..10 the small cards, 11..20 the big ones; `variantPick`
// chooses among the card's spoken variants. Other voices say nothing.
void palyCardSound(int voice, uint16_t gender, unsigned variantPick);
// How many spoken variants voice `voice` has; 0 outside 1..20.
int cardSoundVariants(int voice);

// The table music, looping; restarted from its beginning.
void begainBackMusic();
void endBackMusic();

}  // namespace TOVsound
