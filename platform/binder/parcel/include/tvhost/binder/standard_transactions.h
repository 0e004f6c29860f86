// The transactions every binder object answers beside its interface: dump and shell command
// requests, read the same way by both front ends, and the result receiver's answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tvhost/binder/parcel_data.h>

namespace tvhost::binder {

struct DumpRequest {
    int fd = -1;  // owned by the parcel
    std::vector<std::u16string> args;
};
int32_t readDumpRequest(ParcelData& data, DumpRequest* out);

struct ShellCommandRequest {
    int in = -1;  // the three descriptors are owned by the parcel
    int out = -1;
    int err = -1;
    std::vector<std::u16string> args;
    const ipc::Object* shellCallback = nullptr;   // Null object when none was given
    const ipc::Object* resultReceiver = nullptr;
};
int32_t readShellCommandRequest(ParcelData& data, ShellCommandRequest* out);

// Tells a result receiver (IResultReceiver, oneway) the command's result; no-op for a Null one.
void sendShellResult(const ipc::Object& resultReceiver, int32_t result);

}  // namespace tvhost::binder
