// The operations of IZepAioManager, one row each in transaction-code order (from the first call
// code): name, parameter list, and the names the proxy passes on.
#pragma once

#define ZEP_AIO_MANAGER_OPERATIONS(X)                                                                 \
    X(getCustPathList, (int32_t type, ::std::vector<::std::string>* _aidl_return), type, _aidl_return) \
    X(getAppPathList, (int32_t type, ::std::vector<::android::aio::PackageEntry>* _aidl_return), type, \
      _aidl_return)                                                                                   \
    X(rebuildAppPath, ())                                                                             \
    X(getConfigVer, (int32_t type, ::std::string* _aidl_return), type, _aidl_return)                  \
    X(isCfgCompatible, (const ::std::string& cfg, bool* _aidl_return), cfg, _aidl_return)             \
    X(getComponentAbilityAssert, (::std::string* _aidl_return), _aidl_return)
