/*
 * Turns table events into effect file names and passes them to the audio engine. A caller gives a
 * view message kind or a card voice; a lookup turns it into a number or a word, the name is
 * formatted into a local buffer, and playSound checks the sound switch before anything is heard.
 * The music does not go through playSound: its start checks the switch itself and its stop does
 * not check it.
 */
#include "tov/TOVsound.h"

#include <cstdio>

#include "core/EntityMgr.h"
#include "engine/AudioEngine.h"
#include "tov/TableMessages.h"

namespace {

constexpr char kTableMusic[] = "gameBGM.ogg";
constexpr int kCardVoices = 20;
// Spoken variants of the card names, voice 1..20.
constexpr int kCardVoiceVariants[kCardVoices] = {1, 1, 1, 2, 1, 2, 1, 1, 1, 2, 2, 2, 2, 1, 3, 1, 1, 2, 1, 2};

bool soundOn() { return EntityMgr::instance()->m_bSoundOn; }

void playTalk(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "talk%d.mp3", number);
    playSound(name);
}

const char* voicePrefix(uint16_t gender) { return gender == 1 ? "n" : "v"; }

// Null stands for a kind without a spoken word. Wei and chouwei share one word here, although
// actionMusicNumber gives them different effects.
const char* actionWord(int kind, bool otherWord)
{
    switch (kind) {
        case LM_PENG: return "peng";
        case LM_CHI:
        case LM_CHI_BI: return otherWord ? "chi1" : "chi";
        case LM_WEI:
        case LM_CHOUWEI: return "wei";
        case LM_TI: return "ti";
        case LM_PAO: return "pao";
        case LM_GAME_END: return otherWord ? "hu1" : "hu";
        default: return nullptr;
    }
}

}  // namespace

void playSound(const std::string& name, bool loop)
{
    if (soundOn()) engine::AudioEngine::instance().playEffect(name, loop);
}

namespace TOVsound {

void gameBegain() { playSound("talk1.mp3"); }
void ZhuangOutMusic() { playSound("talk2.mp3"); }
void SendCardMusic() { playSound("talk3.mp3"); }
void TimeUpMusic() { playSound("talk6.mp3"); }
void huaCardMusic() { playSound("talk7.mp3"); }
void SceneCutMusic() { playSound("talk19.mp3"); }
void TaskOverMusic() { playSound("talk20.mp3"); }
void DaYingJiaMusic() { playSound("talk25.mp3"); }

// Zero means no effect, so palyActionMusic can test the number as a condition. A won hand is 17
// for the local player and 22 for another seat.
int actionMusicNumber(int kind, bool local)
{
    switch (kind) {
        case LM_OUT_CARD: return 8;
        case LM_SEND_CARD:
        case LM_SUPPLE_CARD: return 9;
        case LM_OPERATE_NOTIFY: return 10;
        case LM_PENG: return 12;
        case LM_CHI:
        case LM_CHI_BI: return 11;
        case LM_WEI: return 14;
        case LM_CHOUWEI: return 15;
        case LM_TI: return 13;
        case LM_PAO: return 16;
        case LM_GAME_END_DRAW: return 18;
        case LM_GAME_END: return local ? 17 : 22;
        default: return 0;
    }
}

void palyActionMusic(int kind, bool local)
{
    if (const int number = actionMusicNumber(kind, local)) playTalk(number);
}

// LM_CHI with gender 1 and otherWord set plays "n_chi1.OGG".
void palyActionSound(int kind, uint16_t gender, bool otherWord)
{
    const char* word = actionWord(kind, otherWord);
    if (!word) return;
    char name[32];
    std::snprintf(name, sizeof name, "%s_%s.OGG", voicePrefix(gender), word);
    playSound(name);
}

// Voices count from 1 and the table from 0, so the range is checked before the index is formed.
int cardSoundVariants(int voice) { return voice >= 1 && voice <= kCardVoices ? kCardVoiceVariants[voice - 1] : 0; }

void palyCardSound(int voice, uint16_t gender, unsigned variantPick)
{
    const int variants = cardSoundVariants(voice);
    // Leaving here also keeps the remainder below from dividing by zero. File variants count from
    // 0: voice 4 has two, so a pick of 5 with gender 1 gives 5 % 2 = 1 and "n4_1.OGG".
    if (variants == 0) return;
    char name[32];
    std::snprintf(name, sizeof name, "%s%d_%u.OGG", voicePrefix(gender), voice,
                  variantPick % static_cast<unsigned>(variants));
    playSound(name);
}

void begainBackMusic()
{
    if (!soundOn()) return;
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    // Stopped first, so that a call while the music is running starts it over.
    audio.stopBackgroundMusic(true);
    audio.preloadBackgroundMusic(kTableMusic);
    audio.playBackgroundMusic(kTableMusic, true);
}

void endBackMusic() { engine::AudioEngine::instance().stopBackgroundMusic(true); }

}  // namespace TOVsound
