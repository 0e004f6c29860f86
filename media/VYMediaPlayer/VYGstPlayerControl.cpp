// The app's requests to a player: play, pause, stop, seek, time, tracks, volume and content keys.
#include "VYGstPlayer.h"

#include <string.h>

#include <gst/audio/streamvolume.h>

#include "VYLog.h"

namespace {

// How long stop lets a state change in progress settle before it asks for READY.
constexpr GstClockTime kStopSettleTimeout = 5 * GST_SECOND;
// FLUSH discards what is queued, so the pipeline prerolls again and reports PLAYING anew, which is
// what ends the seek in onStateChanged. The two snap flags together allow the nearest key frame on
// either side.
constexpr GstSeekFlags kSeekFlags = static_cast<GstSeekFlags>(
    GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE | GST_SEEK_FLAG_KEY_UNIT |
    GST_SEEK_FLAG_SNAP_BEFORE | GST_SEEK_FLAG_SNAP_AFTER);
// Custom downstream event number of the decryptor's key update.
constexpr GstEventType kKeyUpdateEvent = static_cast<GstEventType>((0x122 << GST_EVENT_NUM_SHIFT) |
                                                                   GST_EVENT_TYPE_DOWNSTREAM);

// Carries both buffers through the iterator's single data pointer. updateKey owns these references
// and drops them after the walk.
struct KeyBuffers {
    GstBuffer* keyId;
    GstBuffer* key;
};

// The buffer owns the copy and frees it, so the caller's bytes need not outlive the call to
// updateKey.
GstBuffer* wrapCopy(const uint8_t* bytes, uint32_t size) {
    return gst_buffer_new_wrapped(g_memdup2(bytes, size), size);
}

}  // namespace

bool VYGstPlayer::start() {
    if (videoCount >= 1 && window == nullptr) {
        VYLOG("No surfaces have been configured to display the video stream. Therefore, "
              "playback will be interrupted!");
        return false;
    }
    if (unloaded) return false;
    if (started) return resume();
    // Set before the state change, because the context thread may handle the PLAYING report before
    // this call returns, and onStateChanged ignores it unless the target is PLAYING.
    targetState = GST_STATE_PLAYING;
    stopped = false;
    // A pending seek is sent once PLAYING is reached (see the bus watch): until then the
    // player is not started and a seek would only be stored again.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        VYLOG("Failed to set player state.");
        return false;
    }
    return true;
}

bool VYGstPlayer::resume() {
    if (unloaded || stopped || targetState == GST_STATE_NULL) {
        VYLOG("There is not a valid player instance available.");
        return false;
    }
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        VYLOG("Failed to set player state.");
        return false;
    }
    // Recorded only once the request is accepted, so a failed one leaves the target as it was;
    // pause does the same.
    targetState = GST_STATE_PLAYING;
    return true;
}

bool VYGstPlayer::pause() {
    if (unloaded) {
        VYLOG("There is not a valid player instance available.");
        return false;
    }
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        VYLOG("failed to set player state.");
        return false;
    }
    targetState = GST_STATE_PAUSED;
    return true;
}

// Returns false when there is nothing to stop, as on a second call in a row. Clearing started
// makes the next start() a full one, whose first PLAYING is reported to the app again.
bool VYGstPlayer::stop() {
    if (unloaded || targetState == GST_STATE_NULL || targetState == GST_STATE_READY || stopped) {
        return false;
    }
    started = false;
    stopped = true;
    {
        // With stopped already set, a sync handler that takes this lock later does not wait, and
        // one that is waiting is woken. Otherwise the change to READY could be held up by that
        // streaming thread until the surface timeout.
        std::lock_guard<std::mutex> lock(surfaceMutex);
        ++surfaceSignals;
        surfaceCond.notify_all();
    }
    if (hasError) {
        targetState = GST_STATE_NULL;
        if (pipeline != nullptr) gst_element_set_state(pipeline, GST_STATE_NULL);
    } else {
        targetState = GST_STATE_READY;
        gst_element_get_state(pipeline, nullptr, nullptr, kStopSettleTimeout);
        gst_element_set_state(pipeline, GST_STATE_READY);
    }
    return true;
}

