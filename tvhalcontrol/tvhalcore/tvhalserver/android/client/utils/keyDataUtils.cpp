// keyDataUtils over the key-provisioning library.
#define LOG_TAG "keydatautils"

#include "keyDataUtils.h"

#include <keystash/key_provision.h>
#include <log/log.h>

#include "key_file.h"
#include "tvhalAgent.h"

namespace {

// The first byte at a query's output location, as the trace shows it; 0 without one.
int firstByte(const char* out) {
    // Plain char may be signed, so a byte of 0xFF can show up in the trace as -1.
    return out != nullptr ? out[0] : 0;
}

int query(keyDataUtils::KeyType type, const char* name, const char* out) {
    // The cast is needed because the library takes a non-const pointer here. Despite the const in
    // the callers' signatures, `out` should point to writable memory.
    return key_provision_query(0, 0, type, name, const_cast<char*>(out));
}

}  // namespace

int keyDataUtils::KeyData_SaveMacAddress(uint8_t* mac) {
    return tvhalAgent::getInstance()->KeyData_SaveMacAddress(mac);
}

int keyDataUtils::SSMCheckKeybox(const char* keybox, int len, char* out) {
    if (keybox == nullptr || out == nullptr) {
        ALOGE("%s, Check keybox val is null", __func__);
        return 0;
    }
    const int result = key_provision_calc_checksum(keybox, len, out);
    ALOGD("%s, Check keybox retn:%d", __func__, result);
    // The library's 0 for success becomes 1 here, the reverse of the query functions below, where
    // 0 is the good answer.
    return result == 0 ? 1 : 0;
}

int keyDataUtils::writeProvisionKey(const char* key, int size) {
    return tvhal_agent::storeKey(LOG_TAG, __func__, key, size, "writeProvisionKey ret:%x key_size: %d\n");
}

int keyDataUtils::writeProvisionKeyWithPath(const char* path) {
    return tvhal_agent::storeKeyFile(LOG_TAG, path, __func__, "writeProvisionKey ret:%x key_size: %d\n");
}

// Each row becomes one function: (queryHDCP14Key, Hdcp14) queries kHdcp14, type 51, logs the raw
// result and reduces it, so a library result of -1 reaches the caller as 1.
#define TVHAL_KEY_QUERY_DEFINE(function, key)                                       \
    int keyDataUtils::function(const char* name, const char* out) {                 \
        const int result = query(k##key, name, out);                                \
        ALOGD(#function " ret:%x key_size: %d\n", result, firstByte(out));          \
        return result == 0 ? 0 : 1;                                                 \
    }
// The header declares from this same list, so a new row adds declaration and definition together.
// PlayReady stands apart because it needs two queries.
TVHAL_KEY_QUERIES(TVHAL_KEY_QUERY_DEFINE)
#undef TVHAL_KEY_QUERY_DEFINE

int keyDataUtils::queryPlayreadyKey(const char* name, const char* out) {
    if (query(kPlayreadyPrivate, name, out) != 0) {
        ALOGE("queryPlayreadyKey private key fail");
        return 1;
    }
    ALOGD("queryPlayreadyKey private key success");
    // The second query gets the same `out`, so anything the library wrote there for the private
    // key may be overwritten.
    return query(kPlayreadySecond, name, out) == 0 ? 0 : 1;
}

int keyDataUtils::isProvisionKeyExist(int type, uint32_t* size) {
    // The type is not checked against KeyType; a negative one wraps, -1 becoming 4294967295.
    const int result = key_provision_query(0, 0, static_cast<uint32_t>(type), "", size);
    ALOGD("isProvisionKeyExist ret = %d,size =%d\n", result,
          size != nullptr ? static_cast<int>(*size) : 0);
    return result;
}
