// The two operations on the wire, checked on raw parcels as the peer process receives them: the
// proxy's requests, the stub's replies, the stub's dispatch and refusals, and what the proxy
// makes of replies it cannot read.
#include <sys/mman.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <android/hidl/base/1.0/IBase.h>
#include <cutils/trace.h>
#include <cutils/trace_capture.h>
#include <hidl/HidlBinderSupport.h>
#include <hwbinder/Binder.h>
#include <vendor/zep/display/screencontrol/1.0/BnHwZepScreenControl.h>
#include <vendor/zep/display/screencontrol/1.0/BpHwZepScreenControl.h>

#include "fake_control.h"

namespace {

using namespace screencontrol_test;
using ::android::BAD_TYPE;
using ::android::BAD_VALUE;
using ::android::UNKNOWN_TRANSACTION;
using ::android::hardware::BHwBinder;
using ::android::hardware::IBinder;
using ::testing::ElementsAre;

// The four corners all differ, so two swapped fields show up when expectRect compares them one by
// one; the same holds for the 64 by 48 pixel size.
constexpr Rect kRect = {10, 20, 330, 260};
constexpr BufferPixel kPixel = {64, 48};

// A binder of "another process": it receives each request as a peer would and answers with
// what `answer` writes. A non-OK `transportError` fails the transaction without a reply.
struct FakeServer : public BHwBinder {
    // Runs on the unflattened copy of the request, not on the proxy's own parcel. It may stay
    // unset, and then the reply goes back as empty as it came.
    std::function<void(const Parcel& request, Parcel* reply)> answer;
    // Checked after the code and flags are recorded, so a failed call still shows in both lists,
    // though `answer` and the callback are skipped.
    status_t transportError = OK;
    std::vector<uint32_t> codes;
    std::vector<uint32_t> flags;

    // Plays both directions of the transport in one call: the request is flattened and
    // unflattened, `answer` fills the reply, and the reply takes the same trip before the callback
    // gets it. Anything that survives only as a pointer in the sender's parcel would thus be
    // caught here.
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flag,
                        TransactCallback callback) override {
        codes.push_back(code);
        flags.push_back(flag);
        if (transportError != OK) return transportError;
        Parcel received;
        receive(data, &received);
        if (answer) answer(received, reply);
        // Lives only until the callback returns, so the proxy has to read the results and hand
        // them to its caller inside the callback.
        Parcel sent;
        receive(*reply, &sent);
        callback(sent);
        return OK;
    }
};

// Reads the next buffer as a T and moves the parcel on, so calls must follow the order of writing.
// The pointer refers to the parcel's data and is valid only as long as the parcel is. It is null
// when the read fails or a null buffer was sent. The check is an EXPECT because an ASSERT can't be
// used in a function that returns a value.
template <class T>
const T* readFlat(const Parcel& parcel) {
    size_t handle = 0;
    const void* out = nullptr;
    EXPECT_EQ(parcel.readBuffer(sizeof(T), &handle, &out), OK);
    return static_cast<const T*>(out);
}

// Takes a pointer so that the result of readFlat can be passed straight in. A null one stops this
// helper only; the calling test goes on with its next line.
void expectRect(const Rect* rect, const Rect& want) {
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->left, want.left);
    EXPECT_EQ(rect->top, want.top);
    EXPECT_EQ(rect->right, want.right);
    EXPECT_EQ(rect->bottom, want.bottom);
}

// ---- Requests ----

