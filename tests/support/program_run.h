// Running the built programs from a test: the renderer beside the test
// program, with its output and errors kept in files and read back.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace program_run {

namespace fs = std::filesystem;

inline std::string program_folder() {
    return fs::read_symlink("/proc/self/exe").parent_path().string();
}

inline std::string render_program() {
    return program_folder() + "/afterglow-render";
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Finished {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

// Starts `args` (searched on PATH) with standard output and error sent to files in `folder`.
inline pid_t start_program(const std::vector<std::string>& args, const fs::path& folder) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::string out = (folder / "stdout.txt").string(), err = (folder / "stderr.txt").string();
    pid_t child = fork();
    if (child == 0) {
        int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

inline Finished wait_program(pid_t child, const fs::path& folder) {
    int status = 0;
    waitpid(child, &status, 0);
    Finished done;
    done.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    done.out = read_file(folder / "stdout.txt");
    done.err = read_file(folder / "stderr.txt");
    fs::remove(folder / "stdout.txt");
    fs::remove(folder / "stderr.txt");
    return done;
}

inline Finished run_program(const std::vector<std::string>& args, const fs::path& folder) {
    return wait_program(start_program(args, folder), folder);
}

}  // namespace program_run
