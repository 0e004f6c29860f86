// A second process for the property tests:
//   cutils_property_peer set KEY VALUE      exit 0 when the write was taken
//   cutils_property_peer expect KEY VALUE   exit 0 when KEY reads VALUE
//   cutils_property_peer churn KEY N        writes KEY N times with alternating values
//   cutils_property_peer watch KEY STOP     reads KEY until STOP reads "1"; exit 1 on a value
//                                           churn never wrote
#include <cutils/properties.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string command = argv[1];
    if (command == "set") return property_set(argv[2], argv[3]) == 0 ? 0 : 1;
    if (command == "expect") {
        char value[PROPERTY_VALUE_MAX];
        property_get(argv[2], value, "");
        return strcmp(value, argv[3]) == 0 ? 0 : 1;
    }
    const std::string longValue(91, 'p');
    if (command == "churn") {
        const int rounds = atoi(argv[3]);
        for (int i = 0; i < rounds; ++i) {
            if (property_set(argv[2], i % 2 == 0 ? "short" : longValue.c_str()) != 0) return 1;
        }
        return 0;
    }
    if (command == "watch") {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that stopped early
        char value[PROPERTY_VALUE_MAX];
        while (property_get(argv[3], value, "") != 1 || value[0] != '1') {
            property_get(argv[2], value, "short");
            if (value != std::string("short") && value != longValue) {
                fprintf(stderr, "torn value: %s\n", value);
                return 1;
            }
        }
        return 0;
    }
    return 2;
}
