// The log macros, as code built on libutils includes them.
#pragma once

#include <log/log.h>
