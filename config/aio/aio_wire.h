// How IZepAioManager's values travel, and the stub and proxy steps every operation shares: the
// token, the arguments, the status, then the result only when the status is OK.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include <binder/Parcel.h>
#include <binder/Status.h>

#include <android/aio/IZepAioManager.h>
#include <android/aio/PackageEntry.h>

namespace android {
namespace aio {
namespace wire {

using ::android::binder::Status;

inline status_t read(const Parcel& in, int32_t* value) { return in.readInt32(value); }
inline status_t read(const Parcel& in, bool* value) { return in.readBool(value); }
// UNEXPECTED_NULL for a null string.
inline status_t read(const Parcel& in, std::string* value) { return in.readUtf8FromUtf16(value); }
inline status_t read(const Parcel& in, std::vector<std::string>* values) {
    return in.readUtf8VectorFromUtf16Vector(values);
}
// A count, then per entry the present marker 1 and the entry: a negative count or a marker
// other than 1 is UNEXPECTED_NULL, a count beyond the bytes left BAD_VALUE.
status_t read(const Parcel& in, std::vector<PackageEntry>* entries);

inline status_t write(Parcel* out, int32_t value) { return out->writeInt32(value); }
inline status_t write(Parcel* out, bool value) { return out->writeBool(value); }
inline status_t write(Parcel* out, const std::string& value) { return out->writeUtf8AsUtf16(value); }
inline status_t write(Parcel* out, const std::vector<std::string>& values) {
    return out->writeUtf8VectorAsUtf16Vector(values);
}
status_t write(Parcel* out, const std::vector<PackageEntry>& entries);

template <typename R>
status_t writeReply(Parcel* reply, const Status& status, const R& result) {
    status_t written = status.writeToParcel(reply);
    if (written != OK || !status.isOk()) return written;
    return write(reply, result);
}

// The stub's step for each shape of operation: no arguments and no result, a result only, one
// argument and a result. The operation gets a fresh out-value.
inline status_t serve(IZepAioManager* self, Status (IZepAioManager::*operation)(), const Parcel& in,
                      Parcel* reply) {
    if (!in.enforceInterface(IZepAioManager::descriptor)) return BAD_TYPE;
    return (self->*operation)().writeToParcel(reply);
}

template <typename R>
status_t serve(IZepAioManager* self, Status (IZepAioManager::*operation)(R*), const Parcel& in,
               Parcel* reply) {
    if (!in.enforceInterface(IZepAioManager::descriptor)) return BAD_TYPE;
    R result{};
    return writeReply(reply, (self->*operation)(&result), result);
}

template <typename A, typename R>
status_t serve(IZepAioManager* self, Status (IZepAioManager::*operation)(A, R*), const Parcel& in,
               Parcel* reply) {
    if (!in.enforceInterface(IZepAioManager::descriptor)) return BAD_TYPE;
    std::decay_t<A> argument{};
    status_t status = read(in, &argument);
    if (status != OK) return status;
    R result{};
    return writeReply(reply, (self->*operation)(argument, &result), result);
}

// One call from the proxy: a remote side that does not know the code leaves the call to the
// default implementation when one is set.
template <typename WriteArguments, typename ReadResult, typename Fallback>
Status transactCall(IBinder* remote, uint32_t code, WriteArguments writeArguments, ReadResult readResult,
                    Fallback fallback) {
    Parcel data;
    Parcel reply;
    status_t status = data.writeInterfaceToken(IZepAioManager::descriptor);
    if (status == OK) status = writeArguments(&data);
    if (status == OK) {
        status = remote->transact(code, data, &reply, 0);
        if (status == UNKNOWN_TRANSACTION && IZepAioManager::getDefaultImpl() != nullptr) {
            return fallback(IZepAioManager::getDefaultImpl().get());
        }
    }
    if (status != OK) return Status::fromStatusT(status);
    Status remoteStatus;
    status = remoteStatus.readFromParcel(reply);
    if (status != OK) return Status::fromStatusT(status);
    if (!remoteStatus.isOk()) return remoteStatus;
    status = readResult(reply);
    return status == OK ? remoteStatus : Status::fromStatusT(status);
}

inline Status callRemote(IBinder* remote, uint32_t code, Status (IZepAioManager::*operation)()) {
    return transactCall(
        remote, code, [](Parcel*) { return OK; }, [](const Parcel&) { return OK; },
        [&](IZepAioManager* impl) { return (impl->*operation)(); });
}

template <typename R>
Status callRemote(IBinder* remote, uint32_t code, Status (IZepAioManager::*operation)(R*), R* result) {
    return transactCall(
        remote, code, [](Parcel*) { return OK; }, [&](const Parcel& reply) { return read(reply, result); },
        [&](IZepAioManager* impl) { return (impl->*operation)(result); });
}

template <typename A, typename R>
Status callRemote(IBinder* remote, uint32_t code, Status (IZepAioManager::*operation)(A, R*),
                  const std::decay_t<A>& argument, R* result) {
    return transactCall(
        remote, code, [&](Parcel* data) { return write(data, argument); },
        [&](const Parcel& reply) { return read(reply, result); },
        [&](IZepAioManager* impl) { return (impl->*operation)(argument, result); });
}

}  // namespace wire
}  // namespace aio
}  // namespace android
