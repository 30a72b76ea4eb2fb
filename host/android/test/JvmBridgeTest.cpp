// The JNI bridge inside a real JVM. The process starts the JVM itself, registers the bridge's
// natives on the host's Helper class and lets Java call them, then asks the bridge to pay
// and reads what the Java side received, from a direct call and from the shop's offers.

#include <gtest/gtest.h>
#include <jni.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/HostBridge.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TableView.h"
#include "engine/UserSettings.h"
#include "ui/ChargeBox.h"
#include "ui/TableViewLayer.h"

extern "C" {
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);
JNIEXPORT void JNICALL Java_com_vy7_tov_activity_Helper_setVersion(JNIEnv*, jclass, jstring);
JNIEXPORT void JNICALL Java_com_vy7_tov_activity_Helper_setSpreader(JNIEnv*, jclass, jstring);
JNIEXPORT void JNICALL Java_com_vy7_tov_activity_Helper_setDeviceId(JNIEnv*, jclass, jstring);
JNIEXPORT void JNICALL Java_com_vy7_tov_activity_GameRenderer_nativeInit(JNIEnv*, jclass, jint, jint);
}

namespace {

std::string g_classPath;

// One JVM per process: JNI allows no second one.
JavaVM* jvm()
{
    static JavaVM* vm = [] {
        std::string option = "-Djava.class.path=" + g_classPath;
        JavaVMOption options[] = {{const_cast<char*>(option.c_str()), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) return (JavaVM*)nullptr;
        return created;
    }();
    return vm;
}

JNIEnv* env()
{
    JNIEnv* current = nullptr;
    jvm()->GetEnv(reinterpret_cast<void**>(&current), JNI_VERSION_1_4);
    return current;
}

class JvmBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(jvm(), nullptr) << "the JVM did not start";
        ASSERT_EQ(JNI_OnLoad(jvm(), nullptr), JNI_VERSION_1_4);
        ASSERT_EQ(host_bridge::javaVm(), static_cast<void*>(jvm()));
    }

    static jclass payClass() { return env()->FindClass("com/vy7/tov/pay/CommonPay"); }

    static int payCalls()
    {
        jclass payer = payClass();
        return env()->GetStaticIntField(payer, env()->GetStaticFieldID(payer, "calls", "I"));
    }

    static int payInt(const char* field)
    {
        jclass payer = payClass();
        return env()->GetStaticIntField(payer, env()->GetStaticFieldID(payer, field, "I"));
    }

    static std::string payString(const char* field)
    {
        jclass payer = payClass();
        auto value = static_cast<jstring>(
            env()->GetStaticObjectField(payer, env()->GetStaticFieldID(payer, field, "Ljava/lang/String;")));
        if (!value) return "(null)";
        const char* chars = env()->GetStringUTFChars(value, nullptr);
        std::string text = chars;
        env()->ReleaseStringUTFChars(value, chars);
        return text;
    }
};

class WithHostPayment : public JvmBridge {};
class WithoutHostPayment : public JvmBridge {};

}  // namespace

