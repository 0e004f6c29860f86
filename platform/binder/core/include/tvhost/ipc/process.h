// This process's side of the transport: its endpoint, binder thread pool, the well-known endpoints
// of the service managers, loopback references, and the identity of the caller being served.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <sys/types.h>

#include <tvhost/ipc/node.h>
#include <tvhost/ipc/remote.h>

namespace tvhost::ipc {

class Process {
  public:
    static Process& self();

    // Serves this process under a fixed endpoint name ("servicemanager", "hwservicemanager") with
    // `context` as its node 0. Must come before any other use; false when the name is held by a
    // live process or the endpoint was already set up.
    virtual bool becomeWellKnown(const std::string& name, Node* context) = 0;
    // Node 0 of the process serving under `name`; null when nothing serves it now.
    virtual std::shared_ptr<Remote> wellKnown(const std::string& name) = 0;

    // A reference to a node of this process whose calls go through the whole marshalling path
    // (objects and descriptors as across processes), served on the calling thread.
    virtual std::shared_ptr<Remote> loopback(Node* node) = 0;

    // Threads the pool may add beyond the one startThreadPool starts and those that join.
    virtual void setMaxThreads(size_t count) = 0;
    virtual size_t maxThreads() const = 0;
    // Starts the first pool thread; later calls do nothing.
    virtual void startThreadPool() = 0;
    virtual bool threadPoolStarted() const = 0;
    // The calling thread serves incoming calls and death notices for the life of the process.
    virtual void joinThreadPool() = 0;

    virtual const std::string& endpoint() = 0;

    // Nodes of this process that other processes hold references to now (for diagnostics and
    // tests: it falls to zero once every holder has let go or died).
    virtual size_t exportedNodes() = 0;

  protected:
    virtual ~Process() = default;
};

// Who sent the transaction this thread is serving (this process when it serves none), from the
// credentials of the caller's socket.
struct CallingIdentity {
    pid_t pid;
    uid_t uid;
};
CallingIdentity callingIdentity();
// Replaces the identity seen by this thread (clearing it for a call made on the process's own
// behalf, or faking a caller in tests); returns the one it replaced.
CallingIdentity setCallingIdentity(CallingIdentity identity);

// Path of the socket of an endpoint in the runtime directory.
std::string endpointPath(const std::string& name);

}  // namespace tvhost::ipc
