#pragma once
// Where the audio engine's sound actually goes. The engine resolves names to full paths and
// keeps the bookkeeping; a backend only makes (or withholds) noise. The silent backend serves
// offscreen runs and tests; a mixer backend plugs in behind the same interface.

#include <cstddef>
#include <memory>
#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual bool preloadMusic(const std::string& path) = 0;
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic(bool releaseData) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;

    virtual bool preloadEffect(const std::string& path) = 0;
    virtual bool playEffect(unsigned id, const std::string& path, bool loop) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual void setEffectsVolume(float volume) = 0;
    // Bytes of decoded effects the backend holds for replay: a bounded cache (at most every
    // sound the game has), which a long run must tell apart from a leak.
    virtual std::size_t decodedEffectBytes() const = 0;
};

class SilentAudioBackend : public AudioBackend {
public:
    bool preloadMusic(const std::string&) override { return true; }
    bool playMusic(const std::string&, bool) override { return true; }
    void stopMusic(bool) override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float) override {}

    bool preloadEffect(const std::string&) override { return true; }
    bool playEffect(unsigned, const std::string&, bool) override { return true; }
    void stopEffect(unsigned) override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void stopAllEffects() override {}
    void unloadEffect(const std::string&) override {}
    void setEffectsVolume(float) override {}
    std::size_t decodedEffectBytes() const override { return 0; }
};

}  // namespace engine
