/*
 * Passes each libFuzzer input to fuzz_picture; a failed check aborts the process.
 */
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_picture(data, size);
    return 0;
}
