// Kernel device events (uevents): one channel per process, read one event at a time.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Opens the process's event channel: the kernel's events and, on this host, the events
// `uevent_inject` sends. 1 when it listens, 0 when it cannot.
int uevent_init(void);
// The kernel event socket, or -1 when there is none.
int uevent_get_fd(void);
// Waits for the next event and copies at most `buffer_length` bytes of it; the byte count, or 0
// when the channel is not open.
int uevent_next_event(char* buffer, int buffer_length);

#ifdef __cplusplus
}
#endif
