/*
 * Builds the chat panel from a background sprite with one VoiceIcon per phrase, and turns a touch
 * on it into a posted phrase number. actionIn() registers the touch handler and actionOut()
 * removes it. A touch inside the panel either starts the cooldown, posts what phraseAt() finds and
 * folds the panel or, while m_bCooldown is set, puts up the busy notice. That notice is added to
 * the panel's parent, so it appears once the panel itself has been added to a node.
 */
#include "tov/ChatUI.h"

#include <cmath>
#include <limits>

#include "core/Notifications.h"
#include "core/Payloads.h"
#include "engine/ActionComposite.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "tov/TablePictures.h"
#include "tov/VoiceIcon.h"

namespace {

using engine::Vec2;

constexpr int kSeparators = 5;
constexpr float kSeparatorLift = 20;
// A row's hit box: inset this far from the panel's sides, from this far below the row's centre,
// this high.
constexpr float kHitInset = 25;
// At full scale a row at y 100 is hit from 75 to 120; the top edge lies level with the separator,
// drawn 20 above the row's centre.
constexpr float kHitBelow = 25;
constexpr float kHitHeight = 45;

constexpr char kBusyKey[] = "t190";
constexpr float kBusyFontSize = 20;
constexpr uint8_t kBusyBoxOpacity = 178;
constexpr float kBusyBoxExtraWidth = 0.1f;
constexpr float kBusyBoxHeightFactor = 1.5f;
constexpr float kBusyFadeSeconds = 0.6f;
constexpr float kBusyBoxHold = 1.6f;
constexpr float kBusyTextHold = 1;

}  // namespace

ChatUI* ChatUI::create() { return finishCreate(new ChatUI()); }

bool ChatUI::init()
{
    if (!engine::Layer::init()) return false;
    m_bCooldown = false;
    m_pBackground = table_picture::sprite("chatback.png");
    if (!m_pBackground) return false;
    addChild(m_pBackground);
    const engine::Size size = m_pBackground->getContentSize();
    setContentSize(size);

    // A picture 330 high gives floor(330 / 6 - 5) = 50: the rows stand at 50 up to 300, the
    // separators at 70 up to 270.
    const float step = std::floor(size.height / kPhrases - 5);
    for (int k = 0; k < kSeparators; ++k) {
        // A missing separator is skipped, but a missing background or row makes init() fail,
        // because the other methods use those unchecked.
        if (engine::Sprite* separator = table_picture::sprite("chat_voicegrid.png")) {
            separator->setPosition(size.width / 2, step + kSeparatorLift + k * step);
            m_pBackground->addChild(separator);
        }
    }
    for (int row = 0; row < kPhrases; ++row) {
        m_pRows[row] = VoiceIcon::VoiceIconWith(Vec2(size.width / 2, (row + 1) * step), kPhrases - 1 - row);
        if (!m_pRows[row]) return false;
        m_pBackground->addChild(m_pRows[row]);
    }
    return true;
}

engine::Rect ChatUI::panelBox() const
{
    // Folding scales the background, not this node, so the box keeps its full size while the panel
    // opens or closes.
    const Vec2 centre = convertToWorldSpace(Vec2());
    const engine::Size& size = getContentSize();
    return engine::Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
}

void ChatUI::actionIn()
{
    m_pBackground->stopAllActions();
    m_pBackground->setScale(1, 0);
    m_pBackground->runAction(engine::ScaleTo::create(kSlideSeconds, 1, 1));
    // A timer left from an actionOut() less than 0.2 seconds ago would hide the panel just
    // reopened.
    unschedule(&ChatUI::timeToRemove);
    setVisible(true);
    engine::Director::instance().getTouchDispatcher().addTargetedHandler(this, kTouchPriority, false);
}

void ChatUI::actionOut()
{
    m_pBackground->stopAllActions();
    m_pBackground->runAction(engine::ScaleTo::create(kSlideSeconds, 1, 0));
    scheduleOnce(&ChatUI::timeToRemove, kSlideSeconds);
    engine::Director::instance().getTouchDispatcher().removeHandler(this);
}

