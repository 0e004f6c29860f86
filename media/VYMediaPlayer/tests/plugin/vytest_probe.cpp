// Records of the test plug-in, shared between streaming threads and the test thread.
#include "vytest_probe.h"

#include <mutex>

namespace vytest {
namespace {

// Keeps what the test elements report and lets a test steer the running pipeline through the audio
// sink last created. Elements write records from their own threads and tests read copies, all
// under one mutex. Pad probes on the sink's inner fakesink hold back buffers or catch a seek, and
// the posting functions put made-up messages on the bus. The mutex is not recursive: helpers named
// Locked expect it held, and a bus sync handler, which runs inside a post, must not call back into
// these functions.
std::mutex gMutex;
std::vector<guintptr> gHandles;
int gExposes = 0;
double gVolume = -1.0;
std::vector<KeyUpdate> gKeys;
GstElement* gAudioSink = nullptr;

// The hold: probes on the sink pad of the audio sink's inner sink.
GstPad* gHeldPad = nullptr;
gulong gBlockProbe = 0;
gulong gFlushProbe = 0;
bool gFlushSeen = false;
int gHeldAfterFlush = 0;

// Counts a buffer when it blocks. With one streaming thread the count stops at 1 until a release
// or flush, as the next buffer cannot arrive while this one waits.
GstPadProbeReturn countHeldBuffer(GstPad*, GstPadProbeInfo*, gpointer) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gFlushSeen) ++gHeldAfterFlush;
    return GST_PAD_PROBE_OK;  // a blocking probe: the buffer waits
}

GstPadProbeReturn noteFlush(GstPad*, GstPadProbeInfo* info, gpointer) {
    // Flush start also matches the probe but only frees the waiting buffer. Each flush stop
    // restarts the count: a buffer held before a seek counts 0, the first one after it counts 1.
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP) {
        std::lock_guard<std::mutex> lock(gMutex);
        gFlushSeen = true;
        gHeldAfterFlush = 0;
    }
    return GST_PAD_PROBE_OK;
}

// Returns the pad with a reference for the caller to drop. The fakesink is the bin's only sink
// element, so the first item is enough.
GstPad* innerSinkPadLocked() {
    if (gAudioSink == nullptr) return nullptr;
    GstIterator* sinks = gst_bin_iterate_sinks(GST_BIN(gAudioSink));
    GValue item = G_VALUE_INIT;
    GstPad* pad = nullptr;
    if (gst_iterator_next(sinks, &item) == GST_ITERATOR_OK) {
        pad = gst_element_get_static_pad(GST_ELEMENT(g_value_get_object(&item)), "sink");
        g_value_unset(&item);
    }
    gst_iterator_free(sinks);
    return pad;
}

// The pipeline that holds the audio sink (one reference), or null.
GstElement* pipelineLocked() {
    if (gAudioSink == nullptr) return nullptr;
    GstObject* top = GST_OBJECT(gst_object_ref(gAudioSink));
    // Each parent comes with its own reference, so dropping the child's leaves exactly one on the
    // way up. A sink in no bin yields itself.
    while (GstObject* parent = gst_object_get_parent(top)) {
        gst_object_unref(top);
        top = parent;
    }
    return GST_ELEMENT(top);
}

// Straight onto the pipeline's bus: the bins on the way would act on the message.
bool postOnPipelineBusLocked(GstElement* pipeline, GstMessage* message) {
    GstBus* bus = pipeline != nullptr ? gst_element_get_bus(pipeline) : nullptr;
    if (bus == nullptr) {
        // The message is used up on both paths, so callers never free it.
        gst_message_unref(message);
        return false;
    }
    bool posted = gst_bus_post(bus, message);
    gst_object_unref(bus);
    return posted;
}

GstPadProbeReturn runOnSeek(GstPad*, GstPadProbeInfo* info, gpointer data) {
    // Other upstream events, such as QoS, pass and leave the probe waiting for a seek.
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_SEEK) return GST_PAD_PROBE_OK;
    (*static_cast<std::function<void()>*>(data))();
    // Removing the probe makes the action run once and triggers the notify that deletes it; the
    // seek still travels on.
    return GST_PAD_PROBE_REMOVE;
}

// Dropping the blocking probe lets the waiting buffer go. The reference on the pad keeps this
// valid even after the sink has gone.
void releaseAudioLocked() {
    if (gHeldPad == nullptr) return;
    gst_pad_remove_probe(gHeldPad, gFlushProbe);
    gst_pad_remove_probe(gHeldPad, gBlockProbe);
    gst_object_unref(gHeldPad);
    gHeldPad = nullptr;
}

}  // namespace

