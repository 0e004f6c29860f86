// The shell commands' reports, each written to a stream of its own on a duplicate of the given
// descriptor. Results: 0, or BAD_VALUE when the stream cannot be opened.
#pragma once

#include <cstdio>

#include <utils/Errors.h>

namespace android {
namespace aio {

status_t cmdHelp(int fd);
// Every version type in report order, a line for each the library has a version of.
status_t cmdPrintVersion(int fd);
// The type's header, then its app entries (types 4 and 5) or its paths.
status_t cmdPathList(int fd, int type);
// The header of a path list type; none outside 0 to 6.
void printType(FILE* out, int type);

}  // namespace aio
}  // namespace android
