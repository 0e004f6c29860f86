// HdmiManager: the CEC device through the platform's device calls, the rest through the agent,
// the MISC manager and the key-provisioning library.
#define LOG_TAG "zhalserver_HdmiManager"

#include "HdmiManager.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <keystash/key_provision.h>
#include <log/log.h>
#include <tvhost/oscalls.h>
#include <tvhost/runtime.h>

#include "../dev/CQvlHalCoreMISCManger.h"
#include "../utils/keyDataUtils.h"
#include "../utils/key_file.h"
#include "../utils/tvCoreUtils.h"
#include "agent_log.h"
#include "tvhalAgent.h"

// HDMI control is spread over several routes: CEC requests go to the driver through one open
// descriptor, EDID and receiver queries go to the agent, and the transmitter state is read and
// written through sysfs nodes. The descriptor lives in a heap int, mCecFd, which all CEC methods
// share. init() allocates it, opens the device and registers the TV address; unInit() clears the
// address, closes the device and sets the pointer back to null. CEC methods called outside that
// span turn the call away. Agent, sysfs and key methods do not depend on init().
TVHAL_MANAGER_STATICS(HdmiManager)

namespace {

// CEC driver requests: type 0x43; write requests take the value, read requests a pointer.
constexpr unsigned long kCecAddLogicalAddress = 0x4004430D;
constexpr unsigned long kCecSetLogicalAddress = 0x4004430B;
constexpr unsigned long kCecClearLogicalAddress = 0x4004430C;
// The same number is entry 3 of the setOption table, and kCecSetArc is entry 4. setOption(3, v)
// therefore sends the same driver request as optionCecControl, but without the node write.
constexpr unsigned long kCecSetControl = 0x40044308;
constexpr unsigned long kCecSetArc = 0x4004430E;
// The size part of this request is 2 bytes (0x8002), while the other read requests carry 4
// (0x8004). That is why getPhysicalAddress takes a uint16_t pointer and the status calls use an
// int.
constexpr unsigned long kCecGetPhysicalAddress = 0x80024300;
constexpr unsigned long kCecGetConnectStatus = 0x8004430A;
constexpr unsigned long kCecGetHpdStatus = 0x8004431D;

// setOption types 1 to 5, getOption types 1 to 3.
constexpr unsigned long kSetOptionRequests[] = {0x40044306, 0x40044307, 0x40044308, 0x4004430E, 0x40044309};
// Indexed by type - 1, so type 1 is 0x8004431B. The order of the entries is part of the interface:
// inserting one in the middle would change what existing type numbers mean.
constexpr unsigned long kGetOptionRequests[] = {0x8004431B, 0x80044319, 0x8004431C};

constexpr size_t kMaxMessage = 16;
// Upper bound on how long readRxMessage blocks when nothing arrives, so a thread that calls it in
// a loop gets control back regularly.
constexpr int kReadTimeoutMs = 20;
// Used both to ask poll for events and to test what it reported. poll can also report POLLERR or
// POLLHUP unasked, and those bits are not in this mask.
constexpr short kInputEvents = POLLIN | POLLRDNORM;
constexpr const char* kCecControlNode = "/sys/class/hdmirx/hdmirx0/cec";
constexpr const char* kHpdStateNode = "/sys/class/qvhdmitx/qvhdmitx0/hpd_state";
constexpr const char* kPhyNode = "/sys/class/qvhdmitx/qvhdmitx0/phy";

// optionCecControl: what each type sends to the driver and writes to the node.
struct CecControl {
    // The driver is told only 0 or 1. The finer choice between types 1 and 2 is carried by the
    // node text alone.
    int driverValue;
    const char* nodeText;
    // Wait after both writes; 0 means no wait.
    useconds_t settleMicroseconds;
};
// The index is the control type. Type 2 sends 1 to the driver, writes "2" to the node and then
// waits 0.3 seconds. The range check in optionCecControl uses the size of this array, so a new row
// becomes a valid type at once.
constexpr CecControl kCecControls[] = {
        {0, "0", 0},
        {1, "1", 0},
        {1, "2", 300000},
};

constexpr const char* kFile = ::tvhal_agent::baseName(__FILE__);

using ::tvhal_agent::callAgent;

}  // namespace

// Only the agent pointer is fetched here; the CEC device stays unopened until init(). Methods that
// use the agent test the pointer for null and then give a default answer.
HdmiManager::HdmiManager() : mAgent(tvhalAgent::getInstance()) {}

