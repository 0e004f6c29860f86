// getprop: lists every property as "[name]: [value]", or prints one (or the default) by name.
#include <cutils/properties.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc > 3) {
        fprintf(stderr, "usage: getprop [NAME [DEFAULT]]\n");
        return 2;
    }
    if (argc == 1) {
        property_list([](const char* key, const char* value, void*) { printf("[%s]: [%s]\n", key, value); },
                      nullptr);
        return 0;
    }
    char value[PROPERTY_VALUE_MAX];
    property_get(argv[1], value, argc == 3 ? argv[2] : "");
    printf("%s\n", value);
    return 0;
}
