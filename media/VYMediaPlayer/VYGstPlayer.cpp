// Player lifecycle: the registry of players, events, building the pipeline, preparing on the
// context thread and unloading.
#include "VYGstPlayer.h"

#include <string.h>

#include <chrono>
#include <map>

#include <android/native_window.h>
#include <gst/video/videooverlay.h>

#include "VYLog.h"

namespace {

constexpr auto kThreadStartTimeout = std::chrono::milliseconds(10000);
constexpr auto kUnloadTimeout = std::chrono::milliseconds(10000);
constexpr GstClockTime kTeardownSettleTimeout = 5 * GST_SECOND;
constexpr guint kPlayFlags = 0x67;          // video, audio, text, native audio, native video
constexpr guint kPlayFlagDownload = 0x80;
constexpr char kWebVttCaps[] = "application/x-subtitle-vtt";
constexpr char kTtmlConverter[] = "vyottml";

// Players by id; ids count up from 1 and are never handed out twice.
std::mutex gRegistryMutex;
std::map<int32_t, VYGstPlayer*> gPlayers;
int32_t gLastId = 0;

int32_t takeNextId() {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    return ++gLastId;
}

gboolean quitLoop(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

// Subtitles leave the parsers as WebVTT cue blocks: the cue parser needs their timing settings,
// which subparse would reduce to bare markup on the way to the subtitle sink.
// A cue pad's stream is a text stream: tell it to the decoding bin, which would otherwise know
// text only by its raw caps.
GstPadProbeReturn markTextStream(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_STREAM_START) return GST_PAD_PROBE_OK;
    GstStream* stream = nullptr;
    gst_event_parse_stream(event, &stream);
    if (stream != nullptr) {
        if (gst_stream_get_stream_type(stream) == GST_STREAM_TYPE_UNKNOWN) {
            gst_stream_set_stream_type(stream, GST_STREAM_TYPE_TEXT);
        }
        gst_object_unref(stream);
        return GST_PAD_PROBE_OK;
    }
    const gchar* streamId = nullptr;
    gst_event_parse_stream_start(event, &streamId);
    stream = gst_stream_new(streamId, nullptr, GST_STREAM_TYPE_TEXT, GST_STREAM_FLAG_NONE);
    event = gst_event_make_writable(event);
    gst_event_set_stream(event, stream);
    gst_object_unref(stream);
    GST_PAD_PROBE_INFO_DATA(info) = event;
    return GST_PAD_PROBE_OK;
}

bool madeBy(GstElement* element, const char* factoryName) {
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory != nullptr && strcmp(GST_OBJECT_NAME(factory), factoryName) == 0;
}

// The element a pad belongs to, through the ghost pads that stand for it (parsebin offers its
// elements' pads as pads of its own).
GstElement* padOwner(GstPad* pad) {
    pad = GST_PAD(gst_object_ref(pad));
    while (GST_IS_GHOST_PAD(pad)) {
        GstPad* target = gst_ghost_pad_get_target(GST_GHOST_PAD(pad));
        gst_object_unref(pad);
        if (target == nullptr) return nullptr;
        pad = target;
    }
    GstElement* owner = gst_pad_get_parent_element(pad);
    gst_object_unref(pad);
    return owner;
}

// Only the TTML converter's cue blocks stop here; WebVTT from anywhere else (a .vtt file, a
// WebVTT track) goes on to GStreamer's own parser and arrives as timed cues.
gboolean stopAtWebVtt(GstElement*, GstPad* pad, GstCaps* caps, gpointer) {
    GstStructure* structure = gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    if (structure == nullptr || !gst_structure_has_name(structure, kWebVttCaps)) return TRUE;
    GstElement* owner = padOwner(pad);
    const bool fromConverter = owner != nullptr && madeBy(owner, kTtmlConverter);
    if (owner != nullptr) gst_object_unref(owner);
    if (!fromConverter) return TRUE;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, markTextStream, nullptr, nullptr);
    return FALSE;
}

