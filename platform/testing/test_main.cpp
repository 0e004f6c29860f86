// main() of every test binary: gives the process a private runtime directory and path root, so
// tests run in parallel without touching each other or the host run, then runs GoogleTest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string gPrivateDir;

void removeTree(const std::string& dir) {
    std::string cmd = "rm -rf '" + dir + "'";
    int ignored = system(cmd.c_str());
    (void)ignored;
}

}  // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/tvhost-test-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        perror("mkdtemp");
        return 2;
    }
    gPrivateDir = tmpl;
    std::string runtime = gPrivateDir + "/run";
    std::string root = gPrivateDir + "/root";
    // Private in fact as well as in name: the runtime directory must be writable by no one else.
    if (mkdir(runtime.c_str(), 0700) != 0 || mkdir(root.c_str(), 0700) != 0) {
        perror("mkdir");
        return 2;
    }
    setenv("TVHOST_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("TVHOST_ROOT", root.c_str(), 1);

    testing::InitGoogleMock(&argc, argv);
    int rc = RUN_ALL_TESTS();
    // Keep the directory of a failed run for a look at its log.
    if (rc == 0 || getenv("TVHOST_KEEP_TEST_DIR") == nullptr) {
        removeTree(gPrivateDir);
    } else {
        fprintf(stderr, "test directory kept: %s\n", gPrivateDir.c_str());
    }
    return rc;
}
