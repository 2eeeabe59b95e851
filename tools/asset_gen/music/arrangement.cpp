#include "arrangement.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kStep = kBeatSeconds / 4;  // sixteenth note
constexpr double kBar = 4 * kBeatSeconds;
// Bars start on odd seconds, so each section of the timeline opens on a downbeat.
constexpr double kFirstBar = 1.0;

enum class Section { Intro, Build, Full, Breakdown, Drop, Break, Full2, Outro };

constexpr double kSectionStart[] = {0, 15, 29, 57, 71, 100, 101, 129};

Section section_at(double t) {
    int i = 7;
    while (i > 0 && t < kSectionStart[i]) --i;
    return static_cast<Section>(i);
}

// A minor, i - VI - III - VII: Am7, Fmaj7, C, G, one chord a bar, restarting with each
// section so every section opens on the tonic.
struct Chord {
    std::vector<int> voicing;  // MIDI notes of pads and stabs
    int root;                  // MIDI note of the bass
};

const Chord kChords[4] = {
    {{57, 60, 64, 67}, 33},  // Am7 over A1
    {{53, 57, 60, 64}, 29},  // Fmaj7 over F1
    {{55, 60, 64, 67}, 36},  // C over C2
    {{55, 59, 62, 67}, 31},  // G over G1
};

const Chord& chord_at(double t) {
    double from = std::max(kSectionStart[static_cast<int>(section_at(t))], kFirstBar);
    if (t < from) return kChords[0];
    int bar = static_cast<int>(std::floor((t - from) / kBar + 1e-9));
    return kChords[bar % 4];
}

// The hook: four bars of (sixteenth step, length in steps, MIDI note), one bar a chord.
struct HookNote {
    int step, length, note;
};
const HookNote kHook[] = {
    {0, 3, 76},  {3, 3, 74},  {6, 2, 72},  {8, 4, 69},  {12, 4, 72},  // over Am
    {16, 3, 69}, {19, 3, 72}, {22, 6, 77}, {28, 4, 76},               // over F
    {32, 3, 79}, {35, 3, 76}, {38, 2, 72}, {40, 4, 76}, {44, 4, 74},  // over C
    {48, 3, 74}, {51, 3, 71}, {54, 2, 67}, {56, 4, 71}, {60, 4, 74},  // over G
};

// Order in which the arpeggio walks the four chord notes over a bar.
constexpr int kArp[16] = {0, 1, 2, 3, 1, 2, 3, 2, 0, 1, 2, 3, 2, 3, 1, 2};

double ramp(double t, double t0, double t1, double v0, double v1) {
    double k = std::clamp((t - t0) / (t1 - t0), 0.0, 1.0);
    return v0 + (v1 - v0) * k;
}

bool groove(Section s) {
    return s == Section::Build || s == Section::Full || s == Section::Drop || s == Section::Full2;
}

}  // namespace

bool kick_plays(double t) {
    switch (section_at(t)) {
        case Section::Intro:
            return t >= 7;
        case Section::Build:
            return t < 28.5;  // the build's last beat holds its breath
        case Section::Breakdown:
        case Section::Break:
            return false;
        case Section::Outro:
            return t < 151;
        default:
            return true;
    }
}

