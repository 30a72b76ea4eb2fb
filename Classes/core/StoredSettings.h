#pragma once
// Typed access to the stored user settings, one function pair per key, so that no caller
// picks a key's type or default on its own. The saved password only ever goes through the
// store's sealed secret value.

#include <string>

namespace stored_settings {

std::string account();
bool setAccount(const std::string& account);

std::string password();
bool setPassword(const std::string& password);

std::string phone();
bool setPhone(const std::string& phone);

std::string contactPhone();
bool setContactPhone(const std::string& phone);

std::string contactQQ();
bool setContactQQ(const std::string& qq);

int guestGameCount();
bool setGuestGameCount(int count);

// Counters that are only ever raised by one; they return the new value.
int incrementAccountCount();
int incrementHandCount();

// A missing switch reads as `defaultWhenMissing`: the loading screen assumes on, every other
// reader off.
bool soundOn(bool defaultWhenMissing);
bool setSoundOn(bool on);

// The table's win hint; on until the player turns it off.
bool winHintOn();
bool setWinHintOn(bool on);

}  // namespace stored_settings