// True means that the seek was sent or stored, not that it has arrived. The app follows a sent
// seek through its events: STALLED first, then PLAYING.
bool VYGstPlayer::seek(long ms) {
    if (pipeline == nullptr || unloaded) {
        VYLOG("There is not a valid player instance available.");
        return false;
    }
    const int32_t target = static_cast<int32_t>(ms);
    sMediaTimeRef time{};
    if (!getTime(time)) VYLOG("Error getting time...");
    {
        std::lock_guard<std::mutex> lock(timeMutex);
        // Outside a seek, getTime has just refreshed this cache, so seek(12000) at 12000 ms
        // returns false. It has to be called before the lock is taken, as it locks timeMutex
        // itself.
        if (cachedTime.now == static_cast<uint32_t>(target)) {
            VYLOG("Seek is not necessary, ignoring!");
            return false;
        }
    }
    seekTarget = target;
    if (!started) {
        pendingSeek = true;
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(seekMutex);
        // Set before the event is sent: PLAYING may come back at once, and endSeek ignores it
        // while seeking is false.
        seeking = true;
        seekSending = true;
        seekEndedEarly = false;
    }
    // The target is widened before the multiplication: 12000 ms are 12000000000 ns, and in 32 bits
    // even 2148 ms would overflow.
    GstEvent* event = gst_event_new_seek(1.0, GST_FORMAT_TIME, kSeekFlags, GST_SEEK_TYPE_SET,
                                         static_cast<gint64>(target) * 1000000,
                                         GST_SEEK_TYPE_NONE, -1);
    if (!gst_element_send_event(pipeline, event)) {
        {
            std::lock_guard<std::mutex> lock(seekMutex);
            seeking = false;
            seekSending = false;
        }
        VYLOG("gst_element_send_event(seek_event) - was not handled - operation error?");
        return false;
    }
    notifyEvent(MEDIA_EVENT_STALLED, 0);
    bool endedEarly;
    {
        std::lock_guard<std::mutex> lock(seekMutex);
        seekSending = false;
        endedEarly = seekEndedEarly;
    }
    // Here PLAYING came before STALLED was reported: endSeek closed the seek and left its report
    // to this line.
    if (endedEarly) notifyEvent(MEDIA_EVENT_PLAYING, 100);
    return true;
}

bool VYGstPlayer::getTime(sMediaTimeRef& time) {
    if (unloaded) return false;
    if (!prepared || pipeline == nullptr) {
        VYLOG("Invalid pipeline and fetch is not ready.");
        time = sMediaTimeRef{0, 0, 0};
        VYLOG("not feteched or not pipeline PL_MEDIA_ERR_OPERATION_NOT_ALLOWED begin(%lu) "
              "now(%lu) end(%lu)",
              0ul, 0ul, 0ul);
        return false;
    }
    std::lock_guard<std::mutex> lock(timeMutex);
    time = cachedTime;
    // While a seek runs, the app sees its target as the current time, with the last known begin
    // and end.
    if (seeking) {
        time.now = static_cast<uint32_t>(seekTarget.load());
        return true;
    }
    gint64 position = 0;
    if (!gst_element_query_position(pipeline, GST_FORMAT_TIME, &position)) position = 0;
    const uint32_t now = position == -1 ? 0 : static_cast<uint32_t>(position / 1000000);
    gint64 duration = 0;
    // A failed query keeps the last known end, whereas a failed position query gives 0. A position
    // of 12345678901 ns is reported as 12345 ms.
    if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration) && duration >= 0) {
        time.end = cachedTime.end = static_cast<uint32_t>(duration / 1000000);
    }
    time.begin = cachedTime.begin = 0;
    time.now = cachedTime.now = now;
    return true;
}

