// keyDataUtils: the set's device keys held by the key-provisioning library (store, presence,
// checksums) and the MAC address held by the TV HAL server. Static functions, no state.
#pragma once

#include <cstdint>

// Key name, the library's 32-bit key type.
#define TVHAL_KEY_TYPES(KEY)  \
    KEY(Widevine, 17)         \
    KEY(PlayreadyPrivate, 33) \
    KEY(PlayreadySecond, 34)  \
    KEY(Hdcp14, 51)           \
    KEY(Hdcp22, 54)           \
    KEY(CiPlus, 97)           \
    KEY(CiPlusEcp, 98)        \
    KEY(Youtube, 145)         \
    KEY(Netflix, 161)

// The queries of one key each: function, key name.
#define TVHAL_KEY_QUERIES(QUERY)           \
    QUERY(queryNetflixKey, Netflix)        \
    QUERY(queryWidevineKey, Widevine)      \
    QUERY(queryYoutubeKey, Youtube)        \
    QUERY(queryCIPlusKey, CiPlus)          \
    QUERY(queryCIPlusECPKey, CiPlusEcp)    \
    QUERY(queryHDCP14Key, Hdcp14)          \
    QUERY(queryHDCP22Key, Hdcp22)

class keyDataUtils {
public:
    enum KeyType : uint32_t {
#define TVHAL_KEY_ENUM(name, type) k##name = type,
        TVHAL_KEY_TYPES(TVHAL_KEY_ENUM)
#undef TVHAL_KEY_ENUM
    };

    // The six bytes to the TV HAL server.
    static int KeyData_SaveMacAddress(uint8_t* mac);
    // 1 when the library finds the keybox valid; 0 otherwise and for a null keybox or out.
    static int SSMCheckKeybox(const char* keybox, int len, char* out);
    // The library's result; -1 for a null key.
    static int writeProvisionKey(const char* key, int size);
    // The file read whole (at most 4096 bytes) and stored: the library's result, 0 for an empty
    // file (nothing stored), -1 for a missing, unreadable or larger one.
    static int writeProvisionKeyWithPath(const char* path);

    // 0 when the library has the key, 1 otherwise.
#define TVHAL_KEY_QUERY_DECLARE(function, key) static int function(const char* name, const char* out);
    TVHAL_KEY_QUERIES(TVHAL_KEY_QUERY_DECLARE)
#undef TVHAL_KEY_QUERY_DECLARE
    // Both PlayReady keys: 0 when both are present; no second query after a failed first.
    static int queryPlayreadyKey(const char* name, const char* out);
    // The library's answer unchanged (0 when present); `size` receives what it tells.
    static int isProvisionKeyExist(int type, uint32_t* size);
};
