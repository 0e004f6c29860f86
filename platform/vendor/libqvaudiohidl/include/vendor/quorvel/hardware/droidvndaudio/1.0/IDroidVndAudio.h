// HIDL package vendor.quorvel.hardware.droidvndaudio@1.0: the vendor audio bridge between the
// senders of audio command messages and the one handler that carries them out.
//
//   interface IDroidVndAudioServer {        // the bridge, registered as "default"
//       setCallback(IDroidVndAudioCallback cb) generates (int32_t status);
//       sendCommand(vec<uint32_t> in, vec<string> inStr)
//           generates (int32_t status, int32_t ret, vec<uint32_t> out, vec<string> outStr);
//   };
//   interface IDroidVndAudioCallback {      // the handler, held by the bridge
//       onCommand(vec<uint32_t> in, vec<string> inStr)
//           generates (int32_t ret, vec<uint32_t> out, vec<string> outStr);
//   };
//
// sendCommand's status is the bridge's own (NO_INIT: no handler is registered; DEAD_OBJECT: the
// handler died during the call); ret, out and outStr are the handler's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <android/hidl/base/1.0/IBase.h>
#include <hwbinder/IBinder.h>
#include <utils/Errors.h>

namespace vendor::quorvel::hardware::droidvndaudio::V1_0 {

using ::android::sp;
using ::android::status_t;

inline constexpr const char* kPackage = "vendor.quorvel.hardware.droidvndaudio@1.0";

enum Transaction : uint32_t {
    TRANSACTION_setCallback = 1,
    TRANSACTION_sendCommand = 2,
    TRANSACTION_onCommand = 1,
};

// What a command message comes back with.
struct CommandResult {
    int32_t ret = 0;
    std::vector<uint32_t> out;
    std::vector<std::string> outStr;
};

struct IDroidVndAudioCallback : public ::android::hidl::base::V1_0::IBase {
    static const char* descriptor;
    ::android::hardware::Return<void> interfaceChain(interfaceChain_cb cb) override;
    ::android::hardware::Return<void> interfaceDescriptor(interfaceDescriptor_cb cb) override;

    // May run on several threads at once.
    virtual CommandResult onCommand(std::vector<uint32_t>& in, std::vector<std::string>& inStr) = 0;
};

struct IDroidVndAudioServer : public ::android::hidl::base::V1_0::IBase {
    static const char* descriptor;
    ::android::hardware::Return<void> interfaceChain(interfaceChain_cb cb) override;
    ::android::hardware::Return<void> interfaceDescriptor(interfaceDescriptor_cb cb) override;

    // `callback` is the handler's binder (null clears it).
    virtual int32_t setCallback(const sp<::android::hardware::IBinder>& callback) = 0;
    virtual status_t sendCommand(const std::vector<uint32_t>& in, const std::vector<std::string>& inStr,
                                 CommandResult* result) = 0;

    // Registers `service` as "default" (with the stub factories of the package).
    static status_t registerAsService(const sp<IDroidVndAudioServer>& service);
};

// Puts the stub factories of both interfaces into the runtime's map (once).
void registerStubs();

// Client side of the bridge, over its remote binder.
class DroidVndAudioServerClient {
  public:
    // Null when no bridge is registered; asks once, never waits.
    static std::unique_ptr<DroidVndAudioServerClient> connect();

    // Each returns the transport status; OK when the bridge answered (its status in *status).
    status_t setCallback(const sp<IDroidVndAudioCallback>& callback, int32_t* status);
    status_t sendCommand(const std::vector<uint32_t>& in, const std::vector<std::string>& inStr,
                         int32_t* status, CommandResult* result);

  private:
    DroidVndAudioServerClient() = default;
    sp<::android::hidl::base::V1_0::IBase> mBase;
    sp<::android::hardware::IBinder> mRemote;
    // The stub of the last callback set, kept alive for the bridge.
    sp<::android::hardware::IBinder> mCallbackStub;
};

// The bridge's call of the handler: onCommand on a callback's remote binder.
status_t callOnCommand(const sp<::android::hardware::IBinder>& callback, const std::vector<uint32_t>& in,
                       const std::vector<std::string>& inStr, CommandResult* result);

}  // namespace vendor::quorvel::hardware::droidvndaudio::V1_0
