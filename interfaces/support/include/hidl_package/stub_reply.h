// The reply of a stub whose operation answers through a result callback (_hidl_cb): the callback
// may run once; it writes Status OK and the results, ends the server section and, when every
// result was written, hands the reply to the transport. Once the implementation has returned,
// finish() ends the process when the callback never ran.
#pragma once

#include <string>
#include <utility>

#include <hidl/HidlBinderSupport.h>
#include <hwbinder/IBinder.h>
#include <hwbinder/Parcel.h>

#include <hidl_package/contract.h>
#include <hidl_package/trace.h>

namespace hidl_package {

class ReplyOnce {
public:
    ReplyOnce(const char* tag, const char* method, ::android::hardware::Parcel* reply,
              const ::android::hardware::IBinder::TransactCallback& sendReply, TraceSection& section)
        : mTag(tag), mMethod(method), mReply(reply), mSendReply(sendReply), mSection(section) {}

    // `writeResults()` writes the results in reply order, stopping at the first failure, and
    // returns that write's status.
    template <class WriteResults>
    void send(WriteResults&& writeResults) {
        if (mCalled) fatal(mTag, std::string(mMethod) + ": _hidl_cb called a second time, but must be called once.");
        mCalled = true;
        // The status of the status write is not kept; the results' writes decide.
        ::android::hardware::writeToParcel(::android::hardware::Status::ok(), mReply);
        mError = std::forward<WriteResults>(writeResults)();
        mSection.end();
        if (mError == ::android::OK) mSendReply(*mReply);
    }

    // After the implementation returned: OK when the reply went out, else the failed write.
    ::android::status_t finish(const ::android::hardware::details::return_status& ret) const {
        requireOk(mTag, mMethod, ret);
        if (!mCalled) fatal(mTag, std::string(mMethod) + ": _hidl_cb not called, but must be called once.");
        return mError;
    }

private:
    const char* mTag;
    const char* mMethod;
    ::android::hardware::Parcel* mReply;
    const ::android::hardware::IBinder::TransactCallback& mSendReply;
    TraceSection& mSection;
    bool mCalled = false;
    ::android::status_t mError = ::android::OK;
};

// The stub's dispatch of an operation's status: UNEXPECTED_NULL (a null where a value belongs)
// becomes a reply holding the null-pointer exception, answered with that write's status.
inline ::android::status_t nullAsException(::android::status_t err, ::android::hardware::Parcel* reply) {
    if (err != ::android::UNEXPECTED_NULL) return err;
    return ::android::hardware::writeToParcel(
            ::android::hardware::Status::fromExceptionCode(::android::hardware::Status::EX_NULL_POINTER),
            reply);
}

}  // namespace hidl_package
