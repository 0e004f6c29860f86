// Marshalling of messages into frames and back: how binder objects and descriptors travel
// relative to the two ends of a connection. Loopback uses the same path with both ends here.
#include "process_impl.h"

#include <cstring>
#include <random>

#include <fcntl.h>

namespace tvhost::ipc {

namespace {

void putEntry(wire::Frame* frame, const wire::TableEntry& entry, const std::string& name) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&entry);
    frame->table.insert(frame->table.end(), bytes, bytes + sizeof entry);
    frame->table.insert(frame->table.end(), name.begin(), name.end());
}

}  // namespace

uint64_t ProcessImpl::nextTransitToken() {
    static std::atomic<uint64_t> next{[] {
        std::random_device random;
        return (uint64_t{random()} << 32) ^ random();
    }()};
    return next.fetch_add(1);
}

int32_t ProcessImpl::encode(const Message& message, const std::string& dest, wire::Frame* frame) {
    // Refuse before any reference is counted for the destination.
    if (message.data.size() + message.objects.size() * sizeof(wire::TableEntry) >
        kMaxTransactionSize) {
        return kFailedTransaction;
    }
    frame->data = message.data;
    frame->table.clear();
    frame->outFds.clear();
    frame->header.objectCount = static_cast<uint32_t>(message.objects.size());
    for (const Object& object : message.objects) {
        if (object.offset > message.data.size()) return kBadValue;
        wire::TableEntry entry{object.offset, static_cast<uint8_t>(wire::WireKind::Null), 0, 0, 0, 0};
        std::string name;
        Node* local = object.local.get();
        if (object.kind == Object::Kind::Remote) {
            if (auto* loop = dynamic_cast<LoopbackRemote*>(object.remote.get())) local = loop->node();
        }
        if (object.kind == Object::Kind::Fd) {
            if (!object.fd.ok()) return kBadValue;
            entry.kind = static_cast<uint8_t>(wire::WireKind::Fd);
            frame->outFds.push_back(object.fd.get());
        } else if (local != nullptr) {
            entry.kind = static_cast<uint8_t>(wire::WireKind::SenderNode);
            entry.node = local == mContext ? 0 : mExports.exportFor(local, dest);
        } else if (object.kind == Object::Kind::Remote) {
            auto* remote = static_cast<RemoteNode*>(object.remote.get());
            entry.node = remote->id();
            if (remote->endpoint() == dest) {
                // Our own release may overtake this message; a reference for the message,
                // counted ahead of that release on the same control stream, keeps the node
                // in the owner's table until the owner has read it.
                entry.kind = static_cast<uint8_t>(wire::WireKind::ReceiverNode);
                entry.token = nextTransitToken();
                sendControl(remote->peer(), wire::FrameType::Acquire, remote->id(), 1, mEndpoint,
                            entry.token);
            } else {
                // The owner counts the receiver's reference before the receiver can drop it.
                entry.kind = static_cast<uint8_t>(wire::WireKind::ThirdNode);
                name = remote->endpoint();
                entry.nameLength = static_cast<uint8_t>(name.size());
                sendControl(remote->peer(), wire::FrameType::Acquire, remote->id(), 1, dest);
            }
        }
        putEntry(frame, entry, name);
    }
    if (frame->data.size() + frame->table.size() > kMaxTransactionSize ||
        frame->outFds.size() > kMaxTransactionFds) {
        return kFailedTransaction;
    }
    return kOk;
}

int32_t ProcessImpl::decode(wire::Frame& frame, const std::string& sender, Message* message) {
    message->clear();
    message->data = std::move(frame.data);
    size_t position = 0;
    size_t nextFd = 0;
    const std::string& self = mEndpoint;
    for (uint32_t i = 0; i < frame.header.objectCount; ++i) {
        wire::TableEntry entry;
        if (frame.table.size() - position < sizeof entry) return kBadValue;
        memcpy(&entry, frame.table.data() + position, sizeof entry);
        position += sizeof entry;
        if (frame.table.size() - position < entry.nameLength) return kBadValue;
        std::string name(reinterpret_cast<const char*>(frame.table.data() + position),
                         entry.nameLength);
        position += entry.nameLength;
        if (entry.offset > message->data.size()) return kBadValue;

        // A node of this process: the owner's own id space, or node 0 of a well-known endpoint.
        auto localNode = [&](uint64_t id) -> NodeRef {
            if (id == 0) return NodeRef(mContext);
            return mExports.lookup(id);
        };
        Object object = Object::null(entry.offset);
        switch (static_cast<wire::WireKind>(entry.kind)) {
            case wire::WireKind::Null:
                break;
            case wire::WireKind::Fd:
                if (nextFd >= frame.fds.size()) return kBadValue;
                object = Object::ofFd(entry.offset, std::move(frame.fds[nextFd++]));
                break;
            case wire::WireKind::SenderNode:
            case wire::WireKind::ThirdNode: {
                const std::string& owner =
                        entry.kind == static_cast<uint8_t>(wire::WireKind::SenderNode) ? sender : name;
                if (!wire::validEndpointName(owner)) return kBadValue;
                if (owner == self) {
                    // Loopback: the reference counted for this process goes back at once.
                    NodeRef node = localNode(entry.node);
                    if (!node) return kBadValue;
                    if (entry.node != 0) mExports.release(entry.node, self, 1);
                    object.kind = Object::Kind::Local;
                    object.local = std::move(node);
                } else {
                    object = Object::ofRemote(entry.offset, remoteFor(owner, entry.node, true));
                }
                break;
            }
            case wire::WireKind::ReceiverNode: {
                NodeRef node = localNode(entry.node);
                if (!node) return kBadValue;
                if (entry.node != 0) mExports.transitArrived(entry.node, sender, entry.token);
                object.kind = Object::Kind::Local;
                object.local = std::move(node);
                break;
            }
            default:
                return kBadValue;
        }
        message->objects.push_back(std::move(object));
    }
    if (position != frame.table.size() || nextFd != frame.fds.size()) return kBadValue;
    return kOk;
}

int32_t LoopbackRemote::transact(uint32_t code, Message& data, Message* reply, uint32_t flags) {
    // Descriptors are duplicated on the way, as the kernel does across processes.
    auto pass = [this](const Message& in, Message* out) {
        wire::Frame frame;
        int32_t status = mProcess.encode(in, mProcess.endpoint(), &frame);
        if (status != kOk) return status;
        for (int fd : frame.outFds) frame.fds.emplace_back(fcntl(fd, F_DUPFD_CLOEXEC, 0));
        return mProcess.decode(frame, mProcess.endpoint(), out);
    };
    Message in;
    int32_t status = pass(data, &in);
    if (status != kOk) return status;
    CallingIdentity caller = setCallingIdentity({getpid(), getuid()});
    Message out;
    const bool oneway = (flags & kFlagOneway) != 0;
    status = mNode.get()->onTransact(code, in, oneway ? nullptr : &out, flags);
    setCallingIdentity(caller);
    if (oneway || status != kOk) {
        if (reply != nullptr) reply->clear();
        return oneway ? kOk : status;
    }
    if (reply == nullptr) return kOk;
    return pass(out, reply);
}

}  // namespace tvhost::ipc
