// Every operation that forwards to one library method, called from another process through the
// client proxy: the library inside the service sees exactly that method with the operation's
// values in order, the client gets the library's answer back, and the service logs "exit <name>"
// on every row that logs.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <ztv/describe.h>

#include "TvBacklightManager.h"
#include "TvDDCManager.h"
#include "TvDisplayManager.h"
#include "TvPanelManager.h"
#include "TvPqManager.h"
#include "service_process.h"

namespace {

using namespace ::aidl::com::zep::tv::display;
using namespace ::ztv::kinds;
using ::ndk::ScopedAStatus;
using ::ztv::testing::LogLine;
using Service = ITvDisplayManagerService;

// What the library is scripted to answer, and the reply the client must get for it.
struct Answer {
    // In the form the library's script takes, which for records is bare comma-separated values.
    std::string script;
    // In the form ::ztv::describe prints, with quotes round texts and braces round records.
    std::string reply;
};

// One operation to try: the call to make, the single library call it must cause, whether it logs,
// and the answers to script. The inputs are stored inside the call function, so rows of different
// signatures fit in one vector.
struct Row {
    std::string name;
    int code;
    std::string libraryCall;  // the one record line the operation must leave
    bool logs;
    std::vector<Answer> answers;
    std::function<ScopedAStatus(Service&, std::string* reply)> call;
};

// Values distinct per operation, position and field, every other position negative.
int32_t value(int code, int position, int field = 0) {
    // For code 12, position 1 gives 1210, position 2 gives -1220, and field 3 of position 2 gives
    // -1223. Swapped arguments or fields therefore change the expected text, as long as position
    // and field stay below 10.
    int32_t v = code * 100 + position * 10 + field;
    return position % 2 ? v : -v;
}
// The make overloads are chosen by the pointer's type, so forwarding can fill a tuple of mixed
// inputs with one expression.
void make(int code, int position, int32_t* v) { *v = value(code, position); }
// Neighbouring positions get opposite values, so two adjacent flags that were swapped would show.
void make(int code, int position, bool* v) { *v = (code + position) % 2 == 0; }
// The euro sign takes three bytes in UTF-8, so a conversion that damages text outside ASCII is
// noticed.
void make(int code, int position, std::string* v) {
    *v = "s" + std::to_string(code) + "_" + std::to_string(position) + "\xE2\x82\xAC";
}
// The condition limits this overload to parcelables. Fields are numbered from 1 in the order
// visitFields gives them.
template <typename P, std::enable_if_t<::ztv::IsParcelable<P>::value, int> = 0>
void make(int code, int position, P* record) {
    int field = 0;
    record->visitFields([&](int32_t& f) { f = value(code, position, ++field); });
}

// Commas without spaces and no trailing one, as the record lines need: joined(1, -2) gives "1,-2".
template <typename... V>
std::string joined(const V&... values) {
    std::string text;
    ((text += (text.empty() ? "" : ",") + std::to_string(values)), ...);
    return text;
}

// An argument as the library's record shows it, for the library's parameter type LP: the rules
// of the operations (unsigned bits, bool as 1/0, texts, records field by field or cut to their
// byte and 16-bit fields), stated here apart from the service's own conversions.
template <typename LP>
std::string libraryText(int32_t v) {
    // The sign is lost but the bits are kept: -1 must reach an unsigned parameter as 4294967295.
    if constexpr (std::is_same_v<LP, unsigned int>) {
        return std::to_string(uint32_t(v));
    } else {
        return std::to_string(v);
    }
}
// The service's bool may meet a library parameter of type bool or int, and the record shows these
// differently. Another parameter type fails to compile instead of producing a wrong expectation.
template <typename LP>
std::string libraryText(bool v) {
    if constexpr (std::is_same_v<LP, bool>) {
        return v ? "true" : "false";
    } else {
        static_assert(std::is_same_v<LP, int>);
        return v ? "1" : "0";
    }
}
// The text is quoted but not escaped, so test values must not contain quotes.
template <typename LP>
std::string libraryText(const std::string& v) {
    static_assert(std::is_same_v<LP, const char*>);
    return "\"" + v + "\"";
}
// All four values go through at full width, negative ones included.
template <typename LP>
std::string libraryText(const WindowRect& r) {
    return "{" + joined(r.value1, r.value2, r.value3, r.value4) + "}";
}
// The order differs from the client's record: value3 and value4 come first as bytes, then value1
// and value2 as 16-bit numbers. A value3 of 1013 is expected as 245, because 1013 - 3 * 256 = 245.
template <typename LP>
std::string libraryText(const VgaParameter& v) {
    return "{" + joined(v.value3 & 0xFF, v.value4 & 0xFF, v.value1 & 0xFFFF, v.value2 & 0xFFFF) + "}";
}
// Three fields at full width; nothing is cut as it is for the VGA record.
template <typename LP>
std::string libraryText(const VideoColorInfo& c) {
    return "{" + joined(c.red, c.green, c.blue) + "}";
}
// Each point is cut to its low byte, so a negative input is expected as a number from 0 to 255.
template <typename LP>
std::string libraryText(const VideoAdjustment& a) {
    return "{" + joined(a.point1 & 0xFF, a.point2 & 0xFF, a.point3 & 0xFF, a.point4 & 0xFF, a.point5 & 0xFF) + "}";
}

// Scripted answers, distinct per operation, in the library's form, and the reply each gives.
std::vector<Answer> answersFor(int, bool*) { return {{"false", "false"}, {"true", "true"}}; }
// The pointer argument is not read; its type alone selects the overload for the operation's
// result. Code 5 gives -5007, which also checks that the sign survives.
std::vector<Answer> answersFor(int code, int32_t*) {
    std::string text = std::to_string(-(code * 1000 + 7));
    return {{text, text}};
}
// A quarter is exact in binary, so the value is not rounded on its way through a float.
std::vector<Answer> answersFor(int code, float*) {
    std::string text = std::to_string(code) + ".25";
    return {{text, text}};
}
// Only the reply gains quotes, and the euro sign checks the return path for multi-byte text.
std::vector<Answer> answersFor(int code, std::string*) {
    std::string text = "date" + std::to_string(code) + "\xE2\x82\xAC";
    return {{text, "\"" + text + "\""}};
}
// Four different numbers with both signs, so fields in the wrong order or without their sign would
// show.
std::vector<Answer> answersFor(int code, WindowRect*) {
    std::string text = joined(code, -code, code + 1, -(code + 1));
    return {{text, "{" + text + "}"}};
}
// 255 and 65535 are the largest values of their widths and would turn negative if read as signed.
// The code itself has to fit in a byte here.
std::vector<Answer> answersFor(int code, VgaParameter*) {
    // The geometry record: the two bytes, then the two 16-bit values.
    return {{joined(code, 255, 65535, 60000 + code), "{" + joined(65535, 60000 + code, code, 255) + "}"}};
}
// Uses a different multiple of the code for each colour, so exchanged colours give another reply.
std::vector<Answer> answersFor(int code, VideoColorInfo*) {
    std::string text = joined(-code, 2 * code, 3 * code);
    return {{text, "{" + text + "}"}};
}
// The remainder keeps the middle value within a byte for larger codes; 255 and 128 would turn
// negative if the bytes were read as signed.
std::vector<Answer> answersFor(int code, VideoAdjustment*) {
    std::string text = joined(255, 0, code % 256, 128, 1);
    return {{text, "{" + text + "}"}};
}

// Builds a row from any service method whose last parameter is the result pointer. Result is the
// type behind that pointer, and it decides which scripted answers the row gets.
template <typename... P, typename Inputs>
Row row(const char* name, int code, ScopedAStatus (Service::*operation)(P...), Inputs inputs,
        std::string libraryCall, bool logs) {
    using Result = ::ztv::Value<std::tuple_element_t<sizeof...(P) - 1, std::tuple<P...>>>;
    // The null pointer only carries the type to answersFor and is never dereferenced there.
    Row r{name, code, std::move(libraryCall), logs, answersFor(code, static_cast<Result*>(nullptr)),
          nullptr};
    // Captures the inputs by value, since the row is called long after the function that made them
    // has returned.
    r.call = [operation, inputs](Service& service, std::string* reply) {
        // Value-initialised, so a proxy that leaves the result alone gives a defined reply to
        // compare.
        Result result{};
        ScopedAStatus status = std::apply(
            [&](const auto&... in) { return (service.*operation)(in..., &result); }, inputs);
        *reply = ::ztv::describe(result);
        return status;
    };
    return r;
}

// Never defined, because it is used only inside decltype. It names the tuple of the first K types,
// which drops the result pointer from a method's parameter list.
template <typename Tuple, size_t... K>
std::tuple<std::tuple_element_t<K, Tuple>...> headOf(std::index_sequence<K...>);

// Pairs the input at each index with the library's parameter type at that index, since the same
// input can be shown differently for an int and an unsigned parameter.
template <typename... LP, typename Inputs, size_t... K>
std::string argumentsText(const Inputs& inputs, std::index_sequence<K...>) {
    std::string text;
    ((text += (K ? "," : "") + libraryText<std::tuple_element_t<K, std::tuple<LP...>>>(std::get<K>(inputs))),
     ...);
    return text;
}

// A row of the table that forwards to `method`: values made per position, the record line from
// the library method's parameter types.
template <typename Library, typename LR, typename... LP, typename... P>
Row forwarding(const char* name, int code, const std::string& method, LR (Library::*)(LP...),
               ScopedAStatus (Service::*operation)(P...), bool logs) {
    // The service method has one parameter more than its inputs, the result pointer.
    constexpr size_t kInputs = sizeof...(P) - 1;
    static_assert(sizeof...(LP) == kInputs, "one library argument per input");
    using Inputs =
        decltype(headOf<std::tuple<::ztv::Value<P>...>>(std::make_index_sequence<kInputs>{}));
    Inputs inputs;
    // Positions count from 1 in declaration order; the comma fold evaluates from left to right,
    // which makes the numbering reliable.
    std::apply([code](auto&... v) {
        int position = 0;
        (make(code, ++position, &v), ...);
    }, inputs);
    if constexpr (kInputs > 0) {
        // The test has to be made at compile time, and only when there is an input, because
        // std::get<0> does not compile for an empty tuple and -1 suits only the int32 case.
        if constexpr (std::is_same_v<std::tuple_element_t<0, Inputs>, int32_t>) {
            // The unsigned window of the tone-mapping rows: all bits set.
            if (code == Service::TRANSACTION_setHDRToneMappingAdjust ||
                code == Service::TRANSACTION_getHDRToneMappingAdjust) {
                std::get<0>(inputs) = -1;
            }
        }
        if constexpr (std::is_same_v<std::tuple_element_t<0, Inputs>, bool>) {
            // For an even code, make would put false in position 1, so a leading flag is set to
            // true for all rows alike.
            std::get<0>(inputs) = true;
        }
    }
    // Built after the replacements above, so the expected line holds the values that are really
    // sent.
    std::string call =
        method + "(" + argumentsText<LP...>(inputs, std::make_index_sequence<kInputs>{}) + ")";
    return row(name, code, operation, inputs, call, logs);
}

// Returns the filled record by value, so it can stand directly in a make_tuple expression and be
// made again for the expected text.
WindowRect rectOf(int code, int position) {
    WindowRect rect;
    make(code, position, &rect);
    return rect;
}

// Collects the table's forwarding rows first and then the hand-written operations that also end in
// one library call.
std::vector<Row> rows() {
    std::vector<Row> all;
// The pasted strings give the name as the record shows it, such as TvPqManager::setOption. The two
// pointers let the compiler check the signatures against each other.
#define ZTV_FORWARDING_FWD(name, library, method) \
    all.push_back(forwarding(#name, Service::TRANSACTION_##name, #library "::" #method, \
                             &library::method, &Service::name, true));
// Differs from the FWD macro only in the last argument: these operations must leave the log empty.
#define ZTV_FORWARDING_QUIET(name, library, method) \
    all.push_back(forwarding(#name, Service::TRANSACTION_##name, #library "::" #method, \
                             &library::method, &Service::name, false));
// Rows of this kind have no library call to compare, so they expand to nothing.
#define ZTV_FORWARDING_NONE(name, library, method)
// These operations convert their values in their own way; those that still make one plain call are
// added below the table.
#define ZTV_FORWARDING_HAND(name, library, method)
// Picks one of the macros above by the row's kind. A kind in the table without a matching macro
// here stops the build.
#define ZTV_FORWARDING_ROW(name, sig, kind, library, method) ZTV_FORWARDING_##kind(name, library, method)
    ZTV_TV_DISPLAY_OPERATIONS(ZTV_FORWARDING_ROW)
#undef ZTV_FORWARDING_ROW
#undef ZTV_FORWARDING_HAND
#undef ZTV_FORWARDING_NONE
#undef ZTV_FORWARDING_QUIET
#undef ZTV_FORWARDING_FWD

    // The rows written by hand that still forward to one method.
    auto v = [](int code, int position) { return value(code, position); };
    const int overscan = Service::TRANSACTION_setOverScanValue;
    // The rectangle is made twice from the same code and position, once as input and once for the
    // expected text, so the two agree.
    all.push_back(row("setOverScanValue", overscan, &Service::setOverScanValue,
                      std::make_tuple(v(overscan, 1), rectOf(overscan, 2), v(overscan, 3)),
                      "TvDisplayManager::setOverScanValue(" + std::to_string(v(overscan, 1)) + "," +
                          libraryText<DisplayWindowRect>(rectOf(overscan, 2)) + ")",
                      true));
    const int mode = Service::TRANSACTION_setPictureMode;
    // The enum arguments are expected as plain numbers, in the order the client gave them.
    all.push_back(row("setPictureMode", mode, &Service::setPictureMode,
                      std::make_tuple(v(mode, 1), v(mode, 2), v(mode, 3), v(mode, 4)),
                      "TvPqManager::setPictureMode(" +
                          joined(v(mode, 1), v(mode, 2), v(mode, 3), v(mode, 4)) + ")",
                      true));
    const int byType = Service::TRANSACTION_setPictureModeByType;
    // Expects the same library name as setPictureMode; the fifth value shows that the other
    // overload was called.
    all.push_back(row("setPictureModeByType", byType, &Service::setPictureModeByType,
                      std::make_tuple(v(byType, 1), v(byType, 2), v(byType, 3), v(byType, 4), v(byType, 5)),
                      "TvPqManager::setPictureMode(" +
                          joined(v(byType, 1), v(byType, 2), v(byType, 3), v(byType, 4), v(byType, 5)) + ")",
                      true));
    // Texts with their length in bytes: "€" is three.
    const int import = Service::TRANSACTION_importCalFile;
    // Two letters plus three bytes make the expected length 5, where a count of characters would
    // give 3.
    all.push_back(row("importCalFile", import, &Service::importCalFile,
                      std::make_tuple(v(import, 1), std::string("ab\xE2\x82\xAC")),
                      "TvDDCManager::importCalFile(" + std::to_string(v(import, 1)) +
                          ",\"ab\xE2\x82\xAC\",5)",
                      true));
    const int exportCode = Service::TRANSACTION_exportCalFile;
    // Five bytes for /cal/, three for the euro sign and four for .bin add up to 12.
    all.push_back(row("exportCalFile", exportCode, &Service::exportCalFile,
                      std::make_tuple(v(exportCode, 1), std::string("/cal/\xE2\x82\xAC.bin")),
                      "TvDDCManager::exportCalFile(" + std::to_string(v(exportCode, 1)) +
                          ",\"/cal/\xE2\x82\xAC.bin\",12)",
                      true));
    const int dolby = Service::TRANSACTION_setDolbyCfgPath;
    // The path is plain ASCII with 17 characters, so also 17 bytes. The row is marked as not
    // logging.
    all.push_back(row("setDolbyCfgPath", dolby, &Service::setDolbyCfgPath,
                      std::make_tuple(v(dolby, 1), std::string("/vendor/dolby.cfg")),
                      "TvPqManager::setDolbyCfgPath(" + std::to_string(v(dolby, 1)) +
                          ",\"/vendor/dolby.cfg\",17)",
                      false));
    // The constant options set directly: group 2, id 0 (backlight) or 1 (mute).
    for (bool on : {true, false}) {
        // The quotes belong to the expected text, because the record shows the option's value as a
        // string.
        const char* text = on ? "\"1\"" : "\"0\"";
        // Each direction is a row of its own, and the bool result gives each row two answers, so
        // setting and reply are checked in all four combinations.
        all.push_back(row("setBacklightConstant", Service::TRANSACTION_setBacklightConstant,
                          &Service::setBacklightConstant, std::make_tuple(on),
                          std::string("TvPqManager::setOption(2,0,") + text + ")", false));
        // Differs from the backlight row in the option id, 1 instead of 0, so mixing up the two
        // options is noticed.
        all.push_back(row("setMuteConstant", Service::TRANSACTION_setMuteConstant,
                          &Service::setMuteConstant, std::make_tuple(on),
                          std::string("TvPqManager::setOption(2,1,") + text + ")", false));
    }
    return all;
}

// The fixture supplies the proxy, the library's script and record, and the service's log.
class Forwarding : public ::ztv::testing::ServiceProcess {};

TEST_F(Forwarding, EveryRowHandsTheLibraryItsValuesInOrderAndTheClientTheLibrarysAnswer) {
    for (const Row& r : rows()) {
        for (const Answer& answer : r.answers) {
            SCOPED_TRACE(r.name + " (code " + std::to_string(r.code) + ") answering " + answer.script);
            // The comparison below allows exactly one recorded call, so calls from the round
            // before must be gone.
            clearLibrary();
            // Scripted for the exact call: a lost or changed value also loses the answer.
            script(r.libraryCall, answer.script);
            // Taken before the call, so that only lines written from here on are counted for this
            // row.
            size_t mark = ::ztv::testing::logMark();
            std::string reply;
            ScopedAStatus status = r.call(*proxy_, &reply);
            // Stops at a failed transaction, because the reply would then be only the initial
            // value.
            ASSERT_TRUE(status.isOk()) << status.getStatus();
            // Comparing the whole list also catches a second or unexpected library call, not just
            // a missing one.
            EXPECT_EQ(calls(), std::vector<std::string>{r.libraryCall});
            EXPECT_EQ(reply, answer.reply);
            std::vector<LogLine> lines = serviceLog(mark);
            if (!r.logs) {
                // The message is built only when the check fails, and then there is at least one
                // line, so front() has something to return.
                EXPECT_TRUE(lines.empty()) << lines.front().text;
                continue;
            }
            // Must stop the test on failure, since the checks below read the first line.
            ASSERT_EQ(lines.size(), 1u) << "one line, after the library call";
            EXPECT_EQ(lines[0].priority, 'I');
            EXPECT_EQ(lines[0].tag, "ZepDisplayServer");
            // The number is a source line of the service and moves with edits, so any digits are
            // accepted.
            EXPECT_TRUE(std::regex_match(lines[0].text, std::regex("exit " + r.name + " [0-9]+")))
                << lines[0].text;
        }
    }
}

}  // namespace
