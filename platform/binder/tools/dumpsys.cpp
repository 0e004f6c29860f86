// `dumpsys [-l] [NAME [ARGS...]]`: runs a service's dump hook with this program's output.
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <tvhost/binder/codes.h>
#include <tvhost/binder/parcel_data.h>
#include <tvhost/binder/service_manager.h>
#include <tvhost/ipc/remote.h>
#include <tvhost/ipc/status.h>

using namespace tvhost::binder;
using namespace tvhost::ipc;

namespace {

// Asks a running service to write its dump straight into this program's standard output, for one
// named service or for every listed one. main gets the names from the service manager when it has
// no arguments or `-l`, and hands each name to dumpService, which looks the service up, passes it
// a descriptor and the arguments, and waits for the transaction's status. The dump text does not
// come back in the reply; only the status is looked at.
int dumpService(const std::string& name, const std::vector<std::string>& args) {
    Object binder = sm::checkService(name);
    if (binder.kind != Object::Kind::Remote) {
        fprintf(stderr, "Can't find service: %s\n", name.c_str());
        return 1;
    }
    // The service writes to the descriptor directly, past this program's stdio buffer, so the
    // heading printed by main must be flushed first to appear above the dump.
    fflush(stdout);
    ParcelData data;
    // The UniqueFd gets a duplicate to own, so giving it away does not give away descriptor 1
    // itself, which later dumps still need.
    data.writeObject(Object::ofFd(0, UniqueFd(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0))));
    // The count goes before the strings, and is written as 0 when there are no arguments.
    data.writeInt32(static_cast<int32_t>(args.size()));
    for (const std::string& arg : args) data.writeUtf8AsUtf16(arg.data(), arg.size());
    Message request = data.release();
    Message reply;
    int32_t status = binder.remote->transact(kDumpTransaction, request, &reply, 0);
    if (status != kOk) {
        fprintf(stderr, "Error dumping service info: (%d) %s\n", status, name.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names;
    if (argc == 1 || std::string(argv[1]) == "-l") {
        if (sm::listServices(sm::kDumpPriorityAll, &names) != kOk) {
            fprintf(stderr, "dumpsys: cannot reach the service manager\n");
            return 20;
        }
    }
    if (argc > 1 && std::string(argv[1]) == "-l") {
        printf("Currently running services:\n");
        for (const std::string& name : names) printf("  %s\n", name.c_str());
        return 0;
    }
    if (argc > 1) {
        return dumpService(argv[1], std::vector<std::string>(argv + 2, argv + argc));
    }
    int result = 0;
    for (const std::string& name : names) {
        printf("-------------------------------------------------------------------------------\n");
        printf("DUMP OF SERVICE %s:\n", name.c_str());
        // A failed dump does not end the loop; one failure among the services is enough to make
        // the exit code 1.
        result |= dumpService(name, {});
    }
    return result;
}
