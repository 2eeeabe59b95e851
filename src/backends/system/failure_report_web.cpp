#include <emscripten.h>

#include "backends/system/failure_report.h"

// The page shows the line in place of the picture and writes it to the console
// as an error.
void report_failure(const std::string& line) {
    EM_ASM({ Module.afterglowPage.showFailure(UTF8ToString($0)); }, line.c_str());
}
