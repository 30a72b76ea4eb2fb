/*
 * Stores the host's facts in fields of the entity manager, cutting list texts at question marks,
 * and turns a quit request into a sign-out notification. The user-info list is shared by three
 * setters: setLogin restarts it, while setUserInfo and setUserName add to it. LoadingLayer::init
 * later sets the sound flag from the stored settings, replacing what setMusic wrote before.
 */
#include "app/HostSetters.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/NotificationCenter.h"
#include "foundation/AnsString.h"

namespace {

constexpr char kListDelimiter[] = "?";

const char* orEmpty(const char* text) { return text ? text : ""; }

EntityMgr& entities() { return *EntityMgr::instance(); }

void appendPieces(std::vector<std::string>& list, const char* text)
{
    ans::AnsString::split(list, orEmpty(text), kListDelimiter, false);
}

void replacePieces(std::vector<std::string>& list, const char* text)
{
    list.clear();
    appendPieces(list, text);
}

// Decimal text as the C library's atol reads it (leading blanks, a sign, digits, anything
// after ignored, 0 when no digits), but saturated instead of undefined when out of range.
long decimalValue(const char* text) { return std::strtol(orEmpty(text), nullptr, 10); }

void postConfirmedSignOut()
{
    // Receivers get a pointer to this local, valid only until the function returns.
    tagSigOutObj signOut;
    signOut.cbConfirm = 1;
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_SIGOUT, &signOut);
}

}  // namespace

extern "C" {

void setVersion(const char* text) { entities().m_strVersion = orEmpty(text); }

void setSpreader(const char* text) { entities().m_strSpreader = orEmpty(text); }

void setDeviceId(const char* text) { entities().m_strDeviceId = orEmpty(text); }

void setGoldEggs(const char* text)
{
    const long value = decimalValue(text);
    // Clamped before narrowing, since long may have 64 bits: 3000000000 is stored as 2147483647.
    entities().m_lGoldEggs = static_cast<int32_t>(value > INT32_MAX       ? INT32_MAX
                                                      : value < INT32_MIN ? INT32_MIN
                                                                          : value);
}

void setMusic(const char* text)
{
    engine::log("music %s", orEmpty(text));
    // Text without a leading number reads as 0 and turns the sound off, as null does.
    entities().m_bSoundOn = decimalValue(text) != 0;
}

void setDangweiStandart(const char* text)
{
    engine::log("base %s", orEmpty(text));
    replacePieces(entities().m_vecDangweiStandard, text);
}

void setLevelStandart(const char* text) { replacePieces(entities().m_vecLevelStandard, text); }

void setUserInfo(const char* text) { appendPieces(entities().m_vecUserInfo, text); }

void setLogin(const char* text)
{
    EntityMgr& manager = entities();
    // Cleared before the empty check, so an empty or null text also drops the earlier pieces.
    manager.m_vecUserInfo.clear();
    if (*orEmpty(text) == '\0') {
        engine::log("network shut3");
        manager.m_bAutoLogin = false;
        return;
    }
    engine::log("useinfo %s", text);
    appendPieces(manager.m_vecUserInfo, text);
    manager.m_bAutoLogin = true;
}

// Added whole: a question mark does not split the name, and an empty name still takes an entry.
void setUserName(const char* text) { entities().m_vecUserInfo.emplace_back(orEmpty(text)); }

void setPackageName(const char* text) { engine::log("packageName: %s", orEmpty(text)); }

void exitView()
{
    engine::log("exitView1");
    // Notifications are delivered on the main thread only; a request from the host's own
    // thread is handed over rather than dropped.
    if (engine::isMainThread()) {
        postConfirmedSignOut();
    } else {
        // The payload is built when the queued function runs, so nothing on this thread's stack
        // has to outlive the call.
        engine::MainThreadQueue::instance().post(&postConfirmedSignOut);
    }
    engine::log("exitView2");
}

}  // extern "C"
