// A reference to a node of another process (or, in loopback mode, of this one through the full
// marshalling path). There is one Remote per remote node while anything holds it, so front ends
// can key their proxies on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <sys/types.h>

#include <tvhost/ipc/message.h>

namespace tvhost::ipc {

class Remote;

class DeathRecipient {
  public:
    virtual ~DeathRecipient() = default;
    // Called once per link when the owning process is gone, on a thread of this process: a pool
    // thread when the process serves a pool (or a thread that joined it), else the transport's own.
    virtual void onRemoteDied(const std::shared_ptr<Remote>& who) = 0;
};

class Remote : public std::enable_shared_from_this<Remote> {
  public:
    virtual ~Remote() = default;

    // Sends `data` to the node (consuming its descriptors) and, unless kFlagOneway, waits for the
    // reply. Incoming calls from the called process that arrive while this thread waits are served
    // on this thread. kDeadObject when the owner is gone, kFailedTransaction when too large.
    virtual int32_t transact(uint32_t code, Message& data, Message* reply, uint32_t flags) = 0;

    virtual bool isAlive() const = 0;
    // kDeadObject when the owner is already gone. One link, one notice.
    virtual int32_t linkToDeath(const std::shared_ptr<DeathRecipient>& recipient) = 0;
    // kNameNotFound when the recipient is not linked (or its notice has been sent).
    virtual int32_t unlinkToDeath(const std::shared_ptr<DeathRecipient>& recipient) = 0;

    // The owning process: its endpoint name and pid (from its socket's credentials; 0 unknown).
    virtual const std::string& endpoint() const = 0;
    virtual pid_t pid() const = 0;
};

}  // namespace tvhost::ipc
