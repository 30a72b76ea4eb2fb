#include "app/RendererHook.h"

#include "app/AppDelegate.h"
#include "core/EntityMgr.h"
#include "core/Notifications.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/NotificationCenter.h"
#include "engine/TextureCache.h"

namespace {
// Lives until the process ends, like the host's activity: destroying it among the static
// destructors would run its log line after the log itself may be gone.
AppDelegate* g_application = nullptr;

// The game of the last launch is gone once the director ended it or its host tore it down: a
// host that stays loaded (an activity made anew, a second desktop run) then launches again.
bool gameIsGone()
{
    const engine::Director& director = engine::Director::instance();
    return director.hasEnded() || !director.getRunningScene();
}

// What the last launch left: its scenes, and the entities whose per-frame pump went with the
// director's schedule.
void endLastGame()
{
    engine::Director::instance().reset();
    EntityMgr::instance()->clear();
    delete g_application;
    g_application = nullptr;
}
}  // namespace

void onRendererInit(int width, int height)
{
    if (g_application && gameIsGone()) endLastGame();
    if (!g_application) {
        // The renderer's thread runs every frame from now on: it is the game's main thread.
        engine::recordMainThread();
        engine::Director::instance().setFrameSize(static_cast<float>(width), static_cast<float>(height));
        g_application = new AppDelegate();
        if (!g_application->applicationDidFinishLaunching()) engine::log("onRendererInit: the launch failed");
        return;
    }
    // The lost surface took every uploaded texture with it; the renderer uploads them anew.
    engine::TextureCache::instance().reloadAll();
    engine::NotificationCenter::instance().postNotification(notice::EVENT_COME_TO_FOREGROUND);
}

AppDelegate* runningApplication() { return g_application; }