void ChatUI::timeToRemove(float) { setVisible(false); }

void ChatUI::onExit()
{
    engine::Director::instance().getTouchDispatcher().removeHandler(this);
    engine::Layer::onExit();
}

bool ChatUI::onTouchBegan(engine::Touch* touch)
{
    const Vec2 point = touch->getLocation();
    if (!panelBox().containsPoint(point)) return false;
    if (m_bCooldown) {
        showBusyNotice();
        return true;
    }
    removeBusyNotice();
    // Set before the phrase is looked up, so a touch between the rows also starts the cooldown and
    // closes the panel.
    m_bCooldown = true;
    scheduleOnce(&ChatUI::waitTimer, kCooldownSeconds);
    const int phrase = phraseAt(point);
    if (phrase >= 0) {
        tagExpressObj expression;
        expression.nKind = tagExpressObj::kPhrase;
        expression.nIndex = phrase;
        // The receivers get a pointer to a local, so they must copy what they want to keep before
        // this call returns.
        engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_EXPRESSION, &expression);
    }
    actionOut();
    return true;
}

int ChatUI::phraseAt(const Vec2& point) const
{
    const engine::Rect box = panelBox();
    int phrase = -1;
    float nearest = std::numeric_limits<float>::max();
    for (const VoiceIcon* row : m_pRows) {
        // The place is taken through the background and so follows its scale. While the panel
        // unfolds the rows crowd together and their boxes overlap; the nearest centre then
        // decides, and on a tie the lower row, tested first, stays.
        const float y = m_pBackground->convertToWorldSpace(row->getPosition()).y;
        const engine::Rect hit(box.getMinX() + kHitInset, y - kHitBelow, box.size.width - 2 * kHitInset, kHitHeight);
        if (!hit.containsPoint(point) || std::fabs(point.y - y) >= nearest) continue;
        nearest = std::fabs(point.y - y);
        phrase = row->getPhraseNumber();
    }
    return phrase;
}

void ChatUI::waitTimer(float)
{
    m_bCooldown = false;
    unschedule(&ChatUI::waitTimer);
}

void ChatUI::removeBusyNotice()
{
    engine::Node* parent = getParent();
    if (!parent) return;
    parent->removeChildByTag(kBusyTextTag);
    parent->removeChildByTag(kBusyBoxTag);
}

void ChatUI::showBusyNotice()
{
    // Dropping the earlier notice keeps each tag to one child and lets a repeated touch start the
    // fades anew.
    removeBusyNotice();
    engine::Node* parent = getParent();
    if (!parent) return;
    const engine::Size window = engine::Director::instance().getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    engine::LabelTTF* text =
        engine::LabelTTF::create(table_picture::text(kBusyKey), table_picture::kFontName, kBusyFontSize);
    if (!text) return;
    const engine::Size textSize = text->getContentSize();
    const engine::Size boxSize(kBusyBoxExtraWidth * window.width + textSize.width,
                               kBusyBoxHeightFactor * textSize.height);
    engine::LayerColor* box =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, kBusyBoxOpacity), boxSize.width, boxSize.height);
    if (!box) return;
    box->setPosition(centre.x - boxSize.width / 2, centre.y - boxSize.height / 2);
    parent->addChild(box, kBusyBoxZOrder, kBusyBoxTag);
    // Hide leaves the box, and likewise the text, among the parent's children until
    // removeBusyNotice() takes them out.
    box->runAction(engine::Sequence::create(engine::DelayTime::create(kBusyBoxHold),
                                            engine::FadeTo::create(kBusyFadeSeconds, 0), engine::Hide::create()));
    text->setOpacity(0);
    text->setPosition(centre);
    parent->addChild(text, kBusyTextZOrder, kBusyTextTag);
    text->runAction(engine::Sequence::create(engine::FadeIn::create(kBusyFadeSeconds),
                                             engine::DelayTime::create(kBusyTextHold),
                                             engine::FadeOut::create(kBusyFadeSeconds), engine::Hide::create()));
}
