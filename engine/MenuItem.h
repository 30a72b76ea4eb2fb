#pragma once
// Things a menu can press.
//
// An item fires its callback (with itself as the sender) when the menu decides it was
// pressed; it shows a selected look while a finger is held on it, and a disabled item never
// fires. MenuItemSprite shows one of three pictures: normal, selected (while held; the normal
// one when there is none) and disabled (the normal one when there is none).

#include "engine/Node.h"

#include <functional>

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    void setCallback(Callback callback) { m_callback = std::move(callback); }
    template <class Target>
    void setTarget(Target* target, void (Target::*selector)(Ref*))
    {
        m_callback = [target, selector](Ref* sender) { (target->*selector)(sender); };
    }

    // Fires the callback if the item is enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return m_selected; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // The item's rectangle in its parent's (the menu's) space.
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuItem();

private:
    Callback m_callback;
    bool m_selected = false;
    bool m_enabled = true;
};

class MenuItemSprite : public MenuItem {
public:
    // `normal` is required; the others may be null.
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr, Callback callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback)
    {
        return create(normal, selected, nullptr, std::move(callback));
    }
    template <class Target>
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Target* target,
                                  void (Target::*selector)(Ref*))
    {
        MenuItemSprite* item = create(normal, selected, disabled);
        if (item) item->setTarget(target, selector);
        return item;
    }

    // The item takes the normal picture's size.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return m_normal; }
    Node* getSelectedImage() const { return m_selectedImage; }
    Node* getDisabledImage() const { return m_disabled; }
    // The picture currently shown.
    Node* shownImage() const;

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;

private:
    void replaceImage(Node*& slot, Node* image);
    void updateImages();

    Node* m_normal = nullptr;
    Node* m_selectedImage = nullptr;
    Node* m_disabled = nullptr;
};

}  // namespace engine
