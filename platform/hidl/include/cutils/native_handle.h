// A bundle of file descriptors and integers that travels across processes as one handle.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define NATIVE_HANDLE_MAX_FDS 1024
#define NATIVE_HANDLE_MAX_INTS 1024

typedef struct native_handle {
    int version;  // sizeof(native_handle_t)
    int numFds;
    int numInts;
    int data[0];  // numFds descriptors, then numInts integers
} native_handle_t;

// Allocates a handle with room for the given counts; null when a count is out of range.
native_handle_t* native_handle_create(int numFds, int numInts);
// Closes the descriptors of the handle (not the handle itself).
int native_handle_close(const native_handle_t* h);
// Frees the handle (not its descriptors).
int native_handle_delete(native_handle_t* h);
// A copy whose descriptors are duplicates; null on failure.
native_handle_t* native_handle_clone(const native_handle_t* h);

#ifdef __cplusplus
}
#endif
