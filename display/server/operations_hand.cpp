// The operations whose shape is not regular: client lists, record and list conversions, buffers,
// texts with lengths and the constant options.
#define LOG_TAG "ZepDisplayServer"

#include <log/log.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "TvDisplayManagerServer.h"
#include "constant_options.h"
#include "library_records.h"

namespace ztv {

using ::ndk::ScopedAStatus;

namespace {

// Turns the client calls that need their own handling into calls on the panel, picture, display
// and DDC managers. Lists and records go through libraryRecord on the way in and clientRecord on
// the way out, with plain buffers in between whose lifetime is one call. List replies are checked
// against the size of one binder reply before their buffer is built. The binder status is ok on
// every route, so a refused or failed request shows only in the returned value. Callback
// operations keep clients in the server's own lists, and the constant options pair such a list
// with an option write.
constexpr int32_t kGammaTableMaximum = ZPQSDK_GAMMA_TABLE_SIZE;
// One table entry is three 32-bit values, red, green and blue, so 12 bytes.
constexpr size_t kLutEntrySize = 3 * sizeof(uint32_t);

// A reply travels in one binder buffer of 1 MiB; the status header and the list's count take a
// few bytes of it.
constexpr int64_t kReplyBytes = 1024 * 1024;
// Taken off the buffer before the division in fitsOneReply, which leaves 1048512 bytes for
// elements.
constexpr int64_t kReplyHeadroom = 64;
// A list element on the wire: an int32, or a colour record behind its presence marker.
constexpr int64_t kIntOnWire = 4;
constexpr int64_t kColorOnWire = 4 + 16;

// Whether a list of `count` elements can come back in one reply. A larger one is not built: its
// buffer would be sized by the library's answer alone, and its reply could not be sent.
bool fitsOneReply(int64_t count, int64_t elementOnWire) {
    // Dividing the space avoids multiplying the count. The limit is 262128 int32 values or 52425
    // colour records, since 1048512 / 20 is rounded down. Zero and negative counts pass too, so
    // callers test for those themselves.
    return count <= (kReplyBytes - kReplyHeadroom) / elementOnWire;
}

// The line number is passed in because __LINE__ has to be expanded in the operation itself; used
// here it would give the same number for all of them.
ScopedAStatus exitOk(const char* name, int line) {
    ALOGI("exit %s %d", name, line);
    return ScopedAStatus::ok();
}

// The first `count` elements of the list as library entries. A count beyond the list is refused
// (nothing to send for the missing entries, and a client's count must not size a buffer).
bool entryBuffer(const VciList& list, int32_t count, std::vector<ZPQSDK_VIDEO_COLOR_INFO_ST>* buffer) {
    // The sign is tested first, because a negative count cast to size_t would become a huge
    // number. A count of 5 for a list of 3 is refused before anything is copied.
    if (count > 0 && size_t(count) > list.size()) return false;
    // Entries are appended, so the caller has to pass an empty buffer. A count of 0 or below
    // copies nothing and still returns true.
    for (int32_t i = 0; i < count; ++i) buffer->push_back(libraryRecord(list[size_t(i)]));
    return true;
}

// An empty buffer gives an empty list, which is how the curve getters answer when zeroedEntries
// gave them nothing.
VciList clientList(const std::vector<ZPQSDK_VIDEO_COLOR_INFO_ST>& buffer) {
    VciList list;
    for (const auto& entry : buffer) list.push_back(clientRecord(entry));
    return list;
}

// A zeroed buffer of `count` entries, or none (empty) for a count below 1 or too large a list.
std::vector<ZPQSDK_VIDEO_COLOR_INFO_ST> zeroedEntries(int32_t count) {
    // The count comes from the library, and this test also makes the cast to size_t below valid.
    // 52425 entries are accepted; 52426 give the empty vector.
    if (count < 1 || !fitsOneReply(count, kColorOnWire)) return {};
    // The getters drop the status of the library's data call, so an entry the library leaves
    // unwritten must already hold zeros.
    return std::vector<ZPQSDK_VIDEO_COLOR_INFO_ST>(size_t(count), ZPQSDK_VIDEO_COLOR_INFO_ST{});
}

}  // namespace

// The rectangle is converted to the library's record for the duration of the call, and the client
// gets the library's own answer.
ScopedAStatus TvDisplayManagerServer::setOverScanValue(int32_t a1, const WindowRect& a2, int32_t a3,
                                                       bool* _aidl_return) {
    *_aidl_return = TvDisplayManager::getInstance()->setOverScanValue(a1, libraryRecord(a2));
    return exitOk("setOverScanValue", __LINE__);
}

// Whatever was set: the operation writes the zero rectangle itself.
ScopedAStatus TvDisplayManagerServer::getOverScanValue(int32_t a1, WindowRect* _aidl_return) {
    *_aidl_return = WindowRect();
    return exitOk("getOverScanValue", __LINE__);
}

// Only the server's display callback list is touched; no library call is made. The result is what
// the list reports for the addition.
ScopedAStatus TvDisplayManagerServer::setCallback(const DisplayCb& a1, bool* _aidl_return) {
    *_aidl_return = mDisplayCallbackList.addCallback(a1);
    return exitOk("setCallback", __LINE__);
}

// These clients go into a list of their own, apart from the display and DDC clients, so a callback
// has to be removed with the operation that matches its list.
ScopedAStatus TvDisplayManagerServer::addCallback(const PqCb& a1, bool* _aidl_return) {
    *_aidl_return = mPqCallbackList.addCallback(a1);
    return exitOk("addCallback", __LINE__);
}

// Works on the list filled by addCallback and passes on that list's answer, including for a
// callback it does not hold.
ScopedAStatus TvDisplayManagerServer::removeCallback(const PqCb& a1, bool* _aidl_return) {
    *_aidl_return = mPqCallbackList.removeCallback(a1);
    return exitOk("removeCallback", __LINE__);
}

// The last two numbers are cast to the library's enum types without a range check, so a value
// outside the enumerators is left to the library to judge.
ScopedAStatus TvDisplayManagerServer::setPictureMode(int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                                                     bool* _aidl_return) {
    *_aidl_return = TvPqManager::GetInstance()->setPictureMode(
        a1, a2, ZPQSDK_PICTURE_MODE_PRIORITY_T(a3), ZPQSDK_ACT_TYPE(a4));
    return exitOk("setPictureMode", __LINE__);
}

// Calls the same library name as setPictureMode, but the five arguments, with ZPQSDK_VIDEO_APPLY_T
// second, select the other overload. Changing the number or types of the arguments can therefore
// change which one runs.
ScopedAStatus TvDisplayManagerServer::setPictureModeByType(int32_t a1, int32_t a2, int32_t a3,
                                                           int32_t a4, int32_t a5,
                                                           bool* _aidl_return) {
    *_aidl_return = TvPqManager::GetInstance()->setPictureMode(
        a1, ZPQSDK_VIDEO_APPLY_T(a2), a3, ZPQSDK_PICTURE_MODE_PRIORITY_T(a4), ZPQSDK_ACT_TYPE(a5));
    return exitOk("setPictureModeByType", __LINE__);
}

// Curve upload: `count` entries of the list; a count below 1 still reaches the library.
ScopedAStatus TvDisplayManagerServer::setCustGammaCurveData(int32_t a1, const VciList& a2, int32_t a3,
                                                            int32_t a4, bool* _aidl_return) {
    // Filled by entryBuffer. If that refuses the count, the && skips the library call and the
    // client gets false. The vector has to live until the library returns, since the library
    // receives its raw pointer.
    std::vector<ZPQSDK_VIDEO_COLOR_INFO_ST> buffer;
    *_aidl_return = entryBuffer(a2, a3, &buffer) &&
                    TvPqManager::GetInstance()->setCustGammaCurveData(
                        ZPQSDK_VIDEO_APPLY_T(a1), buffer.data(), a3, ZPQSDK_ACT_TYPE(a4));
    return exitOk("setCustGammaCurveData", __LINE__);
}

// Same path as setCustGammaCurveData, without the ZPQSDK_VIDEO_APPLY_T argument. The count is
// passed on unchanged and is at most the number of entries copied.
ScopedAStatus TvDisplayManagerServer::setIpqCustGammaCurveData(const VciList& a1, int32_t a2,
                                                               int32_t a3, bool* _aidl_return) {
    std::vector<ZPQSDK_VIDEO_COLOR_INFO_ST> buffer;
    *_aidl_return = entryBuffer(a1, a2, &buffer) &&
                    TvPqManager::GetInstance()->setIpqCustGammaCurveData(buffer.data(), a2,
                                                                         ZPQSDK_ACT_TYPE(a3));
    return exitOk("setIpqCustGammaCurveData", __LINE__);
}

ScopedAStatus TvDisplayManagerServer::getCustGammaCurveData(VciList* _aidl_return) {
    TvPqManager* pq = TvPqManager::GetInstance();
    // The point count is asked for first, because the data call takes only a pointer and cannot be
    // told how much room there is.
    std::vector<ZPQSDK_VIDEO_COLOR_INFO_ST> buffer = zeroedEntries(pq->getCustGammaPoints());
    // An empty buffer means no points or too many for one reply, and then the library must not be
    // given a pointer to write through.
    if (!buffer.empty()) (void)pq->getCustGammaCurveData(buffer.data());
    *_aidl_return = clientList(buffer);
    return exitOk("getCustGammaCurveData", __LINE__);
}

ScopedAStatus TvDisplayManagerServer::getIpqCustGammaCurveData(VciList* _aidl_return) {
    TvPqManager* pq = TvPqManager::GetInstance();
    // Kept in a variable so that the buffer's size and the count given to the data call come from
    // the same answer.
    int32_t points = pq->getCustGammaPoints();
    std::vector<ZPQSDK_VIDEO_COLOR_INFO_ST> buffer = zeroedEntries(points);
    // Unlike getCustGammaCurveData, this library call also takes the number of points. Its status
    // is dropped, and the client then sees whatever the zeroed buffer holds.
    if (!buffer.empty()) (void)pq->getIpqCustGammaCurveData(buffer.data(), points);
    *_aidl_return = clientList(buffer);
    return exitOk("getIpqCustGammaCurveData", __LINE__);
}

// rows x columns values, the product taken in 64 bits. No rows or no columns, or more values
// than one reply carries, give the empty list without a data call.
ScopedAStatus TvDisplayManagerServer::getLocalDimmingData(IntList* _aidl_return) {
    // Cleared first, so that each route that skips the data call replies with an empty list.
    _aidl_return->clear();
    TvPanelManager* panel = TvPanelManager::GetInstance();
    int32_t rows = panel->getLocalDimmingRow();
    int32_t columns = panel->getLocalDimmingCol();
    // The cast comes before the multiplication. 65536 rows by 65536 columns give 4294967296 here,
    // which fitsOneReply refuses; in 32 bits the product would overflow.
    int64_t zones = int64_t(rows) * columns;
    // Rows and columns are tested one by one, since -2 rows and -3 columns would multiply to a
    // plausible 6.
    if (rows >= 1 && columns >= 1 && fitsOneReply(zones, kIntOnWire)) {
        // The trailing parentheses zero the array, so values the library leaves unwritten are sent
        // as 0. A failed allocation gives null instead of an exception, and the list stays empty.
        std::unique_ptr<int32_t[]> values(new (std::nothrow) int32_t[size_t(zones)]());
        if (values != nullptr) {
            (void)panel->getLocalDimmingData(values.get());
            _aidl_return->assign(values.get(), values.get() + zones);
        }
    }
    return exitOk("getLocalDimmingData", __LINE__);
}

// The client is put in the list before the library gets executeDDCCallbackS, so an event that
// arrives at once already finds it there. The hook is handed over again for each client that
// registers.
ScopedAStatus TvDisplayManagerServer::addDDCCallback(const PqCb& a1, int32_t* _aidl_return) {
    (void)mDdcCallbackList.addCallback(a1);
    (void)TvDDCManager::GetInstance()->addCallback(executeDDCCallbackS);
    return exitOk("addDDCCallback", __LINE__);
}

// Only the client list changes. The hook that addDDCCallback gave to TvDDCManager is not
// withdrawn, even when the last client leaves.
ScopedAStatus TvDisplayManagerServer::removeDDCCallback(const PqCb& a1, int32_t* _aidl_return) {
    (void)mDdcCallbackList.removeCallback(a1);
    return exitOk("removeDDCCallback", __LINE__);
}

// The length passed with the path counts bytes, not characters, and leaves out the terminating
// zero.
ScopedAStatus TvDisplayManagerServer::importCalFile(int32_t a1, const std::string& a2,
                                                    int32_t* _aidl_return) {
    *_aidl_return = TvDDCManager::GetInstance()->importCalFile(a1, a2.c_str(), int(a2.size()));
    return exitOk("importCalFile", __LINE__);
}

// Takes its path and byte length in the same way as importCalFile; the c_str pointer belongs to
// the request's string and is valid only during this call.
ScopedAStatus TvDisplayManagerServer::exportCalFile(int32_t a1, const std::string& a2,
                                                    int32_t* _aidl_return) {
    *_aidl_return = TvDDCManager::GetInstance()->exportCalFile(a1, a2.c_str(), int(a2.size()));
    return exitOk("exportCalFile", __LINE__);
}

ScopedAStatus TvDisplayManagerServer::getCalFileList(StrList* _aidl_return) {
    TvDDCManager* ddc = TvDDCManager::GetInstance();
    // Every slot is asked, because an unused one may lie between two used ones.
    for (int slot = 0; slot < ZPQ_DDC_CAL_FILE_SLOTS; ++slot) {
        std::string name = ddc->getCalFileName(slot);
        // Slots without a name are skipped, so a position in the reply is not a slot number: names
        // in slots 0 and 3 come back as elements 0 and 1.
        if (!name.empty()) _aidl_return->push_back(name);
    }
    return exitOk("getCalFileList", __LINE__);
}

ScopedAStatus TvDisplayManagerServer::setGammaData(int32_t a1, const VciList& a2, int32_t a3,
                                                   bool* _aidl_return) {
    // The upper limit keeps the index of the copy loop below the table size, and the lower one
    // makes the cast of a3 to size_t valid.
    if (a3 < 1 || a3 > kGammaTableMaximum) {
        ALOGE("enter %s %d length out of range, return!", "setGammaData", __LINE__);
        *_aidl_return = false;
        return ScopedAStatus::ok();
    }
    // Starts as all zeros, so table positions the loop does not reach go to the library as 0.
    ZPQSDK_VIDEO_GAMMA_DATA_ST gamma{};
    // Stops at the shorter of the count and the list. A count of 10 with 4 entries fills 4
    // positions, where entryBuffer would refuse the request.
    for (size_t i = 0; i < size_t(a3) && i < a2.size(); ++i) {
        // The cast keeps the low 16 bits: 65536 becomes 0 and -1 becomes 65535.
        gamma.red[i] = uint16_t(a2[i].red);
        gamma.green[i] = uint16_t(a2[i].green);
        gamma.blue[i] = uint16_t(a2[i].blue);
    }
    *_aidl_return = TvPqManager::GetInstance()->setGammaDirectly(gamma);
    return exitOk("setGammaData", __LINE__);
}

ScopedAStatus TvDisplayManagerServer::set3DlutRGB(int32_t a1, int32_t a2, int32_t a3,
                                                  const VciList& a4, bool* _aidl_return) {
    // a3 is the table's size in bytes. A size of 0 still allocates one byte, because calloc may
    // answer null for 0 and that would look like a failure. A negative size takes the null route
    // without an allocation.
    void* buffer = a3 >= 0 ? std::calloc(size_t(a3) ? size_t(a3) : 1, 1) : nullptr;
    if (buffer == nullptr) {
        ALOGI("pdata  malloc fail !!! %s %d", "set3DlutRGB", __LINE__);
        *_aidl_return = false;
        return ScopedAStatus::ok();
    }
    auto* bytes = static_cast<uint8_t*>(buffer);
    // Rounded down to whole entries. A size of 30 bytes holds 2 entries of 12, and the last 6
    // bytes stay zero.
    size_t entries = size_t(a3) / kLutEntrySize;
    // A list shorter than the table leaves the rest zero, and surplus elements are ignored.
    for (size_t i = 0; i < entries && i < a4.size(); ++i) {
        // The conversion to unsigned keeps the bit pattern, so -1 is stored as 0xFFFFFFFF.
        const uint32_t entry[3] = {uint32_t(a4[i].red), uint32_t(a4[i].green), uint32_t(a4[i].blue)};
        std::memcpy(bytes + i * kLutEntrySize, entry, kLutEntrySize);
    }
    *_aidl_return = TvPqManager::GetInstance()->set3DlutRGB(a1, ZPQSDK_VIDEO_STATUS_T(a2), a3,
                                                            static_cast<unsigned int*>(buffer));
    ALOGI("exit %s %d", "set3DlutRGB", __LINE__);
    // The library reads the buffer during the call above, so it can be released only now. A return
    // added between the allocation and this line would have to free it too.
    std::free(buffer);
    return ScopedAStatus::ok();
}

ScopedAStatus TvDisplayManagerServer::getOption(int32_t a1, int32_t a2, const std::string& a3,
                                                std::string* _aidl_return) {
    // Zeroed, so a library call that writes nothing gives an empty text. The bounded length search
    // then ends at the buffer's size even when the text fills it without a terminator.
    char value[ZPQSDK_OPTION_BUFFER_SIZE] = {};
    (void)TvPqManager::GetInstance()->getOption(a1, a2, a3.c_str(), value);
    *_aidl_return = std::string(value, strnlen(value, sizeof value));
    return exitOk("getOption", __LINE__);
}

// Passes the path with its length in bytes and, unlike most operations here, writes no exit line
// to the log.
ScopedAStatus TvDisplayManagerServer::setDolbyCfgPath(int32_t a1, const std::string& a2,
                                                      bool* _aidl_return) {
    *_aidl_return =
        TvPqManager::GetInstance()->setDolbyCfgPath(a1, a2.c_str(), unsigned(a2.size()));
    return ScopedAStatus::ok();
}

namespace {

// Registers a client that holds a constant option on; its death switches the option off.
template <typename List>
ScopedAStatus registerConstant(const char* name, List& list, int option, bool on,
                               const PqCb& callback, bool* result) {
    // A request with on false changes nothing: the option is not written and a client registered
    // earlier stays in the list. Switching off by hand goes through setConstant. For on true the
    // client is listed before the option is set, and the result reports only the option call.
    if (!on) {
        *result = false;
        ALOGI("exit %s %d,no callbacks are added", name, __LINE__);
        return ScopedAStatus::ok();
    }
    (void)list.addCallback(callback);
    *result = TvPqManager::GetInstance()->setOption(kConstantOptionGroup, option, "1");
    return ScopedAStatus::ok();
}

// The library takes option values as text, hence "1" and "0". No client is recorded here, so the
// setting is not tied to the life of a process.
bool setConstant(int option, bool on) {
    return TvPqManager::GetInstance()->setOption(kConstantOptionGroup, option, on ? "1" : "0");
}

}  // namespace

// The list and the option number must belong together, because the list's clients are the ones
// that hold this option on.
ScopedAStatus TvDisplayManagerServer::setBacklightConstantCallback(bool a1, const PqCb& a2,
                                                                   bool* _aidl_return) {
    return registerConstant("setBacklightConstantCallback", mBacklightConstantList,
                            kBacklightConstantOption, a1, a2, _aidl_return);
}

// Writes the same option as setBacklightConstantCallback without looking at that list, so false
// switches it off even while clients are registered.
ScopedAStatus TvDisplayManagerServer::setBacklightConstant(bool a1, bool* _aidl_return) {
    *_aidl_return = setConstant(kBacklightConstantOption, a1);
    return ScopedAStatus::ok();
}

// Has its own client list, so clients holding the mute option do not count for the backlight one.
ScopedAStatus TvDisplayManagerServer::setMuteConstantCallback(bool a1, const PqCb& a2,
                                                              bool* _aidl_return) {
    return registerConstant("setMuteConstantCallback", mMuteConstantList, kMuteConstantOption, a1,
                            a2, _aidl_return);
}

// Gives the client the library's answer for either value.
ScopedAStatus TvDisplayManagerServer::setMuteConstant(bool a1, bool* _aidl_return) {
    *_aidl_return = setConstant(kMuteConstantOption, a1);
    return ScopedAStatus::ok();
}

}  // namespace ztv
