/*
 * Turns one entry of the sound list into 16-bit mono samples, and converts such samples to and
 * from WAV bytes. renderSound picks the path by recipe: music and effects are summed as floats in
 * a Mix and levelled by its finish(), while voices come from an espeak-ng process whose WAV file
 * is decoded, levelled and trimmed. A voice that fails twice is replaced by synthesised syllables.
 * The synthesised sounds draw their random parts from a Noise seeded with a hash of the entry's
 * path, so the order of the draws is part of the result.
 */
#include "Sound.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

extern char** environ;

namespace assetgen {

namespace {

constexpr float kPi = float(M_PI);

// Deterministic noise: the same seed always gives the same sequence.
class Noise {
public:
    // Xorshift maps zero to zero, so a zero seed would make next() return -1 for ever; it is
    // swapped for a fixed non-zero value. A non-zero state never becomes zero.
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    float next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return (state_ & 0xFFFFFF) / float(0x800000) - 1.0f;
    }
    // Gives 0 to n - 1 by scaling next(); the final check holds that limit against float rounding.
    // n must be at least 1, since n - 1 wraps round for 0.
    uint32_t below(uint32_t n)
    {
        uint32_t v = uint32_t((next() * 0.5f + 0.5f) * float(n));
        return v >= n ? n - 1 : v;
    }

private:
    uint32_t state_;
};

uint32_t seedOf(const std::string& text)
{
    uint32_t h = 2166136261u;
    // FNV-1a over the bytes. The cast matters for UTF-8 text: where char is signed, bytes above
    // 0x7F would otherwise be sign-extended and give another seed.
    for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Sums layers of sound in one float buffer. Nothing is clipped while layers pile up, because
// finish() scales the whole sum to a chosen peak; a gain therefore only sets a layer's loudness
// relative to the others in the same Mix.
class Mix {
public:
    explicit Mix(float seconds) : buffer_(size_t(seconds * kSampleRate) + 1, 0.0f) {}
    size_t size() const { return buffer_.size(); }
    void add(size_t i, float v)
    {
        // Samples past the end are dropped, so a generator may ring beyond the buffer. The tunes
        // rely on this: the pluck at beat 31 of 32 lasts 1.8 beats.
        if (i < buffer_.size()) buffer_[i] += v;
    }

    // A struck tone: harmonics with their own decays, the bell's inharmonic partials when asked.
    void tone(float start, float freq, float duration, float gain, bool bell = false)
    {
        static const float harmonic[] = {1, 2, 3, 4.2f};
        static const float bellPartial[] = {1, 2.76f, 5.4f, 8.93f};
        size_t from = size_t(start * kSampleRate), n = size_t(duration * kSampleRate);
        for (size_t i = 0; i < n; ++i) {
            float t = float(i) / kSampleRate;
            float attack = std::min(1.0f, t * 400);
            float v = 0;
            for (int k = 0; k < 4; ++k) {
                float f = freq * (bell ? bellPartial[k] : harmonic[k]);
                // Dividing by duration ties the decay to the note's length: at its end a plain
                // fundamental is down to exp(-5), a bell's to exp(-3). Higher partials have larger
                // rates and die sooner.
                float decay = std::exp(-t * (bell ? 3.0f + 2.5f * k : 5.0f + 4.0f * k) / duration);
                v += std::sin(2 * kPi * f * t) * decay / (1 + k * 1.5f);
            }
            add(from + i, v * gain * attack);
        }
    }

    // A plucked string, the colour of the zither that carries the melodies.
    void pluck(float start, float freq, float duration, float gain, Noise& noise)
    {
        // The delay line holds one period in whole samples, so the pitch is only approximate:
        // 261.63 Hz needs 84.28 samples and gets 84. The minimum of two keeps the modulo below
        // valid for very high notes.
        size_t period = std::max<size_t>(2, size_t(kSampleRate / freq));
        std::vector<float> line(period);
        for (float& s : line) s = noise.next();
        size_t from = size_t(start * kSampleRate), n = size_t(duration * kSampleRate);
        float last = 0;
        for (size_t i = 0; i < n; ++i) {
            size_t j = i % period;
            float current = line[j];
            // Each pass replaces a sample with the average of itself and the one before, which
            // wears away high frequencies first, as on a real string; the factor 0.996 makes the
            // low ones fade too.
            line[j] = 0.996f * 0.5f * (current + last);
            last = current;
            float fade = i + 400 > n ? float(n - i) / 400 : 1.0f;
            add(from + i, current * gain * fade);
        }
    }

    // Filtered noise: low-passed by `smooth` (0 bright .. 1 dull), shaped by attack and decay.
    void noiseBurst(float start, float duration, float gain, float smooth, float decay, Noise& noise)
    {
        size_t from = size_t(start * kSampleRate), n = size_t(duration * kSampleRate);
        float state = 0;
        for (size_t i = 0; i < n; ++i) {
            float t = float(i) / n;
            state = state * smooth + noise.next() * (1 - smooth);
            // t is the fraction of the burst, not seconds. The attack takes the first fortieth,
            // and decay is counted over the whole burst: 9 ends it near exp(-9), whatever its
            // duration.
            float env = std::min(1.0f, t * 40) * std::exp(-t * decay);
            add(from + i, state * gain * env);
        }
    }

    // A pitch sweep, for whooshes and slides.
    void sweep(float start, float duration, float f0, float f1, float gain)
    {
        size_t from = size_t(start * kSampleRate), n = size_t(duration * kSampleRate);
        float phase = 0;
        for (size_t i = 0; i < n; ++i) {
            float t = float(i) / n;
            // The phase is accumulated from the current frequency. Computing sin(2 * pi * f *
            // time) with a moving f would overshoot: a sweep from 200 to 700 Hz would arrive at
            // 1200 Hz.
            phase += 2 * kPi * (f0 + (f1 - f0) * t) / kSampleRate;
            add(from + i, std::sin(phase) * gain * std::sin(kPi * t));
        }
    }

    Pcm finish(float peak = 0.85f) const
    {
        float loudest = 0;
        for (float v : buffer_) loudest = std::max(loudest, std::fabs(v));
        // A silent buffer gets scale 0 instead of a division by zero.
        float scale = loudest > 0 ? peak / loudest : 0;
        Pcm pcm;
        pcm.samples.reserve(buffer_.size());
        for (size_t i = 0; i < buffer_.size(); ++i) {
            float fade = i + 200 > buffer_.size() ? float(buffer_.size() - i) / 200 : 1.0f;
            // Full scale is 32000 here, so the default peak of 0.85 puts the loudest sample at
            // 27200, unless it falls in the closing fade. The clamp keeps a peak above 1 from
            // overflowing int16_t.
            pcm.samples.push_back(int16_t(std::lround(std::clamp(buffer_[i] * scale * fade, -1.0f, 1.0f) * 32000)));
        }
        return pcm;
    }

private:
    std::vector<float> buffer_;
};

// The major pentatonic scale above a root, by degree (5 degrees an octave).
float pentatonic(float root, int degree)
{
    static const int steps[] = {0, 2, 4, 7, 9};
    // Integer division rounds towards zero, so negative degrees are shifted by 4 to round down.
    // Degree -1 gives octave -1 and step 4, which is 9 - 12 = -3 semitones; degree 5 gives octave
    // 1 and step 0, twice the root.
    int octave = degree >= 0 ? degree / 5 : (degree - 4) / 5;
    int within = degree - octave * 5;
    return root * std::pow(2.0f, (steps[within] + 12 * octave) / 12.0f);
}

std::vector<int> parseDegrees(const std::string& text, bool& ok)
{
    std::vector<int> out;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        char* end = nullptr;
        long v = std::strtol(item.c_str(), &end, 10);
        // Refuses an empty item ("1,,2"), trailing characters ("3x") and values out of range,
        // including numbers too long for strtol, which come back as its extreme values. One comma
        // at the very end passes, as getline yields no item after it.
        if (item.empty() || *end || v < -10 || v > 20) {
            ok = false;
            return {};
        }
        out.push_back(int(v));
    }
    ok = !out.empty();
    return out;
}

// A looping tune: a pentatonic melody over a drone, in phrases that answer each other.
Pcm renderMusic(const std::string& tune, uint32_t seed)
{
    bool lively = tune == "table";
    float bpm = lively ? 112 : 84;
    float beat = 60 / bpm;
    int bars = 8;
    float length = bars * 4 * beat;
    Mix mix(length);
    Noise noise(seed);
    float root = lively ? 293.66f : 261.63f;
    // Two phrases of two bars, each answered by a variation: A A' B B' twice.
    std::vector<int> phraseA, phraseB;
    int degree = 5;
    for (int i = 0; i < 8; ++i) {
        // A random walk of -2 to +2 degrees, held within 2 to 9. The last degree carries over, so
        // the second phrase goes on from where this walk stopped.
        degree = std::clamp(degree + int(noise.below(5)) - 2, 2, 9);
        phraseA.push_back(degree);
    }
    for (int i = 0; i < 8; ++i) {
        degree = std::clamp(degree + int(noise.below(5)) - 2, 3, 10);
        phraseB.push_back(degree);
    }
    // Both phrases are made to end on degree 5, the root one octave up, so the tune comes to rest
    // before it goes on or loops.
    phraseA.back() = 5;
    phraseB.back() = 0 + 5;
    for (int bar = 0; bar < bars; ++bar) {
        // Bars 0 to 7 take A A B B A A B B. An even bar plays entries 0 to 3 of its phrase and an
        // odd bar entries 4 to 7, with the third note one degree higher.
        const std::vector<int>& phrase = (bar / 2) % 2 == 0 ? phraseA : phraseB;
        bool variation = bar % 2 == 1;
        for (int step = 0; step < 4; ++step) {
            int note = phrase[(bar % 2) * 4 + step] + (variation && step == 2 ? 1 : 0);
            float at = (bar * 4 + step) * beat;
            mix.pluck(at, pentatonic(root, note), beat * 1.8f, 0.5f, noise);
            if (lively || step % 2 == 1)
                mix.pluck(at + beat / 2, pentatonic(root, note + (step % 2 ? -1 : 1)), beat, 0.25f, noise);
        }
        // The drone: root and fifth, struck softly on the first and third beats.
        mix.tone(bar * 4 * beat, root / 2, beat * 2, 0.18f);
        mix.tone((bar * 4 + 2) * beat, pentatonic(root / 2, 3), beat * 2, 0.12f);
        if (lively) mix.noiseBurst((bar * 4 + 1) * beat, 0.05f, 0.08f, 0.3f, 8, noise);
    }
    return mix.finish(0.7f);
}

Pcm renderVoiceStandIn(const std::string& text, bool female, uint32_t seed)
{
    // One vowel-like syllable a character, with a falling tone, so the table is never silent.
    size_t characters = 0;
    // Counts characters rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx): a
    // Chinese character of three bytes counts once.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++characters;
    characters = std::max<size_t>(1, characters);
    float syllable = 0.22f;
    Mix mix(syllable * characters + 0.1f);
    Noise noise(seed);
    for (size_t i = 0; i < characters; ++i) {
        float f0 = (female ? 240 : 130) * (1.0f + 0.05f * (noise.next()));
        size_t from = size_t(i * syllable * kSampleRate), n = size_t(syllable * kSampleRate);
        float phase = 0;
        for (size_t k = 0; k < n; ++k) {
            float t = float(k) / n;
            phase += 2 * kPi * f0 * (1.1f - 0.25f * t) / kSampleRate;
            float env = std::sin(kPi * t);
            float v =
                std::sin(phase) + 0.5f * std::sin(2 * phase) + 0.35f * std::sin(3 * phase) + 0.2f * std::sin(5 * phase);
            mix.add(from + k, v * env * 0.3f);
        }
    }
    return mix.finish(0.6f);
}

bool renderEffect(const std::string& kind, const Params& params, uint32_t seed, Pcm& out, std::string& error)
{
    Noise noise(seed);
    bool ok = true;
    // Without notes= there is one note, the root itself, so the loops over notes below run at
    // least once. A malformed list fails every kind, even those that ignore the notes.
    std::vector<int> notes = params.has("notes") ? parseDegrees(params.text("notes"), ok) : std::vector<int>{0};
    if (!ok) {
        error = "notes= must be a comma-separated list of scale degrees from -10 to 20";
        return false;
    }
    float root = 523.25f;
    if (kind == "click") {
        Mix m(0.08f);
        m.tone(0, 1800, 0.05f, 0.5f);
        m.noiseBurst(0, 0.02f, 0.6f, 0.2f, 30, noise);
        out = m.finish();
    } else if (kind == "chime" || kind == "bell") {
        float gap = kind == "chime" ? 0.11f : 0.25f;
        Mix m(gap * notes.size() + 1.0f);
        for (size_t i = 0; i < notes.size(); ++i)
            m.tone(i * gap, pentatonic(root, notes[i]), 0.9f, 0.5f, kind == "bell");
        out = m.finish();
    } else if (kind == "pluck") {
        Mix m(0.16f * notes.size() + 0.6f);
        for (size_t i = 0; i < notes.size(); ++i) m.pluck(i * 0.16f, pentatonic(root / 2, notes[i]), 0.6f, 0.6f, noise);
        out = m.finish();
    } else if (kind == "card") {
        // One card slapped on the felt.
        Mix m(0.16f);
        m.noiseBurst(0, 0.09f, 0.8f, 0.55f, 9, noise);
        m.tone(0, 180, 0.08f, 0.25f);
        out = m.finish();
    } else if (kind == "shuffle") {
        Mix m(0.6f);
        // Nine bursts 55 ms apart with 0 to 20 ms of jitter. The added 0.01 cancels the lowest
        // noise value, so the first start is never negative; a negative one could not be converted
        // to size_t.
        for (int i = 0; i < 9; ++i)
            m.noiseBurst(i * 0.055f + noise.next() * 0.01f + 0.01f, 0.05f, 0.5f + 0.2f * noise.next(), 0.4f, 10, noise);
        out = m.finish();
    } else if (kind == "tick") {
        Mix m(0.15f);
        m.tone(0, 1100, 0.1f, 0.6f);
        m.tone(0, 2200, 0.05f, 0.2f);
        out = m.finish();
    } else if (kind == "whoosh") {
        Mix m(0.5f);
        m.noiseBurst(0, 0.45f, 0.6f, 0.8f, 4, noise);
        m.sweep(0, 0.45f, 200, 700, 0.2f);
        out = m.finish();
    } else if (kind == "coin") {
        Mix m(1.0f);
        for (int i = 0; i < 6; ++i) m.tone(i * 0.07f, 2000 + 300 * (i % 3), 0.35f, 0.35f, true);
        out = m.finish();
    } else if (kind == "gong") {
        Mix m(2.0f);
        m.tone(0, 110, 1.9f, 0.7f, true);
        m.noiseBurst(0, 0.2f, 0.2f, 0.9f, 6, noise);
        out = m.finish();
    } else if (kind == "drum") {
        Mix m(0.3f * notes.size() + 0.3f);
        for (size_t i = 0; i < notes.size(); ++i) {
            m.sweep(i * 0.3f, 0.25f, 160, 60, 0.8f);
            m.noiseBurst(i * 0.3f, 0.06f, 0.3f, 0.5f, 12, noise);
        }
        out = m.finish();
    } else if (kind == "creak") {
        Mix m(1.2f);
        m.sweep(0, 0.4f, 90, 140, 0.4f);
        m.noiseBurst(0, 0.4f, 0.2f, 0.95f, 2, noise);
        for (size_t i = 0; i < notes.size(); ++i) m.tone(0.4f + i * 0.1f, pentatonic(root, notes[i]), 0.7f, 0.5f, true);
        out = m.finish();
    } else {
        error = "unknown effect kind \"" + kind + "\"";
        return false;
    }
    return true;
}

// The synthesiser pads every word with silence; a word said at the table must start at once
// and leave no gap behind it. Keeps a breath on either side and fades the cut end.
void trimSilence(Pcm& pcm)
{
    // Set for speech that speak() has already raised to a peak of 28000; on quieter samples it
    // could cut into the word.
    const int threshold = 900;
    auto loud = [&](int16_t s) { return std::abs(int(s)) > threshold; };
    auto first = std::find_if(pcm.samples.begin(), pcm.samples.end(), loud);
    if (first == pcm.samples.end()) return;
    // base() of the reverse iterator points one past the last loud sample, so that sample is
    // inside the kept range.
    auto last = std::find_if(pcm.samples.rbegin(), pcm.samples.rend(), loud).base();
    size_t lead = size_t(pcm.sampleRate) * 20 / 1000, tail = size_t(pcm.sampleRate) * 80 / 1000;
    size_t from = size_t(first - pcm.samples.begin());
    size_t to = std::min(pcm.samples.size(), size_t(last - pcm.samples.begin()) + tail);
    from = from > lead ? from - lead : 0;
    std::vector<int16_t> kept(pcm.samples.begin() + long(from), pcm.samples.begin() + long(to));
    size_t fade = std::min(kept.size(), tail);
    // Runs backwards from the end: the last sample becomes 0 and the gain grows towards the word.
    // When fewer than 80 ms followed the last loud sample, the fade reaches into the word itself.
    for (size_t i = 0; i < fade; ++i) {
        int16_t& s = kept[kept.size() - 1 - i];
        s = int16_t(s * float(i) / float(fade));
    }
    pcm.samples = std::move(kept);
}

}  // namespace

