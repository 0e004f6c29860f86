// GPIO lines through their sysfs value files (mapped into the path root on this host).
#pragma once

namespace android::zstreaming {

inline constexpr char kGpio146[] = "/sys/class/gpio/gpio146/value";
inline constexpr char kGpio147[] = "/sys/class/gpio/gpio147/value";
inline constexpr char kGpio150[] = "/sys/class/gpio/gpio150/value";
inline constexpr char kGpio151[] = "/sys/class/gpio/gpio151/value";
// The camera's presence switch.
inline constexpr char kGpio152[] = "/sys/class/gpio/gpio152/value";

// Reads the line's character: 0, or 256 when the file cannot be opened or holds nothing.
int get_gpio_value(const char* path, char* value);
// Writes one character: the count written (1), or 256 when the file cannot be opened.
int set_gpio_value(const char* path, char value);
// The switch line: 1 for '1', 0 for '0', 2 for anything else or when it cannot be read.
int motor_gpio_get_switch_status();

}  // namespace android::zstreaming
