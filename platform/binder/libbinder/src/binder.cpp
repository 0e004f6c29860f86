// Local binders, proxies' base and interfaces.
#define LOG_TAG "Binder"

#include <binder/Binder.h>
#include <binder/BpBinder.h>
#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <log/log.h>
#include <tvhost/binder/standard_transactions.h>
#include <tvhost/ipc/process.h>

#include "binder_internal.h"

namespace android {

using tvhost::ipc::Object;

// Routes calls between binder objects and the transport. On the way out toObject turns a local
// binder into its node and a proxy into its remote; on the way in fromObject finds the binder
// again or gets a proxy for it. A call for a local binder goes from BinderNode::onTransact to
// BBinder::transact, which answers pings and hands other codes to the virtual onTransact. IBinder
// itself answers null or false, and the local and remote classes override what applies to them.
IBinder::IBinder() = default;
IBinder::~IBinder() = default;

sp<IInterface> IBinder::queryLocalInterface(const String16&) {
    return nullptr;
}

bool IBinder::checkSubclass(const void*) const {
    return false;
}

BBinder* IBinder::localBinder() {
    return nullptr;
}

BpBinder* IBinder::remoteBinder() {
    return nullptr;
}

// The node gets a plain pointer back to this binder; what keeps the binder alive for the transport
// is the strong reference taken by pin.
BBinder::BBinder() : mNode(std::make_unique<internal::BinderNode>(this)) {}
BBinder::~BBinder() = default;

const String16& BBinder::getInterfaceDescriptor() const {
    // Allocated once and never freed, so the returned reference holds even while statics are being
    // destroyed at exit.
    static const String16* empty = new String16();
    return *empty;
}

bool BBinder::isBinderAlive() const {
    return true;
}

status_t BBinder::pingBinder() {
    return NO_ERROR;
}

status_t BBinder::dump(int, const Vector<String16>&) {
    return NO_ERROR;
}

status_t BBinder::transact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    // A caller in this process has just written the data and left the position at its end; the
    // reads have to begin at the front.
    data.setDataPosition(0);
    // A local call keeps the object alive for its length, as a transport call does.
    sp<BBinder> self(this);
    // Pings are taken out here, so a subclass that overrides onTransact never sees one.
    status_t status = code == PING_TRANSACTION ? pingBinder() : onTransact(code, data, reply, flags);
    if (reply != nullptr) reply->setDataPosition(0);
    return status;
}

status_t BBinder::linkToDeath(const sp<DeathRecipient>&, void*, uint32_t) {
    return INVALID_OPERATION;
}

status_t BBinder::unlinkToDeath(const wp<DeathRecipient>&, void*, uint32_t, wp<DeathRecipient>*) {
    return INVALID_OPERATION;
}

BBinder* BBinder::localBinder() {
    return this;
}

// Handles the codes common to all binders. An override should pass on the codes it does not know,
// or descriptor queries and dumps go unanswered.
status_t BBinder::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t) {
    switch (code) {
        case INTERFACE_TRANSACTION:
            return reply != nullptr ? reply->writeString16(getInterfaceDescriptor()) : NO_ERROR;
        case DUMP_TRANSACTION: {
            tvhost::binder::DumpRequest request;
            status_t status = tvhost::binder::readDumpRequest(data.parcelData(), &request);
            if (status != OK) return status;
            Vector<String16> args;
            for (const auto& arg : request.args) args.add(String16(arg));
            return dump(request.fd, args);
        }
        case SHELL_COMMAND_TRANSACTION: {
            tvhost::binder::ShellCommandRequest request;
            status_t status = tvhost::binder::readShellCommandRequest(data.parcelData(), &request);
            if (status != OK) return status;
            // No command is run: the refusal goes to the caller's result receiver, while the
            // transaction itself counts as delivered.
            tvhost::binder::sendShellResult(*request.resultReceiver, INVALID_OPERATION);
            return NO_ERROR;
        }
        case SYSPROPS_TRANSACTION:
            return NO_ERROR;
        default:
            return UNKNOWN_TRANSACTION;
    }
}

BpRefBase::BpRefBase(const sp<IBinder>& o) : mRemote(o) {}
BpRefBase::~BpRefBase() = default;

IInterface::IInterface() = default;
IInterface::~IInterface() = default;

sp<IBinder> IInterface::asBinder(const IInterface* iface) {
    return iface == nullptr ? nullptr : const_cast<IInterface*>(iface)->onAsBinder();
}

sp<IBinder> IInterface::asBinder(const sp<IInterface>& iface) {
    return iface == nullptr ? nullptr : iface->onAsBinder();
}

namespace internal {

int32_t BinderNode::onTransact(uint32_t code, tvhost::ipc::Message& data,
                               tvhost::ipc::Message* reply, uint32_t flags) {
    Parcel in;
    in.parcelData().adopt(std::move(data));
    Parcel out;
    status_t status = mOwner->transact(code, in, reply != nullptr ? &out : nullptr, flags);
    // Only a successful call fills the reply; whatever a failed one had written is dropped with
    // the local parcel.
    if (status == OK && reply != nullptr) *reply = out.parcelData().release();
    return status;
}

Object toObject(const sp<IBinder>& binder) {
    if (binder == nullptr) return Object::null(0);
    // The two virtual calls tell the kinds apart. A binder that is neither local nor a proxy is
    // sent as null.
    if (BBinder* local = binder->localBinder()) return Object::ofLocal(0, local->node());
    if (BpBinder* proxy = binder->remoteBinder()) return Object::ofRemote(0, proxy->remote());
    return Object::null(0);
}

sp<IBinder> fromObject(const Object& object) {
    switch (object.kind) {
        case Object::Kind::Local:
            // A binder of this library that comes back to its own process is the original object
            // again, not a proxy.
            if (auto* node = dynamic_cast<BinderNode*>(object.local.get())) return node->owner();
            // A node of another front end in this process: reached through the marshalling path.
            return BpBinder::create(tvhost::ipc::Process::self().loopback(object.local.get()));
        case Object::Kind::Remote:
            return BpBinder::create(object.remote);
        default:
            return nullptr;
    }
}

}  // namespace internal
}  // namespace android
