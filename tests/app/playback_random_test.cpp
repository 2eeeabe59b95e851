// 200 commands drawn at random, each seed on two clocks, every run checked by
// the rules in playback_session.h against the uninterrupted run, drawn once
// for every seed and clock. `make playback-sweep` runs
// it over many seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "playback_session.h"

namespace {

using enum TransportKind;

// A real display's clock: about a frame's time a picture, never on the grid.
std::function<uint32_t(int64_t)> jittery_clock(uint32_t seed) {
    return [seed](int64_t presented) {
        uint64_t z = (static_cast<uint64_t>(seed) << 32) ^ static_cast<uint64_t>(presented);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        const int jitter = static_cast<int>((z ^ (z >> 31)) % 81) - 40;
        return static_cast<uint32_t>(1000 + presented * (1000 / SESSION_FPS) + jitter);
    };
}

// Everything a viewer can do, clicks on the bar at its ends included.
TransportCommand random_command(std::mt19937& random) {
    auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const int pick = below(100);
    if (pick < 18) return {toggle_pause};
    if (pick < 30) return {jump_by_ms, pick % 2 ? 5000.0 : -5000.0};
    if (pick < 38) return {pick % 2 ? next_scene : previous_scene};
    if (pick < 46) return {jump_to_fraction, below(10) / 10.0};  // a digit or Home
    if (pick < 70) return {pick % 2 ? step_forward : step_back};
    if (pick < 93) {
        const int where = below(20);
        if (where < 2) return {jump_to_fraction, static_cast<double>(where == 0)};
        return {jump_to_fraction, std::uniform_real_distribution<double>(0, 1)(random)};
    }
    return {toggle_loop};
}

std::vector<ScriptedCommand> random_commands(uint32_t seed, int count) {
    std::mt19937 random(seed);
    std::vector<ScriptedCommand> commands;
    int64_t presented = 3;
    for (int i = 0; i < count; ++i) {
        presented += std::uniform_int_distribution<int>(1, 5)(random);
        commands.push_back({presented, random_command(random)});
    }
    return commands;
}

// PLAYBACK_SEEDS: one seed, or FIRST-LAST; 1 when unset.
std::pair<uint32_t, uint32_t> seeds_asked() {
    const char* text = std::getenv("PLAYBACK_SEEDS");
    if (!text || !*text) return {1, 1};
    char* end = nullptr;
    unsigned long first = std::strtoul(text, &end, 10);
    unsigned long last = *end == '-' ? std::strtoul(end + 1, &end, 10) : first;
    return {static_cast<uint32_t>(first), static_cast<uint32_t>(std::max(first, last))};
}

// The commands from `first` on, timed from a fresh run's start as they were
// timed from the first one's.
std::vector<ScriptedCommand> commands_from(const std::vector<ScriptedCommand>& commands,
                                           size_t first) {
    std::vector<ScriptedCommand> rest(commands.begin() + static_cast<std::ptrdiff_t>(first),
                                      commands.end());
    const int64_t shift = rest.empty() ? 0 : rest.front().presented - commands.front().presented;
    for (ScriptedCommand& command : rest) command.presented -= shift;
    return rest;
}

}  // namespace

namespace {

enum class SessionClock { jittery, following };

// One seed's 200 commands on one clock; a line of what it took and found.
void run_seed(uint32_t seed, SessionClock clock) {
    constexpr size_t COMMANDS = 200;
    const char* clock_name = clock == SessionClock::jittery ? "jittery" : "following";
    auto began = std::chrono::steady_clock::now();
    const std::vector<ScriptedCommand> commands = random_commands(seed, COMMANDS);
    size_t taken = 0, runs = 0, pictures = 0, checked = 0, sounds = 0, fault_count = 0;
    while (taken < COMMANDS) {
        SessionScript script;
        script.commands = commands_from(commands, taken);
        if (clock == SessionClock::jittery)
            script.real_clock = jittery_clock(seed + static_cast<uint32_t>(runs));
        script.looping = true;
        SessionRun run = run_session(script);
        std::vector<int64_t> targets;
        std::vector<std::string> faults = session_faults(run, true, &targets);
        EXPECT_TRUE(faults.empty()) << "seed " << seed << " (" << clock_name << " clock), run "
                                    << runs + 1 << listed(faults);
        // The escape that ends a run whose commands are all taken is logged too.
        const size_t run_taken = std::min(run.commands.size(), script.commands.size());
        ++runs;
        pictures += run.pictures.size();
        // On a following clock every picture is checked, else the moves' frames.
        checked += clock == SessionClock::following ? run.pictures.size() : targets.size();
        sounds += run.sounds.size();
        fault_count += faults.size();
        taken += run_taken;
        if (!faults.empty()) break;
        if (run_taken == 0) {
            ADD_FAILURE() << "seed " << seed << ": run " << runs << " took no command";
            break;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("seed %u, %s clock: %zu commands taken in %zu run(s), %zu pictures, %zu exact "
                "frames checked, %zu sound requests, %zu fault(s), %.1f s\n",
                seed, clock_name, taken, runs, pictures, checked, sounds, fault_count, seconds);
    std::fflush(stdout);
    EXPECT_EQ(taken, COMMANDS) << "seed " << seed << " (" << clock_name << " clock)";
}

}  // namespace

// 200 commands drawn at random, each seed twice: on a clock that does not
// follow the frames, so steps also begin from states real-clock frames built;
// and on one that does, so every picture shown is a grid frame and must be the
// uninterrupted run's, the frames played on after each move and resume
// included. Looping starts on, but a command may switch it off and the run
// then end: the commands left go on in a fresh run, so that every seed takes
// all 200.
TEST(PlaybackRandom, TwoHundredCommandsOnAJitteryAndOnAFollowingClock) {
    reference_run();
    const auto [first, last] = seeds_asked();
    for (uint32_t seed = first; seed <= last; ++seed) {
        run_seed(seed, SessionClock::jittery);
        run_seed(seed, SessionClock::following);
    }
}
