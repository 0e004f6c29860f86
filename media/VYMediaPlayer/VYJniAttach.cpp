// Attaching native threads to the Java VM.
#include "VYJniAttach.h"

#include "VYLog.h"

// Gets a JNIEnv for the calling thread. `attached` becomes true only if this call attached the
// thread, and only then is jniDetach due; a thread that was attached before must stay so.
JNIEnv* jniAttach(bool& attached, JavaVM* vm) {
    attached = false;
    if (vm == nullptr) {
        VYLOG("jvm not set");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("VYMediaPlayer"), nullptr};
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        VYLOG("AttachCurrentThread failed");
        return nullptr;
    }
    attached = true;
    return env;
}

void jniDetach(JavaVM* vm) {
    if (vm != nullptr) vm->DetachCurrentThread();
}
