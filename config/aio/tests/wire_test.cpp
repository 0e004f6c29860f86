// IZepAioManager on the wire: PackageEntry's size-prefixed form, the reading rules of entry
// lists, the stub's token and null handling, the proxy and its fallback to a default
// implementation.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <android/aio/BnZepAioManager.h>
#include <android/aio/BpZepAioManager.h>
#include <binder/Parcel.h>

namespace android {
namespace aio {
namespace {

using ::android::binder::Status;

// Builds both the values that get written and the values expected back, so a comparison with
// EXPECT_EQ covers all three fields at once.
PackageEntry entry(const std::string& name, const std::string& path, bool value) {
    PackageEntry e;
    e.name = name;
    e.path = path;
    e.value = value;
    return e;
}

// Placed right behind an entry: reading it back shows that the reader stopped at the entry's end,
// neither short of it nor past it.
constexpr int32_t kSentinel = 0x5a5a1234;

// An entry whose size field is patched to cover what `writeFields` wrote, followed by a sentinel.
template <typename WriteFields>
void writeSized(Parcel* parcel, WriteFields writeFields) {
    // The size is known only after the fields are written, so a zero holds its place and is
    // overwritten below. Because the start is taken before that zero, the size counts its own four
    // bytes as well as the fields.
    const size_t start = parcel->dataPosition();
    parcel->writeInt32(0);
    writeFields(parcel);
    const size_t end = parcel->dataPosition();
    parcel->setDataPosition(start);
    parcel->writeInt32(static_cast<int32_t>(end - start));
    // Patching left the position just behind the size, so without this jump the sentinel would
    // overwrite the first field.
    parcel->setDataPosition(end);
    parcel->writeInt32(kSentinel);
    parcel->setDataPosition(0);
}

TEST(PackageEntryWire, RoundTripsAndPatchesItsSize) {
    Parcel parcel;
    // Puts the entry at position 4 instead of 0, so a size written as an end position rather than
    // as a length would come out 4 too large.
    parcel.writeInt32(7);
    ASSERT_EQ(OK, entry("com.tv.app", "/system/app/x", true).writeToParcel(&parcel));
    parcel.setDataPosition(4);
    int32_t size = 0;
    ASSERT_EQ(OK, parcel.readInt32(&size));
    // The entry is the last thing in the parcel, so its size is everything but the leading four
    // bytes.
    EXPECT_EQ(static_cast<int32_t>(parcel.dataSize() - 4), size);
    // Peeking at the size moved the position past it, and the entry reader expects to start on the
    // size itself.
    parcel.setDataPosition(4);
    PackageEntry read;
    ASSERT_EQ(OK, read.readFromParcel(&parcel));
    EXPECT_EQ(entry("com.tv.app", "/system/app/x", true), read);
    EXPECT_EQ(parcel.dataSize(), parcel.dataPosition());
}

TEST(PackageEntryWire, ShortEntryKeepsDefaultsAndEndsAtItsSize) {
    Parcel parcel;
    // The size ends right after the name. The reader has to notice that before each further field,
    // otherwise it would take the sentinel for the length of the path.
    writeSized(&parcel, [](Parcel* p) { p->writeUtf8AsUtf16(std::string("only-name")); });
    PackageEntry fresh;
    ASSERT_EQ(OK, fresh.readFromParcel(&parcel));
    EXPECT_EQ(entry("only-name", "", false), fresh);
    EXPECT_EQ(kSentinel, parcel.readInt32());
}

TEST(PackageEntryWire, NewerWritersExtraBytesAreSkipped) {
    Parcel parcel;
    // The three known fields come first and in the usual order, since an older reader can only
    // skip what follows them. The size covers the additions too, which is how the reader finds the
    // end without understanding them.
    writeSized(&parcel, [](Parcel* p) {
        p->writeUtf8AsUtf16(std::string("n"));
        p->writeUtf8AsUtf16(std::string("/p"));
        p->writeBool(true);
        p->writeInt32(99);  // a field this reader does not know
        p->writeUtf8AsUtf16(std::string("later"));
    });
    PackageEntry read;
    ASSERT_EQ(OK, read.readFromParcel(&parcel));
    EXPECT_EQ(entry("n", "/p", true), read);
    EXPECT_EQ(kSentinel, parcel.readInt32());
}

TEST(PackageEntryWire, BadSizesAndFieldErrors) {
    // The words are what lies in the parcel from position 4 on. With the start at 4, a size of
    // 2147483647 would put the end beyond the int32_t range. The short name announces 10 UTF-16
    // units, yet a single word holding two of them follows. In the null name, size 8 covers the
    // size and a length of -1, which marks a null string, and the name may not be null.
    struct Case {
        const char* what;
        std::vector<int32_t> words;
        status_t expected;
    } cases[] = {
        {"negative size", {-1}, BAD_VALUE},
        {"size that overflows the position", {std::numeric_limits<int32_t>::max()}, BAD_VALUE},
        {"no size", {}, NOT_ENOUGH_DATA},
        {"name cut short", {16, 10, 0x00610061}, BAD_VALUE},
        {"null name", {8, -1}, UNEXPECTED_NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parcel parcel;
        parcel.writeInt32(0);  // the entry does not start at 0, so an overflow needs the start
        for (int32_t word : c.words) parcel.writeInt32(word);
        parcel.setDataPosition(4);
        PackageEntry read;
        EXPECT_EQ(c.expected, read.readFromParcel(&parcel));
    }
}

// A manager whose answers are fixed, recording what it was asked.
class FakeManager : public BnZepAioManager {
  public:
    Status getCustPathList(int32_t type, std::vector<std::string>* out) override {
        // The arguments go into the recorded text, so one comparison of the list checks which
        // operations arrived, in what order and with what values.
        calls.push_back("getCustPathList(" + std::to_string(type) + ")");
        *out = {"/a", "/b c"};
        return Status::ok();
    }
    Status getAppPathList(int32_t type, std::vector<PackageEntry>* out) override {
        // The second entry has an empty path and a false value, so the list also carries values
        // that equal the defaults of a fresh entry.
        calls.push_back("getAppPathList(" + std::to_string(type) + ")");
        *out = {entry("x", "/x", true), entry("y", "", false)};
        return Status::ok();
    }
    Status rebuildAppPath() override {
        calls.push_back("rebuildAppPath()");
        return Status::ok();
    }
    Status getConfigVer(int32_t type, std::string* out) override {
        calls.push_back("getConfigVer(" + std::to_string(type) + ")");
        // Returns before the result is assigned, which gives the tests a call that fails in the
        // service itself and not on the way to it.
        if (type < 0) return Status::fromServiceSpecificError(5, "no such type");
        *out = "v" + std::to_string(type);
        return Status::ok();
    }
    Status isCfgCompatible(const std::string& cfg, bool* out) override {
        calls.push_back("isCfgCompatible(" + cfg + ")");
        *out = cfg == "yes";
        return Status::ok();
    }
    Status getComponentAbilityAssert(std::string* out) override {
        // The last character takes two bytes in UTF-8, so a conversion that treats each byte as a
        // character would not give the same text back.
        calls.push_back("getComponentAbilityAssert()");
        *out = "ability \xc3\xa9";
        return Status::ok();
    }
    std::vector<std::string> calls;
};

TEST(AioManagerWire, ProxyAndStubCarryEveryOperation) {
    // The proxy is constructed directly on the fake. Going through interface_cast would return the
    // fake itself, because it is a local binder, and no parcel would be written or read.
    sp<FakeManager> fake = sp<FakeManager>::make();
    // The proxy writes each request into a parcel that the stub reads, and reads the reply back.
    sp<IZepAioManager> proxy = sp<BpZepAioManager>::make(fake);
    std::vector<std::string> paths;
    std::vector<PackageEntry> apps;
    std::string text;
    // Starts as the opposite of the expected answer, so a true can only have come from the reply.
    bool compatible = false;
    ASSERT_TRUE(proxy->getCustPathList(2, &paths).isOk());
    EXPECT_EQ((std::vector<std::string>{"/a", "/b c"}), paths);
    ASSERT_TRUE(proxy->getAppPathList(4, &apps).isOk());
    EXPECT_EQ((std::vector<PackageEntry>{entry("x", "/x", true), entry("y", "", false)}), apps);
    ASSERT_TRUE(proxy->rebuildAppPath().isOk());
    ASSERT_TRUE(proxy->getConfigVer(3, &text).isOk());
    EXPECT_EQ("v3", text);
    ASSERT_TRUE(proxy->isCfgCompatible("yes", &compatible).isOk());
    EXPECT_TRUE(compatible);
    ASSERT_TRUE(proxy->getComponentAbilityAssert(&text).isOk());
    EXPECT_EQ("ability \xc3\xa9", text);
    EXPECT_EQ((std::vector<std::string>{"getCustPathList(2)", "getAppPathList(4)", "rebuildAppPath()",
                                        "getConfigVer(3)", "isCfgCompatible(yes)",
                                        "getComponentAbilityAssert()"}),
              fake->calls);

    // A failed status comes back without a result.
    text = "untouched";
    Status failed = proxy->getConfigVer(-1, &text);
    EXPECT_EQ(Status::EX_SERVICE_SPECIFIC, failed.exceptionCode());
    // The service's own number travels beside the exception code: the exception says that the
    // error is specific to the service, the 5 says which one it is.
    EXPECT_EQ(5, failed.serviceSpecificErrorCode());
    EXPECT_EQ("untouched", text);
}

TEST(AioManagerWire, StubChecksTheTokenAndTurnsNullIntoAnException) {
    // Shared by all the blocks below. The check at the end that it recorded nothing shows that
    // each bad request was turned away before an operation ran.
    sp<FakeManager> fake = sp<FakeManager>::make();
    {
        Parcel data;
        Parcel reply;
        // The argument that follows is valid, so the foreign token is the one reason for the
        // refusal. The refusal is a transport status and leaves the reply empty.
        data.writeInterfaceToken(String16(u"android.aio.IOther"));
        data.writeInt32(2);
        EXPECT_EQ(BAD_TYPE, fake->transact(BnZepAioManager::TRANSACTION_getCustPathList, data, &reply));
        EXPECT_EQ(0u, reply.dataSize());
    }
    {
        Parcel data;
        Parcel reply;
        data.writeInterfaceToken(IZepAioManager::descriptor);
        // An empty optional is written as a null string. The request can be read but breaks the
        // rule that the argument is not null, so the transaction succeeds and the exception
        // travels in the reply. Missing data, as in the next block, fails the transaction instead.
        data.writeString16(std::optional<String16>());
        ASSERT_EQ(OK, fake->transact(BnZepAioManager::TRANSACTION_isCfgCompatible, data, &reply));
        Status status;
        ASSERT_EQ(OK, status.readFromParcel(reply));
        EXPECT_EQ(Status::EX_NULL_POINTER, status.exceptionCode());
        EXPECT_EQ(reply.dataSize(), reply.dataPosition()) << "nothing after the status";
    }
    {
        Parcel data;
        Parcel reply;
        data.writeInterfaceToken(IZepAioManager::descriptor);  // the type is missing
        EXPECT_EQ(NOT_ENOUGH_DATA, fake->transact(BnZepAioManager::TRANSACTION_getConfigVer, data, &reply));
    }
    for (uint32_t code : {7u, 0x00ffffffu}) {
        Parcel data;
        Parcel reply;
        // A valid token makes the code the sole cause of the failure.
        data.writeInterfaceToken(IZepAioManager::descriptor);
        EXPECT_EQ(UNKNOWN_TRANSACTION, fake->transact(code, data, &reply)) << code;
    }
    {
        Parcel data;
        Parcel reply;
        // Asking a binder for its interface name needs no token, so the request stays empty.
        ASSERT_EQ(OK, fake->transact(IBinder::INTERFACE_TRANSACTION, data, &reply));
        EXPECT_EQ(String16(u"android.aio.IZepAioManager"), reply.readString16());
    }
    EXPECT_TRUE(fake->calls.empty());
}

// A remote reply of getAppPathList made of `words` after an OK status.
class ScriptedReply : public BBinder {
  public:
    explicit ScriptedReply(std::vector<int32_t> words) : mWords(std::move(words)) {}

  protected:
    // Ignores the code and the request, so the test decides every word the proxy reads, including
    // sequences a proper stub would not write.
    status_t onTransact(uint32_t, const Parcel&, Parcel* reply, uint32_t) override {
        reply->writeInt32(0);  // no exception
        for (int32_t word : mWords) reply->writeInt32(word);
        return OK;
    }

  private:
    std::vector<int32_t> mWords;
};

TEST(AioManagerWire, EntryListsAreReadByTheirRules) {
    // A list is a count followed, for each entry, by a marker 1 and the size-prefixed entry. In
    // {1, 1, 4} the size 4 covers just itself, so the entry keeps its defaults. A count of 100
    // with 8 bytes left is refused outright. A count of 2 with the same 8 bytes passes that check,
    // the first entry uses them up, and the marker of the second is missing.
    struct Case {
        const char* what;
        std::vector<int32_t> words;
        status_t expected;
    } cases[] = {
        {"negative count", {-1}, UNEXPECTED_NULL},
        {"count past the data", {100, 1, 4}, BAD_VALUE},
        {"count within the data, entries missing", {2, 1, 4}, NOT_ENOUGH_DATA},
        {"marker 0", {1, 0}, UNEXPECTED_NULL},
        {"marker 2", {1, 2, 4}, UNEXPECTED_NULL},
        {"empty list", {0}, OK},
        {"one empty entry", {1, 1, 4}, OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sp<IZepAioManager> proxy = sp<BpZepAioManager>::make(sp<ScriptedReply>::make(c.words));
        std::vector<PackageEntry> entries;
        Status status = proxy->getAppPathList(4, &entries);
        // The proxy wraps a failed read of the reply in its Status as a transaction error;
        // unwrapping it lets the table hold plain status_t values.
        EXPECT_EQ(c.expected, status.isOk() ? OK : status.transactionError());
    }
}

TEST(AioManagerWire, ProxyFallsBackToTheDefaultImplementationOnUnknownTransaction) {
    // A binder that knows none of the codes.
    sp<IZepAioManager> proxy = sp<BpZepAioManager>::make(sp<BBinder>::make());
    // Before a default implementation is set: in a fresh run of this test, since it stays set for
    // the process once set.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, where a failed expectation would not reach this one,
    // so the outcome is passed back as the exit code.
    EXPECT_EXIT(
        {
            std::string version;
            Status status = proxy->getConfigVer(3, &version);
            _exit(status.transactionError() == UNKNOWN_TRANSACTION ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Static, because the process keeps the first default it is given. If the test is repeated in
    // one process, setting is refused but the stored object is still this one, so the comparison
    // below holds. For the same reason the result of setting is not checked here.
    static const sp<FakeManager> fallback = sp<FakeManager>::make();
    IZepAioManager::setDefaultImpl(fallback);
    ASSERT_EQ(fallback, IZepAioManager::getDefaultImpl());
    EXPECT_FALSE(IZepAioManager::setDefaultImpl(sp<FakeManager>::make())) << "set once";
    // Drops what an earlier repetition in the same process recorded.
    fallback->calls.clear();
    std::string version;
    ASSERT_TRUE(proxy->getConfigVer(3, &version).isOk());
    EXPECT_EQ("v3", version);
    bool compatible = false;
    ASSERT_TRUE(proxy->isCfgCompatible("yes", &compatible).isOk());
    EXPECT_TRUE(compatible);
    ASSERT_TRUE(proxy->rebuildAppPath().isOk());
    // The three calls cover a text result, a bool result and no result; each must reach the
    // fallback once with its arguments intact.
    EXPECT_EQ((std::vector<std::string>{"getConfigVer(3)", "isCfgCompatible(yes)", "rebuildAppPath()"}),
              fallback->calls);
}

TEST(AioManagerWire, ConstantsAreMadeOnceAndLocalBindersGiveTheObject) {
    EXPECT_EQ(String16(u"aio"), IZepAioManager::SERVICE_NAME());
    EXPECT_EQ(String16(u"0001.0001"), IZepAioManager::DEFAULT_FILE_VERSION());
    // Compares addresses, not texts: repeated calls must return a reference to one object.
    EXPECT_EQ(&IZepAioManager::SERVICE_NAME(), &IZepAioManager::SERVICE_NAME());
    EXPECT_EQ(&IZepAioManager::DEFAULT_FILE_VERSION(), &IZepAioManager::DEFAULT_FILE_VERSION());
    sp<FakeManager> fake = sp<FakeManager>::make();
    // A cast of a local binder yields the very object, so calls through it skip the parcels; a
    // null binder yields null and no proxy.
    EXPECT_EQ(sp<IZepAioManager>(fake), interface_cast<IZepAioManager>(sp<IBinder>(fake)));
    EXPECT_EQ(nullptr, interface_cast<IZepAioManager>(sp<IBinder>()));
}

}  // namespace
}  // namespace aio
}  // namespace android
