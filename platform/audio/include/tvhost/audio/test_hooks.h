// Hooks of the audio client framework for tests that start each case afresh in one process: the
// framework keeps its port callbacks and its callback thread for the life of the process.
#pragma once

namespace tvhost::audio {

// Returns once every callback posted before the call has run. Not from a callback.
void waitForCallbacks();

// Drops every registered port callback, as if each had been removed.
void removeAllAudioPortCallbacks();

}  // namespace tvhost::audio
