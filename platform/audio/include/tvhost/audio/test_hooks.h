// Hooks of the audio client framework for tests that start each case afresh in one process: the
// framework keeps its port callbacks and its callback thread for the life of the process.
#pragma once

namespace tvhost::audio {

// Returns once every callback posted before the call has run. Not from a callback.
void waitForCallbacks();

// Drops every registered port callback, as if each had been removed.
void removeAllAudioPortCallbacks();

// The generation of the last patch-list change the server told this process of (0 before any).
// The server tells in order, so once a change it made is told, so is every one before it.
unsigned int lastToldPatchGeneration();

}  // namespace tvhost::audio
