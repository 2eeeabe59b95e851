// Benchmarks of the viewer's controls on the offscreen back end: jumps after a
// minute of play, and the memory of a looping run.
#pragma once

#include <string>
#include <vector>

// Whether `args` asks for one of them; then runs it and sets the exit status.
bool run_playback_bench(const std::vector<std::string>& args, int& status);
