// setprop: sets one property; fails for invalid names, values over 91 characters, or a "ro."
// property that is already set. `setprop --drop-volatile` forgets every property but the
// "persist." ones, as a new host run starts.
#include <cutils/properties.h>
#include <tvhost/properties.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--drop-volatile") == 0) {
        tvhost::props::clearVolatile();
        return 0;
    }
    if (argc != 3) {
        fprintf(stderr, "usage: setprop NAME VALUE | setprop --drop-volatile\n");
        return 2;
    }
    if (strlen(argv[2]) >= PROPERTY_VALUE_MAX) {
        fprintf(stderr, "setprop: value too long (at most %d characters)\n", PROPERTY_VALUE_MAX - 1);
        return 1;
    }
    if (property_set(argv[1], argv[2]) != 0) {
        fprintf(stderr, "setprop: failed to set property '%s' to '%s'\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
