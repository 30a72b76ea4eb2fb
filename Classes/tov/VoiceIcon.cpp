/*
 * Builds a chat row in one call, turning a phrase number into a text key, the key into a shortened
 * text, and that into a centred white label.
 */
#include "tov/VoiceIcon.h"

#include <string>

#include "engine/Log.h"
#include "foundation/FixedText.h"
#include "tov/TablePictures.h"

namespace {

constexpr char kPhraseFont[] = "TrebuchetMS-Bold";

}  // namespace

VoiceIcon* VoiceIcon::VoiceIconWith(const engine::Vec2& point, int number)
{
    auto* icon = new VoiceIcon();
    // Number 2 gives the key "t182".
    const std::string key = "t" + std::to_string(kFirstPhraseKey + number);
    // A text of 40 bytes stays whole; one of 41 is cut.
    const std::string text = shortenedText(table_picture::text(key.c_str()), kLongestText, kKeptBytes);
    if (!icon->initWithString(text, kPhraseFont, kFontSize)) {
        delete icon;
        return nullptr;
    }
    icon->autorelease();
    icon->m_nPhraseNumber = number;
    icon->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    icon->setColor(engine::Color3B(255, 255, 255));
    icon->setPosition(point);
    engine::log("showFaceUI11");
    return icon;
}
