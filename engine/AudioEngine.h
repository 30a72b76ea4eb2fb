#pragma once
// Background music and sound effects, with a record of every call.
//
// The record lets tests (and the sound switch's behaviour) be checked without listening: each
// call appends one entry naming the operation, the sound name as asked, the loop flag, the
// effect id and the volume where they apply. It keeps the latest kRecordKept calls at least and
// never more than twice as many: a game that plays for hours calls it without end.
//
// Names: the game asks for ".mp3" and ".ogg" files while the shipped sounds are WAV files, so
// a name is looked up as given first and then with its extension replaced by ".wav"
// (`resolveSoundPath`). A name that resolves to nothing is logged and not played; its effect
// id is 0.
//
// Main thread only.

#include "engine/AudioBackend.h"

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

struct AudioCall {
    std::string operation;  // the method's name, e.g. "playEffect"
    std::string name;  // the sound as asked, empty where none applies
    bool loop = false;
    unsigned id = 0;  // effect id returned or addressed
    float volume = 0.0f;

    bool operator==(const AudioCall& other) const
    {
        return operation == other.operation && name == other.name && loop == other.loop && id == other.id &&
            volume == other.volume;
    }
};

// The full path of the sound file for `name`, or empty when neither it nor its ".wav"
// counterpart exists.
std::string resolveSoundPath(const std::string& name);

class AudioEngine {
public:
    static AudioEngine& instance();

    // Replaces the backend (null puts the silent one back). Music and effects stop first.
    void setBackend(std::unique_ptr<AudioBackend> backend);

    void preloadBackgroundMusic(const std::string& name);
    void playBackgroundMusic(const std::string& name, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    float backgroundMusicVolume() const { return m_musicVolume; }
    void setBackgroundMusicVolume(float volume);

    void preloadEffect(const std::string& name);
    unsigned playEffect(const std::string& name, bool loop = false);
    void stopEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void unloadEffect(const std::string& name);
    float effectsVolume() const { return m_effectsVolume; }
    void setEffectsVolume(float volume);
    // What the backend keeps decoded for replay (see AudioBackend).
    std::size_t decodedEffectBytes() const { return m_backend->decodedEffectBytes(); }

    static constexpr std::size_t kRecordKept = 4096;

    const std::vector<AudioCall>& record() const { return m_record; }
    void clearRecord() { m_record.clear(); }
    // Recorded calls of one operation, in order.
    std::vector<AudioCall> callsOf(const std::string& operation) const;

    const std::string& currentMusic() const { return m_musicName; }
    // Ids of the looping effects started and not stopped since (the others end by themselves).
    const std::set<unsigned>& loopingEffects() const { return m_loopingEffects; }

private:
    AudioEngine();
    void note(const char* operation, const std::string& name = {}, bool loop = false, unsigned id = 0,
              float volume = 0.0f);
    std::string resolveOrLog(const std::string& name) const;

    std::unique_ptr<AudioBackend> m_backend;
    std::vector<AudioCall> m_record;
    std::string m_musicName;
    bool m_musicPlaying = false;
    bool m_musicPaused = false;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
    unsigned m_nextEffectId = 1;
    std::set<unsigned> m_loopingEffects;
};

}  // namespace engine
