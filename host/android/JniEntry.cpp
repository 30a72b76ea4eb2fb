// The hooks the host's Java side calls: the library load hook and the renderer's
// surface-creation hook.

#include <jni.h>

#include "JavaPay.h"
#include "app/RendererHook.h"
#include "core/HostBridge.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*)
{
    host_bridge::setJavaVm(vm);
    host_bridge::setPaymentRoute(&javaPay);
    return JNI_VERSION_1_4;
}

// Native of com.vy7.tov.activity.GameRenderer: `static native void nativeInit(int, int)`,
// called from the renderer's onSurfaceCreated each time the drawing surface is created.
extern "C" JNIEXPORT void JNICALL Java_com_vy7_tov_activity_GameRenderer_nativeInit(JNIEnv*, jclass, jint width,
                                                                                    jint height)
{
    onRendererInit(width, height);
}
