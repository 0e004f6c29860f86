// Parcelable bodies: the size prefix, older and newer writers, and the refused sizes.
#include <gtest/gtest.h>

#include <android/binder_parcel.h>

#include <ztv/describe.h>

namespace {

using namespace ::aidl::com::zep::tv::display;
using namespace ::aidl::com::zep::tv::pq;

// Owns the AParcel and deletes it on leaving the scope, so a test that ends early through an
// ASSERT releases it as well.
class Parcel {
public:
    Parcel() : parcel_(AParcel_create()) {}
    ~Parcel() { AParcel_delete(parcel_); }
    AParcel* get() { return parcel_; }
    // A fatal assertion needs a function that returns void. On failure it leaves just this
    // function; the calling test goes on. readWords() returns a value and so uses EXPECT.
    void words(std::initializer_list<int32_t> values) {
        for (int32_t v : values) ASSERT_EQ(AParcel_writeInt32(parcel_, v), STATUS_OK);
    }
    std::vector<int32_t> readWords(size_t n) {
        std::vector<int32_t> out(n);
        for (int32_t& v : out) EXPECT_EQ(AParcel_readInt32(parcel_, &v), STATUS_OK);
        return out;
    }
    // Writing leaves the position behind the last word, so a test has to go back to 0 before it
    // reads what it wrote.
    void rewind() { ASSERT_EQ(AParcel_setDataPosition(parcel_, 0), STATUS_OK); }
    int32_t position() { return AParcel_getDataPosition(parcel_); }

private:
    AParcel* parcel_;
};

// Writes a default value and returns the first word of the body, which is its size in bytes.
template <typename P>
int32_t writtenSize() {
    Parcel parcel;
    P value{};
    EXPECT_EQ(value.writeToParcel(parcel.get()), STATUS_OK);
    // The position must stand at the end of the data once the size word has been filled in;
    // otherwise the next value would overwrite the body.
    EXPECT_EQ(parcel.position(), AParcel_getDataSize(parcel.get()));
    parcel.rewind();
    return parcel.readWords(1)[0];
}

TEST(ParcelableBody, SizeWordCountsTheWholeBody) {
    // The size counts its own word: four ints and the size make 5 * 4 = 20 bytes.
    EXPECT_EQ(writtenSize<WindowRect>(), 20);
    EXPECT_EQ(writtenSize<VgaParameter>(), 20);
    // 104 bytes are 26 words, the size and 25 words of fields. A boolean takes a whole word in a
    // parcel.
    EXPECT_EQ(writtenSize<TvInputVideoInfo>(), 104);
    EXPECT_EQ(writtenSize<TvVideoInfo>(), 88);
    EXPECT_EQ(writtenSize<VideoColorInfo>(), 16);
    EXPECT_EQ(writtenSize<TvPqCallbackParameter>(), 16);
    EXPECT_EQ(writtenSize<VideoAdjustment>(), 24);
}

TEST(ParcelableBody, WrittenAsMarkerThenSizeThenFields) {
    Parcel parcel;
    TvPqCallbackParameter parameter;
    parameter.param1 = 7;
    // writeValue puts a marker of 1 in front of the body that writeToParcel writes. The marker is
    // not part of the size: 16 covers the size word and three ints.
    ASSERT_EQ(::ztv::writeValue(parcel.get(), parameter), STATUS_OK);
    parcel.rewind();
    EXPECT_EQ(parcel.readWords(5), (std::vector<int32_t>{1, 16, 7, 0, 0}));
}

TEST(ParcelableBody, ReadsBackWhatWasWritten) {
    Parcel parcel;
    TvInputVideoInfo info;
    // Sets flags and numbers at both ends and in the middle, one of them negative, so that a field
    // read out of order shows in the comparison.
    info.flag1 = true;
    info.value7 = -7;
    info.flag6 = true;
    info.value19 = 19;
    ASSERT_EQ(info.writeToParcel(parcel.get()), STATUS_OK);
    parcel.rewind();
    TvInputVideoInfo read;
    ASSERT_EQ(read.readFromParcel(parcel.get()), STATUS_OK);
    EXPECT_EQ(read, info) << ::ztv::describe(read);
}

// Reads one body of P from `words`; its text and where reading stopped.
template <typename P>
std::pair<std::string, int32_t> readBodyFrom(std::vector<int32_t> words) {
    Parcel parcel;
    // The words start with the size, without a marker, because readFromParcel expects the marker
    // to have been consumed already.
    for (int32_t w : words) AParcel_writeInt32(parcel.get(), w);
    parcel.rewind();
    P value;
    EXPECT_EQ(value.readFromParcel(parcel.get()), STATUS_OK);
    // The stopping position is where the next argument would be read, so it matters as much as the
    // value.
    return {::ztv::describe(value), parcel.position()};
}

TEST(ParcelableBody, OlderAndNewerWritersEndWhereTheirSizeSays) {
    struct Case {
        const char* what;
        // A function pointer lets readers of different parcelable types share one table.
        std::pair<std::string, int32_t> (*read)(std::vector<int32_t>);
        std::vector<int32_t> words;
        std::string value;
        int32_t position;
    };
    // A size of 12 covers itself and two fields, so 77 and 88 stay unread. A size of 40 covers
    // nine more words: five are kept, four skipped, and 4242 is next. A size of 2 can't even cover
    // its own word, so no field is read and the position is still start + 2. In the exact case the
    // 5 belongs to whatever follows.
    const Case cases[] = {
        {"shorter: the rest stays zero", readBodyFrom<WindowRect>, {12, 5, 6, 77, 88}, "{5,6,0,0}", 12},
        {"longer: the rest is skipped", readBodyFrom<VideoAdjustment>,
         {40, 1, 2, 3, 4, 5, 91, 92, 93, 94, 4242}, "{1,2,3,4,5}", 40},
        {"below its own size word", readBodyFrom<VideoColorInfo>, {2, 9}, "{0,0,0}", 2},
        {"exact", readBodyFrom<VgaParameter>, {20, 1, 2, 3, 4, 5}, "{1,2,3,4}", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto [value, position] = c.read(c.words);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(position, c.position);
    }
}

TEST(ParcelableBody, NegativeAndOverflowingSizesAreBadValues) {
    // A negative size is refused outright, unlike the small size of 2, which is accepted with no
    // fields.
    for (int32_t size : {-1, INT32_MIN}) {
        Parcel parcel;
        parcel.words({size, 1, 2, 3, 4});
        parcel.rewind();
        WindowRect rect;
        EXPECT_EQ(rect.readFromParcel(parcel.get()), STATUS_BAD_VALUE) << size;
    }
    Parcel parcel;
    // The leading 0 just moves the start of the body to position 4. From there 4 + (2^31 - 1) no
    // longer fits in 32 bits; from position 0 it still would.
    parcel.words({0, INT32_MAX});
    ASSERT_EQ(AParcel_setDataPosition(parcel.get(), 4), STATUS_OK);
    WindowRect rect;
    EXPECT_EQ(rect.readFromParcel(parcel.get()), STATUS_BAD_VALUE)
        << "start + size beyond the largest position";
}

TEST(ParcelableValue, MarkerZeroIsUnexpectedNull) {
    Parcel parcel;
    // A complete body follows the marker, so the refusal can only come from the 0 itself.
    parcel.words({0, 20, 1, 2, 3, 4});
    parcel.rewind();
    WindowRect rect;
    EXPECT_EQ(::ztv::readValue(parcel.get(), &rect), STATUS_UNEXPECTED_NULL);
}

TEST(ParcelableList, CountsThatTheDataCannotHoldAreRefusedBeforeSizing) {
    struct Case {
        int32_t count;
        binder_status_t status;
    };
    // Two elements follow the count in each parcel.
    const Case cases[] = {{2, STATUS_OK}, {-1, STATUS_UNEXPECTED_NULL}, {-7, STATUS_BAD_VALUE},
                          {3, STATUS_NOT_ENOUGH_DATA}, {INT32_MAX, STATUS_BAD_VALUE},
                          {1 << 28, STATUS_BAD_VALUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Parcel parcel;
        // Each element is a marker of 1, a size of 16 and three components.
        parcel.words({c.count, 1, 16, 1, 2, 3, 1, 16, 4, 5, 6});
        parcel.rewind();
        std::vector<VideoColorInfo> list;
        binder_status_t status = ::ztv::readValue(parcel.get(), &list);
        // A count of 3 may be refused either up front or while reading the third element, so any
        // error status is accepted here.
        if (c.status == STATUS_NOT_ENOUGH_DATA) {
            EXPECT_NE(status, STATUS_OK) << "a third element that is not there";
        } else {
            EXPECT_EQ(status, c.status);
        }
        if (c.status == STATUS_OK) {
            EXPECT_EQ(::ztv::describe(list), "[{1,2,3},{4,5,6}]");
        }
        if (c.count > 3 || c.count < 0) {
            EXPECT_TRUE(list.empty()) << "nothing was sized";
        }
    }
}

TEST(StringValue, NullIsRefusedAndTextsRoundTrip) {
    Parcel null;
    // A null text with length -1 is written as a null string, which is different from the empty
    // string tested below.
    ASSERT_EQ(AParcel_writeString(null.get(), nullptr, -1), STATUS_OK);
    null.rewind();
    std::string text = "untouched";
    EXPECT_EQ(::ztv::readValue(null.get(), &text), STATUS_UNEXPECTED_NULL);

    Parcel parcel;
    // Text travels as UTF-16 in a parcel, so the umlaut checks the conversion in both directions:
    // it is two bytes in UTF-8 but one unit on the wire.
    ASSERT_EQ(::ztv::writeValue(parcel.get(), std::string("Überschrift")), STATUS_OK);
    ASSERT_EQ(::ztv::writeValue(parcel.get(), std::string()), STATUS_OK);
    parcel.rewind();
    ASSERT_EQ(::ztv::readValue(parcel.get(), &text), STATUS_OK);
    EXPECT_EQ(text, "Überschrift");
    // The variable still holds the previous word, so reading an empty string has to overwrite it.
    ASSERT_EQ(::ztv::readValue(parcel.get(), &text), STATUS_OK);
    EXPECT_EQ(text, "");
}

}  // namespace
