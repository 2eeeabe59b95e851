// What plays when: the house track as a list of notes and hits, before any sound is made.
#pragma once

#include <cstdint>
#include <vector>

struct Score {
    struct Hit {
        double t;
        float gain;
        uint32_t seed;
    };
    struct Hat {
        double t;
        float gain;
        bool open;
        uint32_t seed;
    };
    struct Sweep {
        double t0, t1;
        float gain;
        uint32_t seed;
        bool reverse;
    };
    struct Tone {
        double t, length;
        int note;
        float gain;
        double cutoff;
        float pan;
    };
    struct ChordHit {
        double t;
        std::vector<int> notes;
        float gain;
        double cutoff;
    };
    struct Held {
        double t0, t1;
        std::vector<int> notes;
        float gain;
        double cutoff0, cutoff1;
    };

    std::vector<Hit> kicks, claps, crashes;
    std::vector<Hat> hats;
    std::vector<Sweep> sweeps;
    std::vector<Tone> bass, arp, hook;
    std::vector<ChordHit> stabs;
    std::vector<Held> pads;
};

// Sections of the timeline: intro 0-15 s, build 15-29, full 29-57, breakdown 57-71,
// drop 71-100, a break 100-101, full 101-129, outro 129-159.
Score arrange_house_track(double seconds);

// Whether the kick sounds on the beat at time t; the pump of the other parts follows it.
bool kick_plays(double t);

inline constexpr double kBeatSeconds = 0.5;  // 120 BPM