TEST(Request, GetScreenCapDataSendsTokenRectPixelAndSource) {
    sp<FakeServer> server = new FakeServer();
    server->answer = [](const Parcel& request, Parcel* reply) {
        // Also consumes the token, which leaves the position at the Rect for the reads below.
        EXPECT_TRUE(request.enforceInterface(IZepScreenControl::descriptor));
        // The Rect and the BufferPixel travel as buffers; the source is a plain word in the
        // parcel's data and isn't counted.
        EXPECT_EQ(request.bufferCount(), 2u);
        expectRect(readFlat<Rect>(request), kRect);
        const BufferPixel* pixel = readFlat<BufferPixel>(request);
        ASSERT_NE(pixel, nullptr);
        EXPECT_EQ(pixel->width, 64);
        EXPECT_EQ(pixel->height, 48);
        // Starts at a value the test doesn't expect, so a read that leaves it untouched can't
        // pass. VIDEO_AND_OSD travels as 2.
        int32_t source = -1;
        EXPECT_EQ(request.readInt32(&source), OK);
        EXPECT_EQ(source, 2);
        // Nothing may follow the source: an extra argument from the proxy would leave bytes here.
        EXPECT_EQ(request.dataAvail(), 0u);
        ::android::hardware::writeToParcel(Status::ok(), reply);
        reply->writeUint32(0);
        ::android::hardware::hidl_memory empty;
        size_t handle;
        // The header goes first because its buffer handle names the parent of the embedded parts
        // written next, at offset 0 within it.
        reply->writeBuffer(&empty, sizeof(empty), &handle);
        ::android::hardware::writeEmbeddedToParcel(empty, reply, handle, 0);
    };
    sp<IZepScreenControl> proxy = new BpHwZepScreenControl(server);
    // Counts instead of setting a flag, so a callback run twice would fail too. It is read right
    // after the call, which shows that the results arrive before the method returns.
    int calls = 0;
    EXPECT_TRUE(proxy->getScreenCapData(kRect, kPixel, SourceType::VIDEO_AND_OSD,
                                        [&](Result, const hidl_memory&) { ++calls; }).isOk());
    EXPECT_EQ(calls, 1);
    EXPECT_THAT(server->codes, ElementsAre(1u));
    // Zero flags mean a two-way call: the one-way bit is not set, so the caller waits for the
    // reply.
    EXPECT_THAT(server->flags, ElementsAre(0u));
}

// Only the request is checked here, so the answer writes nothing into the reply and the client's
// callback is empty. The code and flags can still be compared because the server records them
// before it answers.
TEST(Request, GetSambaTvCapDataSendsTokenRectAndPixel) {
    sp<FakeServer> server = new FakeServer();
    server->answer = [](const Parcel& request, Parcel*) {
        EXPECT_TRUE(request.enforceInterface(IZepScreenControl::descriptor));
        EXPECT_EQ(request.bufferCount(), 2u);
        expectRect(readFlat<Rect>(request), kRect);
        EXPECT_NE(readFlat<BufferPixel>(request), nullptr);
        // This operation has no source argument, so the BufferPixel ends the request.
        EXPECT_EQ(request.dataAvail(), 0u);
    };
    sp<IZepScreenControl> proxy = new BpHwZepScreenControl(server);
    proxy->getSambaTvCapData(kRect, kPixel, [](int32_t, const hidl_vec<uint32_t>&, const hidl_handle&,
                                               const hidl_vec<uint32_t>&) {});
    EXPECT_THAT(server->codes, ElementsAre(2u));
    EXPECT_THAT(server->flags, ElementsAre(0u));
}

// ---- Replies, from the stub ----

struct StubFixture : public ::testing::Test {
    // Declared before the stub because members are initialised in order and the stub is built from
    // it.
    sp<FakeControl> impl = new FakeControl();
    sp<BnHwZepScreenControl> stub = new BnHwZepScreenControl(impl);
    // Counts runs of the transaction callback, the way the stub sends a reply itself. A refusal
    // leaves it unchanged, and so does a reply that is only written into the parcel.
    int replies = 0;
    Parcel sent;  // the last reply as the client receives it

    // Calls the stub directly and returns its raw status. The caller keeps `reply`, so a test can
    // look at what was written even when the callback didn't run.
    status_t send(uint32_t code, const Parcel& request, Parcel* reply) {
        // Writing left the position at the end; without the rewind the stub would find no token to
        // read.
        request.setDataPosition(0);
        return stub->onTransact(code, request, reply, 0, [this](Parcel& out) {
            ++replies;
            receive(out, &sent);
        });
    }