// The descriptor is released with the instance; the driver's logical address stays as it was.
HdmiManager::~HdmiManager() {
    if (mCecFd == nullptr) return;
    // A negative value left by a failed open is not closed, but the int that holds it is still
    // freed below.
    if (*mCecFd >= 0) tvhost::os::close(*mCecFd);
    delete mCecFd;
}

// Sends a request whose argument is the value itself, not an address. It dereferences mCecFd
// unchecked, so callers must first make sure the device is open. A negative result is logged under
// the name given and returned.
int HdmiManager::cecWrite(unsigned long request, int value, const char* name) {
    const int result = tvhost::os::ioctl(*mCecFd, request, static_cast<unsigned long>(value));
    if (result < 0) ALOGE("%s:fail on ioctl,ret = %d\n", name, result);
    return result;
}

// The driver gets the same address twice, first as an added address and then as the one to set.
// Failures are only logged by cecWrite, so init() and addLogicalAddress() still return 0 when the
// driver refuses.
void HdmiManager::registerAddress(int address) {
    cecWrite(kCecAddLogicalAddress, address, "addLogicalAddress");
    cecWrite(kCecSetLogicalAddress, address, "addLogicalAddress");
}

int HdmiManager::init() {
    // The starting value 0 counts as not opened in the test below, as does a negative value from a
    // failed open, so calling init() again after a failure retries. With the device already open,
    // the open is skipped and only the registration is repeated.
    if (mCecFd == nullptr) mCecFd = new int(0);
    if (*mCecFd <= 0) {
        *mCecFd = tvhost::os::open(kCecDevice, O_RDWR);
        if (*mCecFd < 0) {
            ALOGE("can't open device. fd < 0");
            // The int stays allocated with its negative value. checkStatus relies on this to tell
            // a device that failed to open from one that was never initialised.
            return -1;
        }
    }
    registerAddress(CEC_ADDR_TV);
    return 0;
}

int HdmiManager::addLogicalAddress(cec_logical_address address) {
    // This test has to come first because registerAddress reaches cecWrite, which uses the
    // descriptor without a check of its own.
    if (!cecOpen()) return -1;
    registerAddress(address);
    return 0;
}

void HdmiManager::clearLogicaladdress() {
    if (!cecOpen()) return;
    cecWrite(kCecClearLogicalAddress, 0, "clearLogicaladdress");
}

// A second call, or one without init(), ends at the null test. After a failed open there is
// nothing to clear or close, and only the int is released.
void HdmiManager::unInit() {
    if (mCecFd == nullptr) return;
    if (*mCecFd >= 0) {
        // The address must be cleared before the close, since the request needs the descriptor.
        // The destructor leaves this step out, so only unInit() removes the registration.
        cecWrite(kCecClearLogicalAddress, 0, "clearLogicaladdress");
        tvhost::os::close(*mCecFd);
    }
    *mCecFd = -1;
    delete mCecFd;
    // Null marks the object as uninitialised again: init() will allocate afresh, and the
    // destructor returns early instead of freeing twice.
    mCecFd = nullptr;
}

int HdmiManager::optionCecControl(int type) {
    if (!cecOpen()) {
        ALOGE("%s, open %s first.", __func__, kCecDevice);
        return -1;
    }
    // Without an agent the answer is 0 and neither the driver nor the node is touched. This comes
    // before the range check, so an illegal type also gets 0 in that case.
    if (mAgent == nullptr) return 0;
    if (type < 0 || type >= static_cast<int>(std::size(kCecControls))) {
        ALOGE("%s, illegal parameter(control_type)", __func__);
        return -1;
    }
    const CecControl& control = kCecControls[type];
    // A driver failure is logged but does not stop the node write. The value returned to the
    // caller is the result of the node write alone.
    cecWrite(kCecSetControl, control.driverValue, __func__);
    const int result = mAgent->tvWriteSysfs(kCecControlNode, control.nodeText);
    // The wait blocks the calling thread, and it happens whether or not the node write succeeded.
    if (control.settleMicroseconds > 0) tvhost::os::usleep(control.settleMicroseconds);
    return result;
}

