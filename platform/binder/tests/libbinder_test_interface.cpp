// Proxy and stub of the libbinder test interfaces.
#include "libbinder_test_interface.h"

namespace bindertest {

using android::IBinder;
using android::Parcel;
using android::sp;
using android::status_t;

// Turns calls on IEcho and IEchoCallback into parcels and back. For IEcho, a BpEcho method hands
// its writer and reader to transactEcho, and BnEcho::onTransact in the receiving process unpacks
// the arguments, calls the virtual method and replies with a Status followed by the results if it
// is OK. The callback interface is leaner: timesTen replies with a bare integer and notify is
// oneway with no reply. Nothing in a parcel describes its layout, so the order of writes on one
// side and reads on the other has to be changed together.
IMPLEMENT_META_INTERFACE(EchoCallback, "tvhost.test.IEchoCallback")
IMPLEMENT_META_INTERFACE(Echo, "tvhost.test.IEcho")

namespace {

// One proxy call: token, arguments, transact, status, results.
template <typename Write, typename Read>
Status transactEcho(IBinder* remote, uint32_t code, Write write, Read read) {
    Parcel data;
    Parcel reply;
    // The token comes first because the stub checks it before it reads an argument. The following
    // steps run just as long as the status stays OK, so a failed write is never sent.
    status_t status = data.writeInterfaceToken(IEcho::descriptor);
    if (status == android::OK) status = write(data);
    if (status == android::OK) status = remote->transact(code, data, &reply);
    // Nothing usable came back, so the transport error is wrapped in a Status. Callers thus have
    // one type to check, and transactionError() tells this case from an error of the service.
    if (status != android::OK) return Status::fromStatusT(status);
    Status result;
    status = result.readFromParcel(reply);
    if (status != android::OK) return Status::fromStatusT(status);
    // The stub writes results only after an OK status. Reading on after an error would find no
    // data and hide the service's error behind a read failure.
    if (!result.isOk()) return result;
    status = read(reply);
    return status == android::OK ? result : Status::fromStatusT(status);
}

// Reader for calls whose reply ends with the status; transactEcho calls its reader after an OK
// status in any case.
status_t none(const Parcel&) {
    return android::OK;
}

}  // namespace

// The interface returns a plain integer with no Status beside it, so a failed transaction is
// reported as -1.
int32_t BpEchoCallback::timesTen(int32_t value) {
    Parcel data;
    Parcel reply;
    data.writeInterfaceToken(IEchoCallback::descriptor);
    data.writeInt32(value);
    if (remote()->transact(TIMES_TEN, data, &reply) != android::OK) return -1;
    return reply.readInt32();
}

// FLAG_ONEWAY with no reply parcel: the call does not wait for the peer to run notify, and the
// caller learns nothing about its outcome.
void BpEchoCallback::notify(const std::string& text) {
    Parcel data;
    data.writeInterfaceToken(IEchoCallback::descriptor);
    data.writeUtf8AsUtf16(text);
    remote()->transact(NOTIFY, data, nullptr, IBinder::FLAG_ONEWAY);
}

status_t BnEchoCallback::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    switch (code) {
        case TIMES_TEN:
            // Checked in each case and not before the switch, because the codes BBinder handles
            // itself do not carry this interface's token.
            if (!data.enforceInterface(IEchoCallback::descriptor)) return android::BAD_TYPE;
            // No status header precedes the value. BpEchoCallback::timesTen reads the integer from
            // the very start of the reply, so adding one here would shift what it reads.
            return reply->writeInt32(timesTen(data.readInt32()));
        case NOTIFY: {
            if (!data.enforceInterface(IEchoCallback::descriptor)) return android::BAD_TYPE;
            std::string text;
            status_t status = data.readUtf8FromUtf16(&text);
            // Text that cannot be read is not delivered. The status goes to the transport, as a
            // oneway call has no reply to put it in.
            if (status == android::OK) notify(text);
            return status;
        }
        default:
            return BBinder::onTransact(code, data, reply, flags);
    }
}

