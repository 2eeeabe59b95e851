/*
 * Prints through a fixed format, so percent signs stay literal.
 */
#include "backends/system/failure_report.h"

#include <cstdio>

void report_failure(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}
