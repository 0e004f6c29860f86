// What the pipeline tells the player: the bus watch on the context thread, the sync handler
// that hands the surface to the video sink, and subtitle samples from the text sink.
#include "VYGstPlayer.h"

#include <chrono>

#include <android/native_window.h>
#include <android/native_window_jni.h>
#include <gst/app/gstappsink.h>
#include <gst/video/videooverlay.h>

#include "VYLog.h"

namespace {

// Messages first pass busSyncCallback on the thread that posts them; a request for a window handle
// is dealt with and dropped there, and the rest are queued for busCallback, which turns them into
// player events. The flags prepared, started, seeking and bufferingReports decide what is
// reported, and the control methods change some of them from other threads. The window moves
// between setWindow, finalizeSurface and the sync handler under surfaceMutex, where a rise of
// surfaceSignals ends a wait.
constexpr auto kSurfaceTimeout = std::chrono::milliseconds(50000);

}  // namespace

// Returning FALSE removes the watch from its context, so the first message after hasError is set
// is also the last one this callback gets.
gboolean VYGstPlayer::busCallback(GstBus*, GstMessage* message, gpointer data) {
    auto* player = static_cast<VYGstPlayer*>(data);
    if (player == nullptr || player->hasError) {
        VYLOG("m_player or m_player->hasError");
        return FALSE;
    }
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            // After stop the target is READY or NULL, so an end of stream still in the queue is
            // not reported.
            if (player->targetState != GST_STATE_NULL && player->targetState != GST_STATE_READY) {
                player->notifyEvent(MEDIA_EVENT_END_OF_STREAM, 0);
            }
            break;
        case GST_MESSAGE_ERROR: {
            // An error that arrives after stop on a player that was never prepared counts as the
            // end: the app gets END_OF_STREAM instead of PREPARE_FAILED, and hasError stays false
            // so the watch goes on.
            if (player->stopped && !player->prepared) {
                player->hasError = false;
                player->notifyEvent(MEDIA_EVENT_END_OF_STREAM, 0);
                break;
            }
            player->hasError = true;
            GError* error = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(message, &error, &debug);
            VYLOG("ERROR from element %s: %s\n", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)),
                  error != nullptr ? error->message : "");
            VYLOG("Debugging info: %s\n", debug != nullptr ? debug : "none");
            g_clear_error(&error);
            g_free(debug);
            player->notifyEvent(player->prepared ? MEDIA_EVENT_ERROR : MEDIA_EVENT_PREPARE_FAILED,
                                0);
            break;
        }
        case GST_MESSAGE_BUFFERING:
            // PBA_PLAY_RECOVERED turns these reports off; a stall, the end of a seek or the first
            // PLAYING turns them on again.
            if (player->bufferingReports) {
                gint percent = 0;
                gst_message_parse_buffering(message, &percent);
                player->notifyEvent(player->prepared ? MEDIA_EVENT_BUFFERING_PREPARED
                                                     : MEDIA_EVENT_BUFFERING,
                                    static_cast<short>(percent));
            }
            break;
        case GST_MESSAGE_STATE_CHANGED:
            if (GST_MESSAGE_SRC(message) == GST_OBJECT(player->pipeline)) {
                GstState newState = GST_STATE_VOID_PENDING;
                gst_message_parse_state_changed(message, nullptr, &newState, nullptr);
                player->onStateChanged(newState);
            }
            break;
        case GST_MESSAGE_CLOCK_LOST:
            // Going through PAUSED makes the pipeline select a new clock on its way back to
            // PLAYING.
            gst_element_set_state(player->pipeline, GST_STATE_PAUSED);
            gst_element_set_state(player->pipeline, GST_STATE_PLAYING);
            break;
        case GST_MESSAGE_ELEMENT:
            player->onElementMessage(message);
            break;
        case GST_MESSAGE_STREAM_COLLECTION:
            player->onStreamCollection(message);
            break;
        default:
            break;
    }
    return TRUE;
}

// Compares the pipeline's own state reports with targetState, so a PAUSED passed on the way to
// PLAYING is ignored. In download mode PAUSED does not mean prepared; that waits for
// GstCacheDownloadComplete in onElementMessage.
void VYGstPlayer::onStateChanged(GstState newState) {
    if (targetState == GST_STATE_PAUSED && !started && newState == GST_STATE_PAUSED && !download) {
        prepared = true;
        notifyEvent(MEDIA_EVENT_PREPARED, 100);
    }
    if (targetState != GST_STATE_PLAYING || newState != GST_STATE_PLAYING) return;
    // Only a seek sent before this report ends with it. The app may seek as soon as it has
    // the report of the start below, while this handler still runs: that seek ends later.
    const bool seekSent = seeking;
    if (!started) {
        // Set before the pending seek runs, because seek() on a player that is not started would
        // only store the target again.
        started = true;
        bufferingReports = true;
        notifyEvent(MEDIA_EVENT_PLAYING, 100);
        // A seek asked for before playback runs now that playback has started. It ends as
        // every seek does, at the next PLAYING report: this one came before it was sent.
        if (pendingSeek.exchange(false)) {
            seek(seekTarget);
            return;
        }
    }
    if (seekSent) endSeek();
}

