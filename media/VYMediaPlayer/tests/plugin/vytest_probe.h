// What the test plug-in's elements saw, for the tests of the same process to read.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gst/gst.h>

namespace vytest {

struct KeyUpdate {
    std::string keyId;
    std::string key;
};

// Video sink: window handles it was given, in order, and how often it was asked to expose.
void recordWindowHandle(guintptr handle);
std::vector<guintptr> windowHandles();
void recordExpose();
int exposeCount();

// Audio sink: the last linear volume it was set to (-1 before any).
void recordVolume(double volume);
double volume();

// Decryptor: every "KeyUpdate" it received.
void recordKeyUpdate(const KeyUpdate& update);
std::vector<KeyUpdate> keyUpdates();

// Audio sink: while held, no buffer reaches its inner sink, so after a flushing seek the
// pipeline cannot preroll (and report PLAYING) again until released. The count is of buffers
// held since the first flush after the hold began, 0 before that flush.
void holdAudio();
void releaseAudio();
int audioBuffersHeldAfterFlush();

// Forgets every record of the elements and releases a hold, for a test to start clean.
void resetProbe();

// The audio sink last created, which posts the tests' bus messages.
void setAudioSink(GstElement* sink);
void clearAudioSink(GstElement* sink);
// Posts an element message with `structure` (taken) from that sink; false without one.
bool postElementMessage(GstStructure* structure);
// The current state of that sink (VOID_PENDING without one).
GstState audioSinkState();
// Posts a stream collection of streams of the given types from that sink.
bool postStreamCollection(const std::vector<GstStreamType>& types);
// Posts a state change of the pipeline that holds that sink, as the pipeline itself does.
bool postPipelineStateChanged(GstState oldState, GstState newState);
// Runs `action` once, in the thread that seeks, when the next seek passes that sink on its way
// upstream (before the pipeline has handled it); false without a sink.
bool onNextSeek(std::function<void()> action);

}  // namespace vytest

GType vytest_video_sink_get_type();
GType vytest_audio_sink_get_type();
GType vytest_decryptor_get_type();
