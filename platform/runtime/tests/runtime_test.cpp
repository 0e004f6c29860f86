// Path mapping, the runtime directory's safety checks, and the raw property store over its shared
// area: limits, "ro." and "persist." rules, a full area, and reads without a system call.
#include <tvhost/properties.h>
#include <tvhost/runtime.h>
#include <tvhost/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 01000000;
}

TEST(PathMapping, FixedPathsLandInThePrivateRoot) {
    const std::string root = tvhost::testing::rootDir();
    ASSERT_FALSE(root.empty());
    struct Case {
        std::string in, out;
    } cases[] = {
            {"/zepconfig/json_sys.ini", root + "/zepconfig/json_sys.ini"},
            {"/dev/cec", root + "/dev/cec"},
            {"relative/file", "relative/file"},
            {"", ""},
            {root + "/userdata/x", root + "/userdata/x"},  // already mapped
    };
    for (const Case& c : cases) EXPECT_EQ(tvhost::mapPath(c.in), c.out) << c.in;
}

TEST(PathMapping, WrittenFileIsReadBackThroughTheMapping) {
    tvhost::testing::writeRootFile("/userdata/small_pq.ini", "[a]\nb=1\n");
    std::ifstream in(tvhost::mapPath("/userdata/small_pq.ini"));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "[a]");
}

TEST(RuntimeDir, IsTheDirectoryTheTestMainChose) {
    const char* chosen = getenv("TVHOST_RUNTIME_DIR");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(tvhost::runtimeDir(), chosen);
    EXPECT_EQ(tvhost::runtimePath("log/main.log"), std::string(chosen) + "/log/main.log");
    EXPECT_EQ(modeOf(chosen), 0700u);
    EXPECT_EQ(tvhost::runtimeDirProblem(chosen), "");
}

// A test binary run again as a child (a death test re-executes itself) takes a directory inside its
// parent's, so the parent's clean-up also removes it when the child dies before it can.
TEST(RuntimeDir, AReExecutedChildTakesItsDirectoryInsideTheParents) {
    const char* parent = getenv("TVHOST_TEST_DIR");
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(std::string(getenv("TVHOST_RUNTIME_DIR")), std::string(parent) + "/run");
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string inside = "^" + std::string(parent) + "/child-[A-Za-z0-9]{6}/run\n";
    EXPECT_EXIT(
            {
                fprintf(stderr, "%s\n", getenv("TVHOST_RUNTIME_DIR"));
                _exit(0);
            },
            testing::ExitedWithCode(0), inside);
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(RuntimeDir, MadeDirectoriesAreOwnerOnly) {
    const std::string top = tvhost::testing::runtimeDir() + "/made." + std::to_string(getpid());
    const mode_t previous = umask(0);  // the mode must come from the code, not from the umask
    const bool made = tvhost::makeDirs(top + "/a/b");
    umask(previous);
    ASSERT_TRUE(made);
    for (const std::string& dir : {top, top + "/a", top + "/a/b"}) EXPECT_EQ(modeOf(dir), 0700u) << dir;
    EXPECT_TRUE(tvhost::makeDirs(top + "/a/b"));  // already there
    ASSERT_EQ(system(("rm -rf '" + top + "'").c_str()), 0);
}

// A directory another user could own or change: each is refused with what is wrong with it.
TEST(RuntimeDir, UnsafeDirectoriesAreNamedWithTheirProblem) {
    const std::string base = tvhost::testing::runtimeDir() + "/candidates." + std::to_string(getpid());
    ASSERT_TRUE(tvhost::makeDirs(base));
    const std::string good = base + "/good", link = base + "/link", file = base + "/file",
                      open = base + "/open", group = base + "/group", foreign = base + "/foreign";
    ASSERT_EQ(mkdir(good.c_str(), 0700), 0);
    ASSERT_EQ(symlink(good.c_str(), link.c_str()), 0);
    std::ofstream(file) << "x";
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(group.c_str(), 0700), 0);
    ASSERT_EQ(chmod(group.c_str(), 0770), 0);
    // Root can hand a directory to another user; anyone else finds one of root's.
    std::string foreignDir = "/";
    if (geteuid() == 0) {
        ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
        foreignDir = foreign;
    }
    struct Case {
        std::string dir;
        std::string problem;  // a part of the reason
    } cases[] = {
            {good, ""},
            {link, "is a symbolic link"},
            {file, "is not a directory"},
            {open, "is writable by others (mode 0777)"},
            {group, "is writable by its group (mode 0770)"},
            {foreignDir, "is owned by uid"},
            {base + "/missing", "cannot be examined"},
    };
    for (const Case& c : cases) {
        const std::string problem = tvhost::runtimeDirProblem(c.dir);
        if (c.problem.empty()) {
            EXPECT_EQ(problem, "") << c.dir;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.dir << ": " << problem;
        }
    }
    ASSERT_EQ(system(("rm -rf '" + base + "'").c_str()), 0);
}