TEST_F(WithHostPayment, JavaCallsTheHelperNativesAndTheFactsReachTheEntityManager)
{
    JNIEnv* java = env();
    jclass helper = java->FindClass("com/vy7/tov/activity/Helper");
    ASSERT_NE(helper, nullptr);
    const JNINativeMethod natives[] = {
        {const_cast<char*>("setVersion"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_vy7_tov_activity_Helper_setVersion)},
        {const_cast<char*>("setSpreader"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_vy7_tov_activity_Helper_setSpreader)},
        {const_cast<char*>("setDeviceId"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_vy7_tov_activity_Helper_setDeviceId)},
    };
    ASSERT_EQ(java->RegisterNatives(helper, natives, 3), JNI_OK);

    jclass facts = java->FindClass("bridgecheck/HostFacts");
    ASSERT_NE(facts, nullptr);
    jmethodID handOver =
        java->GetStaticMethodID(facts, "handOver", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    ASSERT_NE(handOver, nullptr);
    // Modified UTF-8 from Java arrives as the same bytes as standard UTF-8 for these texts.
    jstring version = java->NewStringUTF("2.4.1");
    jstring spreader = java->NewStringUTF("channel-九");
    jstring device = java->NewStringUTF("00:11:22:33");
    java->CallStaticVoidMethod(facts, handOver, version, spreader, device);
    ASSERT_FALSE(java->ExceptionCheck());

    EntityMgr* manager = EntityMgr::instance();
    EXPECT_EQ(manager->m_strVersion, "2.4.1");
    EXPECT_EQ(manager->m_strSpreader, "channel-九");
    EXPECT_EQ(manager->m_strDeviceId, "00:11:22:33");

    java->CallStaticVoidMethod(facts, handOver, nullptr, spreader, device);
    ASSERT_FALSE(java->ExceptionCheck());
    EXPECT_EQ(manager->m_strVersion, "") << "a null Java string is an empty fact";
}

TEST_F(WithHostPayment, PayHandsTextAmountAndKindToTheHost)
{
    const int before = payCalls();
    char userId[64] = {};
    std::snprintf(userId, sizeof(userId), "%d", 1234567);
    pay(userId, 600, 3);
    ASSERT_EQ(payCalls(), before + 1);
    EXPECT_EQ(payString("lastText"), "1234567");
    EXPECT_EQ(payInt("lastAmount"), 600);
    EXPECT_EQ(payInt("lastKind"), 3);
    EXPECT_FALSE(env()->ExceptionCheck());
}

TEST_F(WithHostPayment, PayFromAThreadUnknownToTheJvmAttachesIt)
{
    const int before = payCalls();
    std::thread worker([] { pay("42", 10, 0); });
    worker.join();
    EXPECT_EQ(payCalls(), before + 1);
    EXPECT_EQ(payString("lastText"), "42");
    JNIEnv* unused = nullptr;
    std::thread probe([&] {
        // The worker detached again: a new thread starts out unknown to the JVM.
        EXPECT_EQ(jvm()->GetEnv(reinterpret_cast<void**>(&unused), JNI_VERSION_1_4), JNI_EDETACHED);
    });
    probe.join();
}

// The shop offscreen in this process: each offer tapped as a finger would reaches the host's
// Java payment method with the player's id and the offer's price.
TEST_F(WithHostPayment, EachOfferOfTheChargeBoxReachesTheJavaPaymentMethod)
{
    engine::Director& director = engine::Director::instance();
    director.reset();
    director.setAnimationInterval(1.0f / 30);
    ASSERT_TRUE(engine::SpriteFrameCache::instance().addSpriteFramesWithFile("HallPic.plist"));
    auto* record = new tagGlobalUserData();
    record->dwUserID = 900017;
    g_GlobalUnits.setGolbalUserData(record);
    engine::Scene* scene = engine::Scene::create();
    ChargeBox* box = ChargeBox::intWith();
    ASSERT_NE(box, nullptr);
    box->setTouchEnabled(true);
    scene->addChild(box);
    director.runWithScene(scene);
    box->ResetTouchLel();
    director.step(1.0f / 30);

    engine::TableView* offers = box->offersPage(0)->tableView();
    const int prices[] = {5, 10, 20, 30, 50, 100};
    for (unsigned k = 0; k < 6; ++k) {
        engine::Node* menu = offers->cellAtIndex(k / 2)->getChildByTag(TableViewLayer::kOfferMenuTag + int(k % 2));
        engine::Node* button = menu->getChildren()[0];
        const engine::Vec2 centre = button->convertToWorldSpace(
            engine::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
        const engine::Vec2 at = director.convertToUI(centre);
        const int before = payCalls();
        director.getTouchDispatcher().touchBegan(at.x, at.y);
        director.getTouchDispatcher().touchEnded(at.x, at.y);
        ASSERT_EQ(payCalls(), before + 1) << "offer " << k;
        EXPECT_EQ(payString("lastText"), "900017");
        EXPECT_EQ(payInt("lastAmount"), prices[k]);
        EXPECT_EQ(payInt("lastKind"), 0);
    }
    EXPECT_FALSE(env()->ExceptionCheck());
    director.reset();
    g_GlobalUnits.setGolbalUserData(nullptr);
}

// The renderer's hook as Java calls it when an activity creates its surface. The library stays
// loaded after its game ended (the back key on the bare start screen): the activity the player
// opens next gets the whole game again, not the foreground news of the one that is gone.
TEST_F(WithHostPayment, TheSurfaceOfAnActivityMadeAfterTheGameEndedLaunchesItAgain)
{
    JNIEnv* java = env();
    jclass renderer = java->FindClass("com/vy7/tov/activity/GameRenderer");
    ASSERT_NE(renderer, nullptr);
    const JNINativeMethod native = {const_cast<char*>("nativeInit"), const_cast<char*>("(II)V"),
                                    reinterpret_cast<void*>(&Java_com_vy7_tov_activity_GameRenderer_nativeInit)};
    ASSERT_EQ(java->RegisterNatives(renderer, &native, 1), JNI_OK);
    const jmethodID nativeInit = java->GetStaticMethodID(renderer, "nativeInit", "(II)V");
    ASSERT_NE(nativeInit, nullptr);
    // What the game stores goes to a folder of the test's, not to the user's.
    char data[] = "/tmp/zipai-jvm-XXXXXX";
    ASSERT_NE(::mkdtemp(data), nullptr);
    engine::FileUtils::instance().setWritablePath(data);
    engine::UserSettings::instance().open(data);

    engine::Director& director = engine::Director::instance();
    director.reset();
    for (const char* activity : {"first", "made anew"}) {
        SCOPED_TRACE(std::string("the ") + activity + " activity");
        java->CallStaticVoidMethod(renderer, nativeInit, 1280, 720);
        ASSERT_FALSE(java->ExceptionCheck());
        ASSERT_NE(director.getRunningScene(), nullptr) << "the game launched";
        EXPECT_FALSE(director.hasEnded());
        const void* dispatch = EntityMgr::instance()->getMsgDispatch();
        ASSERT_NE(dispatch, nullptr);
        EXPECT_TRUE(director.getScheduler().hasUpdate(dispatch)) << "the network pump runs every frame";
        EXPECT_TRUE(director.step(1.0f / 30));
        director.end();
    }
    director.reset();
    std::filesystem::remove_all(data);
}

// Run once without the host's payment class and once with a class whose method has another
// signature.
TEST_F(WithoutHostPayment, PayWithTheHostClassOrMethodMissingReturnsSilently)
{
    pay("1234567", 600, 0);
    EXPECT_FALSE(env()->ExceptionCheck()) << "no Java exception may be left pending";
    std::thread worker([] { pay("1", 1, 1); });
    worker.join();
    if (payClass()) {
        EXPECT_EQ(payCalls(), 0) << "a method of another signature must not be called";
    } else {
        env()->ExceptionClear();
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const std::string prefix = "--classpath=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) g_classPath = argv[i] + prefix.size();
    }
    const int result = RUN_ALL_TESTS();
    // Each CTest entry selects its suite by filter; a filter that selects nothing is a fault.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) return 1;
    return result;
}