Score arrange_house_track(double seconds) {
    Score score;
    const int steps = static_cast<int>(seconds / kStep);
    for (int s = 0; s < steps; ++s) {
        const double t = s * kStep;
        const Section sec = section_at(t);
        const int pos = static_cast<int>(std::lround((t - kFirstBar) / kStep)) & 15;  // in bar
        const bool on_beat = pos % 4 == 0, off_beat = pos % 4 == 2;
        const Chord& chord = chord_at(t);
        const auto seed = static_cast<uint32_t>(s);

        if (on_beat && kick_plays(t)) score.kicks.push_back({t, 0.6f, 0});

        // Off-beat open hats once the groove is up; sixteenth ticks for drive.
        bool open_hats =
            (sec == Section::Intro && t >= 11) || groove(sec) || (sec == Section::Outro && t < 151);
        if (off_beat && open_hats) score.hats.push_back({t, 0.5f, true, seed});
        bool ticks = (sec == Section::Intro && t >= 3) || groove(sec) ||
                     (sec == Section::Breakdown && t >= 63) || (sec == Section::Outro && t < 155);
        if (ticks && !off_beat)
            score.hats.push_back({t, pos % 2 ? 0.16f : 0.25f, false, seed + 50000});

        // Claps on beats 2 and 4, and rolls that tighten into the two big entries.
        bool claps = groove(sec) || (sec == Section::Outro && t < 145);
        if (claps && (pos == 4 || pos == 12)) score.claps.push_back({t, 1.2f, seed});
        for (auto [from, to] : {std::pair{25.0, 29.0}, std::pair{67.0, 71.0}}) {
            if (t < from || t >= to) continue;
            double k = (t - from) / (to - from);
            if (k < 0.5 && pos % 2) continue;  // eighths first, then sixteenths
            score.claps.push_back({t, static_cast<float>(0.35 + 0.85 * k), seed + 90000});
        }

        // Bass on the off-beat eighths, on the chord's root; octave pickups when busy.
        bool bass_on = groove(sec) || (sec == Section::Outro && t < 143);
        if (bass_on) {
            double cutoff = sec == Section::Build ? ramp(t, 15, 29, 180, 900) : 950;
            if (off_beat) score.bass.push_back({t, 0.2, chord.root, 1.25f, cutoff, 0});
            bool busy = sec == Section::Drop || sec == Section::Full2;
            if (busy && (pos == 7 || pos == 15))
                score.bass.push_back({t, 0.1, chord.root + 12, 0.9f, cutoff, 0});
        }

        // Chord stabs, syncopated against the kick.
        bool stabs = sec == Section::Full || sec == Section::Drop || sec == Section::Full2;
        int bar_no = static_cast<int>(std::floor((t - kFirstBar) / kBar));
        bool hit = bar_no % 2 == 0 ? (pos == 3 || pos == 6 || pos == 10 || pos == 13)
                                   : (pos == 3 || pos == 6 || pos == 11 || pos == 14);
        if (stabs && hit)
            score.stabs.push_back(
                {t, chord.voicing, 0.18f, sec == Section::Drop ? 2600.0 : 1900.0});

        // Pads, a chord a bar: up front in the quiet sections, a bed under the busy ones.
        if ((pos == 0 && t >= kFirstBar) || s == 0) {
            double until = s == 0 ? kFirstBar : t + kBar;
            float g = 0.05f;
            double c0 = 1400, c1 = 1400;
            auto sweep = [&](double from, double to, double v0, double v1) {
                c0 = ramp(t, from, to, v0, v1);
                c1 = ramp(until, from, to, v0, v1);
            };
            switch (sec) {
                case Section::Intro:
                    sweep(0, 15, 350, 2000), g = 0.09f;
                    break;
                case Section::Breakdown:
                    sweep(57, 71, 900, 3500), g = 0.095f;
                    break;
                case Section::Outro:
                    sweep(129, 159, 2200, 300), g = 0.08f;
                    break;
                case Section::Build:
                    g = 0.065f;
                    break;
                default:
                    break;
            }
            if (sec != Section::Break) score.pads.push_back({t, until, chord.voicing, g, c0, c1});
        }

        // Arpeggio: muffled in the intro, opening up in the breakdown, bright in the last
        // full section.
        bool arp = sec == Section::Intro || sec == Section::Breakdown || sec == Section::Full2;
        if (arp && t >= kFirstBar) {
            double cutoff = sec == Section::Intro       ? ramp(t, 1, 15, 500, 1600)
                            : sec == Section::Breakdown ? ramp(t, 57, 71, 900, 2600)
                                                        : 2200;
            float g = (on_beat ? 0.2f : 0.14f) * (sec == Section::Full2 ? 0.8f : 1.0f);
            score.arp.push_back(
                {t, 0.1, chord.voicing[kArp[pos]] + 12, g, cutoff, pos % 2 ? 0.35f : -0.35f});
        }

        // The hook over the drop, hinted (muffled) at the end of the breakdown.
        bool hook = sec == Section::Drop || (sec == Section::Breakdown && t >= 65);
        if (hook) {
            double from = sec == Section::Drop ? 71 : 65;
            int phrase_step = static_cast<int>(std::lround((t - from) / kStep)) % 64;
            for (const HookNote& n : kHook)
                if (n.step == phrase_step)
                    score.hook.push_back({t, n.length * kStep * 0.9, n.note,
                                          sec == Section::Drop ? 0.27f : 0.14f,
                                          sec == Section::Drop ? 3200.0 : 1100.0, 0});
        }
    }

    // Crashes mark the entries; sweeps lead into them.
    for (double at : {29.0, 71.0, 101.0})
        score.crashes.push_back({at, 0.3f, static_cast<uint32_t>(at * 100)});
    score.crashes.push_back({57, 0.18f, 5700});
    score.crashes.push_back({129, 0.22f, 12900});
    score.sweeps.push_back({21, 29, 0.16f, 2100, false});
    score.sweeps.push_back({65, 71, 0.18f, 6500, false});
    score.sweeps.push_back({100, 101, 0.22f, 10000, true});  // swells through the break
    return score;
}
