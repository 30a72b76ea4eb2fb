#pragma once
// A text label drawn with a TrueType font.
//
// Text is UTF-8. Without a box the label is as wide as its longest line ("\n" breaks lines)
// and as high as its lines. With a box (dimensions) it measures the box and wraps inside its
// width: CJK text may break between any two characters, other text between words (a word
// wider than the box breaks between characters); lines are aligned left, centred or right,
// and the block of lines top, centre or bottom. A box of zero height grows with its lines.
//
// Layout is redone only when the text, font, size or box changes; the drawn lines are kept
// as textures until then.

#include "engine/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Texture;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class LabelTTF : public Node {
public:
    static LabelTTF* create();
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment = TextVAlignment::Top);
    ~LabelTTF() override;

    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size(), TextHAlignment hAlignment = TextHAlignment::Center,
                        TextVAlignment vAlignment = TextVAlignment::Top);

    virtual void setString(const std::string& text);
    virtual const std::string& getString() const { return m_text; }

    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return m_fontName; }
    void setFontSize(float fontSize);
    float getFontSize() const { return m_fontSize; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return m_dimensions; }
    void setHorizontalAlignment(TextHAlignment alignment) { m_hAlignment = alignment; }
    TextHAlignment getHorizontalAlignment() const { return m_hAlignment; }
    void setVerticalAlignment(TextVAlignment alignment) { m_vAlignment = alignment; }
    TextVAlignment getVerticalAlignment() const { return m_vAlignment; }

    // The text as laid out, one entry per line.
    std::vector<std::string> lines() const;
    // The height of those lines; with a box, more than the box's height when they overflow it.
    float textHeight() const { return static_cast<float>(m_lines.size() * m_lineHeight); }
    // How often the text was laid out (so tests can see the cache at work).
    unsigned layoutCount() const { return m_layoutCount; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    LabelTTF() = default;
    // What is drawn; a text field shows its placeholder or dots here instead of its text.
    void setDisplayedText(const std::string& text);
    const std::string& displayedText() const { return m_displayed; }

private:
    struct Line {
        std::string text;
        int width = 0;
        Texture* texture = nullptr;  // drawn on first use
    };

    void relayout();
    void dropLines();

    std::string m_text;
    std::string m_displayed;
    std::string m_fontName = "HelveticaNeue-Bold";
    float m_fontSize = 12;
    Size m_dimensions;
    TextHAlignment m_hAlignment = TextHAlignment::Center;
    TextVAlignment m_vAlignment = TextVAlignment::Top;
    std::vector<Line> m_lines;
    int m_lineHeight = 0;
    unsigned m_layoutCount = 0;
};

// UTF-8 helpers shared by the text widgets. Invalid bytes count as one character each.
std::vector<std::string> utf8Characters(const std::string& text);
std::size_t utf8Length(const std::string& text);
// True for characters of the CJK scripts and their punctuation, which break anywhere.
bool isBreakAnywhere(const std::string& character);

// Breaks `text` into lines no wider than `maxWidth` pixels as `measure` tells (see LabelTTF).
// A `maxWidth` of 0 or less only breaks at "\n".
std::vector<std::string> wrapText(const std::string& text, int maxWidth,
                                  const std::function<int(const std::string&)>& measure);

}  // namespace engine
