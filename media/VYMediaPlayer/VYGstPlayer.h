// One media player: a playbin3 pipeline for one URI, its bus on a context thread of its own, the
// app's surface handed to the video sink, and what happens reported as numbered player events.
#pragma once

#include <jni.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

#include <android/native_window.h>
#include <gst/gst.h>

#include "VYMediaTypes.h"

class VYGstPlayer;

using VYEventCallback = void (*)(VYGstPlayer* player, int32_t code, uint8_t argument);
using VYDrmCallback = void (*)(VYGstPlayer* player, const uint8_t* initData, uint32_t initDataSize,
                               const char* initType, const uint8_t* keyId, uint32_t keyIdSize);
using VYSubtitleCallback = void (*)(VYGstPlayer* player, const char* text, uint32_t size,
                                    const sSubtitleBox* box, eSubtitleAlignment alignment,
                                    int64_t durationMs, bool parse);

class VYGstPlayer {
public:
    VYGstPlayer(jclass playerClass, jobject listener, jmethodID onEventMethod,
                jmethodID onDrmMethod, jmethodID onSubtitleMethod, VYEventCallback eventCallback,
                VYDrmCallback drmCallback, VYSubtitleCallback subtitleCallback, const char* url);
    ~VYGstPlayer();
    VYGstPlayer(const VYGstPlayer&) = delete;
    VYGstPlayer& operator=(const VYGstPlayer&) = delete;

    static VYGstPlayer* GetPlayer(int id);

    bool fetch(bool download);
    bool start();
    bool resume();
    bool pause();
    bool stop();
    bool seek(long ms);
    bool getTime(sMediaTimeRef& time);
    void getTracksInfo(eMediaType type, std::list<sMediaTrackInfo>& tracks, unsigned max);
    bool setVolume(int volume);
    void setForceAspectRatio(bool force);
    void setBufferDuration(long ms);
    void setSurface(JNIEnv* env, jobject surface);
    // The step of setSurface after the surface is resolved; takes over one window reference.
    void setWindow(ANativeWindow* window);
    void finalizeSurface();
    bool updateKey(const uint8_t* keyId, uint32_t keyIdSize, const uint8_t* key, uint32_t keySize);
    void notifyEvent(eMediaEvent code, short argument);

    // Java side of the player, kept for the JNI bridge.
    jobject listener;
    jclass playerClass;
    jmethodID onEventMethod;
    jmethodID onDrmMethod;
    jmethodID onSubtitleMethod;

    const int32_t id;
    // Streams of each kind in the current stream collection.
    std::atomic<int32_t> audioCount{0};
    std::atomic<int32_t> videoCount{0};
    std::atomic<int32_t> textCount{0};

private:
    static gboolean busCallback(GstBus* bus, GstMessage* message, gpointer data);
    static GstBusSyncReply busSyncCallback(GstBus* bus, GstMessage* message, gpointer data);
    static GstFlowReturn newSubtitleSample(GstElement* sink, gpointer data);
    static void* contextThread(void* data);
    static void sendKeyToElements(const GValue* item, gpointer data);

    void raiseEvent(eMediaEvent code, short argument, bool evenIfMuted);
    bool createPipeline();
    bool runContextLoop();
    void endContextThread();
    void onStateChanged(GstState newState);
    void endSeek();
    void onElementMessage(GstMessage* message);
    void onKeyRequest(const GstStructure* structure);
    void onStreamCollection(GstMessage* message);
    void releaseCollection();
    void doUnload();
    void joinContextThread();

    std::string url;
    ANativeWindow* window = nullptr;
    GstElement* videoSink = nullptr;
    GMainLoop* mainLoop = nullptr;
    GstElement* pipeline = nullptr;
    std::atomic<bool> hasError{false};
    std::atomic<bool> prepared{false};
    std::atomic<bool> started{false};
    std::atomic<bool> bufferingReports{true};
    std::atomic<bool> seeking{false};
    std::atomic<bool> eventsMuted{true};
    std::atomic<int32_t> targetState{GST_STATE_READY};
    pthread_t contextThreadHandle{};
    bool contextThreadJoinable = false;  // under unloadMutex
    VYEventCallback eventCallback;
    VYDrmCallback drmCallback;
    VYSubtitleCallback subtitleCallback;
    std::atomic<bool> threadAlive{false};
    std::atomic<bool> unloaded{false};
    std::atomic<bool> stopped{false};
    std::atomic<bool> download{false};

    std::mutex eventMutex;  // the last event pair: repeat check and record are one step
    int32_t lastEvent = 99999999;
    int32_t lastEventArg = -1;

    std::mutex unloadMutex;
    std::condition_variable unloadCond;
    std::mutex surfaceMutex;
    std::condition_variable surfaceCond;
    uint64_t surfaceSignals = 0;  // under surfaceMutex: wakes a waiting sync handler exactly
    std::mutex threadStartMutex;
    std::condition_variable threadStartCond;
    bool threadStarted = false;  // under threadStartMutex
    bool threadFailed = false;   // under threadStartMutex: the loop will not run

    // The context thread's context and loop as seen by an unload; a quit goes through the
    // context so it also ends a loop that has not begun to run.
    std::mutex contextMutex;
    GMainContext* loopContext = nullptr;
    bool quitRequested = false;

    std::mutex timeMutex;
    sMediaTimeRef cachedTime{0, 0, 0};
    std::atomic<int32_t> seekTarget{0};
    std::atomic<bool> pendingSeek{false};
    // The pipeline may report PLAYING again before seek() has reported the seek's start; the
    // end of that seek is then reported by seek() after the start, not dropped as a repeat of
    // the PLAYING before it. `seeking` changes under this lock too.
    std::mutex seekMutex;
    bool seekSending = false;    // under seekMutex: between setting `seeking` and the report
    bool seekEndedEarly = false;  // under seekMutex: the seek being sent has already ended
    std::atomic<int32_t> bufferDuration{5000};

    std::mutex collectionMutex;
    GstStreamCollection* streamCollection = nullptr;
};