    // Writes what both operations share: token, Rect and BufferPixel. The Rect is given as address
    // and size so that a test can send a whole, a short or a null one. A test of getScreenCapData
    // that needs the source must append it afterwards.
    static void writeRegion(Parcel* request, const void* rect, size_t rectSize) {
        request->writeInterfaceToken(IZepScreenControl::descriptor);
        size_t handle;
        request->writeBuffer(rect, rectSize, &handle);
        request->writeBuffer(&kPixel, sizeof(kPixel), &handle);
    }
};

TEST_F(StubFixture, GetScreenCapDataRepliesStatusResultAndMemory) {
    hidl_memory memory = ::android::hardware::allocateSharedMemory(100, "screencap");
    // Capturing by reference works because the stub calls the implementation before send returns.
    impl->screen = [&](const Rect& rect, const BufferPixel& pixel, SourceType source,
                       IZepScreenControl::getScreenCapData_cb cb) {
        expectRect(&rect, kRect);
        EXPECT_EQ(pixel.width, 64);
        EXPECT_EQ(source, SourceType::OSD);
        cb(Result::INVALID_RECT, memory);
    };
    Parcel request;
    writeRegion(&request, &kRect, sizeof(kRect));
    // The source as a raw word: 1 must reach the implementation as SourceType::OSD.
    request.writeInt32(1);
    Parcel reply;
    // Code 1 is getScreenCapData and code 2 getSambaTvCapData, the same numbers the proxy tests
    // expect.
    ASSERT_EQ(send(1, request, &reply), OK);
    ASSERT_EQ(replies, 1);

    Status status;
    // The status comes first in the reply; reading it moves on to the result word, where
    // INVALID_RECT travels as 2.
    ASSERT_EQ(::android::hardware::readFromParcel(status, sent), OK);
    EXPECT_TRUE(status.isOk());
    uint32_t result = 0;
    ASSERT_EQ(sent.readUint32(&result), OK);
    EXPECT_EQ(result, 2u);
    // The 40-byte header; its handle and name are its children, written from offset 0.
    size_t header = 0;
    const void* bytes = nullptr;
    // The literal size pins the wire layout: a 16-byte handle, an 8-byte size and a 16-byte string
    // make 40. With sizeof, a changed layout would go unnoticed.
    ASSERT_EQ(sent.readBuffer(40, &header, &bytes), OK);
    const auto* received = static_cast<const hidl_memory*>(bytes);
    // Must come before handle() and name() are used, since it reads the child buffers that those
    // two refer to.
    ASSERT_EQ(::android::hardware::readEmbeddedFromParcel(*received, sent, header, 0), OK);
    EXPECT_EQ(received->size(), 100u);
    // The name tells the kind of memory, so it isn't the "screencap" given at allocation.
    EXPECT_EQ(std::string(received->name()), "memfd");
    ASSERT_NE(received->handle(), nullptr);
    EXPECT_EQ(received->handle()->numFds, 1);
    EXPECT_EQ(sent.bufferCount(), 3u) << "header, native handle, name";
    EXPECT_EQ(sent.fdCount(), 1u);
    EXPECT_EQ(sent.dataAvail(), 0u);
}

