// Stand-in of libzutils' picture-quality service client start-up, as the display service uses it.
#include "zos_pq_display.h"

#include "../src/recorder.h"

extern "C" int zos_pq_init(void) {
    zpq::detail::Call call("zos_pq_init");
    return call.answer(0);
}
