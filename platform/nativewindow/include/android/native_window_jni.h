// The native window behind a Java android.view.Surface.
#pragma once

#include <jni.h>

#include <android/native_window.h>

#ifdef __cplusplus
extern "C" {
#endif

// Returns the surface's window with one reference taken for the caller, or null.
ANativeWindow* ANativeWindow_fromSurface(JNIEnv* env, jobject surface);

#ifdef __cplusplus
}
#endif
