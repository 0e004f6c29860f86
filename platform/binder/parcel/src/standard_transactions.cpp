// Reading the dump and shell-command requests.
#include <tvhost/binder/standard_transactions.h>

#include <tvhost/binder/codes.h>
#include <tvhost/ipc/node.h>
#include <tvhost/ipc/remote.h>
#include <tvhost/ipc/status.h>

namespace tvhost::binder {

using namespace tvhost::ipc;

namespace {

// Reads the dump and shell command requests in wire order, descriptors first, then the arguments,
// then the shell command's two binders, stopping at the first failure. What it hands out as
// descriptors and object pointers is borrowed from the parcel, which must outlive the request. The
// result goes back separately, as a oneway call on the receiver.
int32_t readFd(ParcelData& data, int* fd) {
    const Object* object = nullptr;
    int32_t status = data.readObject(true, &object);
    if (status == kOk) *fd = object->fd.get();
    return status;
}

// A count of -1 passes checkCount and gives no arguments; a null argument is an error, as no
// isNull is passed.
int32_t readArgs(ParcelData& data, std::vector<std::u16string>* args) {
    int32_t count = 0;
    int32_t status = data.readInt32(&count);
    if (status == kOk) status = data.checkCount(count, sizeof(int32_t));
    for (int32_t i = 0; status == kOk && i < count; ++i) {
        std::u16string arg;
        status = data.readUtf16(&arg);
        args->push_back(std::move(arg));
    }
    return status;
}

}  // namespace

int32_t readDumpRequest(ParcelData& data, DumpRequest* out) {
    int32_t status = readFd(data, &out->fd);
    return status == kOk ? readArgs(data, &out->args) : status;
}

int32_t readShellCommandRequest(ParcelData& data, ShellCommandRequest* out) {
    int32_t status = readFd(data, &out->in);
    if (status == kOk) status = readFd(data, &out->out);
    if (status == kOk) status = readFd(data, &out->err);
    if (status == kOk) status = readArgs(data, &out->args);
    // A Null binder has a table entry too, so on success both pointers are set and the kind tells
    // whether one was given.
    if (status == kOk) status = data.readObject(false, &out->shellCallback);
    if (status == kOk) status = data.readObject(false, &out->resultReceiver);
    return status;
}

void sendShellResult(const Object& resultReceiver, int32_t result) {
    ParcelData data;
    data.writeInterfaceToken(kResultReceiverDescriptor);
    data.writeInt32(result);
    Message message = data.release();
    // A Null receiver matches neither branch. A local one is called directly on this thread; both
    // get a null reply because the call is oneway.
    if (resultReceiver.kind == Object::Kind::Remote) {
        resultReceiver.remote->transact(kResultReceiverSend, message, nullptr, kFlagOneway);
    } else if (resultReceiver.kind == Object::Kind::Local) {
        resultReceiver.local.get()->onTransact(kResultReceiverSend, message, nullptr, kFlagOneway);
    }
}

}  // namespace tvhost::binder
