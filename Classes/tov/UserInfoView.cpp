/*
 * Hands every call on to one face node, which holds the texts, the picture and the visibility, so
 * this view keeps no state of its own beyond that pointer. UserInfoViewWith must have succeeded
 * first, since the other methods use the face unchecked.
 */
#include "tov/UserInfoView.h"

#include "tov/SceneData.h"
#include "tov/TOVUserInfoFromSprite.h"
#include "tov/TablePictures.h"

UserInfoView* UserInfoView::UserInfoViewWith(int seat, const engine::Vec2& point)
{
    auto* view = new UserInfoView();
    view->m_pFace = TOVUserInfoFromSprite::TOVUserInfoFromSpriteWith(seat, point, kDefaultFace);
    if (!view->m_pFace || !view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    // Hides the face, not this node: showUserInfo and isShown work on the face's flag as well.
    view->m_pFace->setVisible(false);
    view->addChild(view->m_pFace);
    view->schedule(&UserInfoView::showLevelSpriteAction, kSweepInterval);
    return view;
}

void UserInfoView::setUserInfo(const std::string& name, int32_t gold, const std::string& thirdLine, int level, int seat)
{
    m_pFace->setUserInfo(name, gold, thirdLine, level, seat);
    m_pFace->setLabelPos(seat);
    // The local player's badge sweeps at once when filled in; other seats wait for the timer.
    if (seat == VIEW_SEAT_ME) m_pFace->runLevelLabelAction();
}

void UserInfoView::setLabelColor(const engine::Color3B& name, const engine::Color3B& gold,
                                 const engine::Color3B& thirdLine)
{
    m_pFace->setLabelColor(name, gold, thirdLine);
}

void UserInfoView::setUserFaceID(int, const std::string& picture) { table_picture::show(*m_pFace, picture); }

void UserInfoView::showUserInfo(int, bool shown) { m_pFace->setVisible(shown); }

bool UserInfoView::isShown() const { return m_pFace->isVisible(); }

void UserInfoView::showLevelSpriteAction(float) { m_pFace->runLevelLabelAction(); }
