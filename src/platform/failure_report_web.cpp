#include <emscripten.h>

#include <cstdio>

#include "failure_report.h"

// The console gets the line as everywhere; the page shows it in place of the picture.
void report_failure(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    EM_ASM({ Module.afterglowPage.showFailure(UTF8ToString($0)); }, line.c_str());
}
