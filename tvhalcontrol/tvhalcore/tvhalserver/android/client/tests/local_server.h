// A TV HAL server in the test process for the shipped agent: the simulated server (journal,
// scripted replies), whose transport can be made to fail for every operation, and which can look
// from another thread whether the client mutex is held while it is being called.
#pragma once

#include <atomic>
#include <future>
#include <mutex>

#include <hidl/Status.h>

#include "TvhalServerSim.h"
#include "agent_test_peer.h"

namespace tvhal_agent_test {

using ::android::hardware::Return;
using ::android::hardware::Status;

// Whether another thread finds the client mutex free (a thread cannot ask that of a mutex it
// holds itself).
inline bool clientMutexFreeSeenFromAnotherThread() {
    std::mutex& mutex = tvhal_agent::TestPeer::clientMutex();
    return std::async(std::launch::async, [&mutex] {
               if (!mutex.try_lock()) return false;
               mutex.unlock();
               return true;
           }).get();
}

class LocalServer : public tvhal_sim::TvhalServerSim {
public:
    // Every call fails in transport, before any result callback, as a dead server's does.
    std::atomic<bool> failing{false};
    // Every call fails in transport after the server has answered (and called back).
    std::atomic<bool> failingAfterAnswer{false};
    // Each call looks whether the client mutex is held; calls that found it free are counted.
    std::atomic<bool> probing{false};
    std::atomic<int> calls{0};
    std::atomic<int> callsWithoutTheMutex{0};

#define LOCAL_SERVER_OP(code, name, nargs, args, kind, nres, results)                           \
    TVHAL_RETURN(kind) name(TVHAL_SIGNATURE(name, nargs, args, kind)) override {               \
        enter();                                                                                \
        if (failing) return Status::fromExceptionCode(Status::EX_TRANSACTION_FAILED);           \
        auto answer = TvhalServerSim::name(TVHAL_FORWARD(nargs, kind));                         \
        if (failingAfterAnswer) return Status::fromExceptionCode(Status::EX_TRANSACTION_FAILED); \
        return answer;                                                                          \
    }
    TVHAL_SERVER_OPERATIONS(LOCAL_SERVER_OP)
#undef LOCAL_SERVER_OP

private:
    void enter() {
        ++calls;
        if (!probing) return;
        // It must be taken by the caller of this operation.
        if (clientMutexFreeSeenFromAnotherThread()) ++callsWithoutTheMutex;
    }
};

}  // namespace tvhal_agent_test
