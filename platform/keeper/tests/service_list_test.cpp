// The services file: the lines the keeper starts, and the mistakes it refuses with their line.
#include "service_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tvhost::keeper::parseServices;
using tvhost::keeper::ServiceLine;

// Feeds service lists to the parser as text and checks both the parsed lines and the error
// messages, then parses the list that the host run really uses. The text cases need no files, and
// each starts with a fresh vector and error string, so none depends on what an earlier parse left
// behind.
TEST(ServiceList, LinesInOrderWithOneShotsAndArguments) {
    const std::string text =
            "# name, program, arguments\n"
            "hwservicemanager  hwservicemanager\n"
            "\n"
            "   # an indented comment\n"
            "tvhal_server tvhal_server --delay-ms 10\n"
            "oneshot seed /bin/true a  b\n";
    std::vector<ServiceLine> lines;
    std::string error;
    ASSERT_TRUE(parseServices(text, "services.txt", &lines, &error)) << error;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].name, "hwservicemanager");
    EXPECT_EQ(lines[0].program, "hwservicemanager");
    EXPECT_TRUE(lines[0].args.empty());
    EXPECT_FALSE(lines[0].oneshot);
    EXPECT_EQ(lines[1].name, "tvhal_server");
    EXPECT_EQ(lines[1].args, (std::vector<std::string>{"--delay-ms", "10"}));
    EXPECT_EQ(lines[1].line, 5);
    EXPECT_TRUE(lines[2].oneshot);
    EXPECT_EQ(lines[2].name, "seed");
    EXPECT_EQ(lines[2].program, "/bin/true");
    // The two blanks between a and b separate them just as one would and give no empty argument.
    EXPECT_EQ(lines[2].args, (std::vector<std::string>{"a", "b"}));
}

TEST(ServiceList, MistakesAreRefusedWithTheirLine) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
            {"alone\n", "f:1: a service needs a name and a program"},
            {"a a\noneshot b\n", "f:2: a service needs a name and a program"},
            {"a a\nb b\na c\n", "f:3: 'a' is named twice"},
            {"../x prog\n", "f:1: '../x' is not a plain name"},
            {".hidden prog\n", "f:1: '.hidden' is not a plain name"},
    };
    for (const Case& c : cases) {
        std::vector<ServiceLine> lines;
        std::string error;
        EXPECT_FALSE(parseServices(c.text, "f", &lines, &error)) << c.text;
        // Only the start of the message is compared, so the parser may add details after it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
}

TEST(ServiceList, TheHostRunsFileParses) {
    std::vector<ServiceLine> lines;
    std::string error;
    ASSERT_TRUE(tvhost::keeper::readServices(TVHOST_SERVICES_FILE, &lines, &error)) << error;
    // An empty list would parse without error, so it is ruled out separately.
    EXPECT_FALSE(lines.empty());
}

}  // namespace
