// The thread that decodes the rest of a sound while its start already plays.
#pragma once

#include <string>

struct Sound;

// Starts `decode(sound)` on a thread of its own, kept in sound->worker; false,
// with the system's reason, when no thread can be started.
bool start_decoder_thread(Sound* sound, void (*decode)(Sound*), std::string& reason);

// For tests: every start fails from now on, as on a system out of threads.
void refuse_decoder_threads(bool refuse);
