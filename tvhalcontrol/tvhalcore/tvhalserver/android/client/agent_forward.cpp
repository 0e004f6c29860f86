// The log lines of the forwarding pattern: the prefixed and plain forms, the argument-check
// texts and the transport-failure lines.
#include "agent_forward.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace tvhal_agent {

namespace {

// Log text is built in two steps: formatted() renders the caller's format into a bounded string,
// cut after 1023 characters, then logPrefixed or logPlain hands it to the Android log under
// kLogTag. The argument-check and transport failures pick a fixed text and go through those two.
std::string formatted(const char* format, va_list args) {
    char buffer[1024];
    vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

}  // namespace

void logPrefixed(int priority, const Site& site, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string body = formatted(format, args);
    va_end(args);
    // The body goes in as an argument, so a percent sign in it is not read as a format again.
    __android_log_print(priority, kLogTag, "[%s@%s:%d]: %s", baseName(site.file), site.function,
                        site.line, body.c_str());
}

void logPlain(int priority, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string body = formatted(format, args);
    va_end(args);
    __android_log_print(priority, kLogTag, "%s", body.c_str());
}

void logCheckFailure(CheckText text, const Site& site) {
    const char* f = site.function;
    const int l = site.line;
    // There is no default: a CheckText without a case here would log nothing.
    switch (text) {
        case CheckText::Quiet:
            break;
        case CheckText::ParamError:
            logPlain(ANDROID_LOG_DEBUG, "[%s:%d] param error", f, l);
            break;
        case CheckText::PrefixedParamError:
            logPrefixed(ANDROID_LOG_DEBUG, site, "[%s:%d] param error", f, l);
            break;
        case CheckText::ParamIsError:
            logPrefixed(ANDROID_LOG_DEBUG, site, "[%s, %d], param is error", f, l);
            break;
        case CheckText::ParamIsNull:
            logPrefixed(ANDROID_LOG_DEBUG, site, "[%s, %d] param is NULL", f, l);
            break;
        case CheckText::StartAtError:
            logPrefixed(ANDROID_LOG_ERROR, site, "[%s, %d] start", f, l);
            break;
    }
}

namespace result {

// Chosen at compile time by the row's kind; forwardRow calls it and then returns -1.
void IntTested::failed(const Site& site) {
    logPlain(ANDROID_LOG_ERROR, "[%s:%d] failed", site.function, site.line);
}

// The function and line appear twice, in the prefix and in the text.
void ZeroOrDead::failed(const Site& site) {
    logPrefixed(ANDROID_LOG_DEBUG, site, "SERVER_IS_DEAD [%s:%d]", site.function, site.line);
}

}  // namespace result

}  // namespace tvhal_agent
