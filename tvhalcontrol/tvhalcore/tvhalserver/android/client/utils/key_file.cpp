// Key blobs and key files into the key-provisioning library.
#include "key_file.h"

#include <keystash/key_provision.h>
#include <android/log.h>

#include "tvCoreUtils.h"

namespace tvhal_agent {

// Stores key blobs in the provisioning library, from memory or from a file. storeKeyFile measures
// the file, compares it with its stack buffer, reads it and passes the buffer on; storeKey needs
// only a null check before the same library call. Both use `stored` as a printf format, so it must
// take two integers, the result first and then the size.
int storeKeyFile(const char* tag, const char* path, const char* name, const char* stored) {
    __android_log_print(ANDROID_LOG_DEBUG, tag, "%s %s\n", name, path != nullptr ? path : "(null)");
    char buffer[kKeyFileMax] = {};
    const int size = tvCoreUtils::tvGetFile_Size(path);
    // A null path ends here too, since tvGetFile_Size answers it with -1.
    if (size < 0) return -1;
    // A larger file would not fit the buffer: refused before anything is read.
    if (size > kKeyFileMax) {
        __android_log_print(ANDROID_LOG_ERROR, tag, "%s, %s holds %d bytes, more than %d", name, path, size, kKeyFileMax);
        return -1;
    }
    const int read = tvCoreUtils::tvReadFile(path, buffer, size);
    __android_log_print(ANDROID_LOG_DEBUG, tag, "%s read buffer ret = %d\n", name, read);
    // Covers a failed read and an empty file alike, so the library is not called without data.
    if (read <= 0) return read;
    const int result = key_provision_store(0, 0, buffer, size);
    __android_log_print(ANDROID_LOG_DEBUG, tag, stored, result, size);
    return result;
}

int storeKey(const char* tag, const char* function, const char* key, int size, const char* stored) {
    if (key == nullptr) {
        __android_log_print(ANDROID_LOG_ERROR, tag, "%s, value is null.\n", function);
        return -1;
    }
    const int result = key_provision_store(0, 0, key, size);
    __android_log_print(ANDROID_LOG_DEBUG, tag, stored, result, size);
    return result;
}

}  // namespace tvhal_agent
