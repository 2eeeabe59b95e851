/*
 * Reads time from the run's clock and key presses from the back end.
 */
#include "runtime/backend.h"
#include "runtime/run/seek_steps.h"
#include "runtime/runtime.h"

int32_t millisecs() {
    return static_cast<int32_t>(runtime_clock());
}

int32_t millisecs_since(int32_t start) {
    // Unsigned subtraction survives wrapping: from 0xFFFFFFF0 to 0x10 is 32.
    return static_cast<int32_t>(runtime_clock() - static_cast<uint32_t>(start));
}

int key_hit(int key) {
    if (seek_mutes_keys()) return 0;
    return backend_take_presses(key);
}
