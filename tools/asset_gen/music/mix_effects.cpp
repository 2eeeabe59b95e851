/*
 * Shapes and combines whole buses, frame by frame. The side chain scales a bus in place, while the
 * delay and the reverb read one bus and add only their wet signal to another, so the dry sound has
 * to be mixed in separately. Both build their delay lines anew in each call, so a call starts from
 * silence and its tail is cut at the end of the input.
 */
#include "mix_effects.h"

#include <algorithm>
#include <cmath>
#include <vector>

void side_chain(Bus& bus, double beat, float depth, const std::function<bool(double)>& kick_plays) {
    const long period = std::lround(beat * bus.rate);
    const long dip = static_cast<long>(0.004 * bus.rate);  // fast but click-free fall
    const double recover = 0.3;
    for (long b = 0; b * period < static_cast<long>(bus.frames()); ++b) {
        if (!kick_plays(b * beat)) continue;
        long start = b * period;
        // The window starts `dip` frames early so that the gain reaches its lowest point exactly
        // on the beat. With depth 0.65 it falls from 1 to 0.35 there, and halfway through the
        // recovery it is back at 1 - 0.65 * 0.25, about 0.84.
        for (long i = -dip; i < period - dip; ++i) {
            long f = start + i;
            if (f < 0 || f >= static_cast<long>(bus.frames())) continue;
            double g;
            if (i < 0) {
                g = 1 - depth * static_cast<double>(i + dip) / dip;
            } else {
                double k = std::min(1.0, static_cast<double>(i) / (recover * bus.rate));
                g = 1 - depth * (1 - k) * (1 - k);
            }
            bus.l[f] *= static_cast<float>(g);
            bus.r[f] *= static_cast<float>(g);
        }
    }
}

void ping_pong_delay(const Bus& in, Bus& out, double delay, float feedback, float wet) {
    // The delay must round to at least one frame, since the lines are read at index 0 straight
    // away.
    const size_t d = static_cast<size_t>(std::lround(delay * in.rate));
    std::vector<float> line_l(d, 0.f), line_r(d, 0.f);
    float damp_l = 0, damp_r = 0;
    size_t pos = 0;
    for (size_t i = 0; i < in.frames(); ++i) {
        // The slot is read before it is overwritten below, which makes the delay exactly d frames.
        float el = line_l[pos], er = line_r[pos];
        out.l[i] += el * wet;
        out.r[i] += er * wet;
        // These low-pass filters sit inside the feedback loop, so every pass round it removes more
        // treble.
        damp_l += 0.45f * (el - damp_l);
        damp_r += 0.45f * (er - damp_r);
        // Dry input enters on the left; each repeat crosses to the other side.
        line_l[pos] = 0.5f * (in.l[i] + in.r[i]) + feedback * damp_r;
        line_r[pos] = feedback * damp_l;
        if (++pos == d) pos = 0;
    }
}

namespace {

// A feedback delay whose loop runs through a one-pole low-pass held in `store`. A higher damp
// darkens the tail faster; feedback must stay below 1 for it to die away.
struct Comb {
    std::vector<float> buf;
    size_t pos = 0;
    float store = 0;
    explicit Comb(size_t n) : buf(n, 0.f) {}
    float run(float x, float feedback, float damp) {
        float y = buf[pos];
        store = y * (1 - damp) + store * damp;
        buf[pos] = x + store * feedback;
        if (++pos == buf.size()) pos = 0;
        return y;
    }
};

struct Allpass {
    std::vector<float> buf;
    size_t pos = 0;
    explicit Allpass(size_t n) : buf(n, 0.f) {}
    float run(float x) {
        float b = buf[pos];
        buf[pos] = x + b * 0.5f;
        if (++pos == buf.size()) pos = 0;
        return b - x;
    }
};

}  // namespace

void reverb(const Bus& in, Bus& out, float room, float damp, float wet) {
    // Mutually prime delay lengths; the right channel's are a little longer for width.
    static constexpr size_t combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr size_t allpasses[] = {556, 441, 341, 225};
    const size_t spread = 23;
    const double k = in.rate / 44100.0;
    std::vector<Comb> cl, cr;
    std::vector<Allpass> al, ar;
    for (size_t n : combs) {
        // Lengths are given for 44.1 kHz and scaled to keep the same times: at 48 kHz, 1116
        // becomes 1214 frames.
        cl.emplace_back(static_cast<size_t>(n * k));
        cr.emplace_back(static_cast<size_t>((n + spread) * k));
    }
    for (size_t n : allpasses) {
        al.emplace_back(static_cast<size_t>(n * k));
        ar.emplace_back(static_cast<size_t>((n + spread) * k));
    }
    for (size_t i = 0; i < in.frames(); ++i) {
        float x = 0.015f * (in.l[i] + in.r[i]);
        float l = 0, r = 0;
        for (size_t c = 0; c < cl.size(); ++c) {
            l += cl[c].run(x, room, damp);
            r += cr[c].run(x, room, damp);
        }
        for (size_t a = 0; a < al.size(); ++a) {
            l = al[a].run(l);
            r = ar[a].run(r);
        }
        out.l[i] += l * wet;
        out.r[i] += r * wet;
    }
}

void mix_into(Bus& dst, const Bus& src, float gain) {
    // The loop runs over dst, so src must have at least as many frames.
    for (size_t i = 0; i < dst.frames(); ++i) {
        dst.l[i] += src.l[i] * gain;
        dst.r[i] += src.r[i] * gain;
    }
}
