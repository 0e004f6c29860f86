// GPIO value files. Opened for reading and writing without truncating or creating them: a read
// leaves the file as it was, and a missing line stays missing.
#define LOG_TAG "CameraMotor-GPIO"

#include "motor/motor_gpio.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <log/log.h>
#include <tvhost/runtime.h>

#include "motor/motor_codes.h"

namespace android::zstreaming {
namespace {

FILE* openValueFile(const char* caller, const char* path) {
    FILE* file = fopen(tvhost::mapPath(path).c_str(), "r+");
    if (file == nullptr) ALOGE("fun = %s, Cannot open %s (error : %s)", caller, path, strerror(errno));
    return file;
}

}  // namespace

int get_gpio_value(const char* path, char* value) {
    FILE* file = openValueFile(__func__, path);
    if (file == nullptr) return kGpioUnreadable;
    char character = 0;
    size_t count = fread(&character, 1, 1, file);
    ALOGI("fun = %s, path = %s, ret = %d, gpio_value = %c", __func__, path, int(count),
          count == 1 ? character : ' ');
    fclose(file);
    if (count != 1) {
        ALOGE("fun = %s, nothing read from %s", __func__, path);
        return kGpioUnreadable;
    }
    *value = character;
    return kMotorOk;
}

int set_gpio_value(const char* path, char value) {
    FILE* file = openValueFile(__func__, path);
    if (file == nullptr) return kGpioUnreadable;
    size_t count = fwrite(&value, 1, 1, file);
    // The character reaches the file only when the stream is flushed.
    if (fclose(file) != 0) count = 0;
    ALOGI("fun = %s, path = %s write ret = %d", __func__, path, int(count));
    return int(count);
}

int motor_gpio_get_switch_status() {
    char value = 0;
    if (get_gpio_value(kGpio152, &value) != kMotorOk) return kSwitchUnknown;
    if (value == '1') return kSwitchOn;
    if (value == '0') return kSwitchOff;
    return kSwitchUnknown;
}

}  // namespace android::zstreaming
