// Conversions between the interface's values and the picture-quality library's, for the
// forwarding operations: ints to the library's enumerations unchanged, texts as NUL-terminated
// bytes, and the parcelables to and from the library's records.
#pragma once

#include <string>
#include <type_traits>

#include <aidl/com/zep/tv/display/ITvDisplayManagerService.h>

#include "TvBacklightManager.h"
#include "TvDDCManager.h"
#include "TvDisplayManager.h"
#include "TvPanelManager.h"
#include "TvPqManager.h"

namespace ztv {

using namespace ::ztv::kinds;

DisplayWindowRect libraryRecord(const WindowRect& rect);
WindowRect clientRecord(const DisplayWindowRect& rect);
// Positions to the 16-bit fields, phases to the bytes; higher bits dropped.
ZPQSDK_GEOMETRY_SETTING_DATA_ST libraryRecord(const VgaParameter& vga);
VgaParameter clientRecord(const ZPQSDK_GEOMETRY_SETTING_DATA_ST& geometry);
ZPQSDK_VIDEO_COLOR_INFO_ST libraryRecord(const VideoColorInfo& color);
VideoColorInfo clientRecord(const ZPQSDK_VIDEO_COLOR_INFO_ST& color);
// Low 8 bits of each point.
ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST libraryRecord(const VideoAdjustment& curve);
VideoAdjustment clientRecord(const ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST& curve);

// The library's singletons.
template <typename Library>
Library* instanceOf() {
    return Library::GetInstance();
}
template <>
inline TvDisplayManager* instanceOf<TvDisplayManager>() {
    return TvDisplayManager::getInstance();
}

template <typename P, typename A>
P toLibrary(const A& value) {
    if constexpr (std::is_same_v<P, const char*>) {
        static_assert(std::is_same_v<A, std::string>);
        return value.c_str();
    } else if constexpr (std::is_arithmetic_v<A>) {
        static_assert(std::is_arithmetic_v<P> || std::is_enum_v<P>);
        return static_cast<P>(value);
    } else {
        static_assert(std::is_same_v<P, decltype(libraryRecord(value))>);
        return libraryRecord(value);
    }
}

template <typename R, typename L>
R toClient(const L& value) {
    if constexpr (std::is_arithmetic_v<R> || std::is_same_v<R, std::string>) {
        return static_cast<R>(value);
    } else {
        return clientRecord(value);
    }
}

// Calls the library method with the operation's arguments in order and stores its answer.
template <typename Library, typename LibraryResult, typename... P, typename R, typename... A>
void forward(LibraryResult (Library::*method)(P...), R* result, const A&... args) {
    static_assert(sizeof...(P) == sizeof...(A), "the library method takes the operation's arguments");
    *result = toClient<R>((instanceOf<Library>()->*method)(toLibrary<P>(args)...));
}

}  // namespace ztv
