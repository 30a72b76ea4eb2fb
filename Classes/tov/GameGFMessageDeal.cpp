/*
 * Decodes the messages the game handler passes on and turns each into something on the table or a
 * notification for others. onGameMessage picks a decoder by sub id; the decoder then chooses an
 * effect by type or kind. Notices end in showNotice, which reuses one label, one horn and one hide
 * timer, so their state carries over from one notice to the next. Faces and phrases are new child
 * nodes for each message and remove themselves when their actions end. A task reward is built
 * hidden and waits for showBigWinnerView.
 */
#include "tov/GameGFMessageDeal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/EntityMgr.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/ScreenHelpers.h"
#include "engine/ActionComposite.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/FontRegistry.h"
#include "engine/LabelTTF.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "msgDispatch/MsgDispatch.h"
#include "msgDispatch/ServerText.h"
#include "protocol/GameProtocol.h"
#include "protocol/RoomProtocol.h"
#include "tov/BigWinnerView.h"
#include "tov/GameMessageManager.h"
#include "tov/PictureOrBlank.h"
#include "tov/SceneControl.h"
#include "tov/SceneData.h"
#include "tov/TOVsound.h"
#include "tov/TablePictures.h"

GameGFMessageDeal* GameGFMessageDeal::game = nullptr;

namespace {

using engine::Vec2;

// System message types, as the room tells them.
constexpr uint16_t kNoticeTypes[] = {0x0001, 0x0010, 0x0011, 0x0020};
constexpr uint16_t kMatchOffer = protocol::SMT_GLOBAL;
constexpr uint16_t kBigWinner = protocol::SMT_BIG_WINNER;
constexpr uint16_t kTaskComplete = protocol::SMT_TASK_COMPLETE;
// The big-winner text is taken from the raw message from this byte on, so the value has to match
// where the text starts in the encoded system message.
constexpr size_t kSystemTextOffset = 4;
constexpr size_t kTaskTextBytes = 256;

// A kind other than this one is handled as a spoken phrase.
constexpr uint16_t kFaceKind = 1;
// Frames and repeats of each face's animation.
constexpr int kFaceFrames[GameGFMessageDeal::kFaces] = {6, 2, 4, 4, 12, 8, 3, 2};
// Both tables are indexed by face, and a face runs for frames * repeats * kFaceFrameSeconds: face
// 0 takes 6 * 3 * 0.1 = 1.8 seconds, face 4 takes 12 * 1 * 0.1 = 1.2. If kFaces grows without new
// entries here, the missing ones become zero.
constexpr int kFaceRepeats[GameGFMessageDeal::kFaces] = {3, 8, 3, 5, 1, 2, 5, 8};

constexpr char kNoticeFont[] = "GeezaPro";
constexpr float kNoticeFontSize = 24;
constexpr engine::Color3B kNoticeColour(255, 242, 41);
constexpr char kWelcomeKey[] = "t83";
// The horn stands this share of the label's width left of the label's centre.
constexpr float kHornAtInit = 0.5f;
// With 0.5 the horn's centre sits exactly on the label's left end; 0.6 moves it a further tenth of
// the label's width out. fitsTheBar uses the same share, so the test and the placing agree.
constexpr float kHornAtNotice = 0.6f;
// A notice scrolls between the horn and the bar's right end, kept this far from both.
constexpr float kScrollMargin = 8;

constexpr float kPhraseFontSize = 20;
constexpr engine::Size kPhraseBox(220, 80);
constexpr engine::Color3B kPhraseColour(95, 20, 0);
constexpr float kPhraseLift = 5;

bool isNoticeType(uint16_t type)
{
    return std::find(std::begin(kNoticeTypes), std::end(kNoticeTypes), type) != std::end(kNoticeTypes);
}

// Fills one or two ints into a file name or text key. A pattern with a single %d leaves b unused,
// which printf allows. Results longer than 47 characters are cut.
std::string numbered(const char* pattern, int a, int b = 0)
{
    char name[48];
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

// The decimal digits of a text, in order; the other bytes are dropped. GB2312 characters
// never use ASCII bytes, so no digit is ever part of one.
std::string digitsOf(const std::string& text)
{
    std::string digits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits), [](char c) { return c >= '0' && c <= '9'; });
    return digits;
}

