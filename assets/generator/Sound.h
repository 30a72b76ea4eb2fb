// Sound effects, music loops and spoken words, as 16-bit PCM mono WAV data.
#pragma once

#include "Manifest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 22050;
// Words a minute at which a voice is spoken unless its line asks for another speed.
constexpr int kDefaultRate = 140;

struct Pcm {
    int sampleRate = kSampleRate;
    std::vector<int16_t> samples;
};

std::vector<uint8_t> encodeWav(const Pcm& pcm);
// Reads a PCM 16-bit WAV (any channel count is mixed down); false when it is not one.
bool decodeWav(const std::vector<uint8_t>& bytes, Pcm& out);

// Speaks Mandarin text with the speech synthesiser when it is installed and repeatable;
// otherwise returns false and the caller synthesises a stand-in.
class Speaker {
public:
    // Probes the synthesiser once: it must exist and say the same words with the same bytes twice.
    explicit Speaker(const std::string& scratchFolder);
    bool available() const { return available_; }
    // `rate` is the speaking speed in words a minute.
    bool speak(const std::string& text, bool female, int rate, Pcm& out) const;

private:
    bool run(const std::string& text, bool female, int rate, const std::string& file,
             std::vector<uint8_t>& bytes) const;

    std::string scratch_;
    bool available_ = false;
};

// Renders one line of the sound list; false (with `error`) for an unknown recipe or parameter.
bool renderSound(const SoundEntry& entry, const Speaker& speaker, Pcm& out, std::string& error);

}  // namespace assetgen