// Sends text, then values, and reads them back in that order. If the text fails, the vector is not
// attempted and valuesOut keeps its content.
Status BpEcho::echo(const std::string& text, const std::vector<int32_t>& values,
                    std::string* textOut, std::vector<int32_t>* valuesOut) {
    return transactEcho(
            remote(), ECHO,
            [&](Parcel& data) {
                status_t status = data.writeUtf8AsUtf16(text);
                return status == android::OK ? data.writeInt32Vector(values) : status;
            },
            [&](const Parcel& reply) {
                status_t status = reply.readUtf8FromUtf16(textOut);
                return status == android::OK ? reply.readInt32Vector(valuesOut) : status;
            });
}

// The callback travels as a binder, so the service receives a reference through which it can call
// this process, possibly before this call has returned.
Status BpEcho::callBack(const sp<IEchoCallback>& callback, int32_t value, int32_t* result) {
    return transactEcho(
            remote(), CALL_BACK,
            [&](Parcel& data) {
                status_t status = data.writeStrongBinder(IInterface::asBinder(callback));
                return status == android::OK ? data.writeInt32(value) : status;
            },
            [&](const Parcel& reply) { return reply.readInt32(result); });
}

// The OK status means that the service accepted the request; the notification itself may come
// before or after this returns.
Status BpEcho::notifyLater(const sp<IEchoCallback>& callback, const std::string& text) {
    return transactEcho(
            remote(), NOTIFY_LATER,
            [&](Parcel& data) {
                status_t status = data.writeStrongBinder(IInterface::asBinder(callback));
                return status == android::OK ? data.writeUtf8AsUtf16(text) : status;
            },
            none);
}

Status BpEcho::fail(int32_t code) {
    return transactEcho(remote(), FAIL, [&](Parcel& data) { return data.writeInt32(code); }, none);
}

// Has no arguments, so the request consists of the token alone.
Status BpEcho::who(std::string* name) {
    return transactEcho(remote(), WHO, [](Parcel&) { return android::OK; },
                        [&](const Parcel& reply) { return reply.readUtf8FromUtf16(name); });
}

// Argument errors return a transport status at once, with nothing written to the reply. Errors of
// the service are written as a Status, and the transaction itself then counts as successful.
status_t BnEcho::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    // Leaves codes outside the interface to BBinder, before the token check they would fail. The
    // test relies on the codes being contiguous with ECHO first and WHO last, so a code added
    // after WHO would not get past it.
    if (code < ECHO || code > WHO) return BBinder::onTransact(code, data, reply, flags);
    if (!data.enforceInterface(IEcho::descriptor)) return android::BAD_TYPE;
    Status result;
    status_t status = android::OK;
    std::string text;
    std::vector<int32_t> values;
    int32_t number = 0;
    sp<IBinder> binder;
    switch (code) {
        case ECHO:
            status = data.readUtf8FromUtf16(&text);
            if (status == android::OK) status = data.readInt32Vector(&values);
            if (status != android::OK) return status;
            // The same variables serve as input and output, so an implementation of echo must cope
            // with textOut pointing at text and valuesOut at values.
            result = echo(text, values, &text, &values);
            status = result.writeToParcel(reply);
            if (status == android::OK && result.isOk()) status = reply->writeUtf8AsUtf16(text);
            // Results follow only an OK status, matching the point where transactEcho stops
            // reading.
            if (status == android::OK && result.isOk()) status = reply->writeInt32Vector(values);
            return status;
        case CALL_BACK:
            status = data.readStrongBinder(&binder);
            if (status == android::OK) status = data.readInt32(&number);
            if (status != android::OK) return status;
            // number is passed by value as the argument and by address for the result, so reusing
            // it is harmless.
            result = callBack(android::interface_cast<IEchoCallback>(binder), number, &number);
            status = result.writeToParcel(reply);
            return status == android::OK && result.isOk() ? reply->writeInt32(number) : status;
        case NOTIFY_LATER:
            status = data.readStrongBinder(&binder);
            if (status == android::OK) status = data.readUtf8FromUtf16(&text);
            if (status != android::OK) return status;
            // There is no result to add, so the status of writing the header is the status of the
            // transaction.
            return notifyLater(android::interface_cast<IEchoCallback>(binder), text).writeToParcel(reply);
        case FAIL:
            status = data.readInt32(&number);
            return status == android::OK ? fail(number).writeToParcel(reply) : status;
        // The range check at the top leaves WHO as the one remaining code.
        default:
            result = who(&text);
            status = result.writeToParcel(reply);
            return status == android::OK && result.isOk() ? reply->writeUtf8AsUtf16(text) : status;
    }
}

}  // namespace bindertest