// Sends one frame and returns what write gives: the number of bytes taken, or a negative value on
// failure. -1 also covers a device that is not open and a rejected length, such as 17.
int HdmiManager::sendMessage(uint8_t* msg, int len) {
    if (!cecOpen()) return -1;
    // The message buffer holds one frame of at most 16 bytes.
    if (len < 0 || static_cast<size_t>(len) > kMaxMessage || (msg == nullptr && len > 0)) {
        ALOGE("%s, bad message length %d", __func__, len);
        return -1;
    }
    // The frame is copied into a local buffer of the maximum size, but only len bytes are written,
    // so the zero padding never goes out. A length of 0 is accepted even with a null msg; the copy
    // is then skipped, and write is asked for zero bytes.
    uint8_t message[kMaxMessage] = {};
    if (len > 0) std::memcpy(message, msg, static_cast<size_t>(len));
    return static_cast<int>(tvhost::os::write(*mCecFd, message, static_cast<size_t>(len)));
}

// Waits briefly for one message and returns its length. Bad arguments, a closed device, a timeout
// and a read error all give 0, so a caller cannot tell silence from failure by the result; only
// some of these cases leave a log line.
int HdmiManager::readRxMessage(uint8_t* buf, int size) {
    if (buf == nullptr || size <= 0) {
        ALOGE("error:%s:%d", __func__, __LINE__);
        return 0;
    }
    if (!cecOpen()) return 0;
    struct pollfd fds[1] = {{*mCecFd, kInputEvents, 0}};
    if (tvhost::os::poll(fds, 1, kReadTimeoutMs) <= 0) return 0;
    // poll returned a positive count, yet neither input bit is set, so only an error or hang-up
    // was reported. Reading is skipped in that case.
    if ((fds[0].revents & kInputEvents) == 0) {
        ALOGE("%s:something error fds[0].events %x", __func__, static_cast<unsigned>(fds[0].revents));
        return 0;
    }
    const ssize_t n = tvhost::os::read(*mCecFd, buf, static_cast<size_t>(size));
    if (n < 0) return 0;
    // " %02x" per byte; the text holds 63 characters, so the first 21 bytes.
    char text[64] = {};
    // The limit leaves room for the terminator: at i = 20 the text goes to offset 60, where 4
    // characters remain for three and the end mark; i = 21 would need 66 and stops the loop. Only
    // the log is cut short: buf and the returned length keep the whole message.
    for (ssize_t i = 0; i < n && (i + 1) * 3 < static_cast<ssize_t>(sizeof text); ++i) {
        snprintf(text + i * 3, sizeof text - static_cast<size_t>(i) * 3, " %02x", buf[i]);
    }
    ALOGD("%s, msg: %s", __func__, text);
    return static_cast<int>(n);
}

int HdmiManager::getPhysicalAddress(uint16_t* address) {
    if (!cecOpen()) return -1;
    return tvhost::os::ioctl(*mCecFd, kCecGetPhysicalAddress, static_cast<void*>(address));
}

// The port takes no part in the request, which carries only 1 or 0. A driver failure is logged but
// not reported, as the method returns nothing.
void HdmiManager::setAudioReturnChannel(int port, bool enable) {
    if (!cecOpen()) return;
    cecWrite(kCecSetArc, enable ? 1 : 0, __func__);
}

// Common path of the two port queries. It tests the pointer and the descriptor itself, instead of
// calling cecOpen(), so that each case gets its own log line under the caller's name. The failure
// format must take two ints, the port and then the result. *status is written only on success, so
// the caller's old value survives any failure.
int HdmiManager::checkStatus(unsigned long request, const char* failureFormat, const char* function,
                             int port, int* status) {
    if (status == nullptr || mCecFd == nullptr) {
        ALOGE("[%s@%s:%d]: %s: pointer cannt be null\n", kFile, function, __LINE__, function);
        return -1;
    }
    if (*mCecFd < 0) {
        ALOGE("[%s@%s:%d]: %s: failed: device don't opened!\n", kFile, function, __LINE__, function);
        return -1;
    }
    // One int serves both directions: the port number goes in, and the driver overwrites it with
    // the status. For port 2 the driver sees 2, and afterwards the same variable holds the answer.
    int value = port;
    const int result = tvhost::os::ioctl(*mCecFd, request, static_cast<void*>(&value));
    // Any non-zero result counts as failure here, while cecWrite treats only negative ones that
    // way. The driver's own code is passed back instead of -1.
    if (result != 0) {
        char text[96];
        snprintf(text, sizeof text, failureFormat, port, result);
        ALOGE("[%s@%s:%d]: %s", kFile, function, __LINE__, text);
        return result;
    }
    *status = value;
    return 0;
}

