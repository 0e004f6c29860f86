// Attaching native threads to the Java VM.
#pragma once

#include <jni.h>

// The thread's environment, attaching it as "VYMediaPlayer" when it has none; `attached` tells
// whether this call attached it. Null without a VM or when attaching fails.
JNIEnv* jniAttach(bool& attached, JavaVM* vm);
void jniDetach(JavaVM* vm);
