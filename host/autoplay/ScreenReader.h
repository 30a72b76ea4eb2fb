#pragma once
// Reads the screen the way a player looks at it: what is drawn (the node tree of the running
// scene), which buttons are there and where, what the labels say, and whether things stand
// still enough to be touched. It only looks: nothing here calls into a screen.

#include <optional>
#include <string>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {
class MenuItem;
}  // namespace engine

namespace autoplay {

// A button a finger can press: where its middle is on the design frame, what it shows.
struct Button {
    engine::MenuItem* item = nullptr;
    engine::Vec2 centre;
    engine::Rect area;
    std::string picture;  // the frame name of its normal picture; empty for other items
    int tag = 0;
};

class ScreenReader {
public:
    static engine::Scene* scene();
    // Touches reach the screens: no scene change is under way.
    static bool acceptsTouches();
    // Drawn: visible, as are all its ancestors, up to the running scene.
    static bool isShown(const engine::Node* node);
    // No action moves it or any of its ancestors: it stands where it will stay (a popup that
    // grows in is not there yet for a finger).
    static bool isSettled(const engine::Node* node);

    // The shown node of type T drawn last (so the topmost) under `root`, or null.
    template <class T>
    static T* topmost(engine::Node* root)
    {
        T* found = nullptr;
        visitShown(root, [&found](engine::Node* node) {
            if (auto* typed = dynamic_cast<T*>(node)) found = typed;
        });
        return found;
    }
    template <class T>
    static T* topmost()
    {
        return topmost<T>(scene());
    }

    // The buttons a finger can press under `root`, in drawing order: shown and enabled items
    // of shown, enabled menus.
    static std::vector<Button> buttons(const engine::Node* root);
    static std::optional<Button> buttonShowing(const engine::Node* root, const std::string& picture, int ordinal = 0);
    static std::optional<Button> buttonTagged(const engine::Node* root, int tag);
    // The frame name a sprite shows; empty for another node.
    static std::string pictureOf(const engine::Node* node);
    // The texts of the shown labels under `root`, in drawing order.
    static std::vector<std::string> texts(const engine::Node* root);
    // Where the middle of a node is on the design frame.
    static engine::Vec2 centreOf(const engine::Node* node);
    static engine::Rect areaOf(const engine::Node* node);

    // What is on the screen, in a few lines: the scene and the shown layers over it with their
    // classes, for a failure message.
    static std::string describe();
    // The class of a node, readable ("HallLayer", "engine::Sprite").
    static std::string classOf(const engine::Node* node);

private:
    template <class Visit>
    static void visitShown(engine::Node* node, const Visit& visit)
    {
        if (!node || !node->isVisible()) return;
        visit(node);
        for (engine::Node* child : node->getChildren()) visitShown(child, visit);
    }
};

}  // namespace autoplay