// Indexes count from 1: three audio streams with max 2 give 1 and 2. The list comes back empty if
// the player is not prepared or the type is not one of the three.
void VYGstPlayer::getTracksInfo(eMediaType type, std::list<sMediaTrackInfo>& tracks, unsigned max) {
    tracks.clear();
    if (!prepared || unloaded) return;
    int32_t count;
    switch (type) {
        case MEDIA_TYPE_VIDEO: count = videoCount; break;
        case MEDIA_TYPE_AUDIO: count = audioCount; break;
        case MEDIA_TYPE_SUBTITLE: count = textCount; break;
        default: return;
    }
    for (int32_t i = 0; i < count && static_cast<unsigned>(i) < max; ++i) {
        sMediaTrackInfo track{};
        track.type = type;
        track.index = i + 1;
        tracks.push_back(track);
    }
}

bool VYGstPlayer::setVolume(int volume) {
    if (pipeline == nullptr) return false;
    GstElement* element = gst_bin_get_by_interface(GST_BIN(pipeline), GST_TYPE_STREAM_VOLUME);
    if (element == nullptr) return false;
    // A volume of 150 is sent as 1.0, 35 as 0.35 and -5 as 0.
    const int clamped = volume < 0 ? 0 : (volume > 100 ? 100 : volume);
    gst_stream_volume_set_volume(GST_STREAM_VOLUME(element), GST_STREAM_VOLUME_FORMAT_LINEAR,
                                 clamped / 100.0);
    gst_object_unref(element);
    return true;
}

void VYGstPlayer::setForceAspectRatio(bool force) {
    if (videoSink != nullptr) g_object_set(videoSink, "force-aspect-ratio", force, nullptr);
}

void VYGstPlayer::setBufferDuration(long ms) {
    bufferDuration = static_cast<int32_t>(ms);
}

// Called for the elements of the pipeline at any depth, but only those made by the factory vyocenc
// get the key. Each needs an event of its own, since sending consumes it; the structure holds its
// own buffer references.
void VYGstPlayer::sendKeyToElements(const GValue* item, gpointer data) {
    auto* keys = static_cast<KeyBuffers*>(data);
    auto* element = GST_ELEMENT(g_value_get_object(item));
    if (element == nullptr) {
        VYLOG("Element not found: is null!");
        return;
    }
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory == nullptr || strcmp(GST_OBJECT_NAME(factory), "vyocenc") != 0) return;
    GstStructure* structure = gst_structure_new("KeyUpdate", "keyId", GST_TYPE_BUFFER, keys->keyId,
                                                "key", GST_TYPE_BUFFER, keys->key, nullptr);
    GstEvent* event = gst_event_new_custom(kKeyUpdateEvent, structure);
    if (event == nullptr) {
        VYLOG_AS("SendKey", "Custom event creation failed!");
        return;
    }
    if (!gst_element_send_event(element, event)) {
        VYLOG_AS("SendKey", "gst_element_send_event(seek_event) to send Key failed!");
    }
}

// True means that the key was offered to the matching elements; an event that was not handled is
// only logged.
bool VYGstPlayer::updateKey(const uint8_t* keyId, uint32_t keyIdSize, const uint8_t* key,
                            uint32_t keySize) {
    if (pipeline == nullptr) {
        VYLOG("pipeline not initialized yet");
        return false;
    }
    if (keyId == nullptr || key == nullptr) {
        VYLOG("Invalid keyId or key: null");
        return false;
    }
    KeyBuffers keys{wrapCopy(keyId, keyIdSize), wrapCopy(key, keySize)};
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
    // RESYNC means the set of elements changed during the walk. It then restarts from the
    // beginning, so an element may receive the same key twice.
    while (gst_iterator_foreach(elements, sendKeyToElements, &keys) == GST_ITERATOR_RESYNC) {
        gst_iterator_resync(elements);
    }
    gst_iterator_free(elements);
    gst_buffer_unref(keys.keyId);
    gst_buffer_unref(keys.key);
    return true;
}
