// setprop: sets one property; fails with the reason for invalid names, values over 91 characters,
// a "ro." property that is already set, or a new name when the property area is full.
// `setprop --drop-volatile` forgets every property but the "persist." ones, as a new host run
// starts.
#include <tvhost/properties.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--drop-volatile") == 0) {
        return tvhost::props::clearVolatile() ? 0 : 1;
    }
    if (argc != 3) {
        fprintf(stderr, "usage: setprop NAME VALUE | setprop --drop-volatile\n");
        return 2;
    }
    const tvhost::props::SetResult result = tvhost::props::trySet(argv[1], argv[2]);
    if (result != tvhost::props::SetResult::kOk) {
        fprintf(stderr, "setprop: cannot set '%s': %s\n", argv[1], tvhost::props::describe(result).c_str());
        return 1;
    }
    return 0;
}
