#include "app/AppDelegate.h"

#include "app/EntityFactory.h"
#include "app/FirstLayer.h"
#include "app/TableScreens.h"
#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Scene.h"
#include "entity/RoomFrame.h"
#include "entity/UserItem.h"
#include "msgDispatch/MsgDispatch.h"

AppDelegate::~AppDelegate() { engine::log("AppDelegate destroyed"); }

bool AppDelegate::applicationDidFinishLaunching()
{
    engine::Director& director = engine::Director::instance();
    director.setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ExactFit);
    director.setAnimationInterval(kFrameInterval);
    // Connect workers hand their news to the screens through this queue, drained at the start
    // of every frame.
    engine::MainThreadQueue::instance().attachToDirector();

    installEntityFactory();
    installTableScreens();
    installTableView();
    EntityMgr* entities = EntityMgr::instance();
    entities->init();
    g_GlobalUnits.setGolbalUserData(new tagGlobalUserData());
    // An empty own user until the login reply brings the real one.
    entities->getRoomFrame()->setMeUserItem(new CUserItem(tagUserData{}));

    engine::Scene* scene = engine::Scene::create();
    engine::Layer* first = createFirstLayer();
    if (!scene || !first) {
        engine::log("AppDelegate: the first scene could not be built");
        return false;
    }
    scene->addChild(first);
    director.runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    engine::Director::instance().stopAnimation();
    // Without frames nothing pumps the connection: the servers would drop a silent player.
    if (MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch()) dispatch->setInBackground(true);
    engine::AudioEngine::instance().pauseBackgroundMusic();
    engine::AudioEngine::instance().pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground()
{
    engine::Director& director = engine::Director::instance();
    if (MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch()) dispatch->setInBackground(false);
    director.resume();
    director.startAnimation();
    engine::AudioEngine::instance().resumeBackgroundMusic();
    engine::AudioEngine::instance().resumeAllEffects();
}
