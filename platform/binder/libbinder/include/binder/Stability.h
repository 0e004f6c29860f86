// Binder stability marks. Every binder here is of one build, so the marks change nothing.
#pragma once

#include <binder/IBinder.h>

namespace android {
namespace internal {

class Stability {
  public:
    static void markCompilationUnit(IBinder*) {}
    static void markVintf(IBinder*) {}
    static void markVndk(IBinder*) {}
    static void forceDowngradeToLocalStability(const sp<IBinder>&) {}
};

}  // namespace internal
}  // namespace android
