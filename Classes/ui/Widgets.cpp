/*
 * Builds sprites, buttons and labels from names and texts, fits label text to a given space, and
 * animates popups in and out. The two fitting functions share one shrinking routine and differ
 * only in the measurement they hand it.
 */
#include "ui/Widgets.h"

#include <functional>
#include <vector>

#include "core/ScreenHelpers.h"
#include "engine/ActionComposite.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Sprite.h"
#include "foundation/ConfigMgr.h"

namespace ui {

engine::Sprite* pictureNamed(const std::string& name)
{
    return engine::Sprite::createWithSpriteFrame(spriteFrame(name));
}

engine::MenuItemSprite* buttonNamed(const std::string& normal, const std::string& pressed,
                                    engine::MenuItem::Callback callback)
{
    return engine::MenuItemSprite::create(pictureNamed(normal), pictureNamed(pressed), std::move(callback));
}

engine::LabelTTF* labelWithText(const std::string& text, float fontSize, const engine::Color3B& color)
{
    engine::LabelTTF* label = engine::LabelTTF::create(text, kFontName, fontSize);
    if (label) label->setColor(color);
    return label;
}

engine::LabelTTF* boxedLabel(const std::string& text, float fontSize, const engine::Size& box,
                             engine::TextHAlignment horizontal, engine::TextVAlignment vertical)
{
    return engine::LabelTTF::create(text, kFontName, fontSize, box, horizontal, vertical);
}

namespace {

// Draws the label smaller, down to `smallestFontSize`, until `fits`; when even that is too
// big the text is cut and ends with an ellipsis.
void shrinkThenCut(engine::LabelTTF* label, float smallestFontSize, const std::function<bool()>& fits)
{
    // The size is checked again after each step. From size 20 with a smallest of 17 it tries 19,
    // 18 and 17, then gives up shrinking.
    for (float size = label->getFontSize() - 1; !fits() && size >= smallestFontSize; --size) label->setFontSize(size);
    if (fits()) return;
    static const std::string kEllipsis = "…";
    // Splitting into whole characters keeps the cut from landing inside a multi-byte one.
    std::vector<std::string> characters = engine::utf8Characters(label->getString());
    // Drops one character a round, so "ABCD" becomes "ABC…", then "AB…". Once no characters are
    // left the loop ends with the ellipsis alone, even if that is still too big.
    while (!fits() && !characters.empty()) {
        characters.pop_back();
        std::string cut;
        for (const std::string& character : characters) cut += character;
        label->setString(cut + kEllipsis);
    }
}

}  // namespace

void fitInBox(engine::LabelTTF* label, float smallestFontSize, float margin)
{
    // The margin counts twice, top and bottom: a box 100 high with a margin of 5 leaves 90 for the
    // text.
    const float boxHeight = label->getDimensions().height - 2 * margin;
    shrinkThenCut(label, smallestFontSize, [&] { return label->textHeight() <= boxHeight; });
}

void fitInWidth(engine::LabelTTF* label, float width, float smallestFontSize)
{
    shrinkThenCut(label, smallestFontSize, [&] { return label->getContentSize().width <= width; });
}

std::string text(const char* key)
{
    const char* found = ConfigMgr::instance()->text(key);
    // Building a std::string from a null pointer is undefined, hence the empty literal.
    return found ? found : "";
}

void popIn(engine::Node* popup)
{
    // Must come before the action, which grows the popup from its current scale.
    popup->setScale(0);
    popup->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(kPopupSeconds, 1)));
}

void popOut(engine::Node* popup, std::function<void()> finished, float seconds)
{
    auto* shrink = engine::EaseBackIn::create(engine::ScaleTo::create(seconds, 0));
    auto* done = engine::CallFunc::create([finished = std::move(finished)] {
        // Calling an empty std::function throws, so a popup closed without a callback needs this
        // test.
        if (finished) finished();
    });
    popup->runAction(engine::Sequence::create(shrink, engine::Hide::create(), done));
}

}  // namespace ui