int HdmiManager::checkConnectStatus(int port, int* status) {
    return checkStatus(kCecGetConnectStatus, "get port %d connected status failed, ret:%d\n", __func__,
                       port, status);
}

int HdmiManager::checkHpdStatus(int port, int* status) {
    return checkStatus(kCecGetHpdStatus, "get port %d hpd status failed, ret:%d\n", __func__, port, status);
}

// Types start at 1 and the table at 0, hence type - 1: type 5 uses the last entry, while 0 and 6
// give -1 without reaching the driver. The value travels as the request argument itself.
int HdmiManager::setOption(int type, int value) {
    if (!cecOpen() || type < 1 || type > static_cast<int>(std::size(kSetOptionRequests))) return -1;
    return tvhost::os::ioctl(*mCecFd, kSetOptionRequests[type - 1], static_cast<unsigned long>(value));
}

// Same numbering as setOption, but only types 1 to 3 exist and the meaning of a number is not
// shared between the two tables. The driver writes its answer through the pointer.
int HdmiManager::getOption(int type, uint32_t* value) {
    if (!cecOpen() || type < 1 || type > static_cast<int>(std::size(kGetOptionRequests))) return -1;
    return tvhost::os::ioctl(*mCecFd, kGetOptionRequests[type - 1], static_cast<void*>(value));
}

// The return value is 0 in every case; the agent's answer goes out through status alone. A
// negative answer arrives there as a large unsigned number: -1 reads as 4294967295. Without an
// agent, status is left as it was.
int HdmiManager::QVL_HAL_hdmirx_get_5vpinstatus(uint32_t* status) {
    if (mAgent == nullptr) return 0;
    const int result = mAgent->QVL_HAL_hdmirx_get_5vpinstatus();
    if (status != nullptr) *status = static_cast<uint32_t>(result);
    return 0;
}

// Unlike the 5 V query above, a negative agent answer is reported as -1 and leaves status
// untouched.
int HdmiManager::QVL_HAL_hdmirx_get_hdcpstatus(bool* status) {
    if (mAgent == nullptr) return 0;
    const int result = mAgent->QVL_HAL_hdmirx_get_hdcpstatus();
    if (result < 0) return -1;
    // Only 1 means true; 0 and any larger number give false.
    if (status != nullptr) *status = result == 1;
    return 0;
}

// With no agent the result is 0 and support is not written, so a caller should initialise it
// before the call.
int HdmiManager::getFeatureSupport(int feature, hdmi_feature_support_type_e* support) {
    return mAgent != nullptr ? mAgent->getFeatureSupport(feature, support) : 0;
}

int HdmiManager::setEdidData(tv_source_input_e source, int port, uint8_t* data, uint32_t length) {
    return mAgent != nullptr ? callAgent(mAgent, &tvhalAgent::setEdidData, source, port, data, length) : 0;
}

int HdmiManager::getEdidData(tv_source_input_e source, int port, uint8_t* data, uint32_t* length) {
    return mAgent != nullptr ? callAgent(mAgent, &tvhalAgent::getEdidData, source, port, data, length) : 0;
}

int HdmiManager::getEdidDataVersion(tv_source_input_e source) {
    return mAgent != nullptr ? callAgent(mAgent, &tvhalAgent::getEdidDataVersion, source) : 0;
}

// The agent's answer is dropped, so 0 does not show that the version was stored.
// getEdidDataVersion can be used to read it back.
int HdmiManager::setEdidDataVersion(tv_source_input_e source, int version) {
    if (mAgent != nullptr) callAgent(mAgent, &tvhalAgent::setEdidDataVersion, source, version);
    return 0;
}

// Here a missing agent gives -1, as in getSpdInfo, while setEdidData and getEdidData give 0 in
// that situation.
int HdmiManager::UpdataEdidDataWithPort(int port, uint8_t* data) {
    ALOGD("%s:%d", __func__, __LINE__);
    return mAgent != nullptr ? mAgent->UpdataEdidDataWithPort(port, data) : -1;
}

int HdmiManager::getSpdInfo(spd_infoframe_st* info) {
    return mAgent != nullptr ? mAgent->getSpdInfo(info) : -1;
}

