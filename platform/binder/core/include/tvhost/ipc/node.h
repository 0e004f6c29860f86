// A binder object served by this process. Front ends implement it on their own object types.
#pragma once

#include <cstdint>

#include <tvhost/ipc/message.h>

namespace tvhost::ipc {

class Node {
  public:
    // Serves one transaction on a thread of this process's pool (or the calling thread for
    // loopback and nested calls). `reply` is null for oneway calls. A result other than kOk is
    // sent back as the transaction's status, without reply data.
    virtual int32_t onTransact(uint32_t code, Message& data, Message* reply, uint32_t flags) = 0;

    // The transport keeps the node alive from the first pin to the matching unpin: while a peer
    // process holds a reference to it or a message in flight carries it. Front ends map these to
    // their own strong counts.
    virtual void pin() = 0;
    virtual void unpin() = 0;

  protected:
    virtual ~Node() = default;
};

}  // namespace tvhost::ipc