// Takes one whole UTF-8 character, not a byte, because the full-width marks are several bytes
// long.
bool isClosingPunctuation(const std::string& character)
{
    static const char* const kClosing[] = {"，", "。", "！", "？", "、", "；", "：", "）",
                                           "」", "』", "…",  ",",  ".",  "!",  "?"};
    return std::find(std::begin(kClosing), std::end(kClosing), character) != std::end(kClosing);
}

// A phrase too wide for one line of the bubble is put on two lines of about equal length; the
// second never starts with a closing punctuation mark.
std::string bubbleLines(const std::string& phrase)
{
    int width = 0, height = 0;
    engine::FontRegistry& fonts = engine::FontRegistry::instance();
    // A phrase that cannot be measured is treated like one that fits and stays on one line.
    if (!fonts.measure(table_picture::kFontName, kPhraseFontSize, phrase, width, height) || width <= kPhraseBox.width)
        return phrase;
    const std::vector<std::string> characters = engine::utf8Characters(phrase);
    // The first line gets the extra character of an odd count: 7 characters split at 4, giving
    // lines of 4 and 3. Closing marks at the split are then pulled up to the first line.
    size_t split = (characters.size() + 1) / 2;
    while (split < characters.size() && isClosingPunctuation(characters[split])) ++split;
    // Nothing is left for a second line, as with a single character or when only closing marks
    // followed the middle.
    if (split == characters.size()) return phrase;
    std::string lines;
    for (size_t i = 0; i < characters.size(); ++i) lines += (i == split ? "\n" : "") + characters[i];
    return lines;
}

// Draws its children only inside its own rectangle (0, 0, content size).
class ClipWindow : public engine::Node {
public:
    static ClipWindow* create() { return finishCreate(new ClipWindow()); }

    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentToWorld) override
    {
        if (!isVisible()) return;
        const engine::Size& size = getContentSize();
        // The rectangle is given in the window's own coordinates, so it goes through the window's
        // transform and then the parent's before it clips. The pop after the children must stay
        // paired with this push, or later drawing would be clipped too.
        renderer.pushClip(drawTransform().concat(parentToWorld).apply(engine::Rect(0, 0, size.width, size.height)));
        engine::Node::visit(renderer, parentToWorld);
        renderer.popClip();
    }

private:
    ClipWindow() = default;
};

}  // namespace

GameGFMessageDeal* GameGFMessageDeal::create() { return finishCreate(new GameGFMessageDeal()); }

GameGFMessageDeal::~GameGFMessageDeal()
{
    if (game == this) game = nullptr;
}

bool GameGFMessageDeal::init()
{
    if (!engine::Node::init()) return false;
    game = this;
    m_bNoticeShowing = false;
    m_bTaskComplete = false;
    m_pMessageManager = nullptr;
    m_pBigWinnerView = nullptr;
    m_WinSize = engine::Director::instance().getWinSize();

    m_pNoticeBox = pictureOrBlank("notice_back.png");
    m_pHorn = pictureOrBlank("show_noticehorm.png");
    m_pNoticeWindow = ClipWindow::create();
    m_pNoticeLabel = engine::LabelTTF::create(table_picture::text(kWelcomeKey), kNoticeFont, kNoticeFontSize);
    // Later methods use these four pointers without checking them, so init fails unless all of
    // them exist.
    if (!m_pNoticeBox || !m_pHorn || !m_pNoticeWindow || !m_pNoticeLabel) return false;
    const engine::Size& box = m_pNoticeBox->getContentSize();
    // Puts the bar's top edge at the top of the window: a bar 40 high in a window 480 high is
    // centred at y = 460.
    m_pNoticeBox->setPosition(0.5f * m_WinSize.width, m_WinSize.height - box.height / 2);
    m_pNoticeBox->setVisible(false);
    addChild(m_pNoticeBox, kNoticeBoxZOrder);
    m_pNoticeWindow->setContentSize(box);
    // The label hangs in the window and the horn directly on the bar, so a scrolling text is
    // clipped while the horn is not.
    m_pNoticeBox->addChild(m_pNoticeWindow);
    m_pNoticeLabel->setColor(kNoticeColour);
    m_pNoticeLabel->setPosition(box.width / 2, box.height / 2);
    m_pNoticeWindow->addChild(m_pNoticeLabel);
    m_pNoticeBox->addChild(m_pHorn);
    placeHorn(kHornAtInit);
    return true;
}

