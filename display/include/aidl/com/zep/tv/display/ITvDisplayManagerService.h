// ITvDisplayManagerService: the display and picture service's binder interface, its server base
// and its client proxy, expanded from the operation table.
#pragma once

#include <aidl/com/zep/tv/display/ITvDisplayCB.h>
#include <aidl/com/zep/tv/display/ITvDisplayManagerService_operations.h>
#include <aidl/com/zep/tv/display/TvInputVideoInfo.h>
#include <aidl/com/zep/tv/display/VgaParameter.h>
#include <aidl/com/zep/tv/display/WindowRect.h>
#include <aidl/com/zep/tv/display/operation_macros.h>
#include <aidl/com/zep/tv/pq/ITvPqCallback.h>
#include <aidl/com/zep/tv/pq/TvVideoInfo.h>
#include <aidl/com/zep/tv/pq/VideoAdjustment.h>
#include <aidl/com/zep/tv/pq/VideoColorInfo.h>

namespace aidl::com::zep::tv::display {

using namespace ::ztv::kinds;

// Builds the whole display service interface from the operation table by expanding it three times:
// as transaction codes, as pure virtual methods and as the proxy's overrides. Because all three
// come from the same rows, a method cannot lack its code or its proxy declaration. Client and
// server must be built from the same row order, since only the number travels with a call.
#define ZTV_TRANSACTION_CODE(name, sig, kind, library, method) TRANSACTION_##name,
// ZTV_PARAMS receives the parenthesised signature as one argument and turns its leading result
// type into a trailing output pointer, as callers of these methods rely on.
#define ZTV_DECLARE_OPERATION(name, sig, kind, library, method) \
    virtual ::ndk::ScopedAStatus name(ZTV_PARAMS(sig)) = 0;
#define ZTV_DECLARE_OVERRIDE(name, sig, kind, library, method) \
    ::ndk::ScopedAStatus name(ZTV_PARAMS(sig)) override;

class ITvDisplayManagerService : public ::ndk::ICInterface {
public:
    static const char* descriptor;
    static const AIBinder_Class* binderClass();
    static std::shared_ptr<ITvDisplayManagerService> fromBinder(const ::ndk::SpAIBinder& binder);

    // Codes 1..193 in declaration order.
    enum : transaction_code_t {
        // Sits one below the first code so that the enumerators after it count up by themselves:
        // this is 0, getTvInputVideoInfo becomes 1 and getWindowID 2.
        TRANSACTION_NONE_ = FIRST_CALL_TRANSACTION - 1,
        // Each expanded row brings its own trailing comma, so the end marker can follow directly.
        ZTV_TV_DISPLAY_OPERATIONS(ZTV_TRANSACTION_CODE)
        TRANSACTION_END_
    };
    static constexpr transaction_code_t kFirstCode = FIRST_CALL_TRANSACTION;
    // The end marker is one past the last row, so this bound follows the table without being
    // edited when rows are added.
    static constexpr transaction_code_t kLastCode = TRANSACTION_END_ - 1;

    ZTV_TV_DISPLAY_OPERATIONS(ZTV_DECLARE_OPERATION)
};

// Adds no operations of its own; they remain pure virtual, so a concrete server has to implement
// every row.
class BnTvDisplayManagerService : public ::ztv::LocalInterface<ITvDisplayManagerService> {
public:
    BnTvDisplayManagerService() = default;
    ~BnTvDisplayManagerService() override = default;
};

class BpTvDisplayManagerService : public ::ndk::BpCInterface<ITvDisplayManagerService> {
public:
    explicit BpTvDisplayManagerService(const ::ndk::SpAIBinder& binder);

    // Declares the overrides only; each needs a definition elsewhere that sends its own
    // transaction code.
    ZTV_TV_DISPLAY_OPERATIONS(ZTV_DECLARE_OVERRIDE)
};

}  // namespace aidl::com::zep::tv::display
