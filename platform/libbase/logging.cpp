// LOG and CHECK lines go to the log with the default tag; FATAL ones abort the process.
#include <android-base/logging.h>

#include <android/log.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace android::base {

namespace {

// A LogMessage collects text while its statement runs, and its destructor filters, decorates and
// writes it. The tag is shared by all threads under this mutex, while the minimum severity is a
// separate atomic, so dropped lines take no lock.
std::mutex gTagMutex;
// Built on first use, so a line logged during static initialization still finds a tag. Use the
// reference only with gTagMutex held.
std::string& defaultTag() {
    static std::string tag = program_invocation_short_name;
    return tag;
}

std::atomic<LogSeverity> gMinimumSeverity{VERBOSE};

int priorityOf(LogSeverity severity) {
    // Indexed by severity, so the order must follow LogSeverity.
    static const int kPriorities[] = {ANDROID_LOG_VERBOSE, ANDROID_LOG_DEBUG, ANDROID_LOG_INFO,
                                      ANDROID_LOG_WARN,    ANDROID_LOG_ERROR, ANDROID_LOG_FATAL,
                                      ANDROID_LOG_FATAL};
    return kPriorities[severity];
}

}  // namespace

void SetDefaultTag(const std::string& tag) {
    std::lock_guard<std::mutex> lock(gTagMutex);
    defaultTag() = tag;
}

LogSeverity SetMinimumLogSeverity(LogSeverity severity) {
    return gMinimumSeverity.exchange(severity);
}

LogSeverity GetMinimumLogSeverity() {
    return gMinimumSeverity.load();
}

void InitLogging(char* argv[]) {
    if (argv == nullptr || argv[0] == nullptr) return;
    const char* slash = strrchr(argv[0], '/');
    SetDefaultTag(slash != nullptr ? slash + 1 : argv[0]);
}

LogMessage::LogMessage(const char* file, unsigned int line, LogSeverity severity, int error)
    : mFile(file), mLine(line), mSeverity(severity), mError(error) {}

LogMessage::~LogMessage() {
    // Fatal lines are written even when the minimum is set above them.
    if (mSeverity >= gMinimumSeverity.load() || mSeverity >= FATAL_WITHOUT_ABORT) {
        std::string text = mBuffer.str();
        // LOG passes -1 for no error text; PLOG passes errno, and even 0 is appended.
        if (mError >= 0) text += std::string(": ") + strerror(mError);
        if (mSeverity >= FATAL_WITHOUT_ABORT) {
            // Where a fatal line came from matters more than the file's tidy output.
            const char* slash = strrchr(mFile, '/');
            text = std::string(slash != nullptr ? slash + 1 : mFile) + ":" +
                   std::to_string(mLine) + "] " + text;
        }
        // Copied under the lock so that the write itself happens outside it.
        std::string tag;
        {
            std::lock_guard<std::mutex> lock(gTagMutex);
            tag = defaultTag();
        }
        __android_log_write(priorityOf(mSeverity), tag.c_str(), text.c_str());
    }
    if (mSeverity == FATAL) abort();
}

}  // namespace android::base