void VYGstPlayer::endSeek() {
    {
        std::lock_guard<std::mutex> lock(seekMutex);
        if (!seeking) return;
        bufferingReports = true;
        seeking = false;
        if (seekSending) {
            seekEndedEarly = true;  // seek() reports it after the start
            return;
        }
    }
    // Reported after the lock is released: a listener that answers with a new seek on this thread
    // would otherwise block on seekMutex.
    notifyEvent(MEDIA_EVENT_PLAYING, 100);
}

void VYGstPlayer::onElementMessage(GstMessage* message) {
    const GstStructure* structure = gst_message_get_structure(message);
    if (structure == nullptr) {
        VYLOG("Structure is NULL!");
        return;
    }
    if (gst_structure_has_name(structure, "PBA_PLAY_STALLED")) {
        notifyEvent(MEDIA_EVENT_STALLED, 0);
        bufferingReports = true;
    } else if (gst_structure_has_name(structure, "PBA_PLAY_RECOVERED")) {
        notifyEvent(MEDIA_EVENT_PLAYING, 0);
        bufferingReports = false;
    } else if (gst_structure_has_name(structure, "KeyRequest")) {
        onKeyRequest(structure);
    } else if (gst_structure_has_name(structure, "GstCacheDownloadComplete")) {
        if (download && !prepared) {
            prepared = true;
            notifyEvent(MEDIA_EVENT_PREPARED, 100);
        }
    }
}

// Passes mapped bytes straight to the DRM callback, so the pointers are valid only until it
// returns and it must copy what it keeps. initType belongs to the message and is null if the field
// is absent.
void VYGstPlayer::onKeyRequest(const GstStructure* structure) {
    if (drmCallback == nullptr) {
        VYLOG("No DRM callback registered!");
        return;
    }
    const gchar* initType = gst_structure_get_string(structure, "initType");
    GstBuffer* initData = nullptr;
    GstBuffer* keyId = nullptr;
    // Absent fields leave the buffers null; mapping them then fails as for unreadable ones.
    gst_structure_get(structure, "initData", GST_TYPE_BUFFER, &initData, nullptr);
    // A separate call, because gst_structure_get stops at the first field it cannot read. Each
    // call returns a reference of its own, dropped at the end.
    gst_structure_get(structure, "keyId", GST_TYPE_BUFFER, &keyId, nullptr);
    GstMapInfo initMap;
    GstMapInfo keyMap;
    if (initData == nullptr || !gst_buffer_map(initData, &initMap, GST_MAP_READ)) {
        VYLOG("Error on update map initData");
    } else if (keyId == nullptr || !gst_buffer_map(keyId, &keyMap, GST_MAP_READ)) {
        VYLOG("Error on update map keyId");
        gst_buffer_unmap(initData, &initMap);
    } else {
        drmCallback(this, initMap.data, static_cast<uint32_t>(initMap.size), initType, keyMap.data,
                    static_cast<uint32_t>(keyMap.size));
        gst_buffer_unmap(initData, &initMap);
        gst_buffer_unmap(keyId, &keyMap);
    }
    if (initData != nullptr) gst_buffer_unref(initData);
    if (keyId != nullptr) gst_buffer_unref(keyId);
}

// Keeps the reference the parse call returns and drops the one to the previous collection.
// Counting restarts from zero, so one video and two audio streams that follow one of each give 1
// and 2, not 2 and 3.
void VYGstPlayer::onStreamCollection(GstMessage* message) {
    GstStreamCollection* collection = nullptr;
    gst_message_parse_stream_collection(message, &collection);
    if (collection == nullptr) return;
    std::lock_guard<std::mutex> lock(collectionMutex);
    if (streamCollection != nullptr) gst_object_unref(streamCollection);
    audioCount = 0;
    videoCount = 0;
    textCount = 0;
    streamCollection = collection;
    for (guint i = 0; i < gst_stream_collection_get_size(collection); ++i) {
        GstStreamType type = gst_stream_get_stream_type(gst_stream_collection_get_stream(collection, i));
        if (type & GST_STREAM_TYPE_AUDIO) {
            ++audioCount;
        } else if (type & GST_STREAM_TYPE_VIDEO) {
            ++videoCount;
        } else if (type & GST_STREAM_TYPE_TEXT) {
            ++textCount;
        }
    }
}

