/*
 * Keeps the pressed and enabled state of a menu item and runs its callback, and adds a variant
 * that shows this state through pictures held as child nodes. Each change of state or picture ends
 * in one refresh that works out the picture to show and hides the rest.
 */
#include "engine/MenuItem.h"

namespace engine {

// A centred anchor lets the menu's alignment code position items by their middle.
MenuItem::MenuItem() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

void MenuItem::activate()
{
    if (!m_enabled || !m_callback) return;
    // The callback may remove the item (or its menu) from the tree.
    retain();
    // The copy keeps the running function intact if the callback installs another one on this
    // item.
    const Callback callback = m_callback;
    callback(this);
    release();
}

void MenuItem::selected() { m_selected = true; }

void MenuItem::unselected() { m_selected = false; }

void MenuItem::setEnabled(bool enabled) { m_enabled = enabled; }

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback)
{
    if (!normal) return nullptr;
    MenuItemSprite* item = finishCreate(new MenuItemSprite());
    if (!item) return nullptr;
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    item->setCallback(std::move(callback));
    return item;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image)
{
    // Setting the same picture again must stop here, or it would be removed with cleanup and lose
    // its actions.
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        // With its anchor and position at the corner, an unscaled picture starts exactly where the
        // item's own rectangle does.
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(0, 0);
        addChild(image);
    }
    updateImages();
}

void MenuItemSprite::setNormalImage(Node* image)
{
    if (!image) return;
    replaceImage(m_normal, image);
    setContentSize(image->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(m_selectedImage, image); }

void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(m_disabled, image); }

Node* MenuItemSprite::shownImage() const
{
    // Disabled wins over selected, so an item disabled while held does not keep its pressed look.
    if (!isEnabled()) return m_disabled ? m_disabled : m_normal;
    if (isSelected() && m_selectedImage) return m_selectedImage;
    return m_normal;
}

void MenuItemSprite::updateImages()
{
    Node* shown = shownImage();
    for (Node* image : {m_normal, m_selectedImage, m_disabled})
        if (image) image->setVisible(image == shown);
}

void MenuItemSprite::selected()
{
    // The base call comes first because updateImages reads the flag it sets.
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool enabled)
{
    MenuItem::setEnabled(enabled);
    updateImages();
}

}  // namespace engine
