// A process serving one transport node under a well-known name, for the transport's tests.
// Usage: ipc_test_server NAME pool|single
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include <tvhost/ipc/process.h>
#include <tvhost/ipc/status.h>

#include "ipc_test_protocol.h"

using namespace tvhost::ipc;
using ipctest::getInt;
using ipctest::putInt;

namespace {

std::mutex gMutex;
std::vector<int32_t> gRecords;
std::shared_ptr<Remote> gHeld;

int32_t serve(uint32_t code, Message& data, Message* reply) {
    switch (code) {
        case ipctest::kEcho:
            reply->data = data.data;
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
            return held->transact(ipctest::kEcho, request, reply, 0);
        }
        case ipctest::kPid:
            putInt(*reply, getpid());
            return kOk;
        default:
            return kUnknownTransaction;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s NAME pool|single\n", argv[0]);
        return 2;
    }
    static ipctest::FunctionNode node(serve);
    if (!Process::self().becomeWellKnown(argv[1], &node)) {
        fprintf(stderr, "cannot serve as %s\n", argv[1]);
        return 1;
    }
    if (strcmp(argv[2], "single") == 0) {
        Process::self().setMaxThreads(0);
    } else {
        Process::self().startThreadPool();
    }
    Process::self().joinThreadPool();
    return 1;
}
