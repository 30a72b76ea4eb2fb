#include "app/RendererHook.h"

#include "app/AppDelegate.h"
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
}  // namespace

void onRendererInit(int width, int height)
{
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
