#pragma once
// The screen after loading: quick start (the saved account, or a new guest account when
// none is saved), account login (the login dialog) and customer service. Connecting runs on
// the dispatcher's session worker behind the waiting layer; the results arrive as
// notifications: success opens the lobby, failures open prompt boxes. The back key closes
// the topmost dialog, or ends the program on the bare screen.

#include <string>
#include <vector>

#include "engine/Layer.h"

class StartLayer : public engine::Layer {
public:
    // What lies on top, which is also the tag of that dialog.
    enum DialogState : int {
        kBare = 10000,
        kLoginDialog = 10001,
        kLoginFailedPrompt = 10002,  // on the parent scene
        kRegisterDialog = 10003,
        kRegisterFailedPrompt = 10004,  // on the parent scene
        kRecoveryResult = 10005,
        kServiceDialog = 10007,
    };
    enum Button : int { kAccountLogin = 0, kQuickStart = 1, kCustomerService = 2 };
    static constexpr int kVersionBytes = 50;

    static StartLayer* create();
    ~StartLayer() override;
    bool init() override;

    void loginMenuSelect(engine::Ref* sender);
    void update(float delta) override;
    void keyBackClicked() override;

    void onSwitchToHall(engine::Ref* payload);
    void onLoginFaild(engine::Ref* payload);
    void onRegisterFaild(engine::Ref* payload);
    void onConnectServerFaild(engine::Ref* payload);
    void showWaittingLayer(engine::Ref* payload);

    int getDialogState() const { return m_nDialogState; }
    void setDialogState(int state) { m_nDialogState = state; }
    int netState() const { return m_nNetState; }

    // Quick start's connects, queued on the session worker.
    static void connectServerLogin(std::vector<std::string> args);
    static void connectServer();

protected:
    StartLayer();

private:
    bool buildLabels();
    void quickStart();
    void openLoginDialog();
    void openServiceDialog();
    void showFailurePrompt(int tag, engine::Ref* payload);
    void removeOwnDialog(int tag);
    void removeScenePrompt(int tag);

    std::vector<std::string> m_vecLoginArgs;
    int m_nDialogState = kBare;
    // 2: a connection failure waits to be shown; 1: shown; 0: none.
    int m_nNetState = 0;
};