// --- routing ---------------------------------------------------------------------------

bool GameGFMessageDeal::onGameMessage(uint16_t subCmdId, const uint8_t* data, size_t size)
{
    switch (subCmdId) {
        case protocol::SUB_GF_SYSTEM_MESSAGE: return GFMessageDeal(data, size);
        case protocol::SUB_S_TASK: return SubTaskDeal(data, size);
        case protocol::SUB_GF_EXPRESSION: return ExpressionDeal(data, size);
        default: return false;
    }
}

// Notice types are tested first. A type that matches none of the branches has no effect but still
// counts as taken, so the result is false only when decoding fails.
bool GameGFMessageDeal::GFMessageDeal(const uint8_t* data, size_t size)
{
    protocol::CMD_GR_SystemMessage message;
    if (!protocol::CMD_GR_SystemMessage::decode(data, size, message)) {
        engine::log("GameGFMessageDeal: system message of %d bytes refused", static_cast<int>(size));
        return false;
    }
    const uint16_t type = message.wType;
    if (isNoticeType(type)) {
        showSystemNotice(message.szText);
    } else if (type == kMatchOffer) {
        showMatchPrompt();
    } else if (type == kBigWinner) {
        // Passes the undecoded bytes behind the offset, while the other branches use the decoded
        // text.
        postBigWinner(type, data + kSystemTextOffset, size - kSystemTextOffset);
    } else if (type == kTaskComplete) {
        makeBigWinnerView(digitsOf(message.szText));
    }
    return true;
}

void GameGFMessageDeal::showSystemNotice(const std::string& gbText)
{
    MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch();
    // The game status is checked once, on arrival; a notice put off here is shown after
    // kNoticeDelay whatever the status is by then.
    if (dispatch && dispatch->gameStatus()) {
        showNotice(server_text::toUtf8(gbText.data(), gbText.size(), gbText.size(), kNoticeBytes));
        return;
    }
    // Between hands the notice waits; a later one replaces the text every waiting showing
    // will show.
    m_strPendingNotice = gbText;
    runAction(engine::Sequence::create(engine::DelayTime::create(kNoticeDelay),
                                       engine::CallFunc::create(this, &GameGFMessageDeal::delayShowNotice)));
}

void GameGFMessageDeal::postBigWinner(uint16_t type, const uint8_t* text, size_t length)
{
    tagBigWinnerNotice notice;
    notice.wValue1 = type;
    notice.wValue2 = static_cast<uint16_t>(length);
    // Text beyond the size of cbNotice is dropped.
    std::memcpy(notice.cbNotice, text, std::min(length, sizeof notice.cbNotice));
    // The payload is a local variable, so an observer must copy what it wants to keep; the pointer
    // is dead once this method returns. The same holds for the task reward.
    engine::NotificationCenter::instance().postNotification(notice::MS_UI_BIGWINNER, &notice);
}

void GameGFMessageDeal::showMatchPrompt()
{
    engine::Node* prompt = SceneControl::makeMatchDialog();
    if (!prompt) {
        engine::log("GameGFMessageDeal: no match prompt to show");
        return;
    }
    addChild(prompt, kMatchPromptZOrder);
}

