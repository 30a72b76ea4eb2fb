/*
 * Plays music and effects through SDL_mixer, loading each sound on first use and caching it by
 * path. Effects are known to callers by id, and a table maps each id to the mixer channel and
 * chunk it was started with. Nothing tells that table when a sound ends, so its entries can be
 * stale and are checked against the mixer before a channel is halted by id. Sounds are halted
 * before their data is freed.
 */
#include "engine/MixerAudioBackend.h"

#include "engine/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Used both to allocate the channels and to scan them in unloadEffect, so the two stay in step.
constexpr int kChannels = 16;

// Out-of-range volumes are clamped before scaling to the mixer's 0 to 128 range: 0.5 gives 64, and
// 1.7 gives 128.
int mixerVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("MixerAudioBackend: no audio: %s", SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("MixerAudioBackend: cannot open the audio device: %s", Mix_GetError());
        // Balances the SDL_InitSubSystem above, since no object will exist whose destructor could
        // do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend());
}

MixerAudioBackend::~MixerAudioBackend()
{
    // Channels and music stop first, so the mixer is not reading any sound while it is freed; the
    // device closes only after that.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& entry : m_chunks) Mix_FreeChunk(entry.second);
    for (auto& entry : m_music) Mix_FreeMusic(entry.second);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Music* MixerAudioBackend::music(const std::string& path)
{
    // Only successful loads are stored, so a path that failed is tried again on the next call.
    auto found = m_music.find(path);
    if (found != m_music.end()) return found->second;
    Mix_Music* loaded = Mix_LoadMUS(path.c_str());
    if (!loaded) {
        log("MixerAudioBackend: cannot load music \"%s\": %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    m_music[path] = loaded;
    return loaded;
}

Mix_Chunk* MixerAudioBackend::chunk(const std::string& path)
{
    auto found = m_chunks.find(path);
    if (found != m_chunks.end()) return found->second;
    Mix_Chunk* loaded = Mix_LoadWAV(path.c_str());
    if (!loaded) {
        log("MixerAudioBackend: cannot load effect \"%s\": %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    m_chunks[path] = loaded;
    // Counts the decoded size in memory rather than the file's size; unloadEffect subtracts the
    // same field.
    m_decodedEffectBytes += loaded->alen;
    return loaded;
}

bool MixerAudioBackend::preloadMusic(const std::string& path) { return music(path) != nullptr; }

bool MixerAudioBackend::playMusic(const std::string& path, bool loop)
{
    Mix_Music* loaded = music(path);
    if (!loaded) return false;
    // -1 repeats until stopped, 0 plays the piece once.
    if (Mix_PlayMusic(loaded, loop ? -1 : 0) != 0) {
        log("MixerAudioBackend: cannot play music \"%s\": %s", path.c_str(), Mix_GetError());
        return false;
    }
    return true;
}

void MixerAudioBackend::stopMusic(bool releaseData)
{
    Mix_HaltMusic();
    // Without releaseData the loaded music stays cached and the next playMusic starts without
    // reading the file again; with it, every cached piece goes, not just the one that was playing.
    if (!releaseData) return;
    for (auto& entry : m_music) Mix_FreeMusic(entry.second);
    m_music.clear();
}

void MixerAudioBackend::pauseMusic() { Mix_PauseMusic(); }

void MixerAudioBackend::resumeMusic() { Mix_ResumeMusic(); }

void MixerAudioBackend::setMusicVolume(float volume) { Mix_VolumeMusic(mixerVolume(volume)); }

bool MixerAudioBackend::preloadEffect(const std::string& path) { return chunk(path) != nullptr; }

bool MixerAudioBackend::playEffect(unsigned id, const std::string& path, bool loop)
{
    Mix_Chunk* loaded = chunk(path);
    if (!loaded) return false;
    // Channel -1 asks for any free one; when all 16 are busy the call fails and the new effect is
    // dropped rather than cutting off an older one.
    const int channel = Mix_PlayChannel(-1, loaded, loop ? -1 : 0);
    if (channel < 0) {
        log("MixerAudioBackend: no free channel for \"%s\"", path.c_str());
        return false;
    }
    // A channel reused by a later effect belongs to that one now.
    for (auto it = m_effects.begin(); it != m_effects.end();)
        it = it->second.channel == channel ? m_effects.erase(it) : std::next(it);
    m_effects[id] = Playing{channel, loaded};
    return true;
}

void MixerAudioBackend::stopEffect(unsigned id)
{
    auto found = m_effects.find(id);
    if (found == m_effects.end()) return;
    const Playing playing = found->second;
    m_effects.erase(found);
    // The entry may outlive its sound. If the effect has ended, Mix_Playing gives 0 and nothing is
    // halted; a paused channel still counts as playing, so a paused effect is stopped too. The
    // chunk comparison guards against halting a different sound on that channel.
    if (Mix_Playing(playing.channel) && Mix_GetChunk(playing.channel) == playing.chunk)
        Mix_HaltChannel(playing.channel);
}

void MixerAudioBackend::pauseAllEffects() { Mix_Pause(-1); }

void MixerAudioBackend::resumeAllEffects() { Mix_Resume(-1); }

void MixerAudioBackend::stopAllEffects()
{
    Mix_HaltChannel(-1);
    m_effects.clear();
}

void MixerAudioBackend::unloadEffect(const std::string& path)
{
    auto found = m_chunks.find(path);
    if (found == m_chunks.end()) return;
    Mix_Chunk* loaded = found->second;
    // Forgets each id started from this chunk, so no entry is left pointing at freed memory.
    for (auto it = m_effects.begin(); it != m_effects.end();) {
        if (it->second.chunk == loaded) {
            if (Mix_GetChunk(it->second.channel) == loaded) Mix_HaltChannel(it->second.channel);
            it = m_effects.erase(it);
        } else {
            ++it;
        }
    }
    // A chunk may still sit on a channel that finished; halting all of them is the safe way
    // to free it.
    for (int channel = 0; channel < kChannels; ++channel)
        if (Mix_GetChunk(channel) == loaded) Mix_HaltChannel(channel);
    // The size is read from the chunk, so this has to come before the free.
    m_decodedEffectBytes -= loaded->alen;
    Mix_FreeChunk(loaded);
    m_chunks.erase(found);
}

void MixerAudioBackend::setEffectsVolume(float volume) { Mix_Volume(-1, mixerVolume(volume)); }

}  // namespace engine
