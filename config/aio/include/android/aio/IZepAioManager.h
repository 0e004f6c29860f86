// The app configuration interface "android.aio.IZepAioManager" (libbinder back end): path lists,
// app path lists, version texts, a compatibility verdict and an ability text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <binder/IBinder.h>
#include <binder/IInterface.h>
#include <binder/Status.h>
#include <utils/String16.h>
#include <utils/StrongPointer.h>

#include <android/aio/IZepAioManager_operations.h>
#include <android/aio/PackageEntry.h>

namespace android {
namespace aio {

class BpZepAioManager;

class IZepAioManager : public ::android::IInterface {
  public:
    DECLARE_META_INTERFACE(ZepAioManager)

    // "aio" and "0001.0001", each made on first use.
    static const ::android::String16& SERVICE_NAME();
    static const ::android::String16& DEFAULT_FILE_VERSION();

#define ZEP_AIO_DECLARE(name, params, ...) virtual ::android::binder::Status name params = 0;
    ZEP_AIO_MANAGER_OPERATIONS(ZEP_AIO_DECLARE)
#undef ZEP_AIO_DECLARE
};

// Answers every call with an unknown-transaction failure.
class IZepAioManagerDefault : public IZepAioManager {
  public:
    ::android::IBinder* onAsBinder() override { return nullptr; }
#define ZEP_AIO_DEFAULT(name, params, ...)                                          \
    ::android::binder::Status name params override {                               \
        return ::android::binder::Status::fromStatusT(::android::UNKNOWN_TRANSACTION); \
    }
    ZEP_AIO_MANAGER_OPERATIONS(ZEP_AIO_DEFAULT)
#undef ZEP_AIO_DEFAULT
};

}  // namespace aio
}  // namespace android
