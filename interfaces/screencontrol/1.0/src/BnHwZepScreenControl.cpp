// The stub's dispatch and its two stub functions: check the token, read the arguments, call the
// implementation with a result callback that may run once and writes the reply.
#include <vendor/zep/display/screencontrol/1.0/BnHwZepScreenControl.h>

#include <hidl_package/base_operations.h>
#include <hidl_package/stub_reply.h>
#include <hidl_package/trace.h>

#include "wire.h"

namespace vendor {
namespace zep {
namespace display {
namespace screencontrol {
namespace V1_0 {

using ::android::BAD_TYPE;
using ::android::OK;
using ::android::status_t;
using ::android::hardware::hidl_handle;
using ::android::hardware::hidl_memory;
using ::android::hardware::hidl_vec;
using ::android::hardware::Parcel;
using ::android::hardware::Return;
using ::android::hidl::base::V1_0::BnHwBase;
using ::hidl_package::ReplyOnce;
using ::hidl_package::TraceSection;
using namespace wire;

// Turns an incoming parcel into a call on the local implementation and its results into the reply
// parcel. onTransact picks a stub function by transaction code, and codes it does not know go to
// the base stub. Reads and writes here must keep the order the proxy uses, because the fields are
// told apart only by position. The result lambdas capture the stub function's locals by reference,
// so they have to run before that function returns.
HIDL_PACKAGE_DEFINE_STUB_BASE(BnHwZepScreenControl, IZepScreenControl, kPackageName, kInterfaceName)

status_t BnHwZepScreenControl::onTransact(uint32_t _hidl_code, const Parcel& _hidl_data,
                                          Parcel* _hidl_reply, uint32_t _hidl_flags,
                                          TransactCallback _hidl_cb) {
    status_t _hidl_err;
    switch (_hidl_code) {
        case kGetScreenCapDataCode:
            _hidl_err = _hidl_getScreenCapData(this, _hidl_data, _hidl_reply, _hidl_cb);
            break;
        case kGetSambaTvCapDataCode:
            _hidl_err = _hidl_getSambaTvCapData(this, _hidl_data, _hidl_reply, _hidl_cb);
            break;
        default:
            // Codes other than 1 and 2 reach the base class with their parcels unread. Its status
            // is returned directly and does not pass through nullAsException below.
            return BnHwBase::onTransact(_hidl_code, _hidl_data, _hidl_reply, _hidl_flags, _hidl_cb);
    }
    return ::hidl_package::nullAsException(_hidl_err, _hidl_reply);
}

namespace {

// The implementation as the BnHwBase part holds it.
::android::sp<IZepScreenControl> implOf(BnHwBase* stub) {
    // The downcast is not checked at run time; it relies on the stub having been built over an
    // IZepScreenControl. The returned strong pointer lives until the calling expression ends, so
    // it holds the implementation through the whole call.
    return static_cast<IZepScreenControl*>(stub->getImpl().get());
}

// Reads the part common to both requests, rect before pixel. A failed rect read skips the pixel,
// so callers may dereference the two only after OK.
status_t readRegion(const Parcel& data, RectForm::Held* rect, PixelForm::Held* pixel) {
    status_t err = RectForm::read(data, rect);
    if (err == OK) err = PixelForm::read(data, pixel);
    return err;
}

}  // namespace

status_t BnHwZepScreenControl::_hidl_getScreenCapData(BnHwBase* _hidl_this, const Parcel& _hidl_data,
                                                      Parcel* _hidl_reply, TransactCallback _hidl_cb) {
    // The token comes first in the parcel, so a request for another interface ends with BAD_TYPE
    // before an argument is read.
    if (!_hidl_data.enforceInterface(IZepScreenControl::descriptor)) return BAD_TYPE;
    RectForm::Held rect = nullptr;
    PixelForm::Held pixel = nullptr;
    Int32Form::Held source = 0;
    status_t _hidl_err = readRegion(_hidl_data, &rect, &pixel);
    // Only this operation has a third argument. It is cast to SourceType without a range check, so
    // the implementation sees values outside 0 to 2 as well and can answer INVALID_SOURCE.
    if (_hidl_err == OK) _hidl_err = Int32Form::read(_hidl_data, &source);
    if (_hidl_err != OK) return _hidl_err;

    TraceSection _hidl_section(kInterfaceName, "getScreenCapData", "server");
    ReplyOnce _hidl_once(kLogTag, "getScreenCapData", _hidl_reply, _hidl_cb, _hidl_section);
    Return<void> _hidl_ret = implOf(_hidl_this)->getScreenCapData(
            *rect, *pixel, static_cast<SourceType>(source),
            [&](Result result, const hidl_memory& data) {
                // The implementation's callback returns nothing, so the write status goes back
                // through send. The result precedes the memory, as the proxy reads them, and a
                // failed first write skips the second.
                _hidl_once.send([&] {
                    status_t err = Uint32Form::write(_hidl_reply, static_cast<uint32_t>(result));
                    if (err == OK) err = MemoryForm::write(_hidl_reply, data);
                    return err;
                });
            });
    return _hidl_once.finish(_hidl_ret);
}

status_t BnHwZepScreenControl::_hidl_getSambaTvCapData(BnHwBase* _hidl_this, const Parcel& _hidl_data,
                                                       Parcel* _hidl_reply, TransactCallback _hidl_cb) {
    if (!_hidl_data.enforceInterface(IZepScreenControl::descriptor)) return BAD_TYPE;
    RectForm::Held rect = nullptr;
    PixelForm::Held pixel = nullptr;
    status_t _hidl_err = readRegion(_hidl_data, &rect, &pixel);
    if (_hidl_err != OK) return _hidl_err;

    TraceSection _hidl_section(kInterfaceName, "getSambaTvCapData", "server");
    ReplyOnce _hidl_once(kLogTag, "getSambaTvCapData", _hidl_reply, _hidl_cb, _hidl_section);
    Return<void> _hidl_ret = implOf(_hidl_this)->getSambaTvCapData(
            *rect, *pixel,
            [&](int32_t status, const hidl_vec<uint32_t>& info, const hidl_handle& frame,
                const hidl_vec<uint32_t>& rowSums) {
                _hidl_once.send([&] {
                    // Both word vectors have the same wire form, so exchanging info and rowSums on
                    // one side alone would still parse and hand the caller swapped data.
                    status_t err = Int32Form::write(_hidl_reply, status);
                    if (err == OK) err = WordsForm::write(_hidl_reply, info);
                    if (err == OK) err = HandleForm::write(_hidl_reply, frame);
                    if (err == OK) err = WordsForm::write(_hidl_reply, rowSums);
                    return err;
                });
            });
    return _hidl_once.finish(_hidl_ret);
}

}  // namespace V1_0
}  // namespace screencontrol
}  // namespace display
}  // namespace zep
}  // namespace vendor
