// Object constructors and the node pin of the transport's messages.
#include <tvhost/ipc/message.h>
#include <tvhost/ipc/node.h>

namespace tvhost::ipc {

// Pins the node for as long as this reference holds it; a null node makes an empty reference, with
// nothing to unpin.
NodeRef::NodeRef(Node* node) : mNode(node) {
    if (mNode != nullptr) mNode->pin();
}

NodeRef::~NodeRef() {
    if (mNode != nullptr) mNode->unpin();
}

Object Object::null(uint32_t offset) {
    Object o;
    o.offset = offset;
    return o;
}

Object Object::ofLocal(uint32_t offset, Node* node) {
    // A null node is written as a null object, so callers need not check first.
    if (node == nullptr) return null(offset);
    Object o;
    o.offset = offset;
    o.kind = Kind::Local;
    o.local = NodeRef(node);
    return o;
}

Object Object::ofRemote(uint32_t offset, std::shared_ptr<Remote> remote) {
    if (remote == nullptr) return null(offset);
    Object o;
    o.offset = offset;
    o.kind = Kind::Remote;
    o.remote = std::move(remote);
    return o;
}

// Takes over the descriptor, which the object then owns.
Object Object::ofFd(uint32_t offset, UniqueFd fd) {
    Object o;
    o.offset = offset;
    o.kind = Kind::Fd;
    o.fd = std::move(fd);
    return o;
}

}  // namespace tvhost::ipc
