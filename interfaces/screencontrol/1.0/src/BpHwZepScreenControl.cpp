// The proxy's two operations: the request (token, then the arguments), a two-way transaction,
// and the reply's results handed to the caller's callback.
#include <vendor/zep/display/screencontrol/1.0/BpHwZepScreenControl.h>

#include <hidl_package/base_operations.h>
#include <hidl_package/proxy_call.h>
#include <hidl_package/trace.h>

#include "wire.h"

namespace vendor {
namespace zep {
namespace display {
namespace screencontrol {
namespace V1_0 {

using ::android::OK;
using ::android::status_t;
using ::android::hardware::hidl_handle;
using ::android::hardware::hidl_memory;
using ::android::hardware::hidl_vec;
using ::android::hardware::IInterface;
using ::android::hardware::Parcel;
using ::android::hardware::Return;
using ::android::hardware::Status;
using ::android::hardware::details::HidlInstrumentor;
using ::hidl_package::TraceSection;
using ::hidl_package::UnreadableReply;
using namespace wire;

// Packs a call into a parcel, sends it to the stub and unpacks the reply for the caller's
// callback. The public overrides delegate to the _hidl_ functions, which share writeRequest for
// the leading arguments and leave the exchange to transactWithResults. The first write error ends
// the call before anything is sent, and the callback runs only once all results have been read.
// The reading lambdas refer to the caller's callback by reference, so they must finish within the
// call.
HIDL_PACKAGE_DEFINE_PROXY_BASE(BpHwZepScreenControl, IZepScreenControl, kPackageName, kInterfaceName)

namespace {

// Writes the token, then 16 bytes of rect and 8 bytes of pixel, matching enforceInterface and
// readRegion in the stub. An error stops the later writes.
status_t writeRequest(Parcel* data, const Rect& rect, const BufferPixel& pixel) {
    status_t err = data->writeInterfaceToken(IZepScreenControl::descriptor);
    if (err == OK) err = RectForm::write(data, rect);
    if (err == OK) err = PixelForm::write(data, pixel);
    return err;
}

}  // namespace

Return<void> BpHwZepScreenControl::_hidl_getScreenCapData(IInterface* _hidl_this, HidlInstrumentor*,
                                                          const Rect& rect, const BufferPixel& pixel,
                                                          SourceType source,
                                                          getScreenCapData_cb _hidl_cb) {
    // Declared first and so destroyed last, which lets the client section span writing the
    // request, the transaction and the callback.
    TraceSection _hidl_section(kInterfaceName, "getScreenCapData", "client");
    Parcel _hidl_data;
    status_t _hidl_err = writeRequest(&_hidl_data, rect, pixel);
    // The source follows the shared part, where the stub reads it; written any earlier, it would
    // shift the fields after it.
    if (_hidl_err == OK) _hidl_err = Int32Form::write(&_hidl_data, static_cast<int32_t>(source));
    if (_hidl_err != OK) return Status::fromStatusT(_hidl_err);
    return ::hidl_package::transactWithResults(
            _hidl_this, kGetScreenCapDataCode, _hidl_data,
            [&](const Parcel& reply) {
                Uint32Form::Held result = 0;
                MemoryForm::Held data = nullptr;
                status_t err = Uint32Form::read(reply, &result);
                if (err == OK) err = MemoryForm::read(reply, &data);
                // data stays null until its read succeeds, so the dereference depends on this
                // check. An unreadable reply leaves the callback uncalled, and the caller learns
                // of it through the returned status.
                if (err == OK) _hidl_cb(static_cast<Result>(result), *data);
                return err;
            },
            UnreadableReply::Fail);
}

Return<void> BpHwZepScreenControl::_hidl_getSambaTvCapData(IInterface* _hidl_this, HidlInstrumentor*,
                                                           const Rect& rect, const BufferPixel& pixel,
                                                           getSambaTvCapData_cb _hidl_cb) {
    TraceSection _hidl_section(kInterfaceName, "getSambaTvCapData", "client");
    Parcel _hidl_data;
    status_t _hidl_err = writeRequest(&_hidl_data, rect, pixel);
    if (_hidl_err != OK) return Status::fromStatusT(_hidl_err);
    return ::hidl_package::transactWithResults(
            _hidl_this, kGetSambaTvCapDataCode, _hidl_data,
            [&](const Parcel& reply) {
                Int32Form::Held status = 0;
                WordsForm::Held info = nullptr;
                // The handle is held as an object, while the vectors are held as pointers; that is
                // why the callback below gets frame without a dereference.
                HandleForm::Held frame;
                WordsForm::Held rowSums = nullptr;
                // These four reads mirror the stub's four writes. Adding or moving a result means
                // changing both sides together.
                status_t err = Int32Form::read(reply, &status);
                if (err == OK) err = WordsForm::read(reply, &info);
                if (err == OK) err = HandleForm::read(reply, &frame);
                if (err == OK) err = WordsForm::read(reply, &rowSums);
                if (err == OK) _hidl_cb(status, *info, frame, *rowSums);
                return err;
            },
            UnreadableReply::Fail);
}

Return<void> BpHwZepScreenControl::getScreenCapData(const Rect& rect, const BufferPixel& pixel,
                                                    SourceType source, getScreenCapData_cb _hidl_cb) {
    // The proxy passes itself twice, once as the binder interface to transact on and once as the
    // instrumentor, a parameter the target function leaves unnamed and unused.
    return _hidl_getScreenCapData(this, this, rect, pixel, source, _hidl_cb);
}

Return<void> BpHwZepScreenControl::getSambaTvCapData(const Rect& rect, const BufferPixel& pixel,
                                                     getSambaTvCapData_cb _hidl_cb) {
    return _hidl_getSambaTvCapData(this, this, rect, pixel, _hidl_cb);
}

}  // namespace V1_0
}  // namespace screencontrol
}  // namespace display
}  // namespace zep
}  // namespace vendor