// Parsers added later stop at WebVTT.
void stopParsersAtWebVtt(GstBin*, GstBin*, GstElement* element, gpointer) {
    if (madeBy(element, "parsebin")) {
        g_signal_connect(element, "autoplug-continue", G_CALLBACK(stopAtWebVtt), nullptr);
    }
}

// The decoding bins, made with playbin3, take WebVTT as final output.
void acceptWebVttOutput(const GValue* item, gpointer) {
    auto* element = GST_ELEMENT(g_value_get_object(item));
    if (!madeBy(element, "uridecodebin3") && !madeBy(element, "decodebin3")) return;
    GstCaps* caps = nullptr;
    g_object_get(element, "caps", &caps, nullptr);
    caps = caps != nullptr ? gst_caps_make_writable(caps) : gst_caps_new_empty();
    gst_caps_append(caps, gst_caps_from_string(kWebVttCaps));
    g_object_set(element, "caps", caps, nullptr);
    gst_caps_unref(caps);
}

void keepWebVttCues(GstElement* playbin) {
    g_signal_connect(playbin, "deep-element-added", G_CALLBACK(stopParsersAtWebVtt), nullptr);
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(playbin));
    while (gst_iterator_foreach(elements, acceptWebVttOutput, nullptr) == GST_ITERATOR_RESYNC) {
        gst_iterator_resync(elements);
    }
    gst_iterator_free(elements);
}

}  // namespace


VYGstPlayer::VYGstPlayer(jclass playerClass, jobject listener, jmethodID onEventMethod,
                         jmethodID onDrmMethod, jmethodID onSubtitleMethod,
                         VYEventCallback eventCallback, VYDrmCallback drmCallback,
                         VYSubtitleCallback subtitleCallback, const char* url)
    : listener(listener),
      playerClass(playerClass),
      onEventMethod(onEventMethod),
      onDrmMethod(onDrmMethod),
      onSubtitleMethod(onSubtitleMethod),
      id(takeNextId()),
      url(url != nullptr ? url : ""),
      eventCallback(eventCallback),
      drmCallback(drmCallback),
      subtitleCallback(subtitleCallback) {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    gPlayers[id] = this;
}

VYGstPlayer::~VYGstPlayer() {
    doUnload();
    // A context thread that outlived the unload wait still uses this player: wait it out.
    joinContextThread();
    {
        std::lock_guard<std::mutex> lock(gRegistryMutex);
        gPlayers.erase(id);
    }
    if (pipeline != nullptr) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        pipeline = nullptr;
    }
    if (videoSink != nullptr) {
        gst_object_unref(videoSink);
        videoSink = nullptr;
    }
    if (window != nullptr) {
        ANativeWindow_release(window);
        window = nullptr;
    }
    releaseCollection();
}

VYGstPlayer* VYGstPlayer::GetPlayer(int id) {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    auto it = gPlayers.find(id);
    return it == gPlayers.end() ? nullptr : it->second;
}

void VYGstPlayer::notifyEvent(eMediaEvent code, short argument) {
    raiseEvent(code, argument, false);
}

void VYGstPlayer::raiseEvent(eMediaEvent code, short argument, bool evenIfMuted) {
    {
        std::lock_guard<std::mutex> lock(eventMutex);
        if (code == lastEvent && argument == lastEventArg) return;
        lastEvent = code;
        lastEventArg = argument;
    }
    if (eventCallback == nullptr) {
        VYLOG("callback not registered for notifying event (%d,%u)", code,
              static_cast<unsigned>(argument));
        return;
    }
    if (eventsMuted && !evenIfMuted) return;
    eventCallback(this, code, static_cast<uint8_t>(argument));
}

