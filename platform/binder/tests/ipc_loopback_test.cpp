// The in-process loopback: calls marshal exactly as across processes.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <tvhost/ipc/process.h>
#include <tvhost/ipc/status.h>

#include "ipc_test_protocol.h"

using namespace tvhost::ipc;
using ipctest::getInt;
using ipctest::putInt;

namespace {

// Calls a node of this process through the Remote that loopback() returns, and checks what the
// handler receives and what comes back. The first test sends a local node, a null and a descriptor
// and has the node returned in the reply; the second covers refused codes, an oversized payload
// and a oneway call. Handlers note what they see in captured locals, which the test reads once
// transact has returned.
ino_t inodeOf(int fd) {
    struct stat st {};
    fstat(fd, &st);
    return st.st_ino;
}

TEST(IpcLoopback, ObjectsAndDescriptorsTravelAsAcrossProcesses) {
    ipctest::FunctionNode other([](uint32_t, Message&, Message*) { return kOk; });
    int receivedFd = -1;
    ino_t receivedInode = 0;
    ipctest::FunctionNode node([&](uint32_t code, Message& data, Message* reply) {
        EXPECT_EQ(3u, data.objects.size());
        EXPECT_EQ(Object::Kind::Local, data.objects.at(0).kind);
        EXPECT_EQ(&other, data.objects.at(0).local.get());
        EXPECT_EQ(Object::Kind::Null, data.objects.at(1).kind);
        EXPECT_EQ(Object::Kind::Fd, data.objects.at(2).kind);
        receivedFd = data.objects.at(2).fd.get();
        // The inode is read inside the handler, while the received descriptor is open; afterwards
        // only its number is compared.
        receivedInode = inodeOf(receivedFd);
        CallingIdentity caller = callingIdentity();
        putInt(*reply, caller.pid);
        putInt(*reply, getInt(data, 0) + 1);
        reply->objects.push_back(Object::ofLocal(0, &other));
        return kOk;
    });
    std::shared_ptr<Remote> remote = Process::self().loopback(&node);
    int fd = memfd_create("loopback", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    Message request;
    putInt(request, 41);
    request.objects.push_back(Object::ofLocal(0, &other));
    request.objects.push_back(Object::null(0));
    request.objects.push_back(Object::ofFd(4, UniqueFd(fd)));
    Message reply;
    ASSERT_EQ(kOk, remote->transact(1, request, &reply, 0));
    EXPECT_EQ(getpid(), getInt(reply, 0));
    EXPECT_EQ(42, getInt(reply, 1));
    // The request still owns fd during the call, so a duplicate has to get another number.
    EXPECT_NE(fd, receivedFd);  // duplicated on the way ...
    EXPECT_EQ(inodeOf(fd), receivedInode);  // ... of the same file
    ASSERT_EQ(1u, reply.objects.size());
    EXPECT_EQ(&other, reply.objects[0].local.get());
    reply.clear();
    request.clear();
    EXPECT_EQ(0, other.pins);  // the transport holds nothing once the messages are gone
}

TEST(IpcLoopback, ErrorsAndLimitsAreThoseOfTheTransport) {
    ipctest::FunctionNode node([](uint32_t code, Message&, Message* reply) {
        // Written even for a refused code, so the test can show that a failed call leaves the
        // reply empty. The oneway call passes no reply.
        if (reply != nullptr) putInt(*reply, 1);
        return code == 1 ? kOk : kUnknownTransaction;
    });
    std::shared_ptr<Remote> remote = Process::self().loopback(&node);
    Message reply;
    Message none;
    EXPECT_EQ(kUnknownTransaction, remote->transact(2, none, &reply, 0));
    EXPECT_TRUE(reply.data.empty());
    Message big;
    big.data.resize(kMaxTransactionSize + 1);
    // One byte over the limit, with code 1, which the handler accepts: the failure can only come
    // from the size.
    EXPECT_EQ(kFailedTransaction, remote->transact(1, big, &reply, 0));
    // The handler refuses code 2, yet a oneway sender gets kOk because the handler's status does
    // not travel back.
    EXPECT_EQ(kOk, remote->transact(2, none, nullptr, kFlagOneway));
}

}  // namespace
