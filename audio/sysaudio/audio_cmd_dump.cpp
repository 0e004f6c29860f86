// SIGUSR1 and SIGUSR2: the installed handler only passes the signal number to the signal thread,
// which logs and, for SIGUSR2, dumps the command history (then empties it) and the globals. The
// dump takes the command lock, so it never runs beside a command.
#define LOG_TAG "SysAudioBridge"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <thread>

#include "SysAudioBridge.h"
#include "audio_fade.h"
#include "audio_routing.h"

namespace {

// The in and out lists stop growing once their text is longer than this.
constexpr size_t kParamsTextLimit = 993;

// signalHandler writes to [1] and signalLoop reads from [0]. The value -1 means that
// startSignalThread has not opened the pipe yet; a write then fails and that signal is dropped.
int gSignalPipe[2] = {-1, -1};

// "MM-DD hh:mm:ss.mmm" of a monotonic time, from its UTC calendar fields: the same text in every
// time zone.
std::string startTimeText(const timespec& time) {
    // tv_nsec is cut to whole milliseconds. Since the clock is monotonic and not the wall clock,
    // the date counts on from 1 January 1970: 93784 s and 5000000 ns give 93784005 ms, printed as
    // "01-02 02:03:04.005".
    const long long ms = static_cast<long long>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
    const time_t seconds = static_cast<time_t>(ms / 1000);
    tm fields;
    gmtime_r(&seconds, &fields);
    char text[32];
    snprintf(text, sizeof text, "%02d-%02d %02d:%02d:%02d.%03d", fields.tm_mon + 1, fields.tm_mday,
             fields.tm_hour, fields.tm_min, fields.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

// Elapsed time as seconds with three decimals. Each tv_nsec is cut to milliseconds before the
// subtraction, and a negative nanosecond part is made up by the seconds: from 10.900 s to 12.100 s
// is 2000 + (100 - 900) = 1200 ms, printed as "1.200".
std::string exeTimeText(const timespec& start, const timespec& end) {
    const unsigned long long e = static_cast<unsigned long long>(
            (end.tv_sec - start.tv_sec) * 1000LL + (end.tv_nsec / 1000000 - start.tv_nsec / 1000000));
    char text[48];
    snprintf(text, sizeof text, "%llu.%03llu", e / 1000, e % 1000);
    return text;
}

// Joins the values with a space after each one, as signed decimals, so 0xffffffff prints as -1.
// The limit is tested before a value is added, so the last one may carry the text past it by up to
// 12 characters. The 16-byte buffer holds the longest piece, "-2147483648 ", with its terminator.
std::string valuesText(const std::vector<uint32_t>& values, bool firstInHex) {
    std::string text;
    char value[16];
    for (size_t i = 0; i < values.size() && text.size() <= kParamsTextLimit; ++i) {
        if (i == 0 && firstInHex) {
            snprintf(value, sizeof value, "%#x ", values[i]);
        } else {
            snprintf(value, sizeof value, "%d ", static_cast<int32_t>(values[i]));
        }
        text += value;
    }
    return text.empty() ? "none" : text;
}

// Prints one table row and then the lists that are not empty. The column widths match the header
// line in dumpAudioCmdDataMap, so change both together. The precision in %-19.18s is the exact
// length of startTimeText's result; a shorter one would cut the milliseconds. The id is not part
// of record.in, because the dispatcher removes it before the handler runs.
void dumpRecord(uint32_t id, const QVL_AUDIO_CMD_DAtA_S& record) {
    char sizes[64];
    snprintf(sizes, sizeof sizes, "%-2d %-2d %-2d %-2d", static_cast<int>(record.in.size()),
             static_cast<int>(record.out.size()), static_cast<int>(record.inStr.size()),
             static_cast<int>(record.outStr.size()));
    ALOGD("%#-7x %-5d %-19.18s %-10.9s %-16.15s", id, record.ret, startTimeText(record.start_time).c_str(),
          exeTimeText(record.start_time, record.end_time).c_str(), sizes);
    // The patch command's first value is a device type.
    if (!record.in.empty()) ALOGD("\tin_params = %s", valuesText(record.in, id == 0x1003).c_str());
    if (!record.out.empty()) ALOGD("\tout_params = %s", valuesText(record.out, false).c_str());
    if (!record.inStr.empty()) {
        ALOGD("\tinStr_params:");
        for (const std::string& text : record.inStr) ALOGD("\t\t%s", text.c_str());
    }
    if (!record.outStr.empty()) {
        ALOGD("\toutStr_params:");
        for (const std::string& text : record.outStr) ALOGD("\t\t%s", text.c_str());
    }
}

// Holding the lock over all the lines makes the printed values belong to one moment. It is
// released on return, before dumpGlobals takes the fade's lock, so these two are not nested.
void dumpRoutingGlobals() {
    // The port-list handler changes them on its own thread.
    std::lock_guard<std::mutex> lock(gAudioRoutingLock);
    ALOGD("gInDevice = %#x, gOutDevice = %#x, gIsDtv = %d", gInDevice, gOutDevice, gIsDtv);
    ALOGD("gUpdateGainWhenCreateAudioPatch = %d", gUpdateGainWhenCreateAudioPatch);
    ALOGD("gUpdateGainUseDefaultValue = %d", gUpdateGainUseDefaultValue);
    ALOGD("gSpeakerVolumeStep = %d, gBtVolumeStep = %d, gUsbVolumeStep = %d", gSpeakerVolumeStep,
          gBtVolumeStep, gUsbVolumeStep);
}

void dumpGlobals() {
    ALOGD("Global variable dump start");
    dumpRoutingGlobals();
    ALOGD("gIsDroidAudioInit = %d", gIsDroidAudioInit);
    ALOGD("gIsStartAudioEventListener = %d", gIsStartAudioEventListener);
    aed_master_volume_fade_s& fade = gAedMasterVolumeFade;
    // Taken while dumpAudioCmdDataMap still holds gAudioCmdLock. Code that holds the fade's lock
    // must therefore not wait for the command lock, or the two threads could block each other.
    std::lock_guard<std::mutex> lock(fade.lock);
    ALOGD("gAedMasterVolumeFade:");
    ALOGD("\tis_fade_inited = %d", fade.is_fade_inited);
    ALOGD("\tis_system_mute = %d", fade.is_system_mute);
    ALOGD("\tis_current_mute = %d", fade.is_current_mute);
    ALOGD("\texit_thread = %d", fade.exit_thread);
    ALOGD("\tfade_status = %d", fade.fade_status);
    ALOGD("\tdefault_timeout_ms = %d", static_cast<int>(fade.default_timeout_ms));
    ALOGD("\tcurrent_timeout_ms = %d", static_cast<int>(fade.current_timeout_ms));
    ALOGD("\twait_stable_time_ms = %d", static_cast<int>(fade.wait_stable_time_ms));
    ALOGD("Global variable dump end");
}

// Body of the signal thread: sleeps in read until signalHandler writes a byte, then handles that
// one signal. Signals that arrive during a dump wait in the pipe and are handled afterwards in
// order.
void signalLoop() {
    pthread_setname_np(pthread_self(), "SysAudioSignal");
    for (;;) {
        unsigned char number = 0;
        ssize_t n = read(gSignalPipe[0], &number, 1);
        // An interrupted read is repeated. End of file or another error ends the thread, since no
        // further signal could be received through this pipe.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        handleSignal(number);
    }
}

}  // namespace

// Must not be called from a command handler: dispatchCmdWith holds gAudioCmdLock while a handler
// runs, and std::mutex cannot be locked twice by one thread. The lock is kept from the first line
// to the clear, so no record can slip in unprinted and be erased. Records come out in ascending id
// order, the order of the map.
void dumpAudioCmdDataMap() {
    std::lock_guard<std::mutex> lock(gAudioCmdLock);
    ALOGD("AudioCmdDataMap dump start");
    ALOGD("AudioCmdDataMap size = %lu", static_cast<unsigned long>(AudioCmdDataMap.size()));
    if (!AudioCmdDataMap.empty()) {
        ALOGD("%-7s %-5s %-19s %-10s %s", "cmd", "ret", "start_time", "exe_time",
              "params_size(in,out,inStr,outStr)");
    }
    for (const auto& [id, record] : AudioCmdDataMap) dumpRecord(id, record);
    ALOGD("AudioCmdDataMap dump end");
    AudioCmdDataMap.clear();
    dumpGlobals();
}

// Runs on the signal thread and not in signal context, which is why it may log and take locks.
void handleSignal(int signal) {
    switch (signal) {
        case SIGUSR1:
            SYSAUDIO_LOGI("signal_num = %d", signal);
            SYSAUDIO_LOGI("SIGUSR1 response");
            break;
        case SIGUSR2:
            SYSAUDIO_LOGI("signal_num = %d", signal);
            SYSAUDIO_LOGI("SIGUSR2 response");
            dumpAudioCmdDataMap();
            break;
        default:
            SYSAUDIO_LOGE("unknown signal");
            break;
    }
}

// May interrupt a thread at any point, even one holding a lock or inside the logger. The signal
// number travels as one byte, which is wide enough for Linux signal numbers.
void signalHandler(int signal) {
    // Only async-signal-safe work here: the signal thread does the rest.
    const int saved = errno;
    unsigned char number = static_cast<unsigned char>(signal);
    ssize_t ignored = write(gSignalPipe[1], &number, 1);
    (void)ignored;
    // write may change errno, and the interrupted code may be about to read its own value.
    errno = saved;
}

// Call it before signalHandler is installed, so that the pipe exists when the first signal
// arrives. A later call finds the pipe open and does nothing; after a failed pipe2 the ends are
// still -1, so a new call tries again. The thread is detached and uses the pipe for the life of
// the process.
void startSignalThread() {
    if (gSignalPipe[0] >= 0) return;
    if (pipe2(gSignalPipe, O_CLOEXEC) != 0) {
        SYSAUDIO_LOGE("pipe: %s", strerror(errno));
        return;
    }
    std::thread(signalLoop).detach();
}
