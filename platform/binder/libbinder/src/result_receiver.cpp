// The shell command's result receiver.
#include <binder/IResultReceiver.h>
#include <binder/Parcel.h>

namespace android {

// Carries one int32 result code to a receiver as a one-way transaction. The proxy writes the
// interface token and then the code, and the local side must read them in that order before it
// calls send().
IMPLEMENT_META_INTERFACE(ResultReceiver, u"com.android.internal.os.IResultReceiver")

status_t BnResultReceiver::onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                      uint32_t flags) {
    if (code != OP_SEND) return BBinder::onTransact(code, data, reply, flags);
    if (!data.enforceInterface(IResultReceiver::descriptor)) return BAD_TYPE;
    int32_t result = 0;
    status_t status = data.readInt32(&result);
    // An unreadable code is not delivered as 0; the read error is returned instead.
    if (status == OK) send(result);
    return status;
}

void BpResultReceiver::send(int32_t resultCode) {
    Parcel data;
    data.writeInterfaceToken(IResultReceiver::getInterfaceDescriptor());
    data.writeInt32(resultCode);
    remote()->transact(OP_SEND, data, nullptr, IBinder::FLAG_ONEWAY);
}

}  // namespace android
