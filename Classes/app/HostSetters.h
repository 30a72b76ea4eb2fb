#pragma once
// Functions the host calls by name to hand its facts to the game. They run on whatever
// thread the host calls them from and make sure the entity manager exists first. A null
// text is taken as an empty one.

#include "core/Export.h"

extern "C" {
ZIPAI_EXPORT void setVersion(const char* text);
ZIPAI_EXPORT void setSpreader(const char* text);
ZIPAI_EXPORT void setDeviceId(const char* text);
ZIPAI_EXPORT void setGoldEggs(const char* text);
ZIPAI_EXPORT void setMusic(const char* text);
ZIPAI_EXPORT void setDangweiStandart(const char* text);
ZIPAI_EXPORT void setLevelStandart(const char* text);
ZIPAI_EXPORT void setUserInfo(const char* text);
ZIPAI_EXPORT void setLogin(const char* text);
ZIPAI_EXPORT void setUserName(const char* text);
ZIPAI_EXPORT void setPackageName(const char* text);
// The host asks the game to quit: the table's quit handling receives a confirmed sign-out.
ZIPAI_EXPORT void exitView();
}
