// The native methods of the host's com.vy7.tov.activity.Helper: each hands one device fact
// to the matching setter.

#include <jni.h>

#include "app/HostSetters.h"

namespace {

void handOver(JNIEnv* env, jstring value, void (*setter)(const char*))
{
    if (!value) {
        setter("");
        return;
    }
    const char* chars = env->GetStringUTFChars(value, nullptr);
    if (!chars) return;  // out of memory; the JVM has an exception pending for the caller
    setter(chars);
    env->ReleaseStringUTFChars(value, chars);
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_com_vy7_tov_activity_Helper_setVersion(JNIEnv* env, jclass, jstring value)
{
    handOver(env, value, &setVersion);
}

extern "C" JNIEXPORT void JNICALL Java_com_vy7_tov_activity_Helper_setSpreader(JNIEnv* env, jclass, jstring value)
{
    handOver(env, value, &setSpreader);
}

extern "C" JNIEXPORT void JNICALL Java_com_vy7_tov_activity_Helper_setDeviceId(JNIEnv* env, jclass, jstring value)
{
    handOver(env, value, &setDeviceId);
}