bool VYGstPlayer::createPipeline() {
    pipeline = nullptr;
    GstElement* playbin = gst_element_factory_make("playbin3", nullptr);
    if (playbin == nullptr) {
        VYLOG("Failed to create playbin3 element");
        return false;
    }
    g_object_set(playbin, "uri", url.c_str(), "buffer-duration",
                 static_cast<gint64>(bufferDuration.load()) * 1000000, nullptr);

    GstElement* subtitleSink = gst_element_factory_make("appsink", "subtitle_sink");
    if (subtitleSink == nullptr) {
        VYLOG("Failed to create appsink element");
        gst_object_unref(playbin);
        return false;
    }
    g_object_set(subtitleSink, "emit-signals", TRUE, "ts-offset", static_cast<gint64>(0), nullptr);
    g_signal_connect(subtitleSink, "new-sample", G_CALLBACK(newSubtitleSample), this);
    GstCaps* anyCaps = gst_caps_new_any();
    g_object_set(subtitleSink, "caps", anyCaps, nullptr);
    gst_caps_unref(anyCaps);
    g_object_set(playbin, "text-sink", subtitleSink, nullptr);

    g_object_set(playbin, "flags", download ? (kPlayFlags | kPlayFlagDownload) : kPlayFlags,
                 nullptr);
    keepWebVttCues(playbin);
    pipeline = playbin;
    return true;
}

bool VYGstPlayer::fetch(bool downloadMode) {
    if (unloaded || stopped) {
        VYLOG("There is not a valid player instance available.");
        return false;
    }
    std::unique_lock<std::mutex> unloadLock(unloadMutex);
    if (unloaded) {
        unloadCond.notify_all();
        return false;
    }
    // One pipeline and one context thread per player: a thread still running keeps its own.
    if (threadAlive) {
        VYLOG("There is not a valid player instance available.");
        return false;
    }
    joinContextThread();
    if (pipeline != nullptr) {  // left behind by a fetch that failed before its thread ran
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        pipeline = nullptr;
    }

    download = downloadMode;
    if (!createPipeline()) {
        notifyEvent(MEDIA_EVENT_PREPARE_FAILED, 0);
        return false;
    }
    targetState = GST_STATE_PAUSED;
    notifyEvent(MEDIA_EVENT_BUFFERING, 0);

    std::unique_lock<std::mutex> startLock(threadStartMutex);
    threadStarted = false;
    threadFailed = false;
    // Alive before the thread runs, so that a thread failing at once cannot be counted alive.
    threadAlive = true;
    int error = pthread_create(&contextThreadHandle, nullptr, contextThread, this);
    if (error != 0) {
        threadAlive = false;
        VYLOG("pthread_create:%d (%s) pthread_t:%lx", error, strerror(error),
              static_cast<unsigned long>(contextThreadHandle));
        return false;
    }
    contextThreadJoinable = true;
    if (!threadStartCond.wait_for(startLock, kThreadStartTimeout, [this] { return threadStarted; })) {
        VYLOG("Thread init timeout!");
        notifyEvent(MEDIA_EVENT_PREPARE_FAILED, 0);
        return false;
    }
    if (threadFailed) {
        // The thread has logged why; it ends once it can take the unload lock.
        startLock.unlock();
        unloadLock.unlock();
        joinContextThread();
        raiseEvent(MEDIA_EVENT_PREPARE_FAILED, 0, true);
        return false;
    }
    startLock.unlock();

    videoSink = gst_bin_get_by_interface(GST_BIN(pipeline), GST_TYPE_VIDEO_OVERLAY);
    if (videoSink != nullptr) {
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(videoSink), 0);
        g_object_set(videoSink, "force-aspect-ratio", FALSE, nullptr);
        return true;
    }
    VYLOG("Could not retrieve video sink");
    notifyEvent(MEDIA_EVENT_PREPARE_FAILED, 0);
    return false;
}

void* VYGstPlayer::contextThread(void* data) {
    auto* player = static_cast<VYGstPlayer*>(data);
    pthread_setname_np(pthread_self(), "VYPlayerContext");
    if (player->runContextLoop()) player->endContextThread();
    return nullptr;
}

