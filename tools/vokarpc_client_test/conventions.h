// Message conventions of the tool: a failure inside a flow is one line naming the function and
// the source line, then what failed.
#pragma once

#include <cstdio>

#define VK_FAIL(what) printf("%s, %d, " what "\n", __func__, __LINE__)
#define VK_FAIL_ARGS(format, ...) printf("%s, %d, " format "\n", __func__, __LINE__, __VA_ARGS__)

// How many failed reads in a row a reader takes before it gives up on a stream.
constexpr int kMaxFailedReads = 100;
