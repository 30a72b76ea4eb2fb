#pragma once
// A modal message box of a given type with the buttons the type calls for.
//
// While it is open nothing under it reacts: its own handler claims and swallows every touch
// at a priority more urgent than any screen's, and hands each touch on to the box's buttons,
// which would otherwise never hear of it.

#include <string>

#include "engine/Layer.h"

namespace engine {
class LabelTTF;
class Menu;
}  // namespace engine

class PromptBox : public engine::Layer {
public:
    // The types in use and what their buttons do.
    enum Type : int {
        kFailure = 0,  // OK: closes the box; the opener puts the server's text in child tag 1
        kNetworkFailure = 2,  // OK: ends the program
        kGameConnectionLost = 17,  // OK: closes the game connection, back to a new lobby
        kLeaveGame = 20,  // cancel / confirm: posts the leave-game answer, closes the box
    };
    static constexpr int kTouchPriority = -1000;
    // The message label of a failure box, for its opener.
    static constexpr int kMessageTag = 1;

    // Null when the box cannot be built (for instance when its pictures are not loaded).
    static PromptBox* PromptBoxWith(const engine::Vec2& position, int type);
    bool initPromptBox(const engine::Vec2& position, int type);

    void setPromptText(const std::string& text);
    const std::string& promptText() const;
    int promptType() const { return mPromptType; }
    // The text of a type; empty for a type without one.
    static std::string getTheCharWithType(int type);

    void closePromptBox(engine::Ref* sender);
    void toRegistScene(engine::Ref* sender);
    void allUpdate(engine::Ref* sender);
    void rejectUpdate(engine::Ref* sender);

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

protected:
    PromptBox() = default;

private:
    engine::Menu* buildButtons(int type, const engine::Size& frame);
    void answerLeaveGame(bool confirm);

    engine::Menu* m_pButtonMenu = nullptr;
    bool m_bButtonMenuTouched = false;
    engine::LabelTTF* m_pMessageLabel = nullptr;
    int mPromptType = 0;
};