void holdAudio() {
    std::lock_guard<std::mutex> lock(gMutex);
    // A second hold replaces the first; otherwise the old probes' ids would be lost and the pad
    // would stay blocked.
    releaseAudioLocked();
    gHeldPad = innerSinkPadLocked();
    if (gHeldPad == nullptr) return;
    gFlushSeen = false;
    gHeldAfterFlush = 0;
    gFlushProbe = gst_pad_add_probe(gHeldPad, GST_PAD_PROBE_TYPE_EVENT_FLUSH, noteFlush, nullptr,
                                    nullptr);
    // Only buffers match the mask, so caps, segment and flush events still get through to the
    // sink.
    gBlockProbe = gst_pad_add_probe(
        gHeldPad,
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_BUFFER |
                                     GST_PAD_PROBE_TYPE_BUFFER_LIST),
        countHeldBuffer, nullptr, nullptr);
}

void releaseAudio() {
    std::lock_guard<std::mutex> lock(gMutex);
    releaseAudioLocked();
}

int audioBuffersHeldAfterFlush() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gHeldAfterFlush;
}

void resetProbe() {
    std::lock_guard<std::mutex> lock(gMutex);
    releaseAudioLocked();
    gHandles.clear();
    gExposes = 0;
    // The property's minimum is 0, so -1 cannot be mistaken for a volume that was set.
    gVolume = -1.0;
    gKeys.clear();
}

void recordWindowHandle(guintptr handle) {
    std::lock_guard<std::mutex> lock(gMutex);
    gHandles.push_back(handle);
}

std::vector<guintptr> windowHandles() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gHandles;
}

void recordExpose() {
    std::lock_guard<std::mutex> lock(gMutex);
    ++gExposes;
}

int exposeCount() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gExposes;
}

void recordVolume(double volume) {
    std::lock_guard<std::mutex> lock(gMutex);
    gVolume = volume;
}

double volume() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gVolume;
}

void recordKeyUpdate(const KeyUpdate& update) {
    std::lock_guard<std::mutex> lock(gMutex);
    gKeys.push_back(update);
}

std::vector<KeyUpdate> keyUpdates() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gKeys;
}

void setAudioSink(GstElement* sink) {
    std::lock_guard<std::mutex> lock(gMutex);
    gAudioSink = sink;
}

void clearAudioSink(GstElement* sink) {
    std::lock_guard<std::mutex> lock(gMutex);
    // An older sink may be finalized after a newer one has registered; the newer one then stays.
    if (gAudioSink == sink) gAudioSink = nullptr;
}

bool postElementMessage(GstStructure* structure) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gAudioSink == nullptr) {
        gst_structure_free(structure);
        return false;
    }
    // Goes the normal way up through the enclosing bins, unlike the two posts made straight on the
    // pipeline's bus.
    return gst_element_post_message(gAudioSink,
                                    gst_message_new_element(GST_OBJECT(gAudioSink), structure));
}

GstState audioSinkState() {
    std::lock_guard<std::mutex> lock(gMutex);
    GstState state = GST_STATE_VOID_PENDING;
    // A zero timeout reads the state without waiting, so during a change it is the state not yet
    // left.
    if (gAudioSink != nullptr) gst_element_get_state(gAudioSink, &state, nullptr, 0);
    return state;
}

bool postStreamCollection(const std::vector<GstStreamType>& types) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gAudioSink == nullptr) return false;
    GstStreamCollection* collection = gst_stream_collection_new("vytest");
    int n = 0;
    for (GstStreamType type : types) {
        // Ids count up in the order of the types: two types give "vytest/0" and "vytest/1".
        std::string streamId = "vytest/" + std::to_string(n++);
        gst_stream_collection_add_stream(
            collection, gst_stream_new(streamId.c_str(), nullptr, type, GST_STREAM_FLAG_NONE));
    }
    GstMessage* message = gst_message_new_stream_collection(GST_OBJECT(gAudioSink), collection);
    // The message holds its own reference to the collection.
    gst_object_unref(collection);
    GstElement* pipeline = pipelineLocked();
    bool posted = postOnPipelineBusLocked(pipeline, message);
    gst_object_unref(pipeline);
    return posted;
}

bool postPipelineStateChanged(GstState oldState, GstState newState) {
    std::lock_guard<std::mutex> lock(gMutex);
    GstElement* pipeline = pipelineLocked();
    if (pipeline == nullptr) return false;
    // No pending state marks the change as complete. Only the message is made; the pipeline's real
    // state stays as it is.
    GstMessage* message = gst_message_new_state_changed(GST_OBJECT(pipeline), oldState, newState,
                                                        GST_STATE_VOID_PENDING);
    bool posted = postOnPipelineBusLocked(pipeline, message);
    gst_object_unref(pipeline);
    return posted;
}

bool onNextSeek(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(gMutex);
    GstPad* pad = innerSinkPadLocked();
    if (pad == nullptr) return false;
    // The action runs later, without the mutex held, so it may itself call the functions here.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, runOnSeek,
                      new std::function<void()>(std::move(action)),
                      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    gst_object_unref(pad);
    return true;
}

}  // namespace vytest
