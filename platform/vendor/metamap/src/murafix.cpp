// Stand-in of the demura library "libmurafix.so".
#include "stand_in.h"

extern "C" int32_t demura_process(const char *text1, const char *text2, const char *text3, int32_t number) {
    return metamap_stand_in::called("demura_process", 0, text1, text2, text3, number);
}
