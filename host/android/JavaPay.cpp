/*
 * Carries a payment request from native code into a static Java method over JNI. javaPay gets an
 * environment for the calling thread, and callCommonPay looks up the class and method, makes the
 * call and clears what Java threw.
 */
#include "JavaPay.h"

#include <jni.h>

#include "core/HostBridge.h"
#include "engine/Log.h"

namespace {

constexpr char kPayClass[] = "com/vy7/tov/pay/CommonPay";
constexpr char kPayMethod[] = "Common_Pay";
// Lookup matches this exactly: a method of the same name with other parameter types counts as
// missing.
constexpr char kPaySignature[] = "(Ljava/lang/String;II)V";

// A failed lookup or a throwing host leaves an exception pending; the game's thread must not
// return into Java with it.
bool clearedException(JNIEnv* env)
{
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

void callCommonPay(JNIEnv* env, const char* text, int amount, int kind)
{
    jclass payClass = env->FindClass(kPayClass);
    if (!payClass) {
        clearedException(env);
        return;
    }
    jmethodID method = env->GetStaticMethodID(payClass, kPayMethod, kPaySignature);
    if (!method) {
        clearedException(env);
        // Freed by hand, since a thread that was already attached may not return to Java soon, and
        // its local references would pile up until then.
        env->DeleteLocalRef(payClass);
        return;
    }
    jstring javaText = env->NewStringUTF(text);
    if (javaText) {
        env->CallStaticVoidMethod(payClass, method, javaText, static_cast<jint>(amount), static_cast<jint>(kind));
        if (clearedException(env)) engine::log("pay: the host's payment method threw");
        env->DeleteLocalRef(javaText);
    } else {
        clearedException(env);
    }
    env->DeleteLocalRef(payClass);
}

}  // namespace

void javaPay(const char* text, int amount, int kind)
{
    auto* vm = static_cast<JavaVM*>(host_bridge::javaVm());
    if (!vm) return;
    JNIEnv* env = nullptr;
    bool attachedHere = false;
    jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (state == JNI_EDETACHED) {
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return;
        attachedHere = true;
    } else if (state != JNI_OK) {
        return;
    }
    callCommonPay(env, text, amount, kind);
    // Undoes only an attachment made above; a thread attached earlier still needs its environment.
    if (attachedHere) vm->DetachCurrentThread();
}
