// Transaction codes every binder object answers, as on the target.
#pragma once

#include <cstdint>

namespace tvhost::binder {

constexpr uint32_t packChars(char a, char b, char c, char d) {
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}

constexpr uint32_t kFirstCallTransaction = 0x00000001;
constexpr uint32_t kLastCallTransaction = 0x00ffffff;
constexpr uint32_t kPingTransaction = packChars('_', 'P', 'N', 'G');
constexpr uint32_t kDumpTransaction = packChars('_', 'D', 'M', 'P');
constexpr uint32_t kShellCommandTransaction = packChars('_', 'C', 'M', 'D');
constexpr uint32_t kInterfaceTransaction = packChars('_', 'N', 'T', 'F');
constexpr uint32_t kSyspropsTransaction = packChars('_', 'S', 'P', 'R');
constexpr uint32_t kDebugPidTransaction = packChars('_', 'P', 'I', 'D');

// The shell command's result goes back through this interface's one oneway call.
inline constexpr char16_t kResultReceiverDescriptor[] = u"com.android.internal.os.IResultReceiver";
constexpr uint32_t kResultReceiverSend = kFirstCallTransaction;

}  // namespace tvhost::binder
