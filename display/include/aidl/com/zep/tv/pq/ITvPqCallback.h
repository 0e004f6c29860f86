// ITvPqCallback: the picture-quality, DDC and constant-option callback a client registers with
// the display service.
#pragma once

#include <aidl/com/zep/tv/display/operation_macros.h>
#include <aidl/com/zep/tv/pq/TvPqCallbackParameter.h>
#include <ztv/kinds.h>
#include <ztv/wire.h>

namespace aidl::com::zep::tv::pq {

using namespace ::ztv::kinds;

// Splits one callback, onEvent, between a proxy built around a binder and a local base that an
// implementer derives from. The local base gets its binder from the shared LocalInterface, which
// asks binderClass() for the class to create it with.
class ITvPqCallback : public ::ndk::ICInterface {
public:
    static const char* descriptor;
    static const AIBinder_Class* binderClass();
    static std::shared_ptr<ITvPqCallback> fromBinder(const ::ndk::SpAIBinder& binder);
    static binder_status_t readFromParcel(const AParcel* parcel, std::shared_ptr<ITvPqCallback>* out);
    static binder_status_t writeToParcel(AParcel* parcel, const std::shared_ptr<ITvPqCallback>& in);

    // Both ends must agree on this code, so a further method takes a new number after it.
    enum : transaction_code_t { TRANSACTION_onEvent = FIRST_CALL_TRANSACTION };

    // windowID, eventType, param -> handled
    virtual ::ndk::ScopedAStatus onEvent(ZTV_PARAMS((Bool, Int, Int, TvPqCallbackParameter))) = 0;
};

class BpTvPqCallback : public ::ndk::BpCInterface<ITvPqCallback> {
public:
    explicit BpTvPqCallback(const ::ndk::SpAIBinder& binder);
    ::ndk::ScopedAStatus onEvent(ZTV_PARAMS((Bool, Int, Int, TvPqCallbackParameter))) override;
};

// onEvent is still pure virtual here. Create implementations with SharedRefBase::make, because
// making the binder takes a shared reference to the object through ref().
class BnTvPqCallback : public ::ztv::LocalInterface<ITvPqCallback> {};

}  // namespace aidl::com::zep::tv::pq