// Checks the order of the four results: status word, first vector, handle, second vector. The
// vectors differ in length and content, so an exchange of the two would be seen, and -7 shows that
// the sign survives.
TEST_F(StubFixture, GetSambaTvCapDataRepliesStatusVectorHandleVector) {
    // Serves only as the source of a real handle with one descriptor. It stays in scope while the
    // stub sends the reply, so the handle lent to the callback remains valid.
    hidl_memory memory = ::android::hardware::allocateSharedMemory(6, "screencap");
    impl->samba = [&](const Rect&, const BufferPixel&, IZepScreenControl::getSambaTvCapData_cb cb) {
        cb(-7, {3, 2, 1}, hidl_handle(memory.handle()), {10, 20});
    };
    Parcel request;
    writeRegion(&request, &kRect, sizeof(kRect));
    Parcel reply;
    ASSERT_EQ(send(2, request, &reply), OK);
    ASSERT_EQ(replies, 1);

    Status status;
    ASSERT_EQ(::android::hardware::readFromParcel(status, sent), OK);
    EXPECT_TRUE(status.isOk());
    int32_t first = 0;
    ASSERT_EQ(sent.readInt32(&first), OK);
    EXPECT_EQ(first, -7);
    // Reads one vector: a 16-byte header, then its elements as a child buffer at offset 0. The
    // child's length comes from the count in the header, so {3, 2, 1} needs 3 * 4 = 12 bytes and
    // {10, 20} needs 8. The words are copied out before returning. Each call moves `sent` on, so
    // the handle has to be read between the two calls.
    auto readWords = [&]() {
        size_t header = 0;
        size_t child = 0;
        const void* bytes = nullptr;
        const void* data = nullptr;
        EXPECT_EQ(sent.readBuffer(16, &header, &bytes), OK);
        const auto* vec = static_cast<const hidl_vec<uint32_t>*>(bytes);
        EXPECT_EQ(sent.readEmbeddedBuffer(vec->size() * 4, &child, header, 0, &data), OK);
        return std::vector<uint32_t>(*vec);
    };
    EXPECT_THAT(readWords(), ElementsAre(3u, 2u, 1u));
    const native_handle_t* handle = nullptr;
    // Without duplication the handle still belongs to `sent`, so the test must not close it.
    ASSERT_EQ(sent.readNullableNativeHandleNoDup(&handle), OK);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->numFds, 1);
    EXPECT_THAT(readWords(), ElementsAre(10u, 20u));
    EXPECT_EQ(sent.dataAvail(), 0u);
}

// Puts the proxy directly on the stub, so what one side writes is read by the other: two matching
// mistakes would pass here, which is why the other tests look at the raw parcels.
TEST_F(StubFixture, EmptyVectorsAndANullHandleCrossTheWire) {
    // The default fake answers 0, two empty vectors and a null handle.
    sp<IZepScreenControl> proxy = new BpHwZepScreenControl(stub);
    int calls = 0;
    ASSERT_TRUE(proxy->getSambaTvCapData(kRect, kPixel,
                                         [&](int32_t status, const hidl_vec<uint32_t>& info,
                                             const hidl_handle& frame, const hidl_vec<uint32_t>& rows) {
                                             ++calls;
                                             EXPECT_EQ(status, 0);
                                             EXPECT_TRUE(info.empty());
                                             EXPECT_EQ(frame.getNativeHandle(), nullptr);
                                             EXPECT_TRUE(rows.empty());
                                         }).isOk());
    EXPECT_EQ(calls, 1);
}

TEST(Reply, AVectorWithANullElementBufferIsAccepted) {
    sp<FakeServer> server = new FakeServer();
    server->answer = [](const Parcel&, Parcel* reply) {
        ::android::hardware::writeToParcel(Status::ok(), reply);
        reply->writeInt32(5);
        const hidl_vec<uint32_t> empty;
        // Writes vector, handle, vector: the handle goes in after the first round because it sits
        // between the two in the reply.
        for (int vector = 0; vector < 2; ++vector) {
            size_t handle;
            size_t child;
            reply->writeBuffer(&empty, sizeof(empty), &handle);
            // An empty vector still has a child buffer, here with a null address and length 0.
            // Leaving it out would put the proxy's next read on the wrong object.
            reply->writeEmbeddedBuffer(nullptr, 0, &child, handle, 0);
            if (vector == 0) reply->writeNativeHandleNoDup(nullptr);
        }
    };
    sp<IZepScreenControl> proxy = new BpHwZepScreenControl(server);
    // Starts at 0 so that the 5 from the reply also proves that the callback ran.
    int32_t status = 0;
    EXPECT_TRUE(proxy->getSambaTvCapData(kRect, kPixel,
                                         [&](int32_t s, const hidl_vec<uint32_t>& info, const hidl_handle&,
                                             const hidl_vec<uint32_t>& rows) {
                                             status = s;
                                             EXPECT_TRUE(info.empty());
                                             EXPECT_TRUE(rows.empty());
                                         }).isOk());
    EXPECT_EQ(status, 5);
}