std::vector<uint8_t> encodeWav(const Pcm& pcm)
{
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    uint32_t dataBytes = uint32_t(pcm.samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The size of what follows: 4 bytes for WAVE, 24 for the fmt chunk, 8 for the data header,
    // then the samples.
    u32(36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(uint32_t(pcm.sampleRate));
    u32(uint32_t(pcm.sampleRate * 2));
    u16(2);
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (int16_t s : pcm.samples) u16(uint16_t(s));
    return out;
}

bool decodeWav(const std::vector<uint8_t>& bytes, Pcm& out)
{
    auto u32 = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
            uint32_t(bytes[at + 3]) << 24;
    };
    auto u16 = [&](size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE")
        return false;
    int channels = 0, bits = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::string id(bytes.begin() + long(at), bytes.begin() + long(at) + 4);
        size_t size = u32(at + 4);
        size_t body = at + 8;
        if (size > bytes.size() - body) size = bytes.size() - body;  // a streamed file may claim too much
        if (id == "fmt " && size >= 16) {
            if (u16(body) != 1) return false;
            channels = u16(body + 2);
            out.sampleRate = int(u32(body + 4));
            bits = u16(body + 14);
        } else if (id == "data") {
            // The data chunk is accepted only after a fmt chunk has given channels and depth. A
            // refusal may leave `out` with a changed sample rate.
            if (channels < 1 || bits != 16 || out.sampleRate <= 0) return false;
            out.samples.clear();
            for (size_t i = body; i + 2 * size_t(channels) <= body + size; i += 2 * size_t(channels)) {
                int sum = 0;
                for (int ch = 0; ch < channels; ++ch) sum += int16_t(u16(i + 2 * size_t(ch)));
                out.samples.push_back(int16_t(sum / channels));
            }
            return true;
        }
        // Chunks are padded to an even length: one of 5 bytes takes 6.
        at = body + size + (size & 1);
    }
    return false;
}

Speaker::Speaker(const std::string& scratchFolder) : scratch_(scratchFolder)
{
    std::vector<uint8_t> first, second;
    // A synthesiser whose output varies counts as unavailable, since generated sounds could then
    // differ from one run to the next.
    available_ = run("碰", false, kDefaultRate, scratch_ + "/probe-a.wav", first) &&
        run("碰", false, kDefaultRate, scratch_ + "/probe-b.wav", second) && first == second && !first.empty();
}

bool Speaker::run(const std::string& text, bool female, int rate, const std::string& file,
                  std::vector<uint8_t>& bytes) const
{
    std::string voice = female ? "cmn+f3" : "cmn";
    // The arguments go to the program without a shell, so the text needs no quoting, and "--"
    // keeps a text with a leading dash from being read as an option.
    std::vector<std::string> args = {"espeak-ng", "-v", voice, "-s", std::to_string(rate), "-w", file, "--", text};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must be complete by now and outlive the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "espeak-ng", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(file.c_str());
    return !bytes.empty();
}

bool Speaker::speak(const std::string& text, bool female, int rate, Pcm& out) const
{
    if (!available_) return false;
    // The counter is shared by all Speakers and atomic, so calls that overlap in different threads
    // write different files.
    static std::atomic<int> counter{0};
    std::string file = scratch_ + "/voice-" + std::to_string(counter++) + ".wav";
    std::vector<uint8_t> bytes;
    if (!run(text, female, rate, file, bytes) || !decodeWav(bytes, out) || out.samples.empty()) return false;
    // Speech comes out quiet; bring every word to the same loudness.
    int loudest = 1;
    for (int16_t s : out.samples) loudest = std::max(loudest, std::abs(int(s)));
    // A peak of 7000 is raised four times to 28000. The product stays within int, as 32768 * 28000
    // is about 917 million, and loudest starts at 1 so that silence is not divided by zero.
    for (int16_t& s : out.samples) s = int16_t(std::clamp(int(s) * 28000 / loudest, -32767, 32767));
    trimSilence(out);
    return true;
}

bool renderSound(const SoundEntry& entry, const Speaker& speaker, Pcm& out, std::string& error)
{
    std::string at = "sounds.txt:" + std::to_string(entry.lineNumber) + ": " + entry.path + ": ";
    // The path, not the recipe, seeds the noise, so renaming a sound changes its random parts.
    uint32_t seed = seedOf(entry.path);
    if (entry.recipe == "music") {
        std::string tune = entry.params.text("tune");
        if (tune != "lobby" && tune != "table") {
            error = at + "tune= must be lobby or table";
            return false;
        }
        out = renderMusic(tune, seed);
        return true;
    }
    if (entry.recipe == "voice") {
        std::string text = entry.params.text("text");
        std::string speakerName = entry.params.text("speaker", "male");
        if (text.empty() || (speakerName != "male" && speakerName != "female")) {
            error = at + "a voice needs text= and speaker=male or speaker=female";
            return false;
        }
        bool female = speakerName == "female";
        bool rateOk = true;
        int rate = entry.params.number("rate", kDefaultRate, rateOk);
        if (!rateOk || rate < 80 || rate > 300) {
            error = at + "rate= must be a speaking speed from 80 to 300 words a minute";
            return false;
        }
        // A second try covers a synthesiser run that failed by chance (the machine out of
        // processes, say); only a voice that cannot be spoken at all gets the stand-in.
        if (!speaker.speak(text, female, rate, out) && !speaker.speak(text, female, rate, out))
            out = renderVoiceStandIn(text, female, seed);
        return true;
    }
    if (entry.recipe == "effect") {
        std::string problem;
        if (!renderEffect(entry.params.text("kind"), entry.params, seed, out, problem)) {
            error = at + problem;
            return false;
        }
        return true;
    }
    error = at + "unknown recipe \"" + entry.recipe + "\"";
    return false;
}

}  // namespace assetgen
