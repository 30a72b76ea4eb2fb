/*
 * Drives the application's life from outside: renderer surfaces arrive through onRendererInit(),
 * and the background and foreground calls go to the AppDelegate. The results are read from
 * process-wide objects such as the Director, EntityMgr, GBEvent and the audio engine's call
 * record. Because these are shared, subscriber counts are compared with a baseline taken while one
 * game runs, and both tests finish with director.reset(). The first test needs a process in which
 * no application exists yet; the second launches one itself if it finds none.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "app/AppDelegate.h"
#include "app/RendererHook.h"
#include "core/EntityMgr.h"
#include "core/GBEvent.h"
#include "core/GlobalUnits.h"
#include "core/Notifications.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "entity/RoomFrame.h"
#include "entity/UserItem.h"
#include "msgDispatch/MsgDispatch.h"

namespace {

// Keeps the object pointers themselves, nulls included, so one comparison checks both how often
// the news came and that it carried no object.
class ForegroundObserver : public engine::Ref {
public:
    void onForeground(engine::Ref* object) { objects.push_back(object); }
    std::vector<engine::Ref*> objects;
};

// Comparing raw bytes covers the whole record without naming its fields; padding bytes count too.
bool allZero(const tagGlobalUserData& record)
{
    static const tagGlobalUserData zero{};
    return std::memcmp(&record, &zero, sizeof(record)) == 0;
}

}  // namespace

// One process, one application: the surfaces come in order, as on the device.
TEST(LaunchTest, FirstSurfaceLaunchesTheGameAndLaterSurfacesOnlyAnnounceTheForeground)
{
    engine::Director& director = engine::Director::instance();
    ASSERT_EQ(runningApplication(), nullptr);

    onRendererInit(1280, 720);
    AppDelegate* application = runningApplication();
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(director.getFrameSize().width, 1280);
    EXPECT_EQ(director.getFrameSize().height, 720);
    // The game's own coordinate space stays 854 x 480 whatever the surface measures. The two axes
    // scale separately: 1280 / 854 is about 1.499, while 720 / 480 is exactly 1.5.
    EXPECT_EQ(director.getWinSize().width, 854);
    EXPECT_EQ(director.getWinSize().height, 480);
    EXPECT_FLOAT_EQ(director.getScaleX(), 1280.0f / 854);
    EXPECT_FLOAT_EQ(director.getScaleY(), 720.0f / 480);
    EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 30);

    EntityMgr* manager = EntityMgr::instance();
    EXPECT_NE(manager->getLogin(), nullptr);
    EXPECT_NE(manager->getRoomFrame(), nullptr);
    EXPECT_NE(manager->getMsgDispatch(), nullptr);
    ASSERT_NE(g_GlobalUnits.getGolbalUserData(), nullptr);
    EXPECT_TRUE(allZero(*g_GlobalUnits.getGolbalUserData()));
    IUserItem* me = manager->getRoomFrame()->getMeUserItem();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->getUserID(), 0u);
    EXPECT_STREQ(me->getUserName(), "");
    EXPECT_EQ(me->getUserData()->lGold, 0);

    engine::Scene* scene = director.getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<engine::Layer*>(scene->getChildren().front()), nullptr);
    EXPECT_TRUE(director.stepFrame());

    ForegroundObserver observer;
    engine::NotificationCenter::instance().addObserver(&observer, &ForegroundObserver::onForeground,
                                                       notice::EVENT_COME_TO_FOREGROUND);
    // Taken after the first launch, so a second launch that subscribed again would show up as a
    // higher count.
    const std::size_t subscribers = GBEvent::instance()->subscriberCount(GBEVENT_SOCKET_RECV);
    auto* texture = new engine::Texture();
    ASSERT_TRUE(texture->initWithRGBA(1, 1, {255, 255, 255, 255}));
    int handle = 0;
    int handlesFreed = 0;
    // The handle is only the address of a local variable, standing for an upload; the callback
    // counts how often it is given back.
    texture->setBackendHandle(&handle, [&](void*) { ++handlesFreed; });
    engine::TextureCache::instance().addTexture(texture, "launch-test.png");
    // From here the cache's reference keeps the texture alive for the checks below. After
    // removeTextureForKey() the pointer must not be used.
    texture->release();
    onRendererInit(640, 360);
    EXPECT_EQ(texture->backendHandle(), nullptr) << "the dead surface's upload is forgotten";
    EXPECT_EQ(handlesFreed, 1) << "the upload's record is freed once; its release knows whether its surface lives";
    engine::TextureCache::instance().removeTextureForKey("launch-test.png");
    onRendererInit(640, 360);
    EXPECT_EQ(runningApplication(), application) << "no second application object";
    // Two later surfaces give two notifications, both with a null object.
    EXPECT_EQ(observer.objects, (std::vector<engine::Ref*>{nullptr, nullptr}));
    EXPECT_EQ(GBEvent::instance()->subscriberCount(GBEVENT_SOCKET_RECV), subscribers) << "no second launch";
    EXPECT_EQ(director.getRunningScene(), scene);
    EXPECT_EQ(manager->getRoomFrame()->getMeUserItem(), me);
    engine::NotificationCenter::instance().removeObserver(&observer, notice::EVENT_COME_TO_FOREGROUND);

    // The activity pauses and resumes.
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    // Clears the calls made during launch, so the counts of 1 below belong to this pause and
    // resume alone.
    audio.clearRecord();
    application->applicationDidEnterBackground();
    EXPECT_FALSE(director.isAnimating());
    EXPECT_FALSE(director.stepFrame()) << "no frames in the background";
    EXPECT_TRUE(manager->getMsgDispatch()->isInBackground()) << "the connection is kept alive by the clock";
    EXPECT_EQ(audio.callsOf("pauseBackgroundMusic").size(), 1u);
    EXPECT_EQ(audio.callsOf("pauseAllEffects").size(), 1u);

    // Pausing the director as well shows that coming to the foreground lifts an explicit pause,
    // not just the stopped animation.
    director.pause();
    application->applicationWillEnterForeground();
    EXPECT_TRUE(director.isAnimating());
    EXPECT_FALSE(director.isPaused());
    EXPECT_FALSE(manager->getMsgDispatch()->isInBackground());
    EXPECT_EQ(audio.callsOf("resumeBackgroundMusic").size(), 1u);
    EXPECT_EQ(audio.callsOf("resumeAllEffects").size(), 1u);
    EXPECT_TRUE(director.stepFrame());

    // As the host does when it stops: the first scene goes, and with it the loading screen,
    // which waits for its decoding worker. A worker left running would touch the engine's
    // statics while the process tears them down.
    director.reset();
}

// A host that stays loaded past the end of its game (an activity made anew after the game
// ended itself, a second run of the desktop program) gets the whole game again from its next
// surface, not the foreground news meant for a game that is still there.
TEST(LaunchTest, ASurfaceAfterTheGameEndedLaunchesItAnew)
{
    engine::Director& director = engine::Director::instance();
    // Lets this test run alone as well as after the one above. The subscriber baseline on the next
    // line needs a game that has been launched.
    if (!runningApplication()) onRendererInit(854, 480);
    const std::size_t subscribers = GBEvent::instance()->subscriberCount(GBEVENT_SOCKET_RECV);
    const struct {
        const char* how;
        std::function<void()> end;
    } endings[] = {
        {"the game ended itself", [&] { director.end(); }},
        {"the host tore the game down", [&] { director.reset(); }},
    };
    // Each pass ends the game the previous pass launched, so the second ending also shows that a
    // relaunched game can be ended and launched again.
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.how);
        ending.end();
        onRendererInit(800, 600);
        ASSERT_NE(runningApplication(), nullptr);
        EXPECT_FALSE(director.hasEnded());
        // The width differs from the 854 used above, so a director still holding the old surface
        // size would fail here.
        EXPECT_EQ(director.getFrameSize().width, 800);
        engine::Scene* scene = director.getRunningScene();
        ASSERT_NE(scene, nullptr) << "the first scene runs again";
        EXPECT_EQ(scene->getChildrenCount(), 1u);
        MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch();
        ASSERT_NE(dispatch, nullptr);
        // The dispatcher is fetched anew after the relaunch, and a pointer kept from before the
        // ending is not used. Existing is not enough: it must also be registered with the
        // scheduler to be called each frame.
        EXPECT_TRUE(director.getScheduler().hasUpdate(dispatch)) << "the network pump runs every frame again";
        EXPECT_EQ(GBEvent::instance()->subscriberCount(GBEVENT_SOCKET_RECV), subscribers)
            << "one dispatcher listens, not the last game's as well";
        EXPECT_TRUE(director.stepFrame());
    }
    // The last pass leaves a running game, which has to be taken down before the process exits, as
    // in the test above.
    director.reset();
}
