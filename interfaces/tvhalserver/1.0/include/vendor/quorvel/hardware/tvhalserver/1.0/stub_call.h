// The receiving side of every operation, once per result kind: check the interface token, read
// the arguments in order (the first read error goes back to the transport and the implementation
// is not called), call the implementation, and write Status OK and the results into the reply.
// A callback-style implementation must call its result callback exactly once before it returns.
#pragma once

#include <hidl/HidlTransportSupport.h>
#include <hidl_package/stub_reply.h>

#include <vendor/quorvel/hardware/tvhalserver/1.0/family.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/trace.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {
namespace stub {

using ::android::OK;
using ::android::hardware::Status;
using TransactCallback = ::android::hardware::IBinder::TransactCallback;

template <class Tag>
void requireOk(const ::android::hardware::details::return_status& ret, const char* name) {
    ::hidl_package::requireOk(Family<Tag>::kLogTag, name, ret);
}

template <class Tag, uint32_t Code, class Args = typename OpDesc<Tag, Code>::Args,
          class Results = typename OpDesc<Tag, Code>::Results>
struct Serve;

template <class Tag, uint32_t Code, class... A, class... R>
struct Serve<Tag, Code, List<A...>, List<R...>> {
    using Op = OpDesc<Tag, Code>;
    using Interface = typename Family<Tag>::Interface;

    // `invoke(args...)` calls the implementation; for callback-style operations the result
    // callback comes last.
    template <class Invoke>
    static status_t serve(const Parcel& data, Parcel* reply, const TransactCallback& sendReply,
                          Invoke&& invoke) {
        if (!data.enforceInterface(Interface::descriptor)) return ::android::BAD_TYPE;
        typename Values<List<A...>>::Held args;
        status_t err = Values<List<A...>>::read(data, &args);
        if (err != OK) return err;

        if constexpr (Op::kKind == ResultKind::Callback) {
            return serveWithResults(reply, sendReply, invoke, args);
        } else if constexpr (Op::kKind == ResultKind::Int32 || Op::kKind == ResultKind::Bool) {
            TraceSection trace(Family<Tag>::kName, Op::kName, "server");
            auto ret = Values<List<A...>>::apply(invoke, args);
            requireOk<Tag>(ret, Op::kName);
            using ValueAtom = std::conditional_t<Op::kKind == ResultKind::Int32, I32, Bool>;
            err = ::android::hardware::writeToParcel(Status::ok(), reply);
            if (err == OK) err = Wire<ValueAtom>::write(reply, ret);
            trace.end();
            if (err == OK) sendReply(*reply);
            return err;
        } else {
            // No results: the transport sends the reply (and drops it for a oneway call).
            TraceSection trace(Family<Tag>::kName, Op::kName, "server");
            auto ret = Values<List<A...>>::apply(invoke, args);
            trace.end();
            requireOk<Tag>(ret, Op::kName);
            ::android::hardware::writeToParcel(Status::ok(), reply);
            return OK;
        }
    }

private:
    template <class Invoke>
    static status_t serveWithResults(Parcel* reply, const TransactCallback& sendReply,
                                     Invoke& invoke, const typename Values<List<A...>>::Held& args) {
        TraceSection trace(Family<Tag>::kName, Op::kName, "server");
        ::hidl_package::ReplyOnce once(Family<Tag>::kLogTag, Op::kName, reply, sendReply, trace);
        auto resultCallback = [&](ParamOf<R>... results) {
            once.send([&] { return Values<List<R...>>::write(reply, results...); });
        };
        auto ret = Values<List<A...>>::apply(
                [&](auto&&... values) { return invoke(values..., resultCallback); }, args);
        return once.finish(ret);
    }
};

}  // namespace stub
}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
