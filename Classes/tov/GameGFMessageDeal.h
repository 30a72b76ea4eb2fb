#pragma once
// The table's messages that are not card play: the room's system notices (the notice bar at
// the top of the table, the match prompt, the big-winner notice, the completed-task reward),
// the task messages, and the expressions and phrases the players at the table send each
// other (an animated face over the sender's seat, or a speech bubble with the spoken phrase).
//
// The game message handler owns it as a child and passes it every game message it does not
// handle itself; it also answers the seat and voice of a chair (GameMessageManager). The
// table's root view asks it, when the settlement starts, whether a task was completed at
// this table.
//
// Nothing received is trusted: a message of the wrong size is refused with no effect, texts
// are read within their fields however they end, and an index that names no face or phrase
// shows nothing.
//
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Node.h"
#include "tov/VoiceIcon.h"

namespace engine {
class LabelTTF;
class Sprite;
}  // namespace engine
class BigWinnerView;
class GameMessageManager;

class GameGFMessageDeal : public engine::Node {
public:
    static constexpr int kNoticeBoxZOrder = 250;
    static constexpr int kMatchPromptZOrder = 101;
    static constexpr int kFaceZOrder = 230;
    static constexpr int kBubbleZOrder = 1;
    static constexpr int kFaces = 8;
    static constexpr int kPhrases = VoiceIcon::kPhrases;
    // A notice that arrives between hands waits this long; a shown one stays this long.
    static constexpr float kNoticeDelay = 5;
    static constexpr float kNoticeSeconds = 3;
    // A notice too wide for the bar runs through it at this many points a second.
    static constexpr float kNoticeScrollSpeed = 80;
    static constexpr float kFaceFrameSeconds = 0.1f;
    static constexpr float kBubbleSeconds = 3.5f;
    // The most bytes a converted notice keeps, at once and after the delay.
    static constexpr size_t kNoticeBytes = 256;
    static constexpr size_t kDelayedNoticeBytes = 512;

    // The handler of the table on screen: set by init, cleared only by the handler it names,
    // since the next table's handler is built before the old one is destroyed.
    static GameGFMessageDeal* game;

    static GameGFMessageDeal* create();
    bool init() override;
    ~GameGFMessageDeal() override;

    virtual GameMessageManager* getMessageManager() const { return m_pMessageManager; }
    virtual void setMessageManager(GameMessageManager* manager) { m_pMessageManager = manager; }

    // True when the message was taken; false for a sub id this handler does not know and for
    // a refused message (which changed nothing).
    bool onGameMessage(uint16_t subCmdId, const uint8_t* data, size_t size);
    bool GFMessageDeal(const uint8_t* data, size_t size);
    bool SubTaskDeal(const uint8_t* data, size_t size);
    bool ExpressionDeal(const uint8_t* data, size_t size);

    // Shows a UTF-8 notice in the bar for three seconds, or for as long as it takes to run
    // through the bar when it is too wide for it; a later notice replaces it.
    void showNotice(const std::string& text);
    // Shows the notice that waits (GB2312) when there is one.
    void delayShowNotice();
    void hideNoticBox(float elapsed);

    void showExpression(int index, uint16_t seat);
    void showOneKindExpression(int frames, int repeats, uint16_t seat, int index);
    void showVoice(int index, uint16_t seat, uint8_t gender);
    void actionDownAndRemove(engine::Node* node);

    bool getTaskComplete() const { return m_bTaskComplete; }
    // Shows the reward of the task completed at this table; the root view calls it when the
    // settlement starts, only after a task was completed.
    void showBigWinnerView();
    // Hides it again once the settlement shows.
    void hideBigWinnerView();
    BigWinnerView* bigWinnerView() const { return m_pBigWinnerView; }
    void setTestVisible(bool) {}

    bool isNoticeShowing() const { return m_bNoticeShowing; }
    engine::Sprite* noticeBox() const { return m_pNoticeBox; }
    engine::LabelTTF* noticeLabel() const { return m_pNoticeLabel; }
    engine::Sprite* horn() const { return m_pHorn; }
    const std::string& pendingNotice() const { return m_strPendingNotice; }

    // Where a face and a bubble of a view seat stand; (0, 0) for a seat that is not one of
    // the three.
    static engine::Vec2 facePlace(uint16_t seat);
    static engine::Vec2 bubblePlace(uint16_t seat);

protected:
    GameGFMessageDeal() = default;

private:
    void showSystemNotice(const std::string& gbText);
    void postBigWinner(uint16_t type, const uint8_t* text, size_t length);
    void showMatchPrompt();
    void makeBigWinnerView(const std::string& reward);
    void placeHorn(float labelWidthShare);
    bool fitsTheBar(float labelWidth) const;
    // Runs the notice through the bar; the seconds it takes.
    float scrollNotice();

    engine::Size m_WinSize;
    engine::Sprite* m_pNoticeBox = nullptr;
    engine::Sprite* m_pHorn = nullptr;
    // The part of the bar the notice is drawn in.
    engine::Node* m_pNoticeWindow = nullptr;
    engine::LabelTTF* m_pNoticeLabel = nullptr;
    bool m_bNoticeShowing = false;
    bool m_bTaskComplete = false;
    GameMessageManager* m_pMessageManager = nullptr;
    std::string m_strPendingNotice;
    BigWinnerView* m_pBigWinnerView = nullptr;
};
