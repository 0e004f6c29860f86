// The unit the transport carries: an opaque byte payload that a front end lays out as it likes,
// plus a table of the objects in it (binder references and file descriptors), each tagged with the
// payload offset where the front end keeps its placeholder for it.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <unistd.h>

namespace tvhost::ipc {

class Node;
class Remote;

// An owned file descriptor.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : mFd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : mFd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return mFd; }
    bool ok() const { return mFd >= 0; }
    int release() { return std::exchange(mFd, -1); }
    void reset(int fd = -1) {
        if (mFd >= 0) ::close(mFd);
        mFd = fd;
    }

  private:
    int mFd = -1;
};

// A strong hold of the transport on a node of this process: the node is pinned while any NodeRef
// to it exists (see Node::pin).
class NodeRef {
  public:
    NodeRef() = default;
    explicit NodeRef(Node* node);
    NodeRef(const NodeRef& other) : NodeRef(other.mNode) {}
    NodeRef(NodeRef&& other) noexcept : mNode(std::exchange(other.mNode, nullptr)) {}
    NodeRef& operator=(NodeRef other) noexcept {
        std::swap(mNode, other.mNode);
        return *this;
    }
    ~NodeRef();

    Node* get() const { return mNode; }
    explicit operator bool() const { return mNode != nullptr; }

  private:
    Node* mNode = nullptr;
};

struct Object {
    enum class Kind : uint8_t { Null, Local, Remote, Fd };

    uint32_t offset = 0;  // payload position of the front end's placeholder
    Kind kind = Kind::Null;
    NodeRef local;                   // Kind::Local: a node of this process
    std::shared_ptr<Remote> remote;  // Kind::Remote: a node of another process
    UniqueFd fd;                     // Kind::Fd: owned by the message

    static Object null(uint32_t offset);
    static Object ofLocal(uint32_t offset, Node* node);
    static Object ofRemote(uint32_t offset, std::shared_ptr<Remote> remote);
    static Object ofFd(uint32_t offset, UniqueFd fd);
};

// Move-only: the descriptors it holds are owned once.
struct Message {
    std::vector<uint8_t> data;
    std::vector<Object> objects;  // in the order the front end wrote them

    void clear() {
        data.clear();
        objects.clear();
    }
};

}  // namespace tvhost::ipc
