// What the transport's test server answers, shared by the server program and the tests.
#pragma once

#include <cstdint>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include <tvhost/ipc/message.h>
#include <tvhost/ipc/node.h>

namespace ipctest {

enum Code : uint32_t {
    kEcho = 1,         // replies with the request's payload and objects
    kAdd = 2,          // two int32 in, their sum out
    kCallBack = 3,     // object 0 is a callback: calls it with code kEcho and the int32 it got,
                       // replies with the callback's reply payload
    kReadFd = 4,       // object 0 is a descriptor: replies with what it reads from it
    kRecord = 5,       // oneway: appends the int32 to a list
    kRecords = 6,      // replies with the list of int32 recorded
    kCaller = 7,       // replies with the calling pid and uid
    kThread = 8,       // replies with the serving thread's id
    kHold = 9,         // keeps object 0, a binder of another process
    kCallHeld = 10,    // calls the held binder with kEcho and replies with its reply
    kPid = 11,         // replies with the server's pid
};

inline void putInt(tvhost::ipc::Message& m, int32_t value) {
    size_t at = m.data.size();
    m.data.resize(at + sizeof value);
    memcpy(m.data.data() + at, &value, sizeof value);
}

inline int32_t getInt(const tvhost::ipc::Message& m, size_t index) {
    int32_t value = 0;
    if ((index + 1) * sizeof value <= m.data.size()) {
        memcpy(&value, m.data.data() + index * sizeof value, sizeof value);
    }
    return value;
}

// A node whose behaviour is a function; lives for the process (tests keep it on the stack or
// static), so pin and unpin only count.
class FunctionNode : public tvhost::ipc::Node {
  public:
    using Handler = std::function<int32_t(uint32_t, tvhost::ipc::Message&, tvhost::ipc::Message*)>;
    explicit FunctionNode(Handler handler) : mHandler(std::move(handler)) {}
    ~FunctionNode() override = default;
    int32_t onTransact(uint32_t code, tvhost::ipc::Message& data, tvhost::ipc::Message* reply,
                       uint32_t) override {
        return mHandler(code, data, reply);
    }
    void pin() override { ++pins; }
    void unpin() override { --pins; }
    std::atomic<int> pins{0};

  private:
    Handler mHandler;
};

}  // namespace ipctest
