#pragma once
// One row of the chat panel: the text of a ready-made phrase, carrying the phrase's number.

#include "engine/EngineTypes.h"
#include "engine/LabelTTF.h"

class VoiceIcon : public engine::LabelTTF {
public:
    // The ready-made phrases: numbers 0..5, their texts under the keys t180 to t185.
    static constexpr int kPhrases = 6;
    static constexpr int kFirstPhraseKey = 180;
    // A phrase longer than this many bytes is shown as its first kKeptBytes and "...".
    static constexpr std::size_t kLongestText = 40;
    static constexpr std::size_t kKeptBytes = 36;
    static constexpr float kFontSize = 20;

    // The phrase `number` (text key "t<180 + number>") at `point`; null when it cannot be made.
    static VoiceIcon* VoiceIconWith(const engine::Vec2& point, int number);

    int getPhraseNumber() const { return m_nPhraseNumber; }

protected:
    VoiceIcon() = default;

private:
    int m_nPhraseNumber = 0;
};
