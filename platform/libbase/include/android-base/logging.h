// Stream-style logging over the log: LOG(INFO) << ..., PLOG (adds errno's text), CHECK and its
// comparison forms, which log the failed condition and abort.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>

namespace android::base {

enum LogSeverity {
    VERBOSE,
    DEBUG,
    INFO,
    WARNING,
    ERROR,
    FATAL_WITHOUT_ABORT,
    FATAL,
};

// Tag of every line; the program's name unless set.
void SetDefaultTag(const std::string& tag);
// Lines below this severity are dropped; the previous value is returned.
LogSeverity SetMinimumLogSeverity(LogSeverity severity);
LogSeverity GetMinimumLogSeverity();
// Sets the default tag from argv[0].
void InitLogging(char* argv[]);

// One line, written when it goes out of scope; FATAL aborts afterwards.
class LogMessage {
public:
    LogMessage(const char* file, unsigned int line, LogSeverity severity, int error);
    ~LogMessage();
    LogMessage(const LogMessage&) = delete;
    LogMessage& operator=(const LogMessage&) = delete;

    std::ostream& stream() { return mBuffer; }

private:
    const char* mFile;
    unsigned int mLine;
    LogSeverity mSeverity;
    int mError;
    std::ostringstream mBuffer;
};

// Lets a streamed expression sit in the false branch of a conditional.
struct LogMessageVoidify {
    void operator&(std::ostream&) {}
};

// Keeps both operands of a CHECK_xx, evaluated once.
template <typename L, typename R>
struct EagerEvaluator {
    EagerEvaluator(L l, R r) : lhs(l), rhs(r) {}
    L lhs;
    R rhs;
};
template <typename L, typename R>
EagerEvaluator<L, R> MakeEagerEvaluator(L lhs, R rhs) {
    return EagerEvaluator<L, R>(lhs, rhs);
}

}  // namespace android::base

#define LOG(severity) \
    ::android::base::LogMessage(__FILE__, __LINE__, ::android::base::severity, -1).stream()
#define PLOG(severity) \
    ::android::base::LogMessage(__FILE__, __LINE__, ::android::base::severity, errno).stream()
#define LOG_IF(severity, cond) \
    !(cond) ? (void)0 : ::android::base::LogMessageVoidify() & LOG(severity)

#define CHECK(x)                                                                         \
    __builtin_expect(!!(x), 1) ? (void)0                                                 \
                               : ::android::base::LogMessageVoidify() &                  \
                                         ::android::base::LogMessage(                    \
                                                 __FILE__, __LINE__,                     \
                                                 ::android::base::FATAL, -1)             \
                                                 .stream()                               \
                                         << "Check failed: " #x << " "
#define PCHECK(x)                                                                        \
    __builtin_expect(!!(x), 1) ? (void)0                                                 \
                               : ::android::base::LogMessageVoidify() &                  \
                                         ::android::base::LogMessage(                    \
                                                 __FILE__, __LINE__,                     \
                                                 ::android::base::FATAL, errno)          \
                                                 .stream()                               \
                                         << "Check failed: " #x << " "

#define CHECK_OP(LHS, RHS, OP)                                                           \
    for (auto _values = ::android::base::MakeEagerEvaluator(LHS, RHS);                   \
         __builtin_expect(!(_values.lhs OP _values.rhs), 0); abort())                    \
    ::android::base::LogMessage(__FILE__, __LINE__, ::android::base::FATAL, -1).stream() \
            << "Check failed: " #LHS " " #OP " " #RHS " (" #LHS "=" << _values.lhs       \
            << ", " #RHS "=" << _values.rhs << ") "

#define CHECK_EQ(x, y) CHECK_OP(x, y, ==)
#define CHECK_NE(x, y) CHECK_OP(x, y, !=)
#define CHECK_LE(x, y) CHECK_OP(x, y, <=)
#define CHECK_LT(x, y) CHECK_OP(x, y, <)
#define CHECK_GE(x, y) CHECK_OP(x, y, >=)
#define CHECK_GT(x, y) CHECK_OP(x, y, >)
