/*
 * Answers questions about the running scene by walking the node tree afresh on each call, keeping
 * nothing in between. A button search first climbs from its root to make sure it is on screen,
 * then descends through the visible nodes; the lookups by picture or tag filter that list. A
 * Button holds a plain pointer to the engine's item, so it is good only while that item lives.
 */
#include "host/autoplay/ScreenReader.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace autoplay {

namespace {

engine::Director& director() { return engine::Director::instance(); }

// Takes the class of the object itself, not of the pointer, so the node must not be null. The
// demangled name is allocated with malloc, hence std::free as the deleter; if demangling fails,
// the raw type name is returned.
std::string className(const engine::Node* node)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? name.get() : typeid(*node).name();
}

// The nearest menu above an item decides whether it counts: each menu met replaces the flag for
// its own subtree, and passing it by value leaves siblings untouched. A hidden node ends the walk
// for everything below it.
void collectButtons(const engine::Node* node, bool inUsableMenu, std::vector<Button>& buttons)
{
    if (!node->isVisible()) return;
    if (auto* menu = dynamic_cast<const engine::Menu*>(node)) inUsableMenu = menu->isEnabled();
    if (auto* item = dynamic_cast<engine::MenuItem*>(const_cast<engine::Node*>(node))) {
        if (inUsableMenu && item->isEnabled()) {
            Button button;
            button.item = item;
            button.area = ScreenReader::areaOf(item);
            button.centre = engine::Vec2(button.area.getMidX(), button.area.getMidY());
            if (auto* sprite = dynamic_cast<engine::MenuItemSprite*>(item))
                button.picture = ScreenReader::pictureOf(sprite->getNormalImage());
            button.tag = item->getTag();
            buttons.push_back(button);
        }
    }
    for (const engine::Node* child : node->getChildren()) collectButtons(child, inUsableMenu, buttons);
}

// Goes at most two levels below the scene and skips children that are hidden or have no children
// of their own, so lone sprites and labels don't crowd the message.
void describeNode(const engine::Node* node, int depth, std::ostringstream& out)
{
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << className(node);
    if (node->getTag() != engine::Node::kInvalidTag) out << " tag " << node->getTag();
    out << "\n";
    if (depth >= 2) return;
    for (const engine::Node* child : node->getChildren())
        if (child->isVisible() && !child->getChildren().empty()) describeNode(child, depth + 1, out);
}

}  // namespace

engine::Scene* ScreenReader::scene() { return director().getRunningScene(); }

bool ScreenReader::acceptsTouches()
{
    return scene() && !director().getNextScene() && director().getTouchDispatcher().isEnabled();
}

// Climbs to the running scene. A node detached from it, or in another scene, runs out of parents
// and counts as not shown, as does null.
bool ScreenReader::isShown(const engine::Node* node)
{
    const engine::Scene* running = scene();
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
        if (node == running) return true;
    }
    return false;
}

// Ancestors count because an action on a parent carries its children along: a still button in a
// popup that is growing is not settled.
bool ScreenReader::isSettled(const engine::Node* node)
{
    engine::ActionManager& actions = director().getActionManager();
    for (; node; node = node->getParent())
        if (actions.numberOfRunningActionsInTarget(const_cast<engine::Node*>(node)) > 0) return false;
    return true;
}

std::vector<Button> ScreenReader::buttons(const engine::Node* root)
{
    std::vector<Button> found;
    // collectButtons looks only downwards, so hidden ancestors are ruled out here. Starting with
    // false means an item is found only if its menu is the root or lies below it.
    if (root && isShown(root)) collectButtons(root, false, found);
    return found;
}

std::optional<Button> ScreenReader::buttonShowing(const engine::Node* root, const std::string& picture, int ordinal)
{
    for (const Button& button : buttons(root))
        if (button.picture == picture && ordinal-- == 0) return button;
    return std::nullopt;
}

std::optional<Button> ScreenReader::buttonTagged(const engine::Node* root, int tag)
{
    for (const Button& button : buttons(root))
        if (button.tag == tag) return button;
    return std::nullopt;
}

std::string ScreenReader::pictureOf(const engine::Node* node)
{
    auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    return sprite ? engine::SpriteFrameCache::instance().nameOfFrame(sprite->getDisplayFrame()) : std::string();
}

std::vector<std::string> ScreenReader::texts(const engine::Node* root)
{
    std::vector<std::string> found;
    visitShown(const_cast<engine::Node*>(root), [&found](engine::Node* node) {
        if (auto* label = dynamic_cast<engine::LabelTTF*>(node))
            found.push_back(label->getString());
        else if (auto* digits = dynamic_cast<engine::LabelAtlas*>(node))
            found.push_back(digits->getString());
    });
    return found;
}

// The content box starts at 0,0 in the node's own space; the transform carries it through the
// parents to world coordinates.
engine::Rect ScreenReader::areaOf(const engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    return node->nodeToWorldTransform().apply(engine::Rect(0, 0, size.width, size.height));
}

engine::Vec2 ScreenReader::centreOf(const engine::Node* node)
{
    const engine::Rect area = areaOf(node);
    return engine::Vec2(area.getMidX(), area.getMidY());
}

std::string ScreenReader::classOf(const engine::Node* node) { return className(node); }

std::string ScreenReader::describe()
{
    const engine::Scene* running = scene();
    if (!running) return "no scene is running\n";
    std::ostringstream out;
    describeNode(running, 0, out);
    if (director().getNextScene()) out << "(a scene change is under way)\n";
    return out.str();
}

}  // namespace autoplay
