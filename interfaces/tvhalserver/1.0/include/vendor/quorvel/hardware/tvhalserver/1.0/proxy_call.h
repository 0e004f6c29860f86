// The sending side of every operation, once per result kind: build the request (interface token,
// then the arguments in order), transact, and read the reply. Failures of writing, of the
// transaction and, for value and void calls, of reading become a transaction-failed Status; a
// callback-style call reports only the transaction's failure or the reply's Status, and calls the
// result callback once, and only when every result could be read.
#pragma once

#include <hidl/HidlTransportSupport.h>
#include <hwbinder/IPCThreadState.h>
#include <hwbinder/ProcessState.h>
#include <hidl_package/proxy_call.h>

#include <vendor/quorvel/hardware/tvhalserver/1.0/family.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/trace.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {
namespace proxy {

using ::android::OK;
using ::android::hardware::IBinder;
using ::android::hardware::IInterface;
using ::android::hardware::Status;

inline Status failed(status_t err) {
    Status status;
    status.setFromStatusT(err);
    return status;
}

template <class Atom>
struct ValueOf;
template <>
struct ValueOf<I32> {
    using type = int32_t;
};
template <>
struct ValueOf<Bool> {
    using type = bool;
};

template <class Tag, uint32_t Code, class Args = typename OpDesc<Tag, Code>::Args,
          class Results = typename OpDesc<Tag, Code>::Results>
struct Call;

template <class Tag, uint32_t Code, class... A, class... R>
struct Call<Tag, Code, List<A...>, List<R...>> {
    using Op = OpDesc<Tag, Code>;
    using Interface = typename Family<Tag>::Interface;
    using Return = typename ReturnOf<Op::kKind>::type;

    // Void, oneway, int32 and bool operations.
    static Return call(IInterface* self, ParamOf<A>... args) {
        TraceSection trace(Family<Tag>::kName, Op::kName, "client");
        Parcel data;
        Parcel reply;
        status_t err = request(&data, args...);
        if (err == OK) err = transact(self, data, &reply, nullptr);
        if (err != OK) return failed(err);
        if constexpr (Op::kKind == ResultKind::Oneway) {
            return Return();
        } else {
            Status status;
            err = ::android::hardware::readFromParcel(status, reply);
            if (err != OK) return failed(err);
            if (!status.isOk()) return status;
            if constexpr (Op::kKind == ResultKind::Void) {
                return Return();
            } else {
                using ValueAtom = std::conditional_t<Op::kKind == ResultKind::Int32, I32, Bool>;
                typename Wire<ValueAtom>::Held value{};
                err = Wire<ValueAtom>::read(reply, &value);
                if (err != OK) return failed(err);
                return Return(static_cast<typename ValueOf<ValueAtom>::type>(value));
            }
        }
    }

    // Callback-style operations.
    template <class ResultCallback>
    static ::android::hardware::Return<void> callWithResults(IInterface* self,
                                                             const ResultCallback& resultCallback,
                                                             ParamOf<A>... args) {
        static_assert(Op::kKind == ResultKind::Callback, "only callback-style operations");
        TraceSection trace(Family<Tag>::kName, Op::kName, "client");
        Parcel data;
        status_t err = request(&data, args...);
        if (err != OK) return failed(err);
        // The package keeps the generator's rule: unreadable results leave the Return OK.
        return ::hidl_package::transactWithResults(
                self, Code, data,
                [&](const Parcel& received) {
                    typename Values<List<R...>>::Held results;
                    const status_t readErr = Values<List<R...>>::read(received, &results);
                    if (readErr == OK) Values<List<R...>>::apply(resultCallback, results);
                    return readErr;
                },
                ::hidl_package::UnreadableReply::KeepOk);
    }

private:
    static status_t request(Parcel* data, ParamOf<A>... args) {
        status_t err = data->writeInterfaceToken(Interface::descriptor);
        if (err == OK) err = Values<List<A...>>::write(data, args...);
        // Calls on an interface this process sends arrive on its binder threads.
        if (err == OK && HasInterface<List<A...>>::value) {
            ::android::hardware::ProcessState::self()->startThreadPool();
        }
        return err;
    }

    static status_t transact(IInterface* self, const Parcel& data, Parcel* reply,
                             IBinder::TransactCallback readReply) {
        const uint32_t flags = Op::kKind == ResultKind::Oneway ? IBinder::FLAG_ONEWAY : 0;
        sp<IBinder> binder = IInterface::asBinder(self);
        return binder->transact(Code, data, reply, flags, std::move(readReply));
    }
};

}  // namespace proxy
}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
