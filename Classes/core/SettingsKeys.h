#pragma once
// Every key of the stored user settings. The saved password is kept only through the
// settings store's encrypted secret value (see StoredSettings.h), never as a plain string.

namespace settings_key {

inline constexpr char QM_ACCOUNT[] = "QM_ACCOUNT";  // string, default empty
inline constexpr char QM_PASSWORD[] = "QM_PASSWORD";  // secret string, default empty
inline constexpr char QM_PHONE[] = "QM_PHONE";  // string, default empty
inline constexpr char QM_USERPHONENUM[] = "QM_USERPHONENUM";  // string, default empty
inline constexpr char QM_USERQQNUM[] = "QM_USERQQNUM";  // string, default empty
inline constexpr char QM_GUEST_GAMENUM[] = "QM_GUEST_GAMENUM";  // integer, default 0
inline constexpr char KEY_ACCOUNT_COUNT[] = "KEY_ACCOUNT_COUNT";  // integer, default 0
// Boolean. Missing means on for the loading screen and off everywhere else; each reader
// passes its own default.
inline constexpr char RVX_SOUNDSTATE[] = "RVX_SOUNDSTATE";
inline constexpr char TOV_KEY[] = "tov_key";  // integer, default 0
inline constexpr char TOV_WIN_HINT[] = "tov_win_hint";  // boolean, default on: the table's win hint

}  // namespace settings_key
