// The board-peripheral and CI managers' rows as test cases: each row called with sample
// arguments of its types, and the name of the server operation its agent operation reaches.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CQvlHalCoreGPIOManger.h"
#include "CQvlHalCoreI2cManger.h"
#include "CQvlHalCoreMISCManger.h"
#include "CQvlHalCoreUARTManger.h"
#include "CQvlHalCoreWDGManger.h"
#include "rawciManger.h"
#include "tvhalAgent.h"

namespace tvhal_agent_test {

// Places for a row's pointer arguments, zero-filled, with a name in the text.
struct Samples {
    // Used for both char* and const char*, so a row with two text arguments gets the same buffer
    // twice.
    char text[64] = "gpio_a";
    unsigned char bytes[64] = {1, 2};
    int ints[4] = {};
    unsigned int uints[4] = {};
    // The first element is 4, so a row that takes a size through a pointer sees a count that is
    // not zero.
    unsigned short shorts[4] = {4};
    unsigned long longs[2] = {};

    template <class T>
    T get() {
        // The branches are chosen at compile time, as each returns a different type. The exact
        // pointer types must come before the general pointer test, which would turn them into
        // null. For example, the types int, unsigned char* and unsigned short* give 2, bytes and
        // shorts, while a void* gives null.
        if constexpr (std::is_same_v<T, char*> || std::is_same_v<T, const char*>) return text;
        else if constexpr (std::is_same_v<T, unsigned char*>) return bytes;
        else if constexpr (std::is_same_v<T, int*>) return ints;
        else if constexpr (std::is_same_v<T, unsigned int*>) return uints;
        else if constexpr (std::is_same_v<T, unsigned short*>) return shorts;
        else if constexpr (std::is_same_v<T, unsigned long*>) return longs;
        else if constexpr (std::is_same_v<T, bool>) return true;
        else if constexpr (std::is_pointer_v<T>) return nullptr;
        else return static_cast<T>(2);
    }
};

// The parameter types come from the method pointer itself, so the row needs no argument list here.
// Default arguments play no part: each parameter gets a sample.
template <class M, class... A>
int callWithSamples(int (M::*row)(A...)) {
    // Fresh for each call, so what one row writes into its buffers is not seen by the next.
    Samples samples;
    // The instance is asked for at each call and not kept, so a row still works after its manager
    // was dropped and made again.
    return (M::getInstance()->*row)(samples.get<A>()...);
}

struct RowCase {
    std::string manager;
    // Also the method name that the tests expect at the start of the row's log lines.
    std::string name;
    std::string agentName;  // "" for a row with a fixed answer
    // Captures nothing and can be called again and again; tests call the same row with and without
    // a server.
    std::function<int()> call;
};

// The row tables pass more columns than are needed here; form, nargs and types are ignored. The
// trailing comma lets rows, and whole tables, stand one after another inside an initializer list.
#define TVHAL_TEST_ROW(M, form, name, agentName, nargs, types) \
    RowCase{#M, #name, #agentName, [] { return callWithSamples(&M::name); }},
#define TVHAL_TEST_FIXED_ROW(M, name, nargs, types) RowCase{#M, #name, "", [] { return callWithSamples(&M::name); }},
// A row table takes the name of one macro and calls it with its own columns, which don't include
// the manager. These wrappers add the class and hand the rest on.
#define TVHAL_TEST_GPIO(...) TVHAL_TEST_ROW(CQvlHalCoreGPIOManger, __VA_ARGS__)
#define TVHAL_TEST_I2C(...) TVHAL_TEST_ROW(CQvlHalCoreI2cManger, __VA_ARGS__)
#define TVHAL_TEST_MISC(...) TVHAL_TEST_ROW(CQvlHalCoreMISCManger, __VA_ARGS__)
#define TVHAL_TEST_MISC_FIXED(...) TVHAL_TEST_FIXED_ROW(CQvlHalCoreMISCManger, __VA_ARGS__)
#define TVHAL_TEST_UART(...) TVHAL_TEST_ROW(CQvlHalCoreUARTManger, __VA_ARGS__)
#define TVHAL_TEST_UART_FIXED(...) TVHAL_TEST_FIXED_ROW(CQvlHalCoreUARTManger, __VA_ARGS__)
#define TVHAL_TEST_WDG(...) TVHAL_TEST_ROW(CQvlHalCoreWDGManger, __VA_ARGS__)
#define TVHAL_TEST_WDG_FIXED(...) TVHAL_TEST_FIXED_ROW(CQvlHalCoreWDGManger, __VA_ARGS__)
#define TVHAL_TEST_RAWCI(...) TVHAL_TEST_ROW(rawciManger, __VA_ARGS__)
#define TVHAL_TEST_RAWCI_FIXED(...) TVHAL_TEST_FIXED_ROW(rawciManger, __VA_ARGS__)

inline const std::vector<RowCase>& gpioRows() {
    // Built at the first call and kept for the process, so the returned reference stays valid.
    static const std::vector<RowCase> rows = {TVHAL_GPIO_MANAGER_ROWS(TVHAL_TEST_GPIO)};
    return rows;
}

inline const std::vector<RowCase>& rawciRows() {
    static const std::vector<RowCase> rows = {TVHAL_RAWCI_MANAGER_ROWS(TVHAL_TEST_RAWCI)};
    return rows;
}

// The rows of the managers without a connection test of their own.
inline const std::vector<RowCase>& forwardingRows() {
    // Four tables joined without commas between them, since each row brings its own.
    static const std::vector<RowCase> rows = {
            TVHAL_I2C_MANAGER_ROWS(TVHAL_TEST_I2C) TVHAL_MISC_MANAGER_ROWS(TVHAL_TEST_MISC)
                    TVHAL_UART_MANAGER_ROWS(TVHAL_TEST_UART) TVHAL_WDG_MANAGER_ROWS(TVHAL_TEST_WDG)};
    return rows;
}

inline const std::vector<RowCase>& fixedRows() {
    // The GPIO and I2C managers contribute no rows here.
    static const std::vector<RowCase> rows = {
            TVHAL_MISC_MANAGER_FIXED_ROWS(TVHAL_TEST_MISC_FIXED) TVHAL_UART_MANAGER_FIXED_ROWS(TVHAL_TEST_UART_FIXED)
                    TVHAL_WDG_MANAGER_FIXED_ROWS(TVHAL_TEST_WDG_FIXED)
                            TVHAL_RAWCI_MANAGER_FIXED_ROWS(TVHAL_TEST_RAWCI_FIXED)};
    return rows;
}

// The server operation an agent operation reaches: the forwarding table's, else the few written
// by hand.
inline std::string serverNameOf(const std::string& agentName) {
    // The hand-written pairs go in first and the forwarding table is added by assignment, so where
    // both name an operation the forwarding table's entry wins.
    static const std::map<std::string, std::string> names = [] {
        std::map<std::string, std::string> table = {
                {"QVL_HAL_GetWakeUpIrKey", "getWakeUpIrKey"}, {"QVL_HAL_GetWakeUpCondition", "getWakeUpCondition"},
                {"QVL_HAL_SPI_Read", "spiRead"},             {"QVL_HAL_UART_Read", "uartRead"},
                {"QVL_HAL_I2C_Read", "i2cRead"},             {"QVL_HAL_I2C_Write", "i2cWrite"},
                {"gPIOSetDir", "gPIOSetDir"},
        };
#define TVHAL_TEST_PAIR(trace, check, kind, name, serverName, nargs, types) table[#name] = #serverName;
        TVHAL_AGENT_FORWARDS(TVHAL_TEST_PAIR)
#undef TVHAL_TEST_PAIR
        return table;
    }();
    auto it = names.find(agentName);
    if (it != names.end()) return it->second;
    // CI operations have the same name on both sides, so "zhal_cam_drvinit" maps to itself. An
    // unknown name gets a question mark in front: "foo" becomes "?foo", which matches no server
    // operation and shows up in the failed comparison.
    return agentName.rfind("zhal_cam_", 0) == 0 ? agentName : "?" + agentName;
}

}  // namespace tvhal_agent_test
