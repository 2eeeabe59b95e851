/*
 * Follows Linux's /proc/self/exe link to the executable; on an error the current directory stays
 * unchanged.
 */
#include "backends/system/program_folder.h"

#include <filesystem>
#include <system_error>

void enter_program_folder() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    std::filesystem::current_path(executable.parent_path(), error);
}
