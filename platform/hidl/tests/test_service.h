// A small HIDL service for the cross-process tests and the benchmark: each code answers with one
// shape of reply (echoes of every wire atom, calls back into the caller, shared memory, and
// replies that are malformed on purpose).
#pragma once

#include <functional>
#include <string>

#include <android/hidl/base/1.0/BnHwBase.h>
#include <android/hidl/base/1.0/IBase.h>
#include <hwbinder/IBinder.h>
#include <hwbinder/Parcel.h>

namespace hidltest {

enum TestCode : uint32_t {
    ECHO_INT = 1,          // int32 -> int32 + 1
    ECHO_STRINGS = 2,      // vec<string> -> the same
    ECHO_BLOCK = 3,        // 2048-byte block, vec<uint8> -> the same (a null child stays null)
    CHECK_CALLBACK = 4,    // interface -> arrived remote?, its descriptor, the same binder back
    FILL_MEMORY = 5,       // hidl_memory -> the text found in it; writes "from server" into it
    SHORT_REPLY = 6,       // -> Status only
    WRONG_SIZE_REPLY = 7,  // -> Status, a 16-byte buffer
    NULL_CHILD_REPLY = 8,  // -> Status, an empty vector header with a null child
};

struct ITest : public android::hidl::base::V1_0::IBase {
    static const char* descriptor;
    android::hardware::Return<void> interfaceChain(interfaceChain_cb cb) override;
    android::hardware::Return<void> interfaceDescriptor(interfaceDescriptor_cb cb) override;
};

// A client-side object handed to the service as an interface argument.
struct ITestCallback : public android::hidl::base::V1_0::IBase {
    static const char* descriptor;
    android::hardware::Return<void> interfaceChain(interfaceChain_cb cb) override;
    android::hardware::Return<void> interfaceDescriptor(interfaceDescriptor_cb cb) override;
};

class BnHwTest : public android::hidl::base::V1_0::BnHwBase {
public:
    explicit BnHwTest(const android::sp<ITest>& impl);
    android::status_t onTransact(uint32_t code, const android::hardware::Parcel& data,
                                 android::hardware::Parcel* reply, uint32_t flags,
                                 TransactCallback callback) override;
};

// Puts the stub factories of ITest and ITestCallback into the runtime's map.
void registerTestStubs();

// One call with the test token: `write` fills the request after the token, `read` gets the reply
// (after the transport succeeded). Returns the transport's status.
android::status_t call(const android::sp<android::hardware::IBinder>& binder, uint32_t code,
                       const std::function<android::status_t(android::hardware::Parcel&)>& write,
                       const std::function<void(const android::hardware::Parcel&)>& read);

}  // namespace hidltest
