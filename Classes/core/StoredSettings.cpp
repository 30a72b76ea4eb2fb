/*
 * Maps each typed setting to one key of the user settings store, so that key, type and default are
 * chosen in one place. Getters read straight from the store and nothing is cached here, so a value
 * set by one screen is what the next read asks the store for. Setters pass on the store's own
 * result.
 */
#include "core/StoredSettings.h"

#include "core/SettingsKeys.h"
#include "engine/UserSettings.h"

namespace stored_settings {

namespace {

engine::UserSettings& store() { return engine::UserSettings::instance(); }

// Reads, adds one and writes back as separate steps, so two threads must not raise the same
// counter at once. A missing key counts as 0, which makes the first call return 1. The returned
// number is the computed one, not a value read back.
int increment(const char* key)
{
    const int value = store().getIntegerForKey(key, 0) + 1;
    store().setIntegerForKey(key, value);
    return value;
}

}  // namespace

std::string account() { return store().getStringForKey(settings_key::QM_ACCOUNT); }
bool setAccount(const std::string& account) { return store().setStringForKey(settings_key::QM_ACCOUNT, account); }

std::string password() { return store().getSecretForKey(settings_key::QM_PASSWORD); }
// Goes through the secret calls in both directions; a plain string read of this key would bypass
// them.
bool setPassword(const std::string& password) { return store().setSecretForKey(settings_key::QM_PASSWORD, password); }

std::string phone() { return store().getStringForKey(settings_key::QM_PHONE); }
bool setPhone(const std::string& phone) { return store().setStringForKey(settings_key::QM_PHONE, phone); }

std::string contactPhone() { return store().getStringForKey(settings_key::QM_USERPHONENUM); }
bool setContactPhone(const std::string& phone) { return store().setStringForKey(settings_key::QM_USERPHONENUM, phone); }

std::string contactQQ() { return store().getStringForKey(settings_key::QM_USERQQNUM); }
bool setContactQQ(const std::string& qq) { return store().setStringForKey(settings_key::QM_USERQQNUM, qq); }

int guestGameCount() { return store().getIntegerForKey(settings_key::QM_GUEST_GAMENUM, 0); }
bool setGuestGameCount(int count) { return store().setIntegerForKey(settings_key::QM_GUEST_GAMENUM, count); }

int incrementAccountCount() { return increment(settings_key::KEY_ACCOUNT_COUNT); }
int incrementHandCount() { return increment(settings_key::TOV_KEY); }

bool soundOn(bool defaultWhenMissing)
{
    return store().getBoolForKey(settings_key::RVX_SOUNDSTATE, defaultWhenMissing);
}
bool setSoundOn(bool on) { return store().setBoolForKey(settings_key::RVX_SOUNDSTATE, on); }

bool winHintOn() { return store().getBoolForKey(settings_key::TOV_WIN_HINT, true); }
bool setWinHintOn(bool on) { return store().setBoolForKey(settings_key::TOV_WIN_HINT, on); }

}  // namespace stored_settings
