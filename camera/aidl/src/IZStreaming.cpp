// The streaming interfaces' descriptors; proxies and stubs expand from their call tables.
#include <zep/zstreaming/IZStreaming.h>
#include <zep/zstreaming/IZStreamingCallback.h>

namespace zep::zstreaming {

IMPLEMENT_META_INTERFACE(ZStreaming, "zep.zstreaming.IZStreaming")
IMPLEMENT_META_INTERFACE(ZStreamingCallback, "zep.zstreaming.IZStreamingCallback")

}  // namespace zep::zstreaming