// The new view is made before the old one is removed, so a failure leaves an earlier reward and
// the completed flag as they were.
void GameGFMessageDeal::makeBigWinnerView(const std::string& reward)
{
    BigWinnerView* view = BigWinnerView::createWithReward(reward);
    if (!view) {
        engine::log("GameGFMessageDeal: the reward of the completed task cannot be shown");
        return;
    }
    // A second task at one table shows its own reward only.
    if (m_pBigWinnerView) removeChild(m_pBigWinnerView);
    m_pBigWinnerView = view;
    view->setVisible(false);
    addChild(view);
    m_bTaskComplete = true;
}

void GameGFMessageDeal::showBigWinnerView()
{
    if (!m_pBigWinnerView) return;
    m_pBigWinnerView->setVisible(true);
    m_pBigWinnerView->show();
}

void GameGFMessageDeal::hideBigWinnerView()
{
    if (m_pBigWinnerView) m_pBigWinnerView->setVisible(false);
}

bool GameGFMessageDeal::SubTaskDeal(const uint8_t* data, size_t size)
{
    protocol::CMD_S_Task task;
    if (!protocol::CMD_S_Task::decode(data, size, task)) {
        engine::log("GameGFMessageDeal: task message of %d bytes refused", static_cast<int>(size));
        return false;
    }
    const std::string text =
        server_text::toUtf8(task.szText.data(), task.szText.size(), kTaskTextBytes, 2 * kTaskTextBytes);
    engine::log("GameGFMessageDeal: task %u (%u, %u): %s", static_cast<unsigned>(task.dwKind),
                static_cast<unsigned>(task.dwValueA), static_cast<unsigned>(task.dwValueB), text.c_str());
    // Tasks of other kinds are only logged.
    if (task.dwKind == protocol::CMD_S_Task::kReward) {
        tagTaskReward reward;
        reward.dwValue1 = task.dwValueA;
        reward.dwValue2 = task.dwValueB;
        engine::NotificationCenter::instance().postNotification(notice::MSG_TASK_REWARD, &reward);
    }
    return true;
}

bool GameGFMessageDeal::ExpressionDeal(const uint8_t* data, size_t size)
{
    protocol::CMD_GF_EXPRESSION expression;
    if (!protocol::CMD_GF_EXPRESSION::decode(data, size, expression)) {
        engine::log("CMD_GF_EXPRESSION is error");
        return false;
    }
    const unsigned chair = expression.wChairID;
    // Messages name a chair at the table, while pictures are placed by view seat, so the message
    // manager has to translate. Without a manager the seat is NO_VIEW_SEAT and the gender 0.
    const uint16_t seat = m_pMessageManager ? m_pMessageManager->switchViewChairID(chair) : NO_VIEW_SEAT;
    if (expression.wKind == kFaceKind) {
        showExpression(expression.wIndex, seat);
    } else {
        const uint8_t gender = m_pMessageManager ? m_pMessageManager->getChairGender(expression.wChairID) : 0;
        showVoice(expression.wIndex, seat, gender);
    }
    return true;
}

// --- the notice bar --------------------------------------------------------------------

void GameGFMessageDeal::delayShowNotice()
{
    if (m_strPendingNotice.empty()) return;
    // Converts the text when the delay ends, not when the notice arrived, which is why a waiting
    // showing picks up the latest one.
    showNotice(server_text::toUtf8(m_strPendingNotice.data(), m_strPendingNotice.size(), m_strPendingNotice.size(),
                                   kDelayedNoticeBytes));
}

