// The operation table: 193 rows with codes 1..193, unique names, and the value kinds every
// operation carries on the wire.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <aidl/com/zep/tv/display/ITvDisplayManagerService_operations.h>
#include <aidl/com/zep/tv/display/operation_macros.h>

namespace {

// The `code` starts at 0 in the expanded table and holds a usable value only after rows() has
// numbered the rows.
struct Row {
    int code;
    std::string name;
    std::string signature;  // "Result, Arg1, ..."
    std::string kind;
};

// The signature arrives in its own parentheses, so `ZTV_ROW_STRING sig` becomes a macro call on
// its contents. It takes variable arguments because of the commas, and turns (Bool, Int) into the
// text "Bool, Int".
#define ZTV_ROW_STRING(...) #__VA_ARGS__
#define ZTV_ROW(name, sig, kind, library, method) {0, #name, ZTV_ROW_STRING sig, #kind},
// A row's code is its position in the table plus one, so the first row gets 1. Inserting or moving
// a row shifts the code of each row after it, which the anchors below are there to catch.
std::vector<Row> rows() {
    std::vector<Row> all = {ZTV_TV_DISPLAY_OPERATIONS(ZTV_ROW)};
    for (size_t i = 0; i < all.size(); ++i) all[i].code = int(i) + 1;
    return all;
}
#undef ZTV_ROW

// "Bool, Int" gives {"Bool", "Int"}: getline cuts at the commas and the erase drops the blanks in
// front of each part. An empty signature gives no parts.
std::vector<std::string> split(const std::string& signature) {
    std::vector<std::string> parts;
    std::stringstream in(signature);
    std::string part;
    while (std::getline(in, part, ',')) {
        part.erase(0, part.find_first_not_of(' '));
        parts.push_back(part);
    }
    return parts;
}

TEST(OperationTable, HasOneRowPerCodeWithUniqueNames) {
    std::vector<Row> all = rows();
    // This has to be a fatal check, because the anchors index up to all[192] and a shorter table
    // would be read past its end.
    ASSERT_EQ(all.size(), 193u);
    std::set<std::string> names;
    for (const Row& r : all) EXPECT_TRUE(names.insert(r.name).second) << r.name;
    // Anchors across the table: the first and last rows of each family of operations.
    const std::map<int, std::string> anchors = {
        {1, "getTvInputVideoInfo"}, {18, "setCallback"},   {25, "removeCallback"},
        {26, "setPictureMode"},     {65, "getCustGammaCurveData"}, {94, "setPQ5PointCurve"},
        {134, "getLocalDimmingData"}, {135, "getDefaultData"}, {136, "setRgbSensor"},
        {147, "getVrrRefreshRate"}, {158, "getGamePicutreModeType"}, {162, "addDDCCallback"},
        {171, "getCalFileList"},    {181, "getOutputRect"}, {186, "getOption"},
        {193, "setMuteConstant"},
    };
    for (const auto& [code, name] : anchors) EXPECT_EQ(all[code - 1].name, name) << code;
}

// Every operation carries ints and booleans only, except these (result first).
TEST(OperationTable, ValueKindsOfTheOperationsThatCarryMoreThanIntsAndBooleans) {
    // The texts are compared whole, so spacing and order count. Row 11 answers a Bool and takes an
    // Int, a WindowRect and an Int.
    const std::map<int, std::string> beyondIntsAndBooleans = {
        {1, "TvInputVideoInfo, Int"},
        {3, "WindowRect, Int"},
        {11, "Bool, Int, WindowRect, Int"},
        {12, "WindowRect, Int"},
        {15, "Bool, Int, VgaParameter, Int"},
        {16, "VgaParameter, Int"},
        {18, "Bool, DisplayCb"},
        {19, "Bool, Int, Str, Str"},
        {20, "Str, Int, Str"},
        {22, "Bool, Int, WindowRect"},
        {23, "TvVideoInfo, Int"},
        {24, "Bool, PqCb"},
        {25, "Bool, PqCb"},
        {57, "Bool, Int, Int, VideoColorInfo, Int"},
        {58, "VideoColorInfo, Int"},
        {59, "Bool, Int, Int, VideoColorInfo, Int"},
        {60, "VideoColorInfo, Int"},
        {64, "Bool, Int, VciList, Int, Int"},
        {65, "VciList"},
        {66, "Bool, VciList, Int, Int"},
        {67, "VciList"},
        {74, "Bool, Int, Int, Int, VideoColorInfo, Int, Int"},
        {75, "VideoColorInfo, Int, Int, Int"},
        {94, "Bool, Int, VideoAdjustment"},
        {95, "VideoAdjustment, Int"},
        {134, "IntList"},
        {147, "Float"},
        {162, "Int, PqCb"},
        {163, "Int, PqCb"},
        {167, "Str"},
        {168, "Int, Int, Str"},
        {169, "Int, Int, Str"},
        {171, "StrList"},
        {177, "Bool, Str"},
        {178, "Bool, Int, VciList, Int"},
        {180, "Bool, Int, Int, Int, VciList"},
        {181, "WindowRect, Int"},
        {185, "Bool, Int, Int, Str"},
        {186, "Str, Int, Int, Str"},
        {187, "Bool, Int, Str"},
        {190, "Bool, Bool, PqCb"},
        {192, "Bool, Bool, PqCb"},
    };
    for (const Row& r : rows()) {
        SCOPED_TRACE(r.name);
        auto it = beyondIntsAndBooleans.find(r.code);
        if (it != beyondIntsAndBooleans.end()) {
            EXPECT_EQ(r.signature, it->second) << r.code;
            continue;
        }
        // The result kind is checked along with the arguments. A new operation that carries any
        // other kind fails here until its code is added to the map.
        for (const std::string& kind : split(r.signature)) {
            EXPECT_TRUE(kind == "Int" || kind == "Bool") << r.code << ": " << r.signature;
        }
    }
}

TEST(OperationTable, SignatureMacrosNameTheArgumentsInOrder) {
// Two steps are needed because # stops its operand from being expanded. ZTV_TEXT expands the
// argument first, and ZTV_TEXT_ then quotes the outcome; with one step the text would be
// "ZTV_PARAMS((Int))" itself.
#define ZTV_TEXT(...) ZTV_TEXT_(__VA_ARGS__)
#define ZTV_TEXT_(...) #__VA_ARGS__
    // The first kind becomes the trailing output pointer. With no arguments there must be no comma
    // left in front of it.
    EXPECT_STREQ(ZTV_TEXT(ZTV_PARAMS((Int))), "Int* _aidl_return");
    EXPECT_STREQ(ZTV_TEXT(ZTV_PARAMS((Bool, Int, Str))),
                 "::ztv::In<Int> a1, ::ztv::In<Str> a2, Bool* _aidl_return");
    // ZTV_ARGS brings its own leading comma so that it can follow other call arguments; `x` stands
    // for those. A signature with only a result must add nothing.
    EXPECT_STREQ(ZTV_TEXT(x ZTV_ARGS((Int))), "x");
    // Seven kinds are one result and six arguments, so the names run from a1 to a6. This is the
    // signature of row 74.
    EXPECT_STREQ(ZTV_TEXT(x ZTV_ARGS((Bool, Int, Int, Int, VideoColorInfo, Int, Int))),
                 "x , a1, a2, a3, a4, a5, a6");
    EXPECT_STREQ(ZTV_TEXT(ZTV_RESULT((VciList, Int))), "VciList");
#undef ZTV_TEXT
#undef ZTV_TEXT_
}

}  // namespace
