// Kernel thread names and monotonic deadlines for the thread utilities.
#include <cstring>

#include "utils/deadline.h"
#include "utils/thread_name.h"

namespace android::zstreaming {

void setKernelThreadName(const char* name) {
    char kernelName[16] = {};
    memcpy(kernelName, name, strnlen(name, sizeof kernelName - 1));
    pthread_setname_np(pthread_self(), kernelName);
}

void initMonotonicCond(pthread_cond_t* cond) {
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(cond, &attributes);
    pthread_condattr_destroy(&attributes);
}

timespec deadlineAfter(int milliSecond) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long nanoseconds = now.tv_nsec + (long long)(milliSecond % 1000) * 1000000LL;
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + milliSecond / 1000 + time_t(nanoseconds / 1000000000LL);
    deadline.tv_nsec = long(nanoseconds % 1000000000LL);
    return deadline;
}

int millisecondsUntil(const timespec& deadline) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long left = (deadline.tv_sec - now.tv_sec) * 1000LL + (deadline.tv_nsec - now.tv_nsec) / 1000000;
    return left > 0 ? int(left) : 0;
}

bool isPast(const timespec& deadline) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

}  // namespace android::zstreaming
