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
    // What each object travels as; checked whole before any reference is counted, so a refused
    // frame leaves no count behind.
    auto localOf = [](const Object& object) -> Node* {
        if (object.kind == Object::Kind::Remote) {
            if (auto* loop = dynamic_cast<LoopbackRemote*>(object.remote.get())) return loop->node();
        }
        return object.local.get();
    };
    size_t tableSize = 0;
    size_t fds = 0;
    for (const Object& object : message.objects) {
        if (object.offset > message.data.size()) return kBadValue;
        if (object.kind == Object::Kind::Fd && !object.fd.ok()) return kBadValue;
        fds += object.kind == Object::Kind::Fd ? 1 : 0;
        tableSize += sizeof(wire::TableEntry);
        if (object.kind == Object::Kind::Remote && localOf(object) == nullptr &&
            object.remote->endpoint() != dest) {
            tableSize += object.remote->endpoint().size();
        }
    }
    if (message.data.size() + tableSize > kMaxTransactionSize || fds > kMaxTransactionFds) {
        return kFailedTransaction;
    }
    frame->data = message.data;
    frame->table.clear();
    frame->table.reserve(tableSize);
    frame->outFds.clear();
    frame->header.objectCount = static_cast<uint32_t>(message.objects.size());
    std::shared_ptr<Holder> holder;  // the destination, once a node of this process goes to it
    for (const Object& object : message.objects) {
        wire::TableEntry entry{object.offset, static_cast<uint8_t>(wire::WireKind::Null), 0, 0, 0, 0};
        std::string name;
        Node* local = localOf(object);
        if (object.kind == Object::Kind::Fd) {
            entry.kind = static_cast<uint8_t>(wire::WireKind::Fd);
            frame->outFds.push_back(object.fd.get());
        } else if (local != nullptr) {
            entry.kind = static_cast<uint8_t>(wire::WireKind::SenderNode);
            if (local != mContext) {
                if (holder == nullptr) {
                    holder = dest == mEndpoint ? mSelf : std::shared_ptr<Holder>(ensurePeer(dest));
                }
                entry.node = mExports.exportFor(local, *holder);
            }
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
                // The owner counts the receiver's reference before the receiver can drop it;
                // the receiver confirms it by the token, so that a message that never goes out
                // (this process dies first) does not keep the node for ever.
                entry.kind = static_cast<uint8_t>(wire::WireKind::ThirdNode);
                entry.token = nextTransitToken();
                name = remote->endpoint();
                entry.nameLength = static_cast<uint8_t>(name.size());
                sendControl(remote->peer(), wire::FrameType::Acquire, remote->id(), 1, dest,
                            entry.token);
            }
        }
        putEntry(frame, entry, name);
    }
    return kOk;
}

int32_t ProcessImpl::decode(wire::Frame& frame, const std::string& sender, pid_t senderPid,
                            Message* message) {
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
                // A node of the receiver travels as ReceiverNode; only loopback names itself.
                if (owner == self && sender != self) return kBadValue;
                if (owner == self) {
                    // Loopback: the reference counted for this process goes back at once.
                    NodeRef node = localNode(entry.node);
                    if (!node) return kBadValue;
                    if (entry.node != 0) mExports.release(entry.node, *mSelf, 1);
                    object.kind = Object::Kind::Local;
                    object.local = std::move(node);
                } else {
                    std::shared_ptr<RemoteNode> remote = remoteFor(owner, entry.node, true);
                    if (entry.token != 0) {
                        sendControl(remote->peer(), wire::FrameType::Confirm, entry.node, 1, "",
                                    entry.token);
                    }
                    object = Object::ofRemote(entry.offset, std::move(remote));
                }
                break;
            }
            case wire::WireKind::ReceiverNode: {
                NodeRef node = localNode(entry.node);
                if (!node) return kBadValue;
                if (entry.node != 0) {
                    std::shared_ptr<Holder> holder = holderOf(sender, senderPid);
                    if (holder != nullptr) mExports.transitArrived(entry.node, *holder, entry.token);
                }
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
        return mProcess.decode(frame, mProcess.endpoint(), getpid(), out);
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
