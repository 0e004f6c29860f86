// The operation tables against the package's definition text, and the definition digests against
// that text: a row that drifts from the .hal file, or a stale digest, fails here.
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <vendor/quorvel/hardware/tvhalserver/1.0/hash_chain.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/operations.h>

namespace {

using namespace vendor::quorvel::hardware::tvhalserver::V1_0;

std::string readHal(const std::string& interface) {
    // Binary mode keeps the bytes exactly as stored, which the digest test needs. A file that
    // can't be opened gives an empty string, not an error.
    std::ifstream in(std::string(TVHAL_HAL_DIR) + "/" + interface + ".hal", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The method lines of a definition text, in declaration order.
std::vector<std::string> methodLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A method must stand on one line, indented by exactly four spaces and ending in a semicolon,
    // with oneway and generates both optional. Lines of any other shape are skipped, so a method
    // broken over two lines would show up as a missing entry in the comparison.
    static const std::regex method(R"(^    (oneway )?\w+\(.*\)( generates \(.*\))?;$)");
    for (std::string line; std::getline(in, line);) {
        if (std::regex_match(line, method)) lines.push_back(line);
    }
    return lines;
}

// Declared without a body, so using it with anything but a List fails to compile.
template <class L>
struct Params;
template <class... A>
struct Params<List<A...>> {
    static std::string join(const char* prefix) {
        // The trailing null keeps the array from having zero length when the list is empty. The
        // loop counts only the real types, so it doesn't read that entry.
        const char* names[] = {HalName<A>::kValue..., nullptr};
        std::string out;
        for (size_t i = 0; i < sizeof...(A); ++i) {
            if (i) out += ", ";
            // Numbering starts at 1: types named X and Y with the prefix arg become "X arg1, Y
            // arg2". An empty list gives an empty string.
            out += std::string(names[i]) + " " + prefix + std::to_string(i + 1);
        }
        return out;
    }
};

// Rebuilds the definition line of one operation from its table row, character for character, as
// the comparison is exact. openTv, for instance, becomes "openTv() generates (int32_t result);"
// behind four spaces.
template <class Op>
std::string expectedLine() {
    std::string line = "    ";
    if (Op::kKind == ResultKind::Oneway) line += "oneway ";
    line += std::string(Op::kName) + "(" + Params<typename Op::Args>::join("arg") + ")";
    switch (Op::kKind) {
        // A single plain value is named result, without a number, while callback-style results are
        // numbered res1, res2 and so on.
        case ResultKind::Int32: line += " generates (int32_t result)"; break;
        case ResultKind::Bool: line += " generates (bool result)"; break;
        case ResultKind::Callback:
            line += " generates (" + Params<typename Op::Results>::join("res") + ")";
            break;
        // Oneway operations and those without results have no generates clause.
        default: break;
    }
    return line + ";";
}

// Each table row expands to one string followed by a comma, so a whole table becomes the
// initializer list of a vector. The remaining columns of the row are swallowed by the variadic
// part.
#define TVHAL_LINE(tag, code, ...) expectedLine<OpDesc<tag, code>>(),
#define TVHAL_SERVER_LINE(code, ...) TVHAL_LINE(ServerTag, code)
#define TVHAL_CALLBACK_LINE(code, ...) TVHAL_LINE(CallbackTag, code)
#define TVHAL_AUDIO_CALLBACK_LINE(code, ...) TVHAL_LINE(AudioCallbackTag, code)

TEST(OperationTable, MatchesTheDefinitionTextOfEveryInterface) {
    const struct {
        const char* interface;
        std::vector<std::string> expected;
    } cases[] = {
        {"ITvhalServer", {TVHAL_SERVER_OPERATIONS(TVHAL_SERVER_LINE)}},
        {"ITvhalCallback", {TVHAL_CALLBACK_OPERATIONS(TVHAL_CALLBACK_LINE)}},
        {"ITvhalAudioCallback", {TVHAL_AUDIO_CALLBACK_OPERATIONS(TVHAL_AUDIO_CALLBACK_LINE)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interface);
        const std::string text = readHal(c.interface);
        // Stops here when the file wasn't found, which is clearer than a long list of missing
        // methods.
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.find(std::string("interface ") + c.interface + " {"), std::string::npos);
        // Compares number, order and text of the lines at once, so an added, dropped or swapped
        // operation fails as surely as a changed argument type.
        EXPECT_EQ(methodLines(text), c.expected);
    }
}

TEST(OperationTable, ServerCodesFollowDeclarationOrder) {
    // Spot checks of the routing the client library and the server both rely on.
    EXPECT_STREQ((OpDesc<ServerTag, 1>::kName), "registerCallback");
    // The comparison above sees the order of the rows; these checks tie names to the code numbers
    // themselves. Codes are counted per interface: 2 is unRegisterCallback for the server but
    // notifyCallback for the callback.
    EXPECT_STREQ((OpDesc<ServerTag, 2>::kName), "unRegisterCallback");
    EXPECT_STREQ((OpDesc<ServerTag, 176>::kName), "startAtvScan");
    EXPECT_STREQ((OpDesc<ServerTag, 282>::kName), "setCallback");
    EXPECT_STREQ((OpDesc<ServerTag, 283>::kName), "dispatchAudioCmd");
    EXPECT_STREQ((OpDesc<ServerTag, 320>::kName), "doTransactCmd");
    EXPECT_STREQ((OpDesc<ServerTag, 321>::kName), "FactorySetSsc");
    EXPECT_STREQ((OpDesc<CallbackTag, 2>::kName), "notifyCallback");
    EXPECT_EQ((OpDesc<CallbackTag, 2>::kKind), ResultKind::Oneway);
}

TEST(DefinitionDigest, IsTheSha256OfEachDefinitionText) {
    const struct {
        const char* interface;
        const uint8_t* digest;
    } cases[] = {
        {"ITvhalServer", kITvhalServerDefinitionDigest},
        {"ITvhalCallback", kITvhalCallbackDefinitionDigest},
        {"ITvhalAudioCallback", kITvhalAudioCallbackDefinitionDigest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interface);
        const std::string text = readHal(c.interface);
        uint8_t expected[SHA256_DIGEST_LENGTH];
        // The hash covers the raw bytes of the file, so even an edit to a comment or to spacing in
        // a .hal file calls for a new digest.
        SHA256(reinterpret_cast<const uint8_t*>(text.data()), text.size(), expected);
        // Copied into vectors so that the 32 bytes are compared and not the addresses.
        EXPECT_EQ(std::vector<uint8_t>(c.digest, c.digest + 32),
                  std::vector<uint8_t>(expected, expected + 32));
    }
    // Guards against one digest being pasted in for its neighbour in the list.
    EXPECT_NE(std::vector<uint8_t>(kITvhalServerDefinitionDigest, kITvhalServerDefinitionDigest + 32),
              std::vector<uint8_t>(kITvhalCallbackDefinitionDigest, kITvhalCallbackDefinitionDigest + 32));
    EXPECT_NE(std::vector<uint8_t>(kITvhalCallbackDefinitionDigest, kITvhalCallbackDefinitionDigest + 32),
              std::vector<uint8_t>(kITvhalAudioCallbackDefinitionDigest,
                                   kITvhalAudioCallbackDefinitionDigest + 32));
}

}  // namespace
