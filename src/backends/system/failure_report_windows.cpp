#include <windows.h>

#include <cstdio>

#include "backends/system/failure_report.h"

namespace {

std::wstring widen(const std::string& text) {
    int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0) return L"";
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

}  // namespace

void report_failure(const std::string& line) {
    // Standard error goes nowhere for a program started from Explorer, but a
    // terminal or a script that started it still reads it.
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    MessageBoxW(nullptr, widen(line).c_str(), L"afterglow",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
