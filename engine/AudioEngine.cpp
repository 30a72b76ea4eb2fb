/*
 * Takes sound requests by name, records them, resolves the name to a file and passes the path to
 * the backend. Its own flags, volumes and set of looping effects follow what was asked and
 * accepted; the backend is not asked whether a sound has ended. Volumes live here so that they
 * outlast a change of backend.
 */
#include "engine/AudioEngine.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <algorithm>

namespace engine {
namespace {

float clampVolume(float volume) { return std::clamp(volume, 0.0f, 1.0f); }

}  // namespace

// For "sfx/hit.mp3" the name itself is tried first, then "sfx/hit.wav".
std::string resolveSoundPath(const std::string& name)
{
    const FileUtils& files = FileUtils::instance();
    std::string path = files.fullPathForFilename(name);
    if (!path.empty()) return path;
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a folder, not an extension: in "v1.2/hit" the dot is
    // at 2 and the slash at 4, so there is nothing to replace.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return files.fullPathForFilename(name.substr(0, dot) + ".wav");
}

AudioEngine& AudioEngine::instance()
{
    static AudioEngine engine;
    return engine;
}

// A backend is in place from the start, so the other methods call it without a null check.
AudioEngine::AudioEngine() : m_backend(std::make_unique<SilentAudioBackend>()) {}

// The old backend is silenced before it is destroyed by the assignment. Loop ids are forgotten
// with it, but effect numbering goes on, so the new backend does not start over at 1.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend)
{
    m_backend->stopAllEffects();
    m_backend->stopMusic(true);
    m_loopingEffects.clear();
    m_musicPlaying = m_musicPaused = false;
    m_backend = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    // A new backend knows nothing of earlier volume calls, so the kept values are handed over.
    m_backend->setMusicVolume(m_musicVolume);
    m_backend->setEffectsVolume(m_effectsVolume);
}

// At 8192 entries the erase leaves the newest 4095, and the new call makes 4096. The size then
// climbs to 8192 again before the next cut.
void AudioEngine::note(const char* operation, const std::string& name, bool loop, unsigned id, float volume)
{
    // The oldest half goes at once, so that a call costs the same on average however long the
    // game runs.
    if (m_record.size() >= 2 * kRecordKept)
        m_record.erase(m_record.begin(), m_record.end() - static_cast<std::ptrdiff_t>(kRecordKept) + 1);
    m_record.push_back(AudioCall{operation, name, loop, id, volume});
}

std::string AudioEngine::resolveOrLog(const std::string& name) const
{
    std::string path = resolveSoundPath(name);
    if (path.empty()) log("AudioEngine: no sound file for \"%s\"", name.c_str());
    return path;
}

std::vector<AudioCall> AudioEngine::callsOf(const std::string& operation) const
{
    std::vector<AudioCall> calls;
    std::copy_if(m_record.begin(), m_record.end(), std::back_inserter(calls),
                 [&](const AudioCall& call) { return call.operation == operation; });
    return calls;
}

void AudioEngine::preloadBackgroundMusic(const std::string& name)
{
    // Recorded before the lookup, so a request for a missing sound shows up in the record too.
    note("preloadBackgroundMusic", name);
    const std::string path = resolveOrLog(name);
    if (!path.empty()) m_backend->preloadMusic(path);
}

void AudioEngine::playBackgroundMusic(const std::string& name, bool loop)
{
    note("playBackgroundMusic", name, loop);
    const std::string path = resolveOrLog(name);
    // On failure the music counts as not playing, and currentMusic() keeps the last name that did
    // start.
    if (path.empty() || !m_backend->playMusic(path, loop)) {
        m_musicPlaying = false;
        return;
    }
    m_musicName = name;
    m_musicPlaying = true;
    // A track started after a pause is not itself paused.
    m_musicPaused = false;
}

void AudioEngine::stopBackgroundMusic(bool releaseData)
{
    note("stopBackgroundMusic", {}, false, 0);
    m_backend->stopMusic(releaseData);
    m_musicPlaying = m_musicPaused = false;
    // Without releaseData the name stays, so currentMusic() still names the stopped track.
    if (releaseData) m_musicName.clear();
}

void AudioEngine::pauseBackgroundMusic()
{
    note("pauseBackgroundMusic");
    // The call is recorded either way, but the backend hears of it only while music is playing.
    if (!m_musicPlaying) return;
    m_backend->pauseMusic();
    m_musicPaused = true;
}

void AudioEngine::resumeBackgroundMusic()
{
    note("resumeBackgroundMusic");
    // Resuming needs an earlier pause; otherwise the backend is left alone.
    if (!m_musicPlaying || !m_musicPaused) return;
    m_backend->resumeMusic();
    m_musicPaused = false;
}

bool AudioEngine::isBackgroundMusicPlaying() const { return m_musicPlaying && !m_musicPaused; }

void AudioEngine::setBackgroundMusicVolume(float volume)
{
    m_musicVolume = clampVolume(volume);
    // The record shows the clamped value: a request for 1.5 is noted as 1.0.
    note("setBackgroundMusicVolume", {}, false, 0, m_musicVolume);
    m_backend->setMusicVolume(m_musicVolume);
}

void AudioEngine::preloadEffect(const std::string& name)
{
    note("preloadEffect", name);
    const std::string path = resolveOrLog(name);
    if (!path.empty()) m_backend->preloadEffect(path);
}

// Unlike the other calls, this one is recorded last, because the entry includes the resulting id.
// An id of 0 there marks a sound that did not start.
unsigned AudioEngine::playEffect(const std::string& name, bool loop)
{
    const std::string path = resolveOrLog(name);
    unsigned id = 0;
    if (!path.empty()) {
        // The number is used up even if the backend refuses the sound, so a refused id is not
        // handed out next.
        const unsigned candidate = m_nextEffectId++;
        if (m_nextEffectId == 0) m_nextEffectId = 1;  // 0 means "not playing"
        if (m_backend->playEffect(candidate, path, loop)) {
            id = candidate;
            // Effects that play once are left out, as nothing here learns when they end.
            if (loop) m_loopingEffects.insert(id);
        }
    }
    note("playEffect", name, loop, id);
    return id;
}

void AudioEngine::stopEffect(unsigned id)
{
    note("stopEffect", {}, false, id);
    m_loopingEffects.erase(id);
    // The 0 from a failed playEffect() may be passed in: it is recorded and goes no further.
    if (id != 0) m_backend->stopEffect(id);
}

void AudioEngine::pauseAllEffects()
{
    note("pauseAllEffects");
    m_backend->pauseAllEffects();
}

void AudioEngine::resumeAllEffects()
{
    note("resumeAllEffects");
    m_backend->resumeAllEffects();
}

void AudioEngine::stopAllEffects()
{
    note("stopAllEffects");
    m_backend->stopAllEffects();
    m_loopingEffects.clear();
}

void AudioEngine::unloadEffect(const std::string& name)
{
    note("unloadEffect", name);
    // Looked up without logging, so unloading a sound that has no file stays quiet.
    const std::string path = resolveSoundPath(name);
    if (!path.empty()) m_backend->unloadEffect(path);
}

void AudioEngine::setEffectsVolume(float volume)
{
    m_effectsVolume = clampVolume(volume);
    note("setEffectsVolume", {}, false, 0, m_effectsVolume);
    m_backend->setEffectsVolume(m_effectsVolume);
}

}  // namespace engine
