// The two callback interfaces: binder classes, proxies and the local transact hooks.
#include <aidl/com/zep/tv/display/ITvDisplayCB.h>
#include <aidl/com/zep/tv/pq/ITvPqCallback.h>

namespace aidl::com::zep::tv::display {

// Gives each of the two callback interfaces its binder class, its proxy and its parcel functions.
// An incoming transaction reaches onTransact, which accepts a single code and dispatches it to the
// local object; an outgoing one goes from the proxy's method through transact. The halves live in
// separate namespaces, so both can use the names onTransact and kClass.
const char* ITvDisplayCB::descriptor = "com.zep.tv.display.ITvDisplayCB";

namespace {
binder_status_t onTransact(AIBinder* binder, transaction_code_t code, const AParcel* in,
                           AParcel* out) {
    std::shared_ptr<ITvDisplayCB> self = ::ztv::localObject<ITvDisplayCB>(binder);
    // The interface has one operation, so one comparison does the work of a switch. A method added
    // to it needs a branch here.
    if (self == nullptr || code != ITvDisplayCB::TRANSACTION_notify) {
        return STATUS_UNKNOWN_TRANSACTION;
    }
    return ::ztv::dispatch(self.get(), &ITvDisplayCB::notify, in, out);
}
// Ties the descriptor to the hook, so onTransact has to be defined above this line.
AIBinder_Class* const kClass = ::ztv::defineClass<ITvDisplayCB>(ITvDisplayCB::descriptor, onTransact);
}  // namespace

const AIBinder_Class* ITvDisplayCB::binderClass() { return kClass; }

// Names BpTvDisplayCB as the proxy type to use for this interface.
std::shared_ptr<ITvDisplayCB> ITvDisplayCB::fromBinder(const ::ndk::SpAIBinder& binder) {
    return ::ztv::fromBinder<ITvDisplayCB, BpTvDisplayCB>(binder, kClass);
}

// Lets a callback travel as an argument of another interface; null handling is that of the shared
// readValue.
binder_status_t ITvDisplayCB::readFromParcel(const AParcel* parcel,
                                             std::shared_ptr<ITvDisplayCB>* out) {
    return ::ztv::readValue(parcel, out);
}

binder_status_t ITvDisplayCB::writeToParcel(AParcel* parcel,
                                            const std::shared_ptr<ITvDisplayCB>& in) {
    return ::ztv::writeValue(parcel, in);
}

BpTvDisplayCB::BpTvDisplayCB(const ::ndk::SpAIBinder& binder) : BpCInterface(binder) {}

::ndk::ScopedAStatus BpTvDisplayCB::notify(ZTV_PARAMS((Bool, Int, Int, Int, Int, Str))) {
    // The signature list must equal the one in the parameter list above, since one names the
    // parameters and the other passes them on.
    return ::ztv::transact(asBinder(), TRANSACTION_notify, _aidl_return ZTV_ARGS((Bool, Int, Int, Int, Int, Str)));
}

}  // namespace aidl::com::zep::tv::display

namespace aidl::com::zep::tv::pq {

// Both processes must use the same text, because binder compares it when a class is associated
// with a remote object.
const char* ITvPqCallback::descriptor = "com.zep.tv.pq.ITvPqCallback";

namespace {
binder_status_t onTransact(AIBinder* binder, transaction_code_t code, const AParcel* in,
                           AParcel* out) {
    std::shared_ptr<ITvPqCallback> self = ::ztv::localObject<ITvPqCallback>(binder);
    // A missing local object and a foreign code get the same answer, and neither reads the parcel.
    if (self == nullptr || code != ITvPqCallback::TRANSACTION_onEvent) {
        return STATUS_UNKNOWN_TRANSACTION;
    }
    return ::ztv::dispatch(self.get(), &ITvPqCallback::onEvent, in, out);
}
// A second class object, distinct from the one for ITvDisplayCB, so the two kinds of callback
// cannot be taken for each other.
AIBinder_Class* const kClass = ::ztv::defineClass<ITvPqCallback>(ITvPqCallback::descriptor, onTransact);
}  // namespace

const AIBinder_Class* ITvPqCallback::binderClass() { return kClass; }

std::shared_ptr<ITvPqCallback> ITvPqCallback::fromBinder(const ::ndk::SpAIBinder& binder) {
    return ::ztv::fromBinder<ITvPqCallback, BpTvPqCallback>(binder, kClass);
}

// The static pair readFromParcel and writeToParcel must stay symmetric, as one side reads what the
// other wrote.
binder_status_t ITvPqCallback::readFromParcel(const AParcel* parcel,
                                              std::shared_ptr<ITvPqCallback>* out) {
    return ::ztv::readValue(parcel, out);
}

binder_status_t ITvPqCallback::writeToParcel(AParcel* parcel,
                                             const std::shared_ptr<ITvPqCallback>& in) {
    return ::ztv::writeValue(parcel, in);
}

BpTvPqCallback::BpTvPqCallback(const ::ndk::SpAIBinder& binder) : BpCInterface(binder) {}

::ndk::ScopedAStatus BpTvPqCallback::onEvent(ZTV_PARAMS((Bool, Int, Int, TvPqCallbackParameter))) {
    return ::ztv::transact(asBinder(), TRANSACTION_onEvent, _aidl_return ZTV_ARGS((Bool, Int, Int, TvPqCallbackParameter)));
}

}  // namespace aidl::com::zep::tv::pq
