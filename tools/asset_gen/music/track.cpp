#include "track.h"

#include <algorithm>
#include <cmath>

#include "arrangement.h"
#include "instruments.h"
#include "mix_effects.h"

std::vector<float> render_house_track() {
    const Score score = arrange_house_track(kTrackSeconds);
    const int rate = kTrackRate;
    const double len = kTrackSeconds;

    // Drums go straight to the master; the kick ducks everything pitched. Parts are
    // rendered one at a time into a scratch bus and sent on from there, so a part is
    // computed once however many places it is heard.
    Bus master(rate, len), room(rate, len), echo(rate, len), group(rate, len), part(rate, len);
    const std::vector<float> kick_drum = kick_sample(rate);
    for (const auto& k : score.kicks) place(master, k.t, kick_drum, k.gain);
    for (const auto& h : score.hats) hat(master, h.t, h.gain, h.open, h.seed);
    for (const auto& c : score.crashes) crash(master, c.t, c.gain, c.seed);
    for (const auto& s : score.sweeps) riser(master, s.t0, s.t1, s.gain, s.seed, s.reverse);

    for (const auto& c : score.claps) clap(part, c.t, c.gain, c.seed);
    mix_into(master, part, 1.0f);
    mix_into(room, part, 1.0f);

    part.clear();
    for (const auto& p : score.pads) pad(part, p.t0, p.t1, p.notes, p.gain, p.cutoff0, p.cutoff1);
    mix_into(group, part, 1.0f);
    mix_into(room, part, 0.5f);
    part.clear();
    for (const auto& s : score.stabs) stab(part, s.t, s.notes, s.gain, s.cutoff);
    mix_into(group, part, 1.0f);
    mix_into(echo, part, 0.5f);
    for (const auto& b : score.bass) bass(group, b.t, b.length, b.note, b.gain, b.cutoff);
    side_chain(group, kBeatSeconds, 0.65f, kick_plays);
    mix_into(master, group, 1.0f);

    group.clear();
    part.clear();
    for (const auto& n : score.arp) pluck(part, n.t, n.length, n.note, n.gain, n.cutoff, n.pan);
    mix_into(group, part, 1.0f);
    mix_into(echo, part, 0.6f);
    part.clear();
    for (const auto& n : score.hook) pluck(part, n.t, n.length, n.note, n.gain, n.cutoff, n.pan);
    mix_into(group, part, 1.0f);
    mix_into(echo, part, 0.7f);
    mix_into(room, part, 0.6f);
    side_chain(group, kBeatSeconds, 0.3f, kick_plays);
    mix_into(master, group, 1.0f);

    ping_pong_delay(echo, master, 0.375, 0.45f, 0.6f);
    reverb(room, master, 0.84f, 0.3f, 0.5f);

    // The outro fades to silence just before the end of the file.
    const double fade_from = 145, fade_to = 159.5;
    std::vector<float> out(master.frames() * 2);
    for (size_t i = 0; i < master.frames(); ++i) {
        double t = static_cast<double>(i) / rate;
        double g = 1;
        if (t > fade_from) {
            double k = std::min(1.0, (t - fade_from) / (fade_to - fade_from));
            g = std::cos(k * M_PI / 2);
            g *= g;
        }
        out[i * 2] = static_cast<float>(master.l[i] * g);
        out[i * 2 + 1] = static_cast<float>(master.r[i] * g);
    }
    return out;
}
