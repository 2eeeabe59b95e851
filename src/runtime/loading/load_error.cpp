/*
 * Keeps one message for all loading, each failure replacing the last.
 */
#include "runtime/loading/load_error.h"

#include "runtime/runtime.h"

namespace {
std::string last_error;
}

void set_load_error(const std::string& message) {
    last_error = message;
}
const std::string& load_error() {
    return last_error;
}
