/*
 * Assembles the shop on top of TabbedPopup: frame, header pictures, tabs, close button and pages,
 * any failure ending the build. intWith hands out a finished box or null. The paging itself
 * belongs to the base class, which gets the tab looks and the offer tables from here.
 */
#include "ui/ChargeBox.h"

#include <string>

#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "ui/TableViewLayer.h"
#include "ui/Widgets.h"

namespace {

// A tab look: the tab's picture with the page's caption centred on it.
engine::Node* captionedTab(const char* tab, const std::string& caption)
{
    engine::Sprite* back = ui::pictureNamed(tab);
    engine::Sprite* label = ui::pictureNamed(caption);
    if (!back || !label) return nullptr;
    const engine::Size size = back->getContentSize();
    // Half the tab's size is its centre, because a child is placed from its parent's lower left
    // corner.
    label->setPosition(size.width / 2, size.height / 2);
    back->addChild(label);
    return back;
}

}  // namespace

ChargeBox* ChargeBox::intWith()
{
    auto* box = new ChargeBox();
    if (!box->initUI()) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool ChargeBox::initUI()
{
    if (!initFrame("dikuang.png")) return false;
    engine::Sprite* flag = ui::pictureNamed("Charge_Flag.png");
    engine::Sprite* tip = ui::pictureNamed("Charge_Tip.png");
    if (!flag || !tip) return false;
    flag->setPosition(m_fWidth * 0.14f, m_fHeight * 0.895f);
    addChild(flag, 2);
    tip->setPosition(m_fWidth * 0.5f, m_fHeight * 0.85f);
    addChild(tip, 2);
    if (!addChargeTab(0, m_fWidth * 0.8f, m_fHeight * 0.835f) || !addChargeTab(1, m_fWidth * 0.64f, m_fHeight * 0.835f))
        return false;
    if (!addCloseButton(m_fWidth * 0.93f, m_fHeight * 0.86f)) return false;
    if (!addPage(TableViewLayer::create(0, 6)) || !addPage(TableViewLayer::create(1, 3))) return false;

    // The page is chosen in code, as hidden tabs leave the player no way to choose one.
    changePage(0);
    // Only the first page's offers are sold: neither tab is offered.
    for (int index = 0; index < kPageCount; ++index) tabMenu(index)->setVisible(false);
    return true;
}

bool ChargeBox::addChargeTab(int page, float x, float y)
{
    // The page number picks the captions: page 1 uses Charge_PageNorBt1.png and
    // Charge_PageDisBt1.png.
    const std::string index = std::to_string(page);
    return addTab(page, captionedTab("Exchange_TypeNormal.png", "Charge_PageNorBt" + index + ".png"),
                  captionedTab("Exchange_TypeSelected.png", "Charge_PageDisBt" + index + ".png"), x, y);
}

// Null when the page at that index is not an offer table.
TableViewLayer* ChargeBox::offersPage(int index) const { return dynamic_cast<TableViewLayer*>(page(index)); }
