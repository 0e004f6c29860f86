// Native handles: allocation, closing and cloning of the descriptor/integer bundle.
#include <cutils/native_handle.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

extern "C" {

// Allocates, closes, frees and duplicates handles whose data array holds the descriptors first and
// the integers after them. Closing and deleting are separate steps: deleting frees the memory but
// leaves the descriptors open, so an owner closes first. The version field, set to the structure's
// size on creation, is what the other functions check before they touch a handle.
native_handle_t* native_handle_create(int numFds, int numInts) {
    if (numFds < 0 || numInts < 0 || numFds > NATIVE_HANDLE_MAX_FDS ||
        numInts > NATIVE_HANDLE_MAX_INTS) {
        errno = EINVAL;
        return nullptr;
    }
    size_t size = sizeof(native_handle_t) + sizeof(int) * (size_t(numFds) + numInts);
    auto* h = static_cast<native_handle_t*>(calloc(1, size));
    if (h == nullptr) return nullptr;
    h->version = sizeof(native_handle_t);
    h->numFds = numFds;
    h->numInts = numInts;
    // Marks the slots as empty, since 0 is a valid descriptor and closing would otherwise hit it.
    for (int i = 0; i < numFds; ++i) h->data[i] = -1;
    return h;
}

int native_handle_close(const native_handle_t* h) {
    if (h == nullptr || h->version != int(sizeof(native_handle_t))) return -EINVAL;
    // A failing close would overwrite errno, so the caller's value is put back afterwards.
    int saved = errno;
    for (int i = 0; i < h->numFds; ++i) {
        if (h->data[i] >= 0) close(h->data[i]);
    }
    errno = saved;
    return 0;
}

int native_handle_delete(native_handle_t* h) {
    if (h == nullptr) return 0;
    if (h->version != int(sizeof(native_handle_t))) return -EINVAL;
    free(h);
    return 0;
}

native_handle_t* native_handle_clone(const native_handle_t* h) {
    if (h == nullptr || h->version != int(sizeof(native_handle_t))) return nullptr;
    native_handle_t* clone = native_handle_create(h->numFds, h->numInts);
    if (clone == nullptr) return nullptr;
    for (int i = 0; i < h->numFds; ++i) {
        clone->data[i] = fcntl(h->data[i], F_DUPFD_CLOEXEC, 0);
        if (clone->data[i] < 0) {
            // Undoes a partial clone. If the second of three descriptors fails, slot 0 is closed
            // while slots 1 and 2 hold -1 and are skipped.
            native_handle_close(clone);
            native_handle_delete(clone);
            return nullptr;
        }
    }
    memcpy(&clone->data[h->numFds], &h->data[h->numFds], sizeof(int) * h->numInts);
    return clone;
}

}  // extern "C"