// Sets up the bus on a fresh main context, asks for PAUSED and runs the loop until an unload
// quits it. False when the loop never ran; the failure end has then been done here.
bool VYGstPlayer::runContextLoop() {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GMainLoop* loop = nullptr;
    guint watch = 0;
    GstBus* bus = gst_element_get_bus(pipeline);
    if (bus == nullptr) {
        VYLOG("failed to get the bus");
    } else {
        watch = gst_bus_add_watch(bus, busCallback, this);
        gst_bus_set_sync_handler(bus, busSyncCallback, this, nullptr);
        if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
            VYLOG("failed to set player state.");
        } else {
            eventsMuted = false;
            loop = g_main_loop_new(context, FALSE);
            if (loop == nullptr) VYLOG("failed to create the main loop");
        }
    }

    if (loop == nullptr) {
        eventsMuted = true;
        if (bus != nullptr) {
            if (watch != 0) gst_bus_remove_watch(bus);
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        pipeline = nullptr;
        releaseCollection();
        {
            // fetch holds the unload lock while it waits: tell it first.
            std::lock_guard<std::mutex> lock(threadStartMutex);
            threadFailed = true;
            threadStarted = true;
            threadStartCond.notify_all();
        }
        std::lock_guard<std::mutex> lock(unloadMutex);
        threadAlive = false;
        unloadCond.notify_all();
        return false;
    }

    bool quitEarly;
    {
        std::lock_guard<std::mutex> lock(contextMutex);
        quitEarly = quitRequested;
        loopContext = context;
        mainLoop = loop;
    }
    {
        std::lock_guard<std::mutex> lock(threadStartMutex);
        threadStarted = true;
        threadStartCond.notify_all();
    }
    if (!quitEarly) g_main_loop_run(loop);

    eventsMuted = true;
    gst_bus_remove_watch(bus);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    g_main_context_pop_thread_default(context);
    {
        std::lock_guard<std::mutex> lock(contextMutex);
        loopContext = nullptr;
        mainLoop = nullptr;
    }
    g_main_loop_unref(loop);
    g_main_context_unref(context);
    gst_object_unref(bus);
    return true;
}

void VYGstPlayer::endContextThread() {
    {
        // A sync handler still waiting for a surface must not hold up the preroll below.
        std::lock_guard<std::mutex> lock(surfaceMutex);
        ++surfaceSignals;
        surfaceCond.notify_all();
    }
    // Tearing playbin3 down while it is still plugging its decoders can deadlock inside
    // GStreamer; let a preroll in progress finish first.
    gst_element_get_state(pipeline, nullptr, nullptr, kTeardownSettleTimeout);
    finalizeSurface();
    if (videoSink != nullptr) {
        gst_object_unref(videoSink);
        videoSink = nullptr;
    }
    targetState = GST_STATE_NULL;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    pipeline = nullptr;
    releaseCollection();
    std::lock_guard<std::mutex> lock(unloadMutex);
    threadAlive = false;
    unloadCond.notify_all();
}

void VYGstPlayer::joinContextThread() {
    if (!contextThreadJoinable) return;
    pthread_join(contextThreadHandle, nullptr);
    contextThreadJoinable = false;
}

void VYGstPlayer::releaseCollection() {
    std::lock_guard<std::mutex> lock(collectionMutex);
    if (streamCollection != nullptr) {
        gst_object_unref(streamCollection);
        streamCollection = nullptr;
    }
}

void VYGstPlayer::doUnload() {
    std::unique_lock<std::mutex> lock(unloadMutex);
    if (unloaded) return;
    unloaded = true;
    if (!threadAlive) return;
    {
        std::lock_guard<std::mutex> contextLock(contextMutex);
        quitRequested = true;
        if (loopContext != nullptr) {
            GSource* quit = g_idle_source_new();
            g_source_set_callback(quit, quitLoop, g_main_loop_ref(mainLoop),
                                  reinterpret_cast<GDestroyNotify>(g_main_loop_unref));
            g_source_attach(quit, loopContext);
            g_source_unref(quit);
        }
    }
    if (!unloadCond.wait_for(lock, kUnloadTimeout, [this] { return !threadAlive; })) {
        VYLOG("Wait timeout!");
        notifyEvent(MEDIA_EVENT_PREPARE_FAILED, 0);
    }
}