class PropertyStore : public ::testing::Test {
protected:
    // Each case starts from a fresh host run's store: "ro." values set by an earlier case (or an
    // earlier repetition) are gone.
    void SetUp() override { ASSERT_TRUE(tvhost::props::clearVolatile()); }
    void TearDown() override { tvhost::props::clearVolatile(); }
};

TEST_F(PropertyStore, SetGetAndLimits) {
    std::string value;
    EXPECT_FALSE(tvhost::props::get("sys.unset.thing", &value));
    EXPECT_EQ(tvhost::props::set("sys.a", "1"), 0);
    ASSERT_TRUE(tvhost::props::get("sys.a", &value));
    EXPECT_EQ(value, "1");
    EXPECT_EQ(tvhost::props::set("sys.a", ""), 0);
    ASSERT_TRUE(tvhost::props::get("sys.a", &value));
    EXPECT_EQ(value, "");
    EXPECT_EQ(tvhost::props::set("sys.long", std::string(91, 'x')), 0);
    EXPECT_EQ(tvhost::props::set("sys.long", std::string(92, 'x')), -1);
    ASSERT_TRUE(tvhost::props::get("sys.long", &value));
    EXPECT_EQ(value, std::string(91, 'x'));
    const std::string longestName(tvhost::props::kMaxNameLength, 'n');
    EXPECT_EQ(tvhost::props::set(longestName, "v"), 0);
    EXPECT_TRUE(tvhost::props::get(longestName, &value));
    EXPECT_EQ(tvhost::props::trySet(longestName + "n", "v"), tvhost::props::SetResult::kInvalidName);
    EXPECT_FALSE(tvhost::props::get(longestName + "n", &value));
    EXPECT_EQ(tvhost::props::set("../escape", "1"), -1);
    EXPECT_EQ(tvhost::props::set("a/b", "1"), -1);
    EXPECT_FALSE(tvhost::props::get(std::string("sys.a\0tail", 10), &value));
}

TEST_F(PropertyStore, ReadOnlyIsSetOnceAndVolatileClearKeepsPersist) {
    EXPECT_EQ(tvhost::props::set("ro.odm.zep.version.x", "1.0"), 0);
    EXPECT_EQ(tvhost::props::trySet("ro.odm.zep.version.x", "2.0"), tvhost::props::SetResult::kReadOnly);
    EXPECT_EQ(tvhost::props::set("persist.vendor.keep", "yes"), 0);
    EXPECT_EQ(tvhost::props::set("sys.forget", "yes"), 0);
    const uint32_t before = tvhost::props::changeCount();
    ASSERT_TRUE(tvhost::props::clearVolatile());
    EXPECT_NE(tvhost::props::changeCount(), before);
    std::string value;
    EXPECT_TRUE(tvhost::props::get("persist.vendor.keep", &value));
    EXPECT_EQ(value, "yes");
    EXPECT_FALSE(tvhost::props::get("sys.forget", &value));
    EXPECT_FALSE(tvhost::props::get("ro.odm.zep.version.x", &value));
    EXPECT_EQ(tvhost::props::set("ro.odm.zep.version.x", "2.0"), 0);  // a new run may set it afresh
}

