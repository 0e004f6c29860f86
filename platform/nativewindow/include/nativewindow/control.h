// Control surface of the window stand-in for tests: make windows without Java, read counts.
#pragma once

#include <cstddef>

#include <android/native_window.h>

namespace tvhost::nativewindow {

// A window that no surface owns, holding one reference for the caller.
ANativeWindow* create();

// References held on a live window (0 once it is gone).
int references(const ANativeWindow* window);

// Windows alive in this process.
size_t liveWindows();

}  // namespace tvhost::nativewindow
