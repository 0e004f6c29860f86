// setprop: sets one property; fails for invalid names, values over 91 characters, or a "ro."
// property that is already set.
#include <cutils/properties.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: setprop NAME VALUE\n");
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
