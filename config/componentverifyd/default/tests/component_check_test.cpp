// The component version service in this process: what it reads from the two files and how it
// checks an update package's component version and revision against them.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <android/log.h>
#include <log/log_capture.h>
#include <tvhost/properties.h>
#include <tvhost/runtime.h>
#include <tvhost/testing.h>

#include "ZepComponentService.h"

namespace aidl::com::zep::component {
namespace {

// Builds the service inside the test process from files written under the test root, then checks
// its answers and the log lines it leaves. serviceWith places both files before it constructs the
// object, since the constructor is the only time they are read. Each test starts with debugging
// off, and a log capture shows what a construction or a check wrote. The check ignores one
// character of the component version, the second after the third dash, so this system version D7E
// matches a package's D9E.
constexpr char kSystemComponent[] = "name=tv\ncomponent_version=AA-BB-CC-D7E\nbuild=1\n";
constexpr char kSystemRevision[] = "URL: x\nRevision: 10\n";

// These four texts are compared whole, leading space included, so rewording a message in the
// service means changing it here too.
constexpr char kFormatSystem[] = " system component_version format is incorrect!";
constexpr char kFormatPackage[] = " ota package component_version format is incorrect!";
constexpr char kComponentMismatch[] =
    "System component_version fails to match component_version of the OTA package";
constexpr char kRevisionMismatch[] =
    "System config_version fails to match config_version of the OTA package";

// "ro.debuggable" can be set once per run; a fresh run of the store lets each test choose.
void setDebuggable(bool on) {
    // The ASSERT macros leave the function with a plain return, which is why this helper returns
    // void. The store is cleared first because a second set of a read-only property in the same
    // run would be refused.
    ASSERT_TRUE(tvhost::props::clearVolatile());
    if (on) {
        ASSERT_EQ(0, tvhost::props::set("ro.debuggable", "1"));
    }
}

// A file of the system, or none when `text` is null.
void placeFile(const char* fixedPath, const char* text) {
    if (text != nullptr) {
        tvhost::testing::writeRootFile(fixedPath, text);
    } else {
        // The root is shared by the cases of a table, so a file left by an earlier case has to go.
        // The result of unlink is not looked at, as the file may already be absent.
        unlink(tvhost::mapPath(fixedPath).c_str());
    }
}

// Both files are put in place, or removed, before the object is made; placing them afterwards
// would have no effect on its answers.
std::shared_ptr<ZepComponentService> serviceWith(const char* component, const char* revision) {
    placeFile(kComponentFile, component);
    placeFile(kRevisionFile, revision);
    return ::ndk::SharedRefBase::make<ZepComponentService>();
}

// Keeps the text of each captured line in order and drops its priority. Comparing the whole vector
// therefore also fails on an extra, missing or reordered line.
std::vector<std::string> texts(const tvhost::log::Capture& capture) {
    std::vector<std::string> out;
    for (const auto& line : capture.lines()) out.push_back(line.text);
    return out;
}

// Ends the value with a bare line feed, where the service stops reading. Cases about carriage
// returns or a missing prefix write their text out by hand instead.
std::string component(const std::string& version) {
    return "component_version=" + version + "\n";
}

std::string revision(const std::string& number) {
    return "Revision: " + number + "\n";
}

// Debugging is off unless a test turns it on, because a debuggable system adds information lines
// that exact log comparisons would trip over.
class ComponentCheck : public ::testing::Test {
  protected:
    void SetUp() override { setDebuggable(false); }
};

// One call of the check: the two system files, the two package texts, the expected answer and the
// expected error line. The package texts are strings rather than pointers because some are put
// together at run time, one of them with 200000 repeated characters.
struct CheckCase {
    const char* what;
    const char* systemComponent;
    const char* systemRevision;  // null: no revision file
    std::string packageComponent;
    std::string packageRevision;
    bool expected;
    const char* error;  // the one error line, or null
};

// The system's format is judged before the package's: when both have two dashes only, the system
// error alone is logged. Revisions come last. Text order makes "9a" later than "10", since '9'
// sorts after '1', and makes "10" with a carriage return later than "10". A missing revision is an
// empty text, which sorts before everything: an empty package revision is older than "10", but no
// package revision is older than an empty system one.
TEST_F(ComponentCheck, ComparesComponentVersionsAndRevisions) {
    const CheckCase cases[] = {
        {"second character after the third dash differs", kSystemComponent, kSystemRevision,
         component("AA-BB-CC-D9E"), revision("10"), true, nullptr},
        {"first group differs", kSystemComponent, kSystemRevision, component("AA-BB-CC-X7E"),
         revision("10"), false, kComponentMismatch},
        {"third group differs", kSystemComponent, kSystemRevision, component("AA-BB-CC-D7F"),
         revision("10"), false, kComponentMismatch},
        {"longer third group", kSystemComponent, kSystemRevision, component("AA-BB-CC-D7EE"),
         revision("10"), false, kComponentMismatch},
        {"one character after the third dash", kSystemComponent, kSystemRevision,
         component("AA-BB-CC-D"), revision("10"), false, kFormatPackage},
        {"two dashes only", kSystemComponent, kSystemRevision, component("AA-BB-CD7E"),
         revision("10"), false, kFormatPackage},
        {"system version of one character after the third dash", "component_version=AA-BB-CC-D\n",
         kSystemRevision, component("AA-BB-CC-D"), revision("10"), false, kFormatSystem},
        {"system version with two dashes", "component_version=AA-BB-CD7E\n", kSystemRevision,
         component("AA-BB-CD7E"), revision("10"), false, kFormatSystem},
        {"CRLF system file, same package", "component_version=AA-BB-CC-D7E\r\n", kSystemRevision,
         "component_version=AA-BB-CC-D7E\r\n", revision("10"), false, kFormatSystem},
        {"CRLF system file, LF package", "component_version=AA-BB-CC-D7E\r\n", kSystemRevision,
         component("AA-BB-CC-D9E"), revision("10"), false, kFormatSystem},
        {"CRLF package file", kSystemComponent, kSystemRevision, "component_version=AA-BB-CC-D9E\r\n",
         revision("10"), false, kFormatPackage},
        {"prefix inside a word, package", kSystemComponent, kSystemRevision,
         "a=1 xcomponent_version=AA-BB-CC-D9E\n", revision("10"), true, nullptr},
        {"only the first occurrence counts", kSystemComponent, kSystemRevision,
         "xcomponent_version=AA-BB-CC-X7E\ncomponent_version=AA-BB-CC-D9E\n", revision("10"), false,
         kComponentMismatch},
        {"package without the prefix", kSystemComponent, kSystemRevision, "version=AA-BB-CC-D9E\n",
         revision("10"), false, kFormatPackage},
        {"a value longer than any version", kSystemComponent, kSystemRevision,
         component("AA-BB-CC-D9" + std::string(200000, 'E')), revision("10"), false, kFormatPackage},
        // Revisions of digits compare as numbers.
        {"package 10 after system 9", kSystemComponent, "Revision: 9\n", component("AA-BB-CC-D9E"),
         revision("10"), true, nullptr},
        {"package 9 before system 10", kSystemComponent, kSystemRevision, component("AA-BB-CC-D9E"),
         revision("9"), false, kRevisionMismatch},
        {"equal revisions", kSystemComponent, kSystemRevision, component("AA-BB-CC-D9E"),
         revision("10"), true, nullptr},
        {"leading zeros count for nothing", kSystemComponent, "Revision: 0010\n",
         component("AA-BB-CC-D9E"), revision("9"), false, kRevisionMismatch},
        {"numbers beyond 64 bits", kSystemComponent, "Revision: 99999999999999999999999\n",
         component("AA-BB-CC-D9E"), revision("100000000000000000000000"), true, nullptr},
        // Anything else compares as text.
        {"text order: r9 after r10", kSystemComponent, "Revision: r10\n", component("AA-BB-CC-D9E"),
         revision("r9"), true, nullptr},
        {"text order: r10 before r9", kSystemComponent, "Revision: r9\n", component("AA-BB-CC-D9E"),
         revision("r10"), false, kRevisionMismatch},
        {"one side not all digits", kSystemComponent, kSystemRevision, component("AA-BB-CC-D9E"),
         revision("9a"), true, nullptr},
        {"revision with a carriage return", kSystemComponent, kSystemRevision,
         component("AA-BB-CC-D9E"), "Revision: 10\r\n", true, nullptr},
        {"package without a revision", kSystemComponent, kSystemRevision, component("AA-BB-CC-D9E"),
         "Rev 12\n", false, kRevisionMismatch},
        {"neither has a revision", kSystemComponent, "URL: x\n", component("AA-BB-CC-D9E"), "Rev 12\n",
         true, nullptr},
        {"unreadable revision file lets every revision pass", kSystemComponent, nullptr,
         component("AA-BB-CC-D9E"), revision("1"), true, nullptr},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The service is built before the capture starts, so the lines its constructor writes,
        // such as the one for an unreadable revision file, are not counted against the check.
        std::shared_ptr<ZepComponentService> service = serviceWith(c.systemComponent, c.systemRevision);
        tvhost::log::Capture capture;
        // Starts as the opposite of the expected answer, so a call that reports success without
        // writing the result fails the case.
        bool result = !c.expected;
        ASSERT_TRUE(service->doCheckConfigComponentVersion(c.packageComponent, c.packageRevision, &result)
                        .isOk());
        EXPECT_EQ(c.expected, result);
        std::vector<std::string> errors;
        for (const auto& line : capture.lines()) {
            // Cases without a prefix also log a line for the failed search. Those lines are left
            // out here, so that the table names only the error that decided the answer; their
            // wording has a test of its own.
            if (line.priority == ANDROID_LOG_ERROR && line.text.find("prefix not found") == std::string::npos) {
                errors.push_back(line.text);
            }
        }
        // A null error stands for an empty list: a passing case must log no other error, and a
        // failing one logs exactly one.
        EXPECT_EQ(c.error != nullptr ? std::vector<std::string>{c.error} : std::vector<std::string>{},
                  errors);
    }
}

// The version answer is the component version, a dot and the revision, and the dot stays when
// either side is empty: two empty values give ".". Nothing is trimmed, so spaces and a carriage
// return before the line feed survive. The end of the text closes a value as well, as "Revision:
// 7" without a line feed shows. A prefix inside a longer word counts, so "xcomponent_version="
// wins over the proper line after it.
TEST_F(ComponentCheck, ValuesComeFromTheFirstPrefixUpToTheLineFeed) {
    struct Case {
        const char* component;
        const char* revision;
        const char* version;  // operation 1's answer
    } cases[] = {
        {kSystemComponent, kSystemRevision, "AA-BB-CC-D7E.10"},
        {"xcomponent_version=AA-BB-CC-D7E\ncomponent_version=ZZ\n", "Revision: 7", "AA-BB-CC-D7E.7"},
        {"component_version= A-B \r\n", "Revision:  8 \n", " A-B \r. 8 "},
        {"component_version=", "Revision: ", "."},
        {"no version here\n", "Revision: 3\n", ".3"},
        {kSystemComponent, nullptr, "AA-BB-CC-D7E."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        std::shared_ptr<ZepComponentService> service = serviceWith(c.component, c.revision);
        std::string version;
        std::string info;
        ASSERT_TRUE(service->doGetConfigComponentVersion(&version).isOk());
        ASSERT_TRUE(service->doGetConfigComponentInfo(&info).isOk());
        EXPECT_EQ(c.version, version);
        // The component text comes back whole and unchanged, with the lines that hold no version
        // and the final line feed.
        EXPECT_EQ(c.component, info);
    }
}

// The text may span several lines and still makes a single log entry, line feeds included.
TEST_F(ComponentCheck, MissingPrefixLogsTheWholeText) {
    tvhost::log::Capture capture;
    EXPECT_EQ("", getInfoWithPrefix("Revisio", "Revision: "));
    EXPECT_EQ("", getInfoWithPrefix("line one\nline two\n", "Revision: "));
    EXPECT_EQ((std::vector<std::string>{" Message with specific prefix not found in file Revisio",
                                        " Message with specific prefix not found in file line one\nline two\n"}),
              texts(capture));
}

TEST_F(ComponentCheck, BothFilesMissing) {
    tvhost::log::Capture capture;
    // Unreadable files do not stop the construction: the object exists with empty values. The
    // exact list also shows that no failed prefix search is logged for them.
    std::shared_ptr<ZepComponentService> service = serviceWith(nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{
                  "ZepComponentService is created.",
                  "failed reading config file /zepconfig/tvcust/aio_resources/resource/component_version.txt",
                  "failed reading config file /zepconfig/SVN_VERSION.txt"}),
              texts(capture));
    capture.clear();
    // The three results start with values the service must not return, so the comparisons below
    // prove that each call overwrote its own.
    std::string version = "x";
    std::string info = "x";
    bool result = true;
    ASSERT_TRUE(service->doGetConfigComponentVersion(&version).isOk());
    ASSERT_TRUE(service->doGetConfigComponentInfo(&info).isOk());
    ASSERT_TRUE(service->doCheckConfigComponentVersion(component("AA-BB-CC-D9E"), revision("1"), &result).isOk());
    EXPECT_EQ(".", version);
    EXPECT_EQ("", info);
    // An empty system version has no valid format, so the check refuses even a well-formed
    // package, and the system format error is the only line.
    EXPECT_FALSE(result);
    EXPECT_EQ(std::vector<std::string>{kFormatSystem}, texts(capture));
}

TEST_F(ComponentCheck, FilesAreReadOnceAtConstruction) {
    std::shared_ptr<ZepComponentService> service = serviceWith(kSystemComponent, kSystemRevision);
    // Both files now hold other values, yet the answer must still be built from the old ones; an
    // update of the files shows only after the service is constructed again.
    placeFile(kComponentFile, "component_version=XX-YY-ZZ-Q1R\n");
    placeFile(kRevisionFile, "Revision: 99\n");
    std::string version;
    ASSERT_TRUE(service->doGetConfigComponentVersion(&version).isOk());
    EXPECT_EQ("AA-BB-CC-D7E.10", version);
}

TEST_F(ComponentCheck, PassingCheckLogsNothingUnlessDebuggable) {
    std::shared_ptr<ZepComponentService> service = serviceWith(kSystemComponent, kSystemRevision);
    {
        // The inner block ends this capture before debugging is switched on, so the second capture
        // starts empty and sees only the second check.
        tvhost::log::Capture capture;
        EXPECT_TRUE(service->checkConfigComponentVersion(component("AA-BB-CC-D9E"), revision("11")));
        EXPECT_TRUE(capture.lines().empty());
    }
    // The property is looked at on each check, not once.
    setDebuggable(true);
    tvhost::log::Capture capture;
    EXPECT_TRUE(service->checkConfigComponentVersion(component("AA-BB-CC-D9E"), revision("11")));
    EXPECT_EQ((std::vector<std::string>{"otapackage component version is: AA-BB-CC-D9E",
                                        "otapackage component version is: 11"}),
              texts(capture));
    // The exact texts above carry no priority, so it is checked separately: these lines are
    // information, not errors.
    for (const auto& line : capture.lines()) EXPECT_EQ(ANDROID_LOG_INFO, line.priority);
}

TEST_F(ComponentCheck, DebuggableConstructionLogsBothFiles) {
    // Has to come before the construction, because the lines under test are written by the
    // constructor.
    setDebuggable(true);
    tvhost::log::Capture capture;
    // The log follows the order of the work: path and text of the component file, then of the
    // revision file, and only then the values taken from them. Changing the order of the reads
    // changes this list.
    std::shared_ptr<ZepComponentService> service = serviceWith(kSystemComponent, kSystemRevision);
    EXPECT_EQ((std::vector<std::string>{
                  "ZepComponentService is created.",
                  "component file path is: /zepconfig/tvcust/aio_resources/resource/component_version.txt",
                  std::string("component file info is: ") + kSystemComponent,
                  "config file path is: /zepconfig/SVN_VERSION.txt",
                  std::string("config file info is: ") + kSystemRevision,
                  "config component version is: AA-BB-CC-D7E",
                  std::string("config component info is: ") + kSystemComponent,
                  "config version is: 10"}),
              texts(capture));
}

TEST_F(ComponentCheck, ProxyOnALocalBinderReachesTheObject) {
    std::shared_ptr<ZepComponentService> service = serviceWith(kSystemComponent, kSystemRevision);
    // Compares pointers, not contents: for a local binder no proxy is put in between, so the
    // caller gets the very object that was made.
    EXPECT_EQ(service, IZepComponentService::fromBinder(service->asBinder()));
    EXPECT_EQ(nullptr, IZepComponentService::fromBinder(::ndk::SpAIBinder()));
}

}  // namespace
}  // namespace aidl::com::zep::component
