// The host run's network endpoints: on the machine's own network every address that is not
// loopback becomes 127.0.0.1, whatever $TVHOST_NET_MAP says; inside a namespace of the test's own
// the endpoint, or its replacement, is kept.
#include <tvhost/runtime.h>

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Sets $TVHOST_NET_MAP (or unsets it for null) for one test.
class NetMap {
public:
    explicit NetMap(const char* value) {
        if (value != nullptr) {
            setenv("TVHOST_NET_MAP", value, 1);
        } else {
            unsetenv("TVHOST_NET_MAP");
        }
    }
    ~NetMap() { unsetenv("TVHOST_NET_MAP"); }
};

std::string shown(const tvhost::InetEndpoint& endpoint) {
    return endpoint.host + ":" + std::to_string(endpoint.port);
}

struct Case {
    const char* map;
    const char* host;
    int port;
    const char* onTheMachine;
    const char* inOwnNamespace;
};

const Case kCases[] = {
        {nullptr, "192.168.111.10", 10001, "127.0.0.1:10001", "192.168.111.10:10001"},
        {nullptr, "127.0.0.5", 80, "127.0.0.5:80", "127.0.0.5:80"},
        {"192.168.111.10:10001=127.0.0.1:40111", "192.168.111.10", 10001, "127.0.0.1:40111", "127.0.0.1:40111"},
        // Only the endpoint named is replaced.
        {"192.168.111.10:10001=127.0.0.1:40111", "192.168.111.10", 10002, "127.0.0.1:10002", "192.168.111.10:10002"},
        // The identity, or any address off loopback, is not taken on the machine's network.
        {"192.168.111.10:10001=192.168.111.10:10001", "192.168.111.10", 10001, "127.0.0.1:10001",
         "192.168.111.10:10001"},
        {"192.168.111.10:10001=10.1.2.3:5000", "192.168.111.10", 10001, "127.0.0.1:5000", "10.1.2.3:5000"},
        // Several entries; malformed ones are passed over.
        {"junk, 1.2.3.4:5=, 192.168.111.10:10001=127.0.0.2:7,x=y", "192.168.111.10", 10001, "127.0.0.2:7",
         "127.0.0.2:7"},
        {"192.168.111.10:10001=127.0.0.1:99999", "192.168.111.10", 10001, "127.0.0.1:10001",
         "192.168.111.10:10001"},
};

TEST(NetworkEndpoints, OnTheMachinesNetworkOnlyLoopbackIsReached) {
    ASSERT_FALSE(tvhost::inPrivateNetworkNamespace());
    for (const Case& c : kCases) {
        NetMap map(c.map);
        EXPECT_EQ(shown(tvhost::mapInetEndpoint(c.host, c.port)), c.onTheMachine)
                << (c.map ? c.map : "(no map)") << " " << c.host << ":" << c.port;
    }
}

TEST(NetworkEndpoints, InsideANamespaceOfItsOwnTheEndpointIsKept) {
    if (geteuid() != 0) GTEST_SKIP() << "making a network namespace needs root";
    std::string skipped;
    std::thread inside([&] {
        if (unshare(CLONE_NEWNET) != 0) {
            skipped = std::string("cannot make a network namespace: ") + strerror(errno);
            return;
        }
        ASSERT_TRUE(tvhost::inPrivateNetworkNamespace());
        for (const Case& c : kCases) {
            NetMap map(c.map);
            EXPECT_EQ(shown(tvhost::mapInetEndpoint(c.host, c.port)), c.inOwnNamespace)
                    << (c.map ? c.map : "(no map)") << " " << c.host << ":" << c.port;
        }
    });
    inside.join();
    EXPECT_FALSE(tvhost::inPrivateNetworkNamespace());
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