// ---- Dispatch and refusals ----

TEST_F(StubFixture, OtherCodesGoToTheBaseDispatch) {
    // The value just past the two operations and the largest possible code.
    for (uint32_t code : {3u, 0xffffffffu}) {
        Parcel request;
        writeRegion(&request, &kRect, sizeof(kRect));
        // Completes the request for getScreenCapData, so missing data can't be the reason for the
        // refusal.
        request.writeInt32(0);
        Parcel reply;
        EXPECT_EQ(send(code, request, &reply), UNKNOWN_TRANSACTION) << code;
    }
    // A base code reaches the base stub, which answers it.
    Parcel request;
    request.writeInterfaceToken(::android::hidl::base::V1_0::IBase::descriptor);
    Parcel reply;
    EXPECT_EQ(send(::android::hidl::base::V1_0::TRANSACTION_interfaceDescriptor, request, &reply), OK);
    // The count covers the whole test: the two refused codes sent nothing and the base code sent
    // one reply.
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(impl->calls, 0);
}

// The refused requests are complete apart from their token, which is a real descriptor but that of
// IBase. BAD_TYPE can therefore come only from the token check.
TEST_F(StubFixture, AWrongTokenIsBadTypeBeforeAnyRead) {
    // Must exist before the requests are sent to see the trace sections they begin. An empty list
    // at the end means the stub refused them before it opened one.
    tvhost::trace::Capture capture(ATRACE_TAG_HAL);
    for (uint32_t code : {1u, 2u}) {
        Parcel request;
        request.writeInterfaceToken(::android::hidl::base::V1_0::IBase::descriptor);
        size_t handle;
        request.writeBuffer(&kRect, sizeof(kRect), &handle);
        request.writeBuffer(&kPixel, sizeof(kPixel), &handle);
        request.writeInt32(0);
        Parcel reply;
        EXPECT_EQ(send(code, request, &reply), BAD_TYPE) << code;
        // The refusal is the return value of the transaction; not even a status is written.
        EXPECT_EQ(reply.dataSize(), 0u);
        // Nothing after the token was read.
        size_t after = 0;
        const void* rect = nullptr;
        // Goes on from where the stub left the position, without a rewind. Had the stub taken the
        // Rect, the next buffer would be the BufferPixel.
        EXPECT_EQ(request.readBuffer(sizeof(Rect), &after, &rect), OK) << "the Rect is still unread";
    }
    EXPECT_EQ(replies, 0);
    EXPECT_EQ(impl->calls, 0);
    EXPECT_TRUE(capture.begun().empty());
}

// The token is right but the Rect's buffer has only 8 bytes, too few for the size the stub asks
// for. The read error becomes the transaction's own status, unlike a null Rect, which is answered
// with an exception in the reply.
TEST_F(StubFixture, ARequestCutInsideTheRectGivesTheReadStatus) {
    tvhost::trace::Capture capture(ATRACE_TAG_HAL);
    const uint8_t half[8] = {};
    for (uint32_t code : {1u, 2u}) {
        Parcel request;
        writeRegion(&request, half, sizeof(half));
        Parcel reply;
        EXPECT_EQ(send(code, request, &reply), BAD_VALUE) << code;
        EXPECT_EQ(reply.dataSize(), 0u);
    }
    EXPECT_EQ(replies, 0);
    EXPECT_EQ(impl->calls, 0);
    EXPECT_TRUE(capture.begun().empty()) << "no server section";
}

