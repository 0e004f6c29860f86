// The simulated DSPs behind libvokarpc and libvokarpc_client run inside the calling process. What
// they do is shaped by a script in the runtime directory, read at first use, and every call is
// recorded in a journal there (see vokarpcctl). Data the DSPs deliver comes from source files
// there when present, else from a generated pattern.
#pragma once

#include <string>

namespace vokarpc::sim {

// <runtime>/vokarpc/script: one rule a line, '#' starts a comment.
//   fail CALL WHEN          the call fails (null handle, negative result or error code)
//   wrong CALL WHEN         the DSP answers wrongly (msg2, msg8) or copies wrongly (QVL_MEM_Transfer)
//   busy CALL WHEN          QVL_AWE_PushBuf answers busy
//   short CALL WHEN COUNT   pcm_client_readi gives COUNT frames, QVL_PCM_Read COUNT bytes
//   set NAME VALUE          one of the settings below
// CALL is a function name, "msgN" for message N, or "awe_asr" for the engine's ASR data calls.
// WHEN counts the calls of this process from 1: "K", "K-L", "K-" or "all".
std::string scriptPath();
// <runtime>/vokarpc/journal: one line per call, "pid=P CALL key=value ...".
std::string journalPath();
// <runtime>/vokarpc/source-NAME: data a DSP delivers (see the README for the names).
std::string sourcePath(const std::string& name);
// <runtime>/vokarpc/played-DN.pcm: every frame played on PCM device N, in order.
std::string playbackPath(unsigned int device);

// "" when `text` is a valid script, else "line N: why".
std::string checkScript(const std::string& text);

// The settings and their defaults, one "NAME DEFAULT  what it does" line each.
std::string describeSettings();

// Forgets this process's call counts and DSP state and reads the script again: for tests that
// run several flows in one process. Nothing may be open on the DSPs when it is called.
void reset();

}  // namespace vokarpc::sim
