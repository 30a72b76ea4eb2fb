#pragma once
// The modal account dialog of the start screen, in three types: account login, registration
// and the password-recovery result. Login, registration and password recovery connect on the
// dispatcher's session worker behind the waiting layer. The start screen owns the dialog
// state its back key follows; this dialog keeps it in step.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Layer.h"

namespace engine {
class LabelTTF;
class MenuItemSprite;
class TextFieldTTF;
}  // namespace engine

class QMEditBox;

enum eDialogType : int {
    DIALOG_LOGIN = 0,
    DIALOG_REGISTER = 1,
    DIALOG_FIND_PASSWORD_RESULT = 2,
};

class UserLoginDialog : public engine::Layer {
public:
    static constexpr int kTouchPriority = -128;
    static constexpr int kResultMenuPriority = -129;
    static constexpr int kCloseMenuTag = 2014071501;
    // The two lines of the recovery result.
    static constexpr int kResultLineTag = 100;
    static constexpr int kResultDetailTag = 101;
    enum InputTag : int { kAccountInput = 0, kRegisterPasswordInput = 1, kLoginPasswordInput = 2 };
    enum LoginButton : int { kLoginButton = 0, kRecoverButton = 1, kRegistrationButton = 2 };
    enum RegisterButton : int { kRegisterButton = 0, kMaleButton = 2, kFemaleButton = 3 };
    static constexpr std::size_t kMinRegisterBytes = 6;
    static constexpr std::size_t kMaxRegisterBytes = 16;
    // Recovery needs more of an account name than this.
    static constexpr std::size_t kMaxIgnoredRecoveryBytes = 5;

    static UserLoginDialog* DialogBoxWith(eDialogType type);
    ~UserLoginDialog() override;
    bool initWithType(eDialogType type);

    void loginMenuSelect(engine::Ref* sender);
    void registerMenuSelect(engine::Ref* sender);
    void inputMenuSelect(engine::Ref* sender);
    void findPasswordMenuSelect(engine::Ref* sender);
    void closeDialogBox(engine::Ref* sender);
    void onFindPwdRet(engine::Ref* payload);

    // The connecting buttons: each queues its connect on the session worker.
    static void connectServerLogin(std::vector<std::string> args);
    static void connectServerRegister(std::vector<std::string> args);
    // False when nothing is asked (too short an account).
    bool connectServerFindPwd();

    // Registration input: spaces are dropped, then 6 to 16 ASCII letters or digits.
    static bool isValidUserName(const std::string& text);
    static bool isValidPassword(const std::string& text);
    static std::string withoutSpaces(const std::string& text);
    bool checkRegisterInput();

    eDialogType dialogType() const { return m_eDialogType; }
    engine::TextFieldTTF* accountField() const { return m_pAccountField; }
    engine::TextFieldTTF* passwordField() const { return m_pPasswordField; }
    QMEditBox* passwordBox() const { return m_pPasswordBox; }
    engine::Node* errorLabel() const { return m_pErrorLabel; }
    bool isMale() const { return m_bMale != 0; }

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch) override;

protected:
    UserLoginDialog() = default;

private:
    bool buildCommon();
    bool buildLogin();
    bool buildRegistration();
    bool buildRecoveryResult();
    bool addInputRow(const char* caption, float y, int tag, engine::Node* field);
    void setParentDialogState(int state);
    void showError(const char* key);
    void removeErrorLine();
    void closeKeyboard();
    void chooseGender(bool male);
    // Replaces this dialog on its parent by a new one of `type`.
    UserLoginDialog* replaceWith(eDialogType type, int tag);

    engine::Node* m_pErrorLabel = nullptr;
    float m_fWidth = 0;
    float m_fHeight = 0;
    eDialogType m_eDialogType = DIALOG_LOGIN;
    engine::MenuItemSprite* m_pMaleItem = nullptr;
    engine::MenuItemSprite* m_pFemaleItem = nullptr;
    engine::TextFieldTTF* m_pAccountField = nullptr;
    engine::TextFieldTTF* m_pPasswordField = nullptr;
    QMEditBox* m_pPasswordBox = nullptr;
    std::vector<std::string> m_vecArgs;
    std::uint8_t m_bMale = 0;
};
