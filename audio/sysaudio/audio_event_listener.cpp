// The listener singleton and the callback objects it registers with the audio system.
#define LOG_TAG "DroidSysAudioEventListener"

#include "audio_event_listener.h"

using android::AudioSystem;

// Carries port-list and patch-list changes from the audio system to handlers kept in one
// process-wide listener. init registers a callback object that points back to the listener; the
// framework calls that object, which forwards to the listener, and runCallback then runs the
// stored handler. A mutex guards the handler slots.
DroidSysAudioEventListener* DroidSysAudioEventListener::instance() {
    static DroidSysAudioEventListener listener;
    return &listener;
}

DroidSysAudioEventListener::DroidSysAudioEventListener() {
    SYSAUDIO_LOGI("enter");
}

DroidSysAudioEventListener::~DroidSysAudioEventListener() {
    SYSAUDIO_LOGI("enter");
}

void DroidSysAudioEventListener::init() {
    // Each call adds another object, so after two calls one port change runs the handler twice.
    android::sp<DroidSysAudioEventListenerAudioPortCallback> callback =
            android::sp<DroidSysAudioEventListenerAudioPortCallback>::make(this);
    // A failure is only logged: the command that asked still succeeds.
    if (AudioSystem::addAudioPortCallback(callback) != android::OK) {
        SYSAUDIO_LOGE("addAudioPortCallback failed");
    } else {
        SYSAUDIO_LOGI("addAudioPortCallback success");
    }
}

void DroidSysAudioEventListener::set_onAudioPortListUpdate_cb(Callback cb) {
    std::lock_guard<std::mutex> lock(mLock);
    onAudioPortListUpdate_cb = std::move(cb);
}

// Called outside the lock: a handler may take its time.
void DroidSysAudioEventListener::runCallback(const Callback& slot) {
    Callback cb;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // The copy stays valid if the setter replaces the handler meanwhile; that run still uses
        // the old one.
        cb = slot;
    }
    // An empty slot is skipped, so changes arriving before a handler is set do nothing.
    if (cb) cb();
}

void DroidSysAudioEventListener::onAudioPortListUpdate() {
    runCallback(onAudioPortListUpdate_cb);
}

void DroidSysAudioEventListener::onAudioPatchListUpdate() {
    runCallback(onAudioPatchListUpdate_cb);
}

void DroidSysAudioEventListenerAudioPortCallback::onAudioPortListUpdate() {
    SYSAUDIO_LOGI("enter");
    if (mListener != nullptr) mListener->onAudioPortListUpdate();
}

void DroidSysAudioEventListenerAudioPortCallback::onAudioPatchListUpdate() {
    SYSAUDIO_LOGI("enter");
    if (mListener != nullptr) mListener->onAudioPatchListUpdate();
}

void DroidSysAudioEventListenerAudioPortCallback::onServiceDied() {
    SYSAUDIO_LOGI("enter");
}
