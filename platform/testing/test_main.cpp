// main() of every test binary: gives the process a private runtime directory and path root, so
// tests run in parallel without touching each other or the host run, then runs GoogleTest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A test binary started by another one (a death test's child, a helper process) makes its
// directory inside its parent's, so the parent's clean-up also takes the directories of children
// that died or were killed before they could remove their own.
std::string makePrivateDir() {
    const char* parent = getenv("TVHOST_TEST_DIR");
    std::string tmpl = (parent != nullptr && parent[0] == '/') ? std::string(parent) + "/child-XXXXXX"
                                                                : std::string("/tmp/tvhost-test-XXXXXX");
    if (mkdtemp(tmpl.data()) == nullptr) {
        perror("mkdtemp");
        return {};
    }
    return tmpl;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = makePrivateDir();
    if (dir.empty()) {
        return 2;
    }
    std::string runtime = dir + "/run";
    std::string root = dir + "/root";
    // Private in fact as well as in name: the runtime directory must be writable by no one else.
    if (mkdir(runtime.c_str(), 0700) != 0 || mkdir(root.c_str(), 0700) != 0) {
        perror("mkdir");
        return 2;
    }
    setenv("TVHOST_TEST_DIR", dir.c_str(), 1);
    setenv("TVHOST_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("TVHOST_ROOT", root.c_str(), 1);

    testing::InitGoogleMock(&argc, argv);
    int rc = RUN_ALL_TESTS();
    // Keep the directory of a failed run for a look at its log.
    if (rc == 0 || getenv("TVHOST_KEEP_TEST_DIR") == nullptr) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    } else {
        fprintf(stderr, "test directory kept: %s\n", dir.c_str());
    }
    return rc;
}
