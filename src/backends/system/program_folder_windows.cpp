#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "backends/system/program_folder.h"

void enter_program_folder() {
    // Wide characters, so a folder name outside the ANSI code page still works.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::error_code error;
    std::filesystem::current_path(std::filesystem::path(path).parent_path(), error);
}