void GameGFMessageDeal::showNotice(const std::string& text)
{
    if (m_bNoticeShowing) {
        // The earlier notice's timer is still running and would hide the new text too soon.
        unschedule(&GameGFMessageDeal::hideNoticBox);
    } else {
        m_pNoticeBox->setVisible(true);
        m_bNoticeShowing = true;
    }
    // Ends a scroll left from the previous notice, which would otherwise keep moving the label
    // after it is placed anew.
    m_pNoticeLabel->stopAllActions();
    m_pNoticeLabel->setString(text);
    float seconds = kNoticeSeconds;
    if (fitsTheBar(m_pNoticeLabel->getContentSize().width)) {
        const engine::Size& box = m_pNoticeBox->getContentSize();
        // A scrolled notice leaves the window narrowed and the label anchored at its left end, so
        // both are set back before the label is centred. placeHorn comes last because it reads the
        // label's position and width.
        m_pNoticeWindow->setPosition(0, 0);
        m_pNoticeWindow->setContentSize(box);
        m_pNoticeLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        m_pNoticeLabel->setPosition(box.width / 2, box.height / 2);
        placeHorn(kHornAtNotice);
    } else {
        // A short run still keeps the bar up for kNoticeSeconds.
        seconds = std::max(seconds, scrollNotice());
    }
    scheduleOnce(&GameGFMessageDeal::hideNoticBox, seconds);
}

void GameGFMessageDeal::hideNoticBox(float)
{
    unschedule(&GameGFMessageDeal::hideNoticBox);
    m_pNoticeLabel->stopAllActions();
    m_pNoticeBox->setVisible(false);
    m_bNoticeShowing = false;
}

// Takes the label's position as its centre and as a point on the bar, which holds only while the
// label has a middle anchor and its window stands at (0, 0). scrollNotice therefore places the
// horn itself.
void GameGFMessageDeal::placeHorn(float labelWidthShare)
{
    const Vec2 label = m_pNoticeLabel->getPosition();
    m_pHorn->setPosition(label.x - labelWidthShare * m_pNoticeLabel->getContentSize().width, label.y);
}

// The horn, placed left of a centred label, must stay on the bar.
bool GameGFMessageDeal::fitsTheBar(float labelWidth) const
{
    const float boxCentre = m_pNoticeBox->getContentSize().width / 2;
    // With a bar 600 wide and a horn 40 wide, a label of 460 leaves 300 - 276 - 20 = 4 and fits;
    // one of 470 leaves -2 and scrolls.
    return boxCentre - kHornAtNotice * labelWidth - m_pHorn->getContentSize().width / 2 >= 0;
}

float GameGFMessageDeal::scrollNotice()
{
    const engine::Size& box = m_pNoticeBox->getContentSize();
    const float hornWidth = m_pHorn->getContentSize().width;
    m_pHorn->setPosition(kScrollMargin + hornWidth / 2, box.height / 2);
    // The left side holds a margin, the horn and another margin. For a bar of 600 and a horn of 40
    // the window starts at 56 and is 600 - 56 - 8 = 536 wide.
    const float left = 2 * kScrollMargin + hornWidth;
    const float width = box.width - left - kScrollMargin;
    m_pNoticeWindow->setPosition(left, 0);
    m_pNoticeWindow->setContentSize(engine::Size(width, box.height));
    const float labelWidth = m_pNoticeLabel->getContentSize().width;
    // Anchored at its left end, the label starts just outside the window's right edge and stops
    // when its own right end reaches the left edge.
    m_pNoticeLabel->setAnchorPoint(Vec2(0, 0.5f));
    m_pNoticeLabel->setPosition(width, box.height / 2);
    // The path is the window plus the whole label: (536 + 800) / 80 = 16.7 seconds.
    const float seconds = (width + labelWidth) / kNoticeScrollSpeed;
    m_pNoticeLabel->runAction(engine::MoveTo::create(seconds, Vec2(-labelWidth, box.height / 2)));
    return seconds;
}

// --- faces and phrases -----------------------------------------------------------------

namespace {

// Where each view seat's faces and bubbles stand: x, and y as a share of the window's height.
struct SeatPlaces {
    float faceX, faceY, bubbleX, bubbleY;
};
// Indexed by view seat, so the order must follow the seat numbers. Only y scales with the window;
// x is a fixed position. In a window 480 high the right player's face stands at y = 0.7 * 480 =
// 336.
constexpr SeatPlaces kSeatPlaces[VIEW_SEATS] = {
    {683.2f, 0.7f, 683.2f, 0.75f},  // right
    {427, 0.25f, 153.72f, 0.24f},  // the local player
    {128.1f, 0.7f, 128.1f, 0.75f},  // left
};

float windowHeight() { return engine::Director::instance().getWinSize().height; }

}  // namespace

