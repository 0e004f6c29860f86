// Windows of the stand-in: a table from window id to window. A Java surface remembers its id in
// its long field "mNativeObject", so every fromSurface on one surface object yields one window
// until the last reference to it is released.
#include <android/native_window_jni.h>
#include <nativewindow/control.h>

#include <cstdint>
#include <map>
#include <mutex>

struct ANativeWindow {
    int64_t id;
    int references;
};

namespace {

std::mutex gMutex;
std::map<int64_t, ANativeWindow*> gWindows;
int64_t gLastId = 0;

ANativeWindow* newWindowLocked() {
    auto* window = new ANativeWindow{++gLastId, 1};
    gWindows[window->id] = window;
    return window;
}

}  // namespace

extern "C" ANativeWindow* ANativeWindow_fromSurface(JNIEnv* env, jobject surface) {
    if (env == nullptr || surface == nullptr) return nullptr;
    jclass cls = env->GetObjectClass(surface);
    jfieldID field = env->GetFieldID(cls, "mNativeObject", "J");
    env->DeleteLocalRef(cls);
    if (field == nullptr) {
        env->ExceptionClear();
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gWindows.find(env->GetLongField(surface, field));
    if (it != gWindows.end()) {
        ++it->second->references;
        return it->second;
    }
    ANativeWindow* window = newWindowLocked();
    env->SetLongField(surface, field, window->id);
    return window;
}

extern "C" void ANativeWindow_acquire(ANativeWindow* window) {
    if (window == nullptr) return;
    std::lock_guard<std::mutex> lock(gMutex);
    ++window->references;
}

extern "C" void ANativeWindow_release(ANativeWindow* window) {
    if (window == nullptr) return;
    std::lock_guard<std::mutex> lock(gMutex);
    if (--window->references > 0) return;
    gWindows.erase(window->id);
    delete window;
}

namespace tvhost::nativewindow {

ANativeWindow* create() {
    std::lock_guard<std::mutex> lock(gMutex);
    return newWindowLocked();
}

int references(const ANativeWindow* window) {
    std::lock_guard<std::mutex> lock(gMutex);
    for (const auto& entry : gWindows) {
        if (entry.second == window) return entry.second->references;
    }
    return 0;
}

size_t liveWindows() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gWindows.size();
}

}  // namespace tvhost::nativewindow
