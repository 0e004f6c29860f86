// A process serving one transport node under a well-known name, for the transport's tests.
// Usage: ipc_test_server NAME pool|single
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include <tvhost/ipc/process.h>
#include <tvhost/ipc/status.h>

#include "ipc_test_protocol.h"

using namespace tvhost::ipc;
using ipctest::getInt;
using ipctest::ints;
using ipctest::putInt;

namespace {

// Answers the test protocol from one node: serve handles the plain codes and hands the rest to
// serveSlots, which works on binders kept in numbered slots. Requests may run on several pool
// threads, so the records, the held binder and the slots are all guarded by gMutex. Code that
// calls another binder first copies the reference under the lock and makes the call with the lock
// released, so a nested request can take the lock in turn. main publishes the node and then serves
// from the main thread.
std::mutex gMutex;
std::vector<int32_t> gRecords;
std::shared_ptr<Remote> gHeld;

// A binder kept in a slot: another process's, or one of this process sent back to it.
struct Held {
    // At most one of the two is set; with neither set the slot counts as empty.
    std::shared_ptr<Remote> remote;
    NodeRef local;
};
std::map<int32_t, Held> gSlots;

// Returns a copy, so the caller's reference stays good even if another thread empties the slot
// meanwhile. A missing slot reads as an empty Held.
Held heldIn(int32_t slot) {
    std::lock_guard<std::mutex> lock(gMutex);
    auto found = gSlots.find(slot);
    return found == gSlots.end() ? Held{} : found->second;
}

// A local node is wrapped in a loopback, so callers use transact for both kinds. An empty Held
// gives null, which callers must check.
std::shared_ptr<Remote> callable(const Held& held) {
    if (held.remote != nullptr) return held.remote;
    return held.local ? Process::self().loopback(held.local.get()) : nullptr;
}

// Expects a filled Held: kPassOn and kGiveBack turn empty slots away first.
Object objectOf(const Held& held, uint32_t offset) {
    return held.remote != nullptr ? Object::ofRemote(offset, held.remote)
                                  : Object::ofLocal(offset, held.local.get());
}

void keep(int32_t slot, Held held) {
    // Locals are destroyed in reverse order, so declaring this before the guard makes the old
    // reference go after the unlock.
    Held previous;  // let go of outside the lock
    std::lock_guard<std::mutex> lock(gMutex);
    previous = std::exchange(gSlots[slot], std::move(held));
}


// Calls `count` times; the first failing status, or kOk.
int32_t repeat(int32_t count, const std::function<int32_t(int32_t)>& one) {
    // Numbers start at 1, and a count of zero or less makes no call and gives kOk. With count 3
    // and a failure at 2, number 3 is never tried.
    for (int32_t i = 1; i <= count; ++i) {
        int32_t status = one(i);
        if (status != kOk) return status;
    }
    return kOk;
}

// Two statuses are in play: the returned one says whether the request could be served, while for
// codes that call a slot's binder the outcome of those calls is the int32 in the reply. A caller
// must check both.
int32_t serveSlots(uint32_t code, Message& data, Message* reply) {
    const int32_t slot = getInt(data, 0);
    switch (code) {
        case ipctest::kKeep: {
            if (data.objects.empty()) return kBadValue;
            Object& object = data.objects[0];
            if (object.kind == Object::Kind::Remote) {
                keep(slot, Held{object.remote, {}});
            } else if (object.kind == Object::Kind::Local) {
                // A binder of this process arrives as a Local object, as when a peer passes a node
                // back to its owner.
                keep(slot, Held{nullptr, object.local});
            } else {
                return kBadValue;
            }
            return kOk;
        }
        case ipctest::kForget:
            // The entry stays in the map but holds nothing, which heldIn's callers treat like a
            // missing slot.
            keep(slot, Held{});
            return kOk;
        case ipctest::kForgetAll: {
            // Swapped out under the lock and destroyed after it is released. The pacer's slot is
            // emptied too.
            std::map<int32_t, Held> all;
            {
                std::lock_guard<std::mutex> lock(gMutex);
                all.swap(gSlots);
            }
            return kOk;
        }
        case ipctest::kSendOneways: {
            // Both references are taken once, so a kForget during the run does not cut the stream
            // short.
            std::shared_ptr<Remote> target = callable(heldIn(slot));
            std::shared_ptr<Remote> pacer = callable(heldIn(ipctest::kPacerSlot));
            if (target == nullptr) return kNameNotFound;
            const int32_t stream = getInt(data, 1);
            putInt(*reply, repeat(getInt(data, 2), [&](int32_t number) {
                Message call = ints({stream, number});
                int32_t status = target->transact(ipctest::kTally, call, nullptr, kFlagOneway);
                // The pacer is another process: the owner has nothing to do in between.
                Message none;
                Message answer;
                // The pacer's own status is dropped: a dead or absent pacer changes the timing,
                // not the result of the stream.
                if (status == kOk && pacer != nullptr) pacer->transact(ipctest::kPid, none, &answer, 0);
                return status;
            }));
            return kOk;
        }
        case ipctest::kCallTwoWays: {
            std::shared_ptr<Remote> target = callable(heldIn(slot));
            if (target == nullptr) return kNameNotFound;
            putInt(*reply, repeat(getInt(data, 1), [&](int32_t number) {
                Message call = ints({number});
                Message answer;
                int32_t status = target->transact(ipctest::kEcho, call, &answer, 0);
                // A call that succeeds but echoes another number counts as a failure and ends the
                // run.
                return status == kOk && getInt(answer, 0) != number ? kBadValue : status;
            }));
            return kOk;
        }
        case ipctest::kPassOn: {
            Held held = heldIn(slot);
            if (data.objects.empty() || data.objects[0].kind != Object::Kind::Remote) return kBadValue;
            std::shared_ptr<Remote> target = data.objects[0].remote;
            if (held.remote == nullptr && !held.local) return kNameNotFound;
            // The receiver reads the target slot as its first int32. A request of {2, 102} sends
            // the binder in slot 2 here to slot 102 there.
            Message call = ints({getInt(data, 1)});
            call.objects.push_back(objectOf(held, 0));
            Message answer;
            putInt(*reply, target->transact(ipctest::kKeep, call, &answer, 0));
            return kOk;
        }
        case ipctest::kGiveBack: {
            Held held = heldIn(slot);
            if (held.remote == nullptr && !held.local) return kNameNotFound;
            reply->objects.push_back(objectOf(held, 0));
            return kOk;
        }
        case ipctest::kExports:
            putInt(*reply, static_cast<int32_t>(Process::self().exportedNodes()));
            return kOk;
        case ipctest::kMakeTally: {
            auto* tally = new ipctest::Tally();  // lives for the process
            // The slot is how kTallies finds the node later; once it is emptied or overwritten,
            // the recorded numbers can't be fetched through it.
            keep(slot, Held{nullptr, NodeRef(tally)});
            reply->objects.push_back(Object::ofLocal(0, tally));
            return kOk;
        }
        case ipctest::kTallies: {
            // The cast gives null for an empty slot and for a node that is no Tally, so both
            // answer kNameNotFound. The pointer may outlive the temporary Held because a Tally is
            // never deleted.
            auto* tally = dynamic_cast<ipctest::Tally*>(heldIn(slot).local.get());
            if (tally == nullptr) return kNameNotFound;
            for (int32_t number : tally->numbers(getInt(data, 1))) putInt(*reply, number);
            return kOk;
        }
        default:
            return kUnknownTransaction;
    }
}

int32_t serve(uint32_t code, Message& data, Message* reply) {
    switch (code) {
        case ipctest::kEcho:
            reply->data = data.data;
            // Moved, so descriptors and references pass to the reply and the request no longer has
            // them.
            reply->objects = std::move(data.objects);
            return kOk;
        case ipctest::kAdd:
            putInt(*reply, getInt(data, 0) + getInt(data, 1));
            return kOk;
        case ipctest::kCallBack: {
            if (data.objects.empty() || data.objects[0].kind != Object::Kind::Remote) return kBadValue;
            Message request;
            Message answer;
            putInt(request, getInt(data, 0));
            int32_t status = data.objects[0].remote->transact(ipctest::kEcho, request, &answer, 0);
            if (status != kOk) return status;
            reply->data = answer.data;
            return kOk;
        }
        case ipctest::kReadFd: {
            if (data.objects.empty() || data.objects[0].kind != Object::Kind::Fd) return kBadValue;
            char buffer[256];
            // Reads from offset 0 without moving the file position, which a duplicated descriptor
            // shares with the sender's. At most 256 bytes are returned, and a descriptor that
            // can't seek, such as a pipe, gives kBadValue.
            ssize_t n = pread(data.objects[0].fd.get(), buffer, sizeof buffer, 0);
            if (n < 0) return kBadValue;
            reply->data.assign(buffer, buffer + n);
            return kOk;
        }
        case ipctest::kRecord: {
            std::lock_guard<std::mutex> lock(gMutex);
            gRecords.push_back(getInt(data, 0));
            return kOk;
        }
        case ipctest::kRecords: {
            std::lock_guard<std::mutex> lock(gMutex);
            for (int32_t value : gRecords) putInt(*reply, value);
            return kOk;
        }
        case ipctest::kCaller: {
            CallingIdentity caller = callingIdentity();
            putInt(*reply, caller.pid);
            putInt(*reply, static_cast<int32_t>(caller.uid));
            return kOk;
        }
        case ipctest::kThread:
            putInt(*reply, static_cast<int32_t>(syscall(SYS_gettid)));
            return kOk;
        case ipctest::kHold: {
            if (data.objects.empty() || data.objects[0].kind != Object::Kind::Remote) return kBadValue;
            std::lock_guard<std::mutex> lock(gMutex);
            gHeld = data.objects[0].remote;
            return kOk;
        }
        case ipctest::kCallHeld: {
            std::shared_ptr<Remote> held;
            {
                std::lock_guard<std::mutex> lock(gMutex);
                held = gHeld;
            }
            if (held == nullptr) return kNameNotFound;
            Message request;
            putInt(request, getInt(data, 0));
            // The caller's reply is passed straight on, so the held binder's payload and status
            // both become this call's own, unlike in the slot codes.
            return held->transact(ipctest::kEcho, request, reply, 0);
        }
        case ipctest::kPid:
            putInt(*reply, getpid());
            return kOk;
        default:
            return serveSlots(code, data, reply);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s NAME pool|single\n", argv[0]);
        return 2;
    }
    // Static, because its pins only count references and do not keep it alive.
    static ipctest::FunctionNode node(serve);
    if (!Process::self().becomeWellKnown(argv[1], &node)) {
        fprintf(stderr, "cannot serve as %s\n", argv[1]);
        return 1;
    }
    // Any word other than "single" selects the pool.
    if (strcmp(argv[2], "single") == 0) {
        Process::self().setMaxThreads(0);
    } else {
        Process::self().startThreadPool();
    }
    Process::self().joinThreadPool();
    // Reached only if joinThreadPool returns, which counts as a failure.
    return 1;
}