// Runs on the posting thread, usually a streaming thread, and may hold it for up to 50 seconds.
// PASS leaves the message to busCallback; with DROP the handler has to release it itself.
GstBusSyncReply VYGstPlayer::busSyncCallback(GstBus*, GstMessage* message, gpointer data) {
    auto* player = static_cast<VYGstPlayer*>(data);
    if (player == nullptr || !gst_is_video_overlay_prepare_window_handle_message(message)) {
        return GST_BUS_PASS;
    }
    std::unique_lock<std::mutex> lock(player->surfaceMutex);
    // An unloading player gets no surface any more; waiting would only hold up its teardown.
    if (!player->stopped && !player->unloaded) {
        if (player->window != nullptr) {
            // Before fetch has found the overlay element, the asking sink itself takes it.
            GstObject* overlay = player->videoSink != nullptr ? GST_OBJECT(player->videoSink)
                                                              : GST_MESSAGE_SRC(message);
            gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(overlay),
                                                reinterpret_cast<guintptr>(player->window));
        } else {
            player->notifyEvent(MEDIA_EVENT_SURFACE_NEEDED, 0);
            // Read with surfaceMutex held, which only the wait gives up, so a window set from
            // another thread in answer to the event cannot be missed. With 4 read here, setWindow
            // raises the count to 5 and the wait ends; stop and finalizeSurface end it the same
            // way, without a window.
            uint64_t signals = player->surfaceSignals;
            if (!player->surfaceCond.wait_for(lock, kSurfaceTimeout, [player, signals] {
                    return player->surfaceSignals != signals;
                })) {
                VYLOG("No surface assigned, generating timeout. Continuing with the playback...");
            } else if (!player->unloaded && player->window == nullptr) {
                VYLOG("No surface assigned. Continuing with the playback...");
            }
        }
    }
    lock.unlock();
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// ANativeWindow_fromSurface returns an acquired window, and setWindow takes over that reference. A
// null surface leaves the current window in place; finalizeSurface is what takes it away.
void VYGstPlayer::setSurface(JNIEnv* env, jobject surface) {
    if (surface == nullptr) {
        VYLOG("Surface assigned is NULL!");
        return;
    }
    setWindow(ANativeWindow_fromSurface(env, surface));
}

void VYGstPlayer::setWindow(ANativeWindow* newWindow) {
    if (newWindow == nullptr) {
        VYLOG("Surface assigned is NULL!");
        return;
    }
    std::lock_guard<std::mutex> lock(surfaceMutex);
    if (window != nullptr) {
        // When the same window is set again there are two references to it, so this release leaves
        // the one the field owns, and the sink only has to redraw.
        ANativeWindow_release(window);
        if (window == newWindow) {
            if (videoSink != nullptr) {
                gst_video_overlay_expose(GST_VIDEO_OVERLAY(videoSink));
                gst_video_overlay_expose(GST_VIDEO_OVERLAY(videoSink));
            }
            return;
        }
    }
    window = newWindow;
    if (videoSink != nullptr) {
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(videoSink),
                                            reinterpret_cast<guintptr>(window));
    }
    ++surfaceSignals;
    surfaceCond.notify_all();
}

// The order matters: the sink loses the handle, a waiting sync handler is woken, the pipeline goes
// to READY, and only then is the reference released, so the window outlives the sink's use of it.
void VYGstPlayer::finalizeSurface() {
    ANativeWindow* dropped = nullptr;
    bool toReady = false;
    {
        std::lock_guard<std::mutex> lock(surfaceMutex);
        if (window != nullptr) {
            if (videoSink != nullptr) {
                gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(videoSink), 0);
                toReady = pipeline != nullptr;
            }
            dropped = window;
            window = nullptr;
        }
        ++surfaceSignals;
        surfaceCond.notify_all();
    }
    // READY waits for the streaming threads, which may be waiting for this lock.
    if (toReady) gst_element_set_state(pipeline, GST_STATE_READY);
    if (dropped != nullptr) ANativeWindow_release(dropped);
}

// Returns OK even for a missing or unreadable sample, so one bad cue does not stop the stream. The
// text is passed by size with no terminator added, and is valid only during the callback.
GstFlowReturn VYGstPlayer::newSubtitleSample(GstElement* sink, gpointer data) {
    auto* player = static_cast<VYGstPlayer*>(data);
    GstSample* sample = nullptr;
    g_signal_emit_by_name(sink, "pull-sample", &sample);
    if (sample == nullptr) return GST_FLOW_OK;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    // A sample that cannot be read carries no cue.
    if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const sSubtitleBox box{0, 0, 100, 100};
        GstClockTime duration = GST_BUFFER_DURATION(buffer);
        // 2500000000 ns become 2500 ms; a buffer without a duration gives 0.
        int64_t durationMs = GST_CLOCK_TIME_IS_VALID(duration)
                                 ? static_cast<int64_t>(duration / 1000000)
                                 : 0;
        if (player->subtitleCallback != nullptr) {
            player->subtitleCallback(player, reinterpret_cast<const char*>(map.data),
                                     static_cast<uint32_t>(map.size), &box, SUBTITLE_ALIGN_CENTER,
                                     durationMs, true);
        }
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}