TEST_F(PropertyStore, PersistValuesAreKeptOnDiskAsTheyChange) {
    ASSERT_EQ(tvhost::props::set("persist.vendor.disk", "first"), 0);
    ASSERT_EQ(tvhost::props::set("persist.vendor.disk", "second"), 0);
    ASSERT_EQ(tvhost::props::set("sys.not.on.disk", "x"), 0);
    std::ifstream in(tvhost::runtimePath("properties/persist.vendor.disk"));
    std::string onDisk;
    std::getline(in, onDisk);
    EXPECT_EQ(onDisk, "second");
    EXPECT_FALSE(std::ifstream(tvhost::runtimePath("properties/sys.not.on.disk")).good());
    EXPECT_EQ(modeOf(tvhost::runtimePath("properties")), 0700u);
    EXPECT_EQ(modeOf(tvhost::runtimePath("properties/persist.vendor.disk")), 0600u);
    EXPECT_EQ(modeOf(tvhost::runtimePath("properties/.area")), 0600u);
}

// A full area refuses a new name and keeps what it holds; existing names can still change.
TEST_F(PropertyStore, AFullAreaRefusesNewNamesAndLosesNothing) {
    ASSERT_EQ(tvhost::props::set("persist.vendor.before.full", "kept"), 0);
    const size_t held = tvhost::props::list().size();
    ASSERT_LT(held, tvhost::props::kCapacity);
    for (size_t i = held; i < tvhost::props::kCapacity; ++i) {
        ASSERT_EQ(tvhost::props::set("sys.fill." + std::to_string(i), std::to_string(i)), 0) << i;
    }
    EXPECT_EQ(tvhost::props::trySet("sys.one.too.many", "x"), tvhost::props::SetResult::kFull);
    EXPECT_EQ(tvhost::props::trySet("persist.vendor.one.too.many", "x"), tvhost::props::SetResult::kFull);
    EXPECT_NE(tvhost::props::describe(tvhost::props::SetResult::kFull).find("full"), std::string::npos);
    std::string value;
    EXPECT_FALSE(tvhost::props::get("sys.one.too.many", &value));
    EXPECT_FALSE(std::ifstream(tvhost::runtimePath("properties/persist.vendor.one.too.many")).good());

    const auto all = tvhost::props::list();
    EXPECT_EQ(all.size(), tvhost::props::kCapacity);
    for (size_t i = held; i < tvhost::props::kCapacity; ++i) {
        ASSERT_TRUE(tvhost::props::get("sys.fill." + std::to_string(i), &value)) << i;
        EXPECT_EQ(value, std::to_string(i));
    }
    ASSERT_TRUE(tvhost::props::get("persist.vendor.before.full", &value));
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(tvhost::props::set("sys.fill." + std::to_string(held), "changed"), 0);
    ASSERT_TRUE(tvhost::props::get("sys.fill." + std::to_string(held), &value));
    EXPECT_EQ(value, "changed");

    ASSERT_TRUE(tvhost::props::clearVolatile());  // a new run has room again
    EXPECT_EQ(tvhost::props::set("sys.one.too.many", "x"), 0);
}

// After the first mapping a read is memory only: a child that may make no system call but read,
// write and exit reads every value it is asked for.
TEST_F(PropertyStore, AReadMakesNoSystemCallOnceMapped) {
    ASSERT_EQ(tvhost::props::set("sys.nosyscall.a", "alpha"), 0);
    ASSERT_EQ(tvhost::props::set("persist.vendor.nosyscall", std::string(91, 'z')), 0);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    if (child == 0) {
        char value[tvhost::props::kMaxValueLength + 1];
        tvhost::props::read("sys.nosyscall.a", value);  // maps the area
        if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_STRICT) != 0) syscall(SYS_exit, 3);
        char ok = 1;
        for (int i = 0; i < 1000; ++i) {
            ok &= tvhost::props::read("sys.nosyscall.a", value) == 5 && value[0] == 'a';
            ok &= tvhost::props::read("persist.vendor.nosyscall", value) == 91 && value[90] == 'z';
            ok &= tvhost::props::read("sys.nosyscall.unset", value) == -1;
        }
        ssize_t ignored = write(pipeFds[1], &ok, 1);
        (void)ignored;
        syscall(SYS_exit, 0);  // exit_group is not among the allowed calls
    }
    close(pipeFds[1]);
    char ok = 0;
    const ssize_t n = ::read(pipeFds[0], &ok, 1);
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_EQ(n, 1);
    EXPECT_EQ(ok, 1);
}

}  // namespace