int HdmiManager::getHdmiTxHpdState() {
    // One character and its terminator.
    char state[2] = {};
    tvCoreUtils::tvReadSysfs(kHpdStateNode, state, sizeof state);
    ALOGD("%s:%d,hpd_state=%s\n", __func__, __LINE__, state);
    // Only the character 1 counts as connected. The buffer starts zeroed, so if the read puts
    // nothing into it the answer is 0.
    return state[0] == '1' ? 1 : 0;
}

int HdmiManager::setHdmiTxStatus(bool enable) {
    // This write goes through tvCoreUtils, not through the agent as optionCecControl's does, so it
    // also works when mAgent is null.
    const int result = tvCoreUtils::tvWriteSysfs(kPhyNode, enable ? "1" : "0");
    ALOGD("%s:%d,isEnable=%d,ret=%d\n", __func__, __LINE__, enable ? 1 : 0, result);
    return result;
}

void HdmiManager::setACWeakupEnable(bool enable) {
    // Both variables in this order: the wake-up switch, then the ffv CEC switch.
    const int values[2] = {enable ? 1 : 0, enable ? 9 : 0};
    const char* names[2] = {"ubootenv.var.cec_ac_wakeup", "ubootenv.var.ffv_cec_switch"};
    for (int i = 0; i < 2; ++i) {
        // Room for the one-digit values 0, 1 and 9 and their terminator. A value above 999 would
        // be cut off by snprintf.
        char text[4] = {};
        snprintf(text, sizeof text, "%d", values[i]);
        // The result of the write is not looked at, so the second variable is written even if the
        // first write fails.
        CQvlHalCoreMISCManger::getInstance()->QVL_HAL_Write_Env(names[i], text);
    }
}

// Only logs the state; nothing is stored or passed on.
void HdmiManager::setDeviceConnectionState(bool connected) {
    ALOGD("%s, is_connect = %d", __func__, connected ? 1 : 0);
}

int HdmiManager::writeHdcpKey(const char* key, int size) {
    // The format is filled with the provisioning result in hex and the key size, so a changed text
    // must keep its %x and %d in this order. The file variant below uses the same text.
    return tvhal_agent::storeKey(LOG_TAG, __func__, key, size, "writeHdcp22Key provision ret:%x key_size: %d\n");
}

int HdmiManager::writeHdcpKeyWithPath(const char* path) {
    return tvhal_agent::storeKeyFile(LOG_TAG, path, __func__, "writeHdcp22Key provision ret:%x key_size: %d\n");
}

// The readability test affects only the log line: the key is written either way, and type is not
// used. The path is mapped for the test, while writeProvisionKeyWithPath receives it unmapped.
int HdmiManager::setHDCPKeyFilePath(const char* path, int type) {
    if (path != nullptr && access(tvhost::mapPath(path).c_str(), R_OK) == 0) {
        ALOGD("key file exist, start to read and set\n");
    }
    return keyDataUtils::writeProvisionKeyWithPath(path);
}

// Returns the query's own result code, not a yes or no. The query gets the address of a local
// copy, so whatever it may write there does not reach the caller; its other output lands in
// mHdcpQueryOut, which the next call reuses.
int HdmiManager::isHDCPKeyExist(int type, int value) {
    int copy = value;
    return key_provision_query_v2(0, 0, static_cast<uint32_t>(type), mHdcpUuid, &mHdcpQueryOut, &copy);
}

int HdmiManager::checkHdcp22Key(char* key) {
    if (key == nullptr) {
        ALOGE("%s, Check hdcp val is null", __func__);
        return 0;
    }
    const int result = key_provision_checksum(keyDataUtils::kHdcp22, 0, 0, key);
    ALOGD("%s, Check hdcp 2.2 key ret:%d", __func__, result);
    // The library's 0 for success is turned into 1, so the caller can use the result as a truth
    // value. A null key gives 0, the same answer as a failed check.
    return result == 0 ? 1 : 0;
}

// Puts the class name in front of each row's fields and passes them on unchanged. It is variadic
// so that the wrapper need not know how many fields a row has.
#define HDMI_FIXED(...) TVHAL_MANAGER_DEFINE_FIXED(HdmiManager, __VA_ARGS__)
TVHAL_HDMI_MANAGER_FIXED_ROWS(HDMI_FIXED)
#undef HDMI_FIXED
