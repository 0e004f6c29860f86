// Status and Return: codes, descriptions, the reply form, and failed returns that nobody checks.
#include <gtest/gtest.h>

#include <hidl/HidlBinderSupport.h>
#include <hidl/Status.h>

#include "wire.h"

using namespace android;
using namespace android::hardware;

// Checks that a Status keeps its ok flag, exception code and transport error consistent however it
// is made, that it survives a trip through a parcel ahead of the payload, and that a Return
// holding a failed Status still converts to a zero value. Transport errors are the special case:
// they share one exception code, keep their status_t beside it, and are returned by writeToParcel
// instead of being written.
TEST(Status, BuildsEveryKindOfOutcome) {
    struct Case {
        Status status;
        bool ok;
        int32_t exception;
        status_t error;
    } cases[] = {
            {Status::ok(), true, Status::EX_NONE, OK},
            {Status::fromStatusT(OK), true, Status::EX_NONE, OK},
            {Status::fromExceptionCode(Status::EX_NULL_POINTER, "null"), false, -4, OK},
            {Status::fromStatusT(DEAD_OBJECT), false, -129, DEAD_OBJECT},
            {Status::fromStatusT(UNKNOWN_ERROR), false, -129, UNKNOWN_ERROR},
            {Status::fromExceptionCode(-129, "Passthrough oneway function queue exceeds maximum size."),
             false, -129, UNKNOWN_ERROR},
    };
    // An exception such as -4 leaves the transport error at OK. A bare -129 with a message names
    // no status_t, so its transport error reads UNKNOWN_ERROR.
    for (const Case& c : cases) {
        EXPECT_EQ(c.ok, c.status.isOk()) << c.status.description();
        EXPECT_EQ(c.exception, c.status.exceptionCode()) << c.status.description();
        EXPECT_EQ(c.error, c.status.transactionError()) << c.status.description();
    }
    Status s;
    s.setFromStatusT(BAD_TYPE);
    EXPECT_EQ(Status::EX_TRANSACTION_FAILED, s.exceptionCode());
    EXPECT_EQ(BAD_TYPE, s.transactionError());
    EXPECT_NE(std::string::npos, s.description().find("BAD_TYPE"));
    EXPECT_STREQ("null", cases[2].status.exceptionMessage());
    EXPECT_NE(std::string::npos, cases[2].status.description().find("null"));
}

TEST(Status, CrossesAtTheStartOfAReply) {
    for (const Status& sent : {Status::ok(), Status::fromExceptionCode(-4, "no object"),
                               Status::fromExceptionCode(-3, "")}) {
        Parcel out;
        ASSERT_EQ(OK, writeToParcel(sent, &out));
        // A marker behind the status: getting 77 back shows that the reader consumed the status
        // and its message exactly and stopped where the payload begins.
        out.writeInt32(77);
        Parcel in;
        ASSERT_EQ(OK, hidltest::sendThroughWire(out, &in));
        Status read;
        ASSERT_EQ(OK, readFromParcel(read, in));
        EXPECT_EQ(sent.exceptionCode(), read.exceptionCode());
        EXPECT_STREQ(sent.exceptionMessage(), read.exceptionMessage());
        EXPECT_EQ(77, in.readInt32());
    }
    Parcel unused;
    // A transport failure has no form inside a reply, so the call hands the error back and leaves
    // the parcel empty.
    EXPECT_EQ(DEAD_OBJECT, writeToParcel(Status::fromStatusT(DEAD_OBJECT), &unused));
    EXPECT_EQ(0u, unused.dataSize());
}

TEST(Status, UnreadableStatusBecomesATransportError) {
    Parcel empty;
    Status read;
    // The read error is both returned and stored in `read`, so a caller looking at either one sees
    // the failure.
    EXPECT_EQ(NOT_ENOUGH_DATA, readFromParcel(read, empty));
    EXPECT_EQ(Status::EX_TRANSACTION_FAILED, read.exceptionCode());
    EXPECT_EQ(NOT_ENOUGH_DATA, read.transactionError());

    Parcel lying;  // a message length far beyond what is there
    lying.writeInt32(Status::EX_ILLEGAL_STATE);
    // Claims 1073741824 bytes of message with none following. The answer is BAD_VALUE, unlike the
    // NOT_ENOUGH_DATA of the empty parcel.
    lying.writeUint32(1u << 30);
    lying.setDataPosition(0);
    EXPECT_EQ(BAD_VALUE, readFromParcel(read, lying));
    EXPECT_FALSE(read.isOk());
}

TEST(Return, FailedValueIsZeroAndNeverFatal) {
    {
        Return<int32_t> failed(Status::fromStatusT(DEAD_OBJECT));
        EXPECT_FALSE(failed.isOk());
        EXPECT_TRUE(failed.isDeadObject());
        EXPECT_EQ(0, static_cast<int32_t>(failed));
        // withDefault puts the caller's value in place of the zero that the plain conversion
        // gives.
        EXPECT_EQ(-1, failed.withDefault(-1));
    }
    {
        Return<bool> unchecked(Status::fromStatusT(FAILED_TRANSACTION));
        bool value = unchecked;  // taken without checking: false, no abort
        EXPECT_FALSE(value);
        // FAILED_TRANSACTION is a transport error too, but does not count as a dead peer.
        EXPECT_FALSE(unchecked.isDeadObject());
    }
    Return<void> v(Status::fromExceptionCode(-4));
    EXPECT_NE(std::string::npos, v.description().find("EX_NULL_POINTER"));
    Return<int32_t> good(42);
    EXPECT_TRUE(good.isOk());
    EXPECT_EQ(42, good.withDefault(-1));
    EXPECT_TRUE(Void().isOk());
}
