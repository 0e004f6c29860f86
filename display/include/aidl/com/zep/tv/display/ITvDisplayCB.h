// ITvDisplayCB: the display-event callback a client registers with the display service.
#pragma once

#include <aidl/com/zep/tv/display/operation_macros.h>
#include <ztv/kinds.h>
#include <ztv/wire.h>

namespace aidl::com::zep::tv::display {

using namespace ::ztv::kinds;

// Carries display events from the service back to a client, the reverse of the usual call
// direction. The client derives from the Bn class and implements notify; a process holding only
// the remote binder calls through the Bp class, which has the same method. Both sides share the
// descriptor and the transaction code declared here, so these must agree between the two
// processes.
class ITvDisplayCB : public ::ndk::ICInterface {
public:
    static const char* descriptor;
    static const AIBinder_Class* binderClass();
    static std::shared_ptr<ITvDisplayCB> fromBinder(const ::ndk::SpAIBinder& binder);
    static binder_status_t readFromParcel(const AParcel* parcel, std::shared_ptr<ITvDisplayCB>* out);
    static binder_status_t writeToParcel(AParcel* parcel, const std::shared_ptr<ITvDisplayCB>& in);

    // FIRST_CALL_TRANSACTION is 1, so notify is code 1. A further method needs a new code after
    // it; changing this one would break peers already built.
    enum : transaction_code_t { TRANSACTION_notify = FIRST_CALL_TRANSACTION };

    // windowID, eventType, param1, param2, message -> handled
    virtual ::ndk::ScopedAStatus notify(ZTV_PARAMS((Bool, Int, Int, Int, Int, Str))) = 0;
};

// Proxy for a callback object that lives in another process; its notify has the same parameters as
// the interface, so callers need not know which side they hold.
class BpTvDisplayCB : public ::ndk::BpCInterface<ITvDisplayCB> {
public:
    explicit BpTvDisplayCB(const ::ndk::SpAIBinder& binder);
    ::ndk::ScopedAStatus notify(ZTV_PARAMS((Bool, Int, Int, Int, Int, Str))) override;
};

// Leaves notify pure virtual, so an implementer must supply it and set `handled` itself.
class BnTvDisplayCB : public ::ztv::LocalInterface<ITvDisplayCB> {};

}  // namespace aidl::com::zep::tv::display
