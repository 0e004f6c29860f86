// The test service's stub and the client's call helper.
#include "test_service.h"

#include <cstring>

#include <android/hidl/base/1.0/BpHwBase.h>
#include <hidl/HidlBinderSupport.h>
#include <hidl/Static.h>

using namespace android;
using namespace android::hardware;
using android::hidl::base::V1_0::BnHwBase;
using android::hidl::base::V1_0::BpHwBase;
using android::hidl::base::V1_0::IBase;

namespace hidltest {

// Answers each test code with a reply of a fixed shape, and gives clients one function to send
// such a request. A request made by `call` starts with the ITest token; onTransact checks it, lets
// a switch branch or a helper fill the reply, and passes that to the callback while what the reply
// points at is still alive. Codes outside the test range go to the base stub. Handlers chain their
// steps through `err`, so the first failure skips the rest and becomes the transaction's result.
const char* ITest::descriptor = "tvhost.test@1.0::ITest";
const char* ITestCallback::descriptor = "tvhost.test@1.0::ITestCallback";

// Lists the most derived interface first and the base last.
Return<void> ITest::interfaceChain(interfaceChain_cb cb) {
    cb({descriptor, IBase::descriptor});
    return Void();
}
Return<void> ITest::interfaceDescriptor(interfaceDescriptor_cb cb) {
    cb(descriptor);
    return Void();
}
Return<void> ITestCallback::interfaceChain(interfaceChain_cb cb) {
    cb({descriptor, IBase::descriptor});
    return Void();
}
Return<void> ITestCallback::interfaceDescriptor(interfaceDescriptor_cb cb) {
    cb(descriptor);
    return Void();
}

BnHwTest::BnHwTest(const sp<ITest>& impl) : BnHwBase(impl, "tvhost.test@1.0", "ITest") {}

namespace {

using Block = uint8_t[2048];

status_t echoBlock(const Parcel& data, Parcel* reply) {
    size_t handle, vecHandle, child;
    const void* block = nullptr;
    const void* header = nullptr;
    const void* elements = nullptr;
    status_t err = data.readBuffer(sizeof(Block), &handle, &block);
    // 16 is the size of a hidl_vec header. The elements are a separate buffer, attached to this
    // one as its child.
    if (err == OK) err = data.readBuffer(16, &vecHandle, &header);
    const auto* vec = static_cast<const hidl_vec<uint8_t>*>(header);
    // The header is dereferenced only when both reads worked; after a failure `vec` is null.
    // Offset 0 is where the element pointer sits in the header.
    if (err == OK) err = data.readNullableEmbeddedBuffer(vec->size(), &child, vecHandle, 0, &elements);
    if (err != OK) return err;
    err = writeToParcel(Status::ok(), reply);
    if (err == OK) err = reply->writeBuffer(block, sizeof(Block), &handle);
    // Overwrites the request's vecHandle with the reply's own, which the child written next must
    // name as its parent.
    if (err == OK) err = reply->writeBuffer(vec, 16, &vecHandle);
    if (err == OK) err = reply->writeEmbeddedBuffer(elements, vec->size(), &child, vecHandle, 0);
    return err;
}

// Buffers are written by address and copied when the reply is sent: what they point at must
// outlive the handler, hence the strings handed in by the caller.
status_t checkCallback(const Parcel& data, Parcel* reply, hidl_string* descriptorOut) {
    sp<IBinder> binder;
    status_t err = data.readNullableStrongBinder(&binder);
    if (err != OK) return err;
    sp<IBase> callback = fromBinder<IBase, BpHwBase, BnHwBase>(binder);
    // A nested call: the caller is waiting on this very transaction.
    if (callback != nullptr) {
        // The assignment is a deep copy, so the text stays valid after the lambda's argument is
        // gone.
        callback->interfaceDescriptor([&](const hidl_string& d) { *descriptorOut = d; });
    }
    err = writeToParcel(Status::ok(), reply);
    // True when the callback arrived as a proxy, false when it lives in this process. Without a
    // callback the reply is false, an empty string and the binder as it was read.
    if (err == OK) err = reply->writeBool(callback != nullptr && callback->isRemote());
    if (err == OK) err = writeToParcel(*descriptorOut, reply);
    if (err == OK) err = reply->writeStrongBinder(binder);
    return err;
}

status_t fillMemory(const Parcel& data, Parcel* reply, hidl_string* found) {
    size_t handle;
    const void* header = nullptr;
    status_t err = data.readBuffer(sizeof(hidl_memory), &handle, &header);
    if (err != OK) return err;
    const auto* memory = static_cast<const hidl_memory*>(header);
    err = readEmbeddedFromParcel(*memory, data, handle, 0);
    if (err != OK) return err;
    MappedMemory mapping(*memory);
    // Mapping fails, for example, when the header claims more bytes than the descriptor holds.
    // Nothing has been written to the reply by then.
    if (mapping.data() == nullptr) return BAD_VALUE;
    *found = static_cast<const char*>(mapping.data());
    strcpy(static_cast<char*>(mapping.data()), "from server");
    err = writeToParcel(Status::ok(), reply);
    // The reply refers to the characters of the caller's string and not to the mapping, which ends
    // with this function.
    return err == OK ? writeToParcel(*found, reply) : err;
}

}  // namespace

status_t BnHwTest::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags,
                              TransactCallback callback) {
    // The test codes are contiguous, 1 to 8, so 9 already goes to the base stub. A code added
    // after the last one has to move this upper bound.
    if (code < ECHO_INT || code > NULL_CHILD_REPLY) {
        return BnHwBase::onTransact(code, data, reply, flags, std::move(callback));
    }
    // Checked before any argument is read; the arguments start right behind the token.
    if (!data.enforceInterface(ITest::descriptor)) return BAD_TYPE;
    status_t err = OK;
    hidl_string text;
    switch (code) {
        case ECHO_INT: {
            int32_t value = 0;
            err = data.readInt32(&value);
            if (err == OK) err = writeToParcel(Status::ok(), reply);
            // A request of 41 comes back as 42, which tells a computed answer from an echoed
            // request.
            if (err == OK) err = reply->writeInt32(value + 1);
            break;
        }
        case ECHO_STRINGS: {
            const hidl_vec<hidl_string>* strings = nullptr;
            err = readFromParcel(&strings, data);
            if (err == OK) err = writeToParcel(Status::ok(), reply);
            // `strings` points into the request, so the request has to stay alive until the reply
            // has been sent.
            if (err == OK) err = writeToParcel(*strings, reply);
            break;
        }
        case ECHO_BLOCK: err = echoBlock(data, reply); break;
        case CHECK_CALLBACK: err = checkCallback(data, reply, &text); break;
        case FILL_MEMORY: err = fillMemory(data, reply, &text); break;
        case SHORT_REPLY: err = writeToParcel(Status::ok(), reply); break;
        case WRONG_SIZE_REPLY: {
            // Static because the reply keeps its address beyond this block; the same goes for
            // `empty` below.
            static const uint8_t sixteen[16] = {};
            size_t handle;
            err = writeToParcel(Status::ok(), reply);
            if (err == OK) err = reply->writeBuffer(sixteen, sizeof(sixteen), &handle);
            break;
        }
        case NULL_CHILD_REPLY: {
            static const hidl_vec<uint8_t> empty;
            size_t handle, child;
            err = writeToParcel(Status::ok(), reply);
            if (err == OK) err = reply->writeBuffer(&empty, sizeof(empty), &handle);
            if (err == OK) err = reply->writeEmbeddedBuffer(nullptr, 0, &child, handle, 0);
            break;
        }
    }
    // Has to run before `text` goes out of scope, since a reply may refer to its characters. After
    // an error the callback is not run and the caller gets just the status.
    if (err == OK && callback) callback(*reply);
    return err;
}

void registerTestStubs() {
    // The cast back from void* is valid only if the pointer was an ITest* when it was turned into
    // void*.
    details::getBnConstructorMap().set(ITest::descriptor, [](void* iface) -> sp<IBinder> {
        return new BnHwTest(static_cast<ITest*>(iface));
    });
    details::getBnConstructorMap().set(ITestCallback::descriptor, [](void* iface) -> sp<IBinder> {
        // ITestCallback adds no transactions of its own, so the plain base stub is enough to serve
        // it.
        return new BnHwBase(static_cast<ITestCallback*>(iface));
    });
}

status_t call(const sp<IBinder>& binder, uint32_t code,
              const std::function<status_t(Parcel&)>& write,
              const std::function<void(const Parcel&)>& read) {
    Parcel data;
    status_t err = data.writeInterfaceToken(ITest::descriptor);
    if (err == OK && write) err = write(data);
    if (err != OK) return err;
    Parcel reply;
    // The reply parcel is local to this function, so `read` has to copy whatever it wants to keep.
    return binder->transact(code, data, &reply, 0, [&](Parcel& r) {
        if (read) read(r);
    });
}

}  // namespace hidltest
