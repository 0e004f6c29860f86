// Key blobs and key files stored in the key-provisioning library, for keyDataUtils and
// HdmiManager (which differ only in their log texts).
#pragma once

namespace tvhal_agent {

// The largest key file: the size of the buffer it is read into.
constexpr int kKeyFileMax = 4096;

// The library's result once the file was read, else the read's (0 for an empty file, -1 for a
// missing, unreadable or larger file; nothing stored then). The lines go to `tag`; `name` heads
// the traces, `stored` is the store's trace ("...ret:%x key_size: %d\n").
int storeKeyFile(const char* tag, const char* path, const char* name, const char* stored);

// A key blob of `size` bytes stored: the library's result; -1 for a null key ("<function>,
// value is null." at error level), nothing called.
int storeKey(const char* tag, const char* function, const char* key, int size, const char* stored);

}  // namespace tvhal_agent
