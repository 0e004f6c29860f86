// What the transport's test server answers, shared by the server program and the tests.
#pragma once

#include <cstdint>
#include <atomic>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <tvhost/ipc/message.h>
#include <tvhost/ipc/node.h>
#include <tvhost/ipc/status.h>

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

    // Binders kept in numbered slots, for the stress test (int32 slot first in every request).
    kKeep = 12,         // keeps object 0 (a binder) in the slot
    kForget = 13,       // lets go of the slot's binder
    kSendOneways = 14,  // slot, stream, count: calls the slot's binder with kTally (stream,
                        // 1..count) oneway, a two-way kPid to the pacer slot between calls;
                        // replies with the first failing status (kOk when all went)
    kCallTwoWays = 15,  // slot, count: kEcho calls to the slot's binder; replies as kSendOneways
    kPassOn = 16,       // slot, into slot, object 0 a binder: sends the slot's binder to it with
                        // kKeep into the other slot; replies with the status of that call
    kGiveBack = 17,     // slot: replies with the slot's binder as object 0
    kExports = 18,      // replies with the number of this process's nodes others hold
    kMakeTally = 19,    // slot: keeps a new Tally of this process in the slot, replies with it
    kTallies = 20,      // slot, stream: replies with what the slot's Tally recorded of the stream
    kTally = 21,        // stream, number: recorded by a Tally
    kForgetAll = 22,    // lets go of every slot
};

// The slot where kSendOneways finds its pacer.
constexpr int32_t kPacerSlot = 1000;

inline void putInt(tvhost::ipc::Message& m, int32_t value) {
    size_t at = m.data.size();
    m.data.resize(at + sizeof value);
    memcpy(m.data.data() + at, &value, sizeof value);
}

inline tvhost::ipc::Message ints(std::initializer_list<int32_t> values) {
    tvhost::ipc::Message m;
    for (int32_t v : values) putInt(m, v);
    return m;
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

// A node that records the kTally numbers it is sent, per stream, and answers kEcho and kTallies.
class Tally : public tvhost::ipc::Node {
  public:
    int32_t onTransact(uint32_t code, tvhost::ipc::Message& data, tvhost::ipc::Message* reply,
                       uint32_t) override {
        switch (code) {
            case kTally: {
                std::lock_guard<std::mutex> lock(mMutex);
                mStreams[getInt(data, 0)].push_back(getInt(data, 1));
                return tvhost::ipc::kOk;
            }
            case kTallies:
                for (int32_t number : numbers(getInt(data, 1))) putInt(*reply, number);
                return tvhost::ipc::kOk;
            case kEcho:
                if (reply != nullptr) reply->data = data.data;
                return tvhost::ipc::kOk;
            default:
                return tvhost::ipc::kUnknownTransaction;
        }
    }
    std::vector<int32_t> numbers(int32_t stream) {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mStreams.find(stream);
        return found == mStreams.end() ? std::vector<int32_t>() : found->second;
    }
    void pin() override { ++pins; }
    void unpin() override { --pins; }
    std::atomic<int> pins{0};

  private:
    std::mutex mMutex;
    std::map<int32_t, std::vector<int32_t>> mStreams;
};

}  // namespace ipctest