// A null buffer can be read without an error, so the stub finds the fault only in the resulting
// pointer. It then reports it inside the reply and the transaction itself counts as successful.
TEST_F(StubFixture, ANullRectBecomesAReplyHoldingOnlyTheNullPointerException) {
    for (uint32_t code : {1u, 2u}) {
        Parcel request;
        writeRegion(&request, nullptr, 0);  // a null buffer where the Rect belongs
        request.writeInt32(0);
        Parcel reply;
        EXPECT_EQ(send(code, request, &reply), OK) << code;
        Parcel received;
        // The callback doesn't run in this case, so `sent` stays unfilled and the test has to
        // carry the reply across itself.
        receive(reply, &received);
        Status status;
        ASSERT_EQ(::android::hardware::readFromParcel(status, received), OK);
        EXPECT_EQ(status.exceptionCode(), Status::EX_NULL_POINTER);
        // No result may follow an exception, neither plain data nor buffers.
        EXPECT_EQ(received.dataAvail(), 0u);
        EXPECT_EQ(received.bufferCount(), 0u);
    }
    EXPECT_EQ(replies, 0) << "the transport sends it";
    EXPECT_EQ(impl->calls, 0);
}

// ---- What the proxy makes of a reply ----

TEST(Proxy, AReplyCutAfterItsOkStatusFailsTheCall) {
    sp<FakeServer> server = new FakeServer();
    server->answer = [](const Parcel&, Parcel* reply) {
        ::android::hardware::writeToParcel(Status::ok(), reply);
        // The one word satisfies the first read of both operations, the Result or the int32_t
        // status. The next read, of the memory or the first vector, then finds the end of the
        // parcel.
        reply->writeInt32(0);  // then nothing: the memory or the vectors are missing
    };
    sp<IZepScreenControl> proxy = new BpHwZepScreenControl(server);
    // Shared by both calls: a callback from either one would be a failure, since incomplete
    // results must not reach the client.
    bool called = false;
    Return<void> screen = proxy->getScreenCapData(kRect, kPixel, SourceType::VIDEO,
                                                  [&](Result, const hidl_memory&) { called = true; });
    Return<void> samba = proxy->getSambaTvCapData(
            kRect, kPixel,
            [&](int32_t, const hidl_vec<uint32_t>&, const hidl_handle&, const hidl_vec<uint32_t>&) {
                called = true;
            });
    EXPECT_FALSE(called);
    for (const Return<void>* ret : {&screen, &samba}) {
        // A reply that can't be read is reported like a failed transaction, although the transport
        // delivered it and its status was ok. The cause is kept in transactionError().
        EXPECT_EQ(ret->getStatus().exceptionCode(), Status::EX_TRANSACTION_FAILED);
        EXPECT_EQ(ret->getStatus().transactionError(), BAD_VALUE) << "the read status";
    }
}

// Covers two ways to fail before any result is read. An exception in the reply keeps its code and
// message on the way to the client; a transport error arrives without a reply and is turned into
// the returned status.
TEST(Proxy, AFailedStatusOrTransportComesBackWithoutResults) {
    sp<FakeServer> server = new FakeServer();
    server->answer = [](const Parcel&, Parcel* reply) {
        ::android::hardware::writeToParcel(Status::fromExceptionCode(Status::EX_ILLEGAL_STATE, "busy"), reply);
    };
    sp<IZepScreenControl> proxy = new BpHwZepScreenControl(server);
    bool called = false;
    Return<void> ret = proxy->getScreenCapData(kRect, kPixel, SourceType::VIDEO,
                                               [&](Result, const hidl_memory&) { called = true; });
    EXPECT_EQ(ret.getStatus().exceptionCode(), Status::EX_ILLEGAL_STATE);
    EXPECT_STREQ(ret.getStatus().exceptionMessage(), "busy");

    // From here on the same server fails before it reaches `answer`, so the "busy" reply is no
    // longer written.
    server->transportError = ::android::DEAD_OBJECT;
    ret = proxy->getSambaTvCapData(
            kRect, kPixel,
            [&](int32_t, const hidl_vec<uint32_t>&, const hidl_handle&, const hidl_vec<uint32_t>&) {
                called = true;
            });
    EXPECT_TRUE(ret.isDeadObject());
    EXPECT_FALSE(called);
}

}  // namespace
