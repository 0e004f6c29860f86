// The port-list listener: a process-wide listener with two callbacks (only the port-list one can
// be set), the audio-system callback object that reaches it, the query of the platform's current
// music output, command 0x1107 that starts it, and the handler that re-routes on a port change.
#pragma once

#include <functional>
#include <mutex>

#include <media/AudioSystem.h>
#include <system/audio.h>

#include "SysAudioBridge.h"

class DroidSysAudioEventListener {
  public:
    using Callback = std::function<void()>;

    // Created on first use.
    static DroidSysAudioEventListener* instance();
    ~DroidSysAudioEventListener();
    DroidSysAudioEventListener(const DroidSysAudioEventListener&) = delete;
    DroidSysAudioEventListener& operator=(const DroidSysAudioEventListener&) = delete;

    // Registers one more callback object with the audio system.
    void init();
    void set_onAudioPortListUpdate_cb(Callback cb);

    // From the callback objects, on the framework's callback thread.
    void onAudioPortListUpdate();
    void onAudioPatchListUpdate();

  private:
    DroidSysAudioEventListener();
    void runCallback(const Callback& slot);

    std::mutex mLock;
    Callback onAudioPortListUpdate_cb;
    // Never set: only the port-list callback has a setter.
    Callback onAudioPatchListUpdate_cb;
};

// Held only by the audio system's callback list.
class DroidSysAudioEventListenerAudioPortCallback : public android::AudioSystem::AudioPortCallback {
  public:
    explicit DroidSysAudioEventListenerAudioPortCallback(DroidSysAudioEventListener* listener)
        : mListener(listener) {}

    void onAudioPortListUpdate() override;
    void onAudioPatchListUpdate() override;
    void onServiceDied() override;

  private:
    DroidSysAudioEventListener* const mListener;
};

// The first device the policy picks for music; 0 when it names none.
audio_devices_t getOutputDeviceForAttributes();

// The port-list handler: follows the music output with the route.
void droidOnAudioPortListUpdate();

#define AUDIO_LISTENER_COMMANDS(X) X(0x1107, droidStartAudioEventListener)

int32_t droidStartAudioEventListener(AUDIO_CMD_PARAMS);
