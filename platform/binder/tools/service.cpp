// `service list` and `service check NAME`: what the service manager holds.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <tvhost/binder/codes.h>
#include <tvhost/binder/parcel_data.h>
#include <tvhost/binder/service_manager.h>
#include <tvhost/ipc/remote.h>
#include <tvhost/ipc/status.h>

using namespace tvhost::binder;
using namespace tvhost::ipc;

namespace {

// Prints what the service manager knows: a numbered list of services with their interface
// descriptors, or whether one name is registered. The list path in main fetches the names, looks
// each one up and passes the object to descriptorOf, which asks the service itself for its
// descriptor. A command that fits neither form ends in usage.
std::string descriptorOf(const Object& binder) {
    if (binder.kind != Object::Kind::Remote) return "";
    Message request;
    Message answer;
    // The request has no payload; the transaction code alone asks the question. A service that
    // fails to answer yields an empty descriptor, so the list goes on.
    if (binder.remote->transact(kInterfaceTransaction, request, &answer, 0) != kOk) return "";
    ParcelData reply;
    reply.adopt(std::move(answer));
    std::string descriptor;
    bool isNull = false;
    reply.readUtf8FromUtf16(&descriptor, &isNull);
    return descriptor;
}

int usage() {
    fprintf(stderr, "Usage: service [-h|-?]\n"
                    "       service list\n"
                    "       service check SERVICE\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string command = argv[1];
    if (command == "list" && argc == 2) {
        std::vector<std::string> names;
        int32_t status = sm::listServices(sm::kDumpPriorityAll, &names);
        if (status != kOk) {
            fprintf(stderr, "service: cannot reach the service manager (%d)\n", status);
            return 20;
        }
        printf("Found %zu services:\n", names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            // The lookup happens after the list was taken, so a service that has gone meanwhile
            // still gets its line, with empty brackets.
            printf("%zu\t%s: [%s]\n", i, names[i].c_str(),
                   descriptorOf(sm::checkService(names[i])).c_str());
        }
        return 0;
    }
    if (command == "check" && argc == 3) {
        Object binder = sm::checkService(argv[2]);
        // The answer is in the text alone: the exit code is 0 for both outcomes.
        printf("Service %s: %s\n", argv[2], binder.kind != Object::Kind::Null ? "found" : "not found");
        return 0;
    }
    return usage();
}
