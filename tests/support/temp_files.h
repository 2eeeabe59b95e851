// Files a test writes go in a folder of the test program's own, made on first
// use and removed at exit: fixed names in /tmp collide when two users (or two
// suites) run the tests on one machine, and another user's file cannot be
// written over.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

inline const std::string& temp_folder() {
    static const struct Folder {
        std::string path;
        Folder() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "afterglow-test-XXXXXX").string();
            if (!mkdtemp(pattern.data())) {
                std::perror(pattern.c_str());
                std::abort();
            }
            path = pattern;
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } folder;
    return folder.path;
}

inline std::string temp_file(const std::string& name) { return temp_folder() + "/" + name; }
