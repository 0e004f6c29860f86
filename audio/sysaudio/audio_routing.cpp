// The routing state, the port listing, the speaker record prepared at start and the restart
// watch of the audio server.
#define LOG_TAG "SysAudioBridge"

#include "audio_routing.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <new>

#include <media/AudioSystem.h>

#include "SysAudioBridge.h"

using android::AudioSystem;

// Holds the state that the routing commands work on and keeps the port list consistent with the
// audio server. updateAudioPortList must have run before initAudioPortConfigInfo, which searches
// the listed ports for the speaker and prepares a sink record for gains that arrive without a
// route. Separately, audioSystemErrorCallback reacts to a dead server by starting a detached
// thread that polls until the server answers; that path touches none of the routing state.
std::vector<audio_port_v7> gAudioPorts;
// The bound for loops over gAudioPorts; updateAudioPortList returns with it no larger than the
// vector.
uint32_t gNumPorts = 0;
// Only sources[0] and sinks[0] are filled. They outlive the patch, so a later gain can still use
// them.
audio_patch gAudioPatch = {};
audio_patch_handle_t gAudioPatchHandle = 0;
audio_devices_t gInDevice = 0;
audio_devices_t gOutDevice = AUDIO_DEVICE_OUT_SPEAKER;
bool gIsDtv = false;
// Both flags hold until a create command brings five values; until then a speaker route leaves the
// gain alone.
bool gUpdateGainWhenCreateAudioPatch = false;
bool gUpdateGainUseDefaultValue = true;
int32_t gSpeakerVolumeStep = 1;
int32_t gBtVolumeStep = 0;
int32_t gUsbVolumeStep = 0;
bool gIsStartAudioEventListener = false;

namespace {

constexpr int kListAttempts = 6;
constexpr useconds_t kRestartPollUs = 500 * 1000;

}  // namespace

int updateAudioPortList() {
    // Old records are dropped first, so a failure before the resize leaves an empty list instead
    // of ports that may be gone.
    gAudioPorts.clear();
    gAudioPorts.shrink_to_fit();
    unsigned int generation1 = 0;
    unsigned int generation2 = 0;
    android::status_t status = android::OK;
    // Counts down from 5 before each attempt: 4 after a first-attempt success, -2 when all six
    // attempts saw the list change.
    int attempts = kListAttempts - 1;
    while (attempts-- >= 0) {
        gNumPorts = 0;
        // With no array and a count of 0 the call reports only how many ports there are, together
        // with the generation of the list.
        status = AudioSystem::listAudioPorts(AUDIO_PORT_ROLE_NONE, AUDIO_PORT_TYPE_NONE, &gNumPorts,
                                             nullptr, &generation1);
        if (status != android::OK) {
            SYSAUDIO_LOGE("listAudioPorts error = %d", status);
            break;
        }
        // An empty list is treated as an error and ends the loop at once; only a changed list is
        // tried again.
        if (gNumPorts == 0) {
            SYSAUDIO_LOGE("gNumPorts = 0");
            status = android::BAD_VALUE;
            break;
        }
        try {
            gAudioPorts.resize(gNumPorts);
        } catch (const std::bad_alloc&) {
            // The count must not describe records that do not exist.
            gAudioPorts.clear();
            gNumPorts = 0;
            SYSAUDIO_LOGE("realloc failed");
            status = android::BAD_VALUE;
            break;
        }
        // The count goes in as the room available and comes back as the number of ports the server
        // has now.
        status = AudioSystem::listAudioPorts(AUDIO_PORT_ROLE_NONE, AUDIO_PORT_TYPE_NONE, &gNumPorts,
                                             gAudioPorts.data(), &generation2);
        if (status != android::OK) break;
        // Equal generations mean that nothing changed between counting and fetching, so count and
        // records belong together. Otherwise both calls are repeated.
        if (generation1 == generation2) break;
    }
    // A match on the sixth attempt leaves -1, which is still a success; only running out of
    // attempts gives -2.
    if (attempts < -1) status = android::TIMED_OUT;
    // If 12 records were asked for and 14 ports exist by then, the count comes back as 14 and is
    // cut to 12, keeping index loops inside the vector.
    if (gNumPorts > gAudioPorts.size()) gNumPorts = static_cast<uint32_t>(gAudioPorts.size());
    SYSAUDIO_LOGD("gNumPorts = %d, generation_1 = %d, generation_2 = %d, attempts = %d, status = %d",
                  gNumPorts, generation1, generation2, attempts, status);
    if (status != android::OK || generation1 != generation2) {
        SYSAUDIO_LOGE("listAudioPorts error");
        return -1;
    }
    return gNumPorts != 0 ? static_cast<int>(gNumPorts) : -1;
}

void initAudioPortConfigInfo() {
    SYSAUDIO_LOGD("enter");
    // Stays 0 when no speaker is listed. The sources are not touched.
    gAudioPatch.num_sinks = 0;
    for (uint32_t i = 0; i < gNumPorts; ++i) {
        const audio_port_v7& port = gAudioPorts[i];
        if (port.role != AUDIO_PORT_ROLE_SINK || port.type != AUDIO_PORT_TYPE_DEVICE ||
            port.ext.device.type != AUDIO_DEVICE_OUT_SPEAKER) {
            continue;
        }
        audio_port_config& sink = gAudioPatch.sinks[0];
        sink.id = port.id;
        sink.role = port.role;
        sink.type = port.type;
        sink.config_mask = AUDIO_PORT_CONFIG_ALL;
        sink.sample_rate = 48000;
        sink.channel_mask = AUDIO_CHANNEL_IN_MONO;
        sink.format = AUDIO_FORMAT_PCM_16_BIT;
        gAudioPatch.num_sinks = 1;
        return;
    }
}

void* waitAudioserverRestartThreadLoop(void*) {
    SYSAUDIO_LOGD("enter");
    // Polls every half second with no limit on the number of tries. It uses no routing globals and
    // so needs no lock.
    while (AudioSystem::checkAudioFlinger() != android::OK) {
        SYSAUDIO_LOGI("Audioserver died, waiting");
        usleep(kRestartPollUs);
    }
    SYSAUDIO_LOGD("Audioserver restarted");
    SYSAUDIO_LOGD("exit");
    return nullptr;
}

namespace {

void startRestartWatch() {
    SYSAUDIO_LOGD("enter");
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Detached, because nobody joins the thread and its resources must be freed when it ends.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // Without explicit scheduling the policy set below would be ignored and the new thread would
    // inherit that of the thread running the callback.
    pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attributes, SCHED_OTHER);
    pthread_t thread;
    int result = pthread_create(&thread, &attributes, waitAudioserverRestartThreadLoop, nullptr);
    pthread_attr_destroy(&attributes);
    SYSAUDIO_LOGD("result = %d", result);
    if (result != 0) {
        SYSAUDIO_LOGE("create pthread failed");
        return;
    }
    SYSAUDIO_LOGD("create pthread success, thread_id = %lu", static_cast<unsigned long>(thread));
}

}  // namespace

void audioSystemErrorCallback(android::status_t status) {
    SYSAUDIO_LOGD("err = %d", status);
    switch (status) {
        case android::NO_ERROR:
            SYSAUDIO_LOGD("NO_ERROR");
            break;
        case android::DEAD_OBJECT:
            SYSAUDIO_LOGD("DEAD_OBJECT");
            // The waiting is moved to another thread so that the callback returns at once.
            startRestartWatch();
            break;
        default:
            SYSAUDIO_LOGD("default case");
            break;
    }
}
