/*
 * Lays UTF-8 text out into lines and draws each as a textured quad. A change of text, font, size
 * or box goes to relayout(), which drops the old lines, splits the displayed text with wrapText()
 * and sets the node's size; draw() then renders missing line textures and places them by the
 * alignment. Wrapping works in stages: paragraphs at line feeds, unsplittable units from
 * breakUnits(), then single characters for units too wide for the box. m_text is what the owner
 * set and m_displayed what is laid out, and the two may differ.
 */
#include "engine/LabelTTF.h"

#include "engine/FontRegistry.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

#include <algorithm>

namespace engine {
namespace {

// Byte length that a lead byte announces. A stray continuation byte or another invalid lead gives
// 1, so the caller still moves forward.
std::size_t characterLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// The code point of one character from utf8Characters, or 0 for an invalid one.
char32_t codePoint(const std::string& character)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(character.data());
    switch (character.size()) {
        case 1: return bytes[0] < 0x80 ? bytes[0] : 0;
        // Each continuation byte adds its low 6 bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        case 2: return (char32_t(bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F);
        case 3: return (char32_t(bytes[0] & 0x0F) << 12) | (char32_t(bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F);
        case 4:
            return (char32_t(bytes[0] & 0x07) << 18) | (char32_t(bytes[1] & 0x3F) << 12) |
                (char32_t(bytes[2] & 0x3F) << 6) | (bytes[3] & 0x3F);
        default: return 0;
    }
}

std::string trimTrailingSpaces(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Marks that close a phrase: a line may not start with one, so it stays with what it closes.
bool isClosingPunctuation(const std::string& character)
{
    static const std::string kClosing[] = {"!",  ",",  ".",  "?",  ";",  ":",  ")",  "]",  "}",
                                           "%",  "！", "，", "。", "？", "；", "：", "、", "）",
                                           "】", "」", "』", "》", "〉", "…",  "—",  "～"};
    return std::find(std::begin(kClosing), std::end(kClosing), character) != std::end(kClosing);
}

// Units that may not be split: a word, a single space, or one break-anywhere character, each
// with the closing punctuation that follows it.
std::vector<std::string> breakUnits(const std::string& paragraph)
{
    std::vector<std::string> units;
    std::string word;
    for (const std::string& character : utf8Characters(paragraph)) {
        const bool closing = isClosingPunctuation(character);
        // The mark joins the unit before it, unless that is a space, which must stay a unit of its
        // own for wrapText() to recognise it.
        if (closing && word.empty() && !units.empty() && units.back() != " ") {
            units.back() += character;
        } else if (closing && isBreakAnywhere(character) && !word.empty()) {
            // A full-width mark would otherwise end the word and become a unit by itself, free to
            // start a line. ASCII marks need no such case: the last branch adds them to the word,
            // so "Hi, you" gives "Hi,", " " and "you".
            units.push_back(std::move(word) + character);
            word.clear();
        } else if (character == " " || isBreakAnywhere(character)) {
            if (!word.empty()) units.push_back(std::move(word));
            word.clear();
            units.push_back(character);
        } else {
            word += character;
        }
    }
    if (!word.empty()) units.push_back(std::move(word));
    return units;
}

}  // namespace

std::vector<std::string> utf8Characters(const std::string& text)
{
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = characterLength(static_cast<unsigned char>(text[i]));
        // A sequence cut off by the end of the text, or broken by a byte that is no continuation,
        // falls back to one byte, and reading resumes right after it. Joining the pieces gives the
        // text back unchanged.
        if (i + length > text.size()) length = 1;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 1;
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

std::size_t utf8Length(const std::string& text) { return utf8Characters(text).size(); }

bool isBreakAnywhere(const std::string& character)
{
    const char32_t c = codePoint(character);
    return (c >= 0x2E80 && c <= 0x9FFF) ||  // CJK radicals, punctuation, kana, ideographs
        (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul
        (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
        (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
        (c >= 0x20000 && c <= 0x2FFFF);  // supplementary ideographs
}

std::vector<std::string> wrapText(const std::string& text, int maxWidth,
                                  const std::function<int(const std::string&)>& measure)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (maxWidth <= 0) {
            lines.push_back(paragraph);
        } else {
            std::string line;
            auto place = [&](const std::string& unit) {
                if (line.empty() && unit == " ") return;  // no line starts with a space
                // An empty line takes its first unit whatever the width, so a character wider than
                // the box still gets a line. At 10 pixels a character and a box of 50, "abc def"
                // would need 70: "abc" is closed without its trailing space and "def" starts the
                // next line.
                if (line.empty() || measure(line + unit) <= maxWidth) {
                    line += unit;
                    return;
                }
                lines.push_back(trimTrailingSpaces(std::move(line)));
                line = unit == " " ? std::string() : unit;
            };
            for (const std::string& unit : breakUnits(paragraph)) {
                if (measure(unit) <= maxWidth) {
                    place(unit);
                    continue;
                }
                // A word wider than the box: its characters go one by one.
                for (const std::string& character : utf8Characters(unit)) place(character);
            }
            // Pushed even when empty, so a blank paragraph keeps its line and a trailing line feed
            // adds one.
            lines.push_back(trimTrailingSpaces(std::move(line)));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

LabelTTF* LabelTTF::create()
{
    auto* label = finishCreate(new LabelTTF());
    if (label) label->setAnchorPoint(Vec2(0.5f, 0.5f));
    return label;
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize)
{
    return create(text, fontName, fontSize, Size(), TextHAlignment::Center, TextVAlignment::Top);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                           TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    LabelTTF* label = create();
    if (label) label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    return label;
}

LabelTTF::~LabelTTF() { dropLines(); }

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    m_text = text;
    m_displayed = text;
    m_fontName = fontName;
    m_fontSize = fontSize;
    m_dimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    relayout();
    return true;
}

void LabelTTF::setString(const std::string& text)
{
    m_text = text;
    setDisplayedText(text);
}

void LabelTTF::setDisplayedText(const std::string& text)
{
    // The count lets the first call through: a fresh label already has an empty m_displayed, but
    // no layout yet.
    if (text == m_displayed && m_layoutCount > 0) return;
    m_displayed = text;
    relayout();
}

void LabelTTF::setFontName(const std::string& fontName)
{
    if (fontName == m_fontName) return;
    m_fontName = fontName;
    relayout();
}

void LabelTTF::setFontSize(float fontSize)
{
    if (fontSize == m_fontSize) return;
    m_fontSize = fontSize;
    relayout();
}

void LabelTTF::setDimensions(const Size& dimensions)
{
    if (dimensions == m_dimensions) return;
    m_dimensions = dimensions;
    relayout();
}

std::vector<std::string> LabelTTF::lines() const
{
    std::vector<std::string> texts;
    for (const Line& line : m_lines) texts.push_back(line.text);
    return texts;
}

void LabelTTF::dropLines()
{
    // Each texture that draw() stored carries one reference owned by its line, given up here.
    for (Line& line : m_lines)
        if (line.texture) line.texture->release();
    m_lines.clear();
}

void LabelTTF::relayout()
{
    ++m_layoutCount;
    dropLines();
    FontRegistry& fonts = FontRegistry::instance();
    auto measure = [&](const std::string& text) {
        int width = 0, height = 0;
        fonts.measure(m_fontName, m_fontSize, text, width, height);
        return width;
    };
    m_lineHeight = fonts.lineSkip(m_fontName, m_fontSize);
    if (m_lineHeight <= 0) m_lineHeight = fontPixelSize(m_fontSize);

    const int boxWidth = static_cast<int>(m_dimensions.width);
    int widest = 0;
    // wrapText() would return one empty line for empty text; skipping it leaves the label with no
    // lines and no text height.
    if (!m_displayed.empty()) {
        for (std::string& text : wrapText(m_displayed, boxWidth, measure)) {
            const int width = measure(text);
            widest = std::max(widest, width);
            // The texture stays null until draw() needs it, so several changes between two frames
            // render no text in vain.
            m_lines.push_back(Line{std::move(text), width, nullptr});
        }
    }
    const float textHeight = static_cast<float>(m_lines.size() * m_lineHeight);
    // A box height counts only together with a width. A box of 200 x 0 holding three lines of 20
    // becomes 200 x 60.
    if (m_dimensions.width > 0)
        setContentSize(Size(m_dimensions.width, m_dimensions.height > 0 ? m_dimensions.height : textHeight));
    else
        setContentSize(Size(static_cast<float>(widest), textHeight));
}

void LabelTTF::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    const Size& size = getContentSize();
    const float blockHeight = static_cast<float>(m_lines.size() * m_lineHeight);
    // y runs upwards, so this is the upper edge of the block of lines. In a box 100 high, two
    // lines of 20 make a block of 40, and the edge is at 100, 70 or 40 for top, centre or bottom.
    // Alignment is read here on each draw, so changing it needs no new layout.
    float top = size.height;
    if (m_vAlignment == TextVAlignment::Center) top = (size.height + blockHeight) / 2;
    if (m_vAlignment == TextVAlignment::Bottom) top = blockHeight;

    FontRegistry& fonts = FontRegistry::instance();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        if (!line.texture) line.texture = fonts.renderLine(m_fontName, m_fontSize, line.text);
        // A line that could not be rendered is skipped but keeps its place, since i still counts
        // it, and is tried again at the next draw.
        if (!line.texture) continue;
        float left = 0;
        if (m_hAlignment == TextHAlignment::Center) left = (size.width - line.width) / 2;
        if (m_hAlignment == TextHAlignment::Right) left = size.width - line.width;
        const float height = static_cast<float>(line.texture->pixelsHigh());
        // For the centred block above, the lower edges of the two lines lie at 70 - 20 = 50 and 70
        // - 40 = 30.
        const float bottom = top - static_cast<float>((i + 1) * m_lineHeight);

        TexturedQuad quad;
        quad.texture = line.texture;
        quad.sourceRect = Rect(0, 0, static_cast<float>(line.texture->pixelsWide()), height);
        quad.size = Size(static_cast<float>(line.texture->pixelsWide()), height);
        quad.tint = getDisplayedColor();
        quad.opacity = getDisplayedOpacity();
        quad.transform = AffineTransform::translation(left, bottom).concat(nodeToWorld);
        renderer.drawQuad(quad);
    }
}

}  // namespace engine
