// Commands registered from a static constructor of another file, as the daemon's commands are.
#include <zutils/zos_zcli.h>

#include <string>

std::string gOtherArgs;

namespace {

int demuraLike(const char *a, const char *b, const char *c, int n) {
    gOtherArgs = std::string(a) + "," + b + "," + c + "," + std::to_string(n);
    zos_zcli_print("done %d", n);
    return 7;
}

int tripleLike(int a, int b, int c) {
    gOtherArgs = std::to_string(a + b + c);
    return 0;
}

__attribute__((constructor)) void registerOtherCommands() {
    zos_zcli_addCommand("test.sssi", "four arguments ", "", "sssi",
                        reinterpret_cast<zos_zcli_handler>(demuraLike));
    zos_zcli_addCommand("test.iii", "three ints ", "", "iii",
                        reinterpret_cast<zos_zcli_handler>(tripleLike));
}

}  // namespace