Vec2 GameGFMessageDeal::facePlace(uint16_t seat)
{
    if (!isViewSeat(seat)) return Vec2();
    return Vec2(kSeatPlaces[seat].faceX, kSeatPlaces[seat].faceY * windowHeight());
}

Vec2 GameGFMessageDeal::bubblePlace(uint16_t seat)
{
    if (!isViewSeat(seat)) return Vec2();
    return Vec2(kSeatPlaces[seat].bubbleX, kSeatPlaces[seat].bubbleY * windowHeight());
}

void GameGFMessageDeal::showExpression(int index, uint16_t seat)
{
    playSound(numbered("face%d.mp3", index));
    if (index < 0 || index >= kFaces) return;
    showOneKindExpression(kFaceFrames[index], kFaceRepeats[index], seat, index);
}

void GameGFMessageDeal::showOneKindExpression(int frames, int repeats, uint16_t seat, int index)
{
    // The first frame doubles as the still picture the animation runs on; without it no face is
    // shown. Index and frame are written side by side, so frame 10 of face 4 is face_face410.png.
    engine::Sprite* face = table_picture::sprite(numbered("face_face%d%d.png", index, 0));
    if (!face) return;
    std::vector<engine::SpriteFrame*> pictures;
    for (int frame = 0; frame < frames; ++frame)
        pictures.push_back(spriteFrame(numbered("face_face%d%d.png", index, frame)));
    // Keeps the count at 1 or more, since a negative one would become a huge unsigned number.
    engine::Animation* animation =
        engine::Animation::create(pictures, kFaceFrameSeconds, static_cast<unsigned>(std::max(1, repeats)));
    face->setPosition(facePlace(seat));
    addChild(face, kFaceZOrder);
    face->runAction(engine::Sequence::create(engine::Animate::create(animation),
                                             engine::CallFuncN::create(this, &GameGFMessageDeal::actionDownAndRemove)));
}

void GameGFMessageDeal::showVoice(int index, uint16_t seat, uint8_t gender)
{
    if (index < 0 || index >= kPhrases) {
        engine::log("GameGFMessageDeal: there is no phrase %d", index);
        return;
    }
    // The sound starts before the pictures are made, so the phrase is heard even if its bubble
    // cannot be shown.
    playSound(numbered("%d_voice%d.OGG", gender, index));
    const std::string phrase = table_picture::text(numbered("t%d", VoiceIcon::kFirstPhraseKey + index).c_str());
    engine::Sprite* bubble = table_picture::sprite(numbered("voice_back%d.png", seat));
    engine::LabelTTF* label =
        engine::LabelTTF::create(bubbleLines(phrase), table_picture::kFontName, kPhraseFontSize, kPhraseBox,
                                 engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    if (!bubble || !label) return;
    const Vec2 place = bubblePlace(seat);
    bubble->setPosition(place);
    label->setColor(kPhraseColour);
    // The text sits slightly off the bubble's centre, 5 points up for the local player and 5 down
    // for the others.
    label->setPosition(place.x, place.y + (seat == VIEW_SEAT_ME ? kPhraseLift : -kPhraseLift));
    // Bubble and text are siblings, not parent and child, so each gets its own delay and removal.
    for (engine::Node* node : {static_cast<engine::Node*>(bubble), static_cast<engine::Node*>(label)}) {
        addChild(node, kBubbleZOrder);
        node->runAction(
            engine::Sequence::create(engine::DelayTime::create(kBubbleSeconds),
                                     engine::CallFuncN::create(this, &GameGFMessageDeal::actionDownAndRemove)));
    }
}

void GameGFMessageDeal::actionDownAndRemove(engine::Node* node)
{
    if (!node) return;
    node->setVisible(false);
    // Removes the node only if it is a direct child of this one; a node held elsewhere is just
    // hidden.
    if (node->getParent() == this) removeChild(node);
}
