/*
 * Renders each voice of the track by adding samples into a stereo bus, so voices overlap freely
 * and the order of calls does not matter beyond float rounding. Each voice turns its start time
 * into a frame, builds its own oscillators, filters and decays, and steps them all once per frame.
 * Nothing but the bus carries over from one call to the next, and the same arguments and seed add
 * the same sound. The kick differs: it is rendered once to a mono buffer, which is then mixed in
 * at each hit.
 */
#include "instruments.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Moving filters are retuned every few samples: smooth to the ear, far cheaper than per sample.
constexpr long kRetune = 8;

// Zero-delay-feedback state-variable filter; stays stable while the cutoff moves.
struct Svf {
    double ic1 = 0, ic2 = 0;
    double g = 0, k = 1, a1 = 0, a2 = 0, a3 = 0;
    // Changes only the coefficients and leaves ic1 and ic2 alone, so a sounding filter can be
    // retuned without losing its state. The upper clamp keeps the tangent finite, as it blows up
    // at half the sample rate; at 44100 Hz the cutoff stops at 19845.
    void tune(double cutoff, double q, int rate) {
        cutoff = std::clamp(cutoff, 10.0, rate * 0.45);
        g = std::tan(M_PI * cutoff / rate);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    struct Out {
        double low, band, high;
    };
    // Solves the feedback loop for band (v1) and low (v2) in closed form, then takes high as what
    // is left of the input. Each call advances the state by one sample, so a filter gets one call
    // per frame and channels need their own.
    Out run(double v0) {
        double v3 = v0 - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return {v2, v1, v0 - k * v1 - v2};
    }
};

// Band-limited sawtooth (polyBLEP), so high notes do not alias into hiss.
struct Saw {
    // Counted in cycles, not radians; callers preset it to start voices apart.
    double phase = 0;
    double next(double hz, int rate) {
        double dt = hz / rate;
        phase += dt;
        if (phase >= 1) phase -= 1;
        double v = 2 * phase - 1;
        // Within one step of the wrap, a parabola rounds off the jump. With dt 0.01 and phase
        // 0.005, t is 0.5 and the raw -0.99 becomes -0.74; at phase 0.995 the other branch turns
        // 0.99 into 0.74.
        if (phase < dt) {
            double t = phase / dt;
            v -= t + t - t * t - 1;
        } else if (phase > 1 - dt) {
            double t = (phase - 1) / dt;
            v -= t * t + t + t + 1;
        }
        return v;
    }
};

// exp(-s / tau) at s = 0, 1/rate, 2/rate, ... by repeated multiplication.
struct Decay {
    double value = 1, factor;
    Decay(double tau, int rate) : factor(std::exp(-1.0 / (tau * rate))) {}
    // Returns the value before decaying it, so the first call gives exactly 1 and an envelope of 1
    // - attack.next() starts from silence. Skipping a frame would stretch the decay.
    double next() {
        double v = value;
        value *= factor;
        return v;
    }
};

long frame_of(const Bus& bus, double t) {
    return std::lround(t * bus.rate);
}

// Frequency ratio for an offset in hundredths of a semitone: 1200 doubles the pitch, and 9 gives
// about 1.0052.
double cents(double c) {
    return std::pow(2.0, c / 1200.0);
}

}  // namespace

// r takes its length from l, so l must be initialised first, which depends on the members'
// declaration order and not on the order written here.
Bus::Bus(int sample_rate, double seconds)
    : rate(sample_rate),
      l(static_cast<size_t>(std::lround(seconds * sample_rate)), 0.f),
      r(l.size(), 0.f) {}

void Bus::clear() {
    std::fill(l.begin(), l.end(), 0.f);
    std::fill(r.begin(), r.end(), 0.f);
}

// Equal-power law scaled so the centre gives 1 on both sides. The squares sum to 2 at every
// position from -1 to 1; hard left is 1.414 and 0.
Pan pan_gains(float pan) {
    double a = (pan + 1) * M_PI / 4;
    return {static_cast<float>(std::cos(a) * M_SQRT2), static_cast<float>(std::sin(a) * M_SQRT2)};
}

void Bus::add_mono(long i, float v, Pan pan) {
    // Frames outside the bus are dropped, so voices can let their tails run past the end without
    // checking.
    if (i < 0 || i >= static_cast<long>(l.size())) return;
    l[i] += v * pan.l;
    r[i] += v * pan.r;
}

void Bus::add(long i, float vl, float vr) {
    if (i < 0 || i >= static_cast<long>(l.size())) return;
    l[i] += vl;
    r[i] += vr;
}

// Xorshift generator. A zero state would stay zero and give a constant -1, so s_ has to start
// nonzero. The shift by 8 leaves 24 bits, which a float holds exactly, scaled to run from -1 to
// just below 1.
float Noise::next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<float>(s_ >> 8) / 8388608.f - 1.f;
}

// Equal temperament around A4, note 69, at 440 Hz; note 33 comes out at 55 Hz. Fractional notes
// work too.
double midi_hz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

std::vector<float> kick_sample(int rate) {
    const double length = 0.42;
    std::vector<float> out(static_cast<size_t>(length * rate));
    Noise noise(1);
    double phase = 0, click_lp = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double s = static_cast<double>(i) / rate;
        // The pitch drops fast from a punchy 170 Hz to a 48 Hz body.
        double hz = 48 + 122 * std::exp(-s / 0.028) + 18 * std::exp(-s / 0.12);
        // The pitch moves, so phase is accumulated step by step; multiplying the current pitch by
        // the elapsed time would bend it wrongly.
        phase += hz / rate;
        // Soft onset, exponential decay, then a linear fade from 0.34 s that reaches zero at 0.42
        // s, where the buffer ends, so the body does not stop with a click.
        double env = (1 - std::exp(-s / 0.0012)) * std::exp(-s / 0.30) *
                     (1 - std::clamp((s - 0.34) / 0.08, 0.0, 1.0));
        // Dividing by tanh(1.8) brings the saturated peak back to at most 1, so the drive changes
        // the tone and not the level limit.
        double body = std::tanh(1.8 * std::sin(kTwoPi * phase) * env) / std::tanh(1.8);
        click_lp += 0.35 * (noise.next() - click_lp);
        double click = click_lp * std::exp(-s / 0.003) * 0.6;
        out[i] = static_cast<float>(body + click);
    }
    return out;
}

void place(Bus& bus, double t, const std::vector<float>& sample, float gain) {
    long start = frame_of(bus, t);
    for (size_t i = 0; i < sample.size(); ++i)
        bus.add_mono(start + static_cast<long>(i), sample[i] * gain);
}

void hat(Bus& bus, double t, float gain, bool open, uint32_t seed) {
    long start = frame_of(bus, t);
    const double decay = open ? 0.07 : 0.016;
    const double length = open ? 0.3 : 0.08;
    // Six detuned square waves give the metallic ring; noise gives the air.
    static constexpr double partials[] = {317.6, 465.0, 555.3, 787.4, 835.0, 1202.0};
    // Staggered starts keep the six squares from all switching together on the first frame.
    double phases[6] = {0, 0.13, 0.41, 0.67, 0.29, 0.83};
    Noise noise(seed);
    Svf band, high;
    band.tune(10000, 0.9, bus.rate);
    high.tune(7500, 0.7, bus.rate);
    const Pan pan = pan_gains(open ? 0.18f : -0.22f);
    Decay body(decay, bus.rate), attack(0.0005, bus.rate);
    for (long i = 0; i < static_cast<long>(length * bus.rate); ++i) {
        double metal = 0;
        for (int p = 0; p < 6; ++p) {
            phases[p] += partials[p] / bus.rate;
            phases[p] -= std::floor(phases[p]);
            metal += phases[p] < 0.5 ? 1 : -1;
        }
        double src = 0.5 * metal / 6 + noise.next();
        double v = high.run(band.run(src).band).high;
        double env = body.next() * (1 - attack.next());
        bus.add_mono(start + i, static_cast<float>(v * env * gain), pan);
    }
}

void clap(Bus& bus, double t, float gain, uint32_t seed) {
    long start = frame_of(bus, t);
    // Separate noise streams and slightly different filter centres keep the two sides unalike,
    // which makes the clap wide.
    Noise nl(seed), nr(seed + 7777);
    Svf fl, fr;
    fl.tune(1400, 1.4, bus.rate);
    fr.tune(1500, 1.4, bus.rate);
    for (long i = 0; i < static_cast<long>(0.45 * bus.rate); ++i) {
        double s = static_cast<double>(i) / bus.rate;
        // Three quick slaps, then the room.
        double env = 0;
        for (double at : {0.0, 0.011, 0.023})
            if (s >= at) env += std::exp(-(s - at) / 0.0045);
        if (s >= 0.026) env += 0.7 * std::exp(-(s - 0.026) / 0.085);
        double l = fl.run(nl.next()).band, r = fr.run(nr.next()).band;
        bus.add(start + i, static_cast<float>(l * env * gain), static_cast<float>(r * env * gain));
    }
}

void crash(Bus& bus, double t, float gain, uint32_t seed) {
    long start = frame_of(bus, t);
    Noise nl(seed), nr(seed + 31);
    Svf hl, hr;
    hl.tune(5200, 0.8, bus.rate);
    hr.tune(5600, 0.8, bus.rate);
    double phase = 0;
    for (long i = 0; i < static_cast<long>(2.6 * bus.rate); ++i) {
        double s = static_cast<double>(i) / bus.rate;
        // Shapes only the cymbal noise. The boom has its own decay and is the same on both sides,
        // so the low end stays centred.
        double env = std::exp(-s / 0.8) * (1 - std::exp(-s / 0.002));
        // A low boom under the cymbal marks the downbeat.
        phase += (40 + 30 * std::exp(-s / 0.08)) / bus.rate;
        double boom = std::sin(kTwoPi * phase) * std::exp(-s / 0.45) * 0.9;
        float l = static_cast<float>((hl.run(nl.next()).high * env + boom) * gain);
        float r = static_cast<float>((hr.run(nr.next()).high * env + boom) * gain);
        bus.add(start + i, l, r);
    }
}

void riser(Bus& bus, double t0, double t1, float gain, uint32_t seed, bool reverse) {
    long start = frame_of(bus, t0), end = frame_of(bus, t1);
    Noise nl(seed), nr(seed + 99);
    Svf fl, fr;
    for (long i = start; i < end; ++i) {
        // Runs from 0 to just under 1. An empty or backward span never enters the loop, so the
        // division cannot meet zero.
        double k = static_cast<double>(i - start) / (end - start);
        if ((i - start) % kRetune == 0) {
            // Rising exponentially makes the sweep climb evenly in pitch: 300 Hz at the start,
            // about 1643 halfway, towards 9000 at the end. The reverse form holds the cutoff and
            // swells by level alone.
            double cutoff = reverse ? 9000 : 300 * std::pow(30.0, k);
            fl.tune(cutoff, reverse ? 0.7 : 2.5, bus.rate);
            fr.tune(cutoff * 1.03, reverse ? 0.7 : 2.5, bus.rate);
        }
        double env = reverse ? k * k * k : k * k;
        double l = reverse ? fl.run(nl.next()).high : fl.run(nl.next()).band;
        double r = reverse ? fr.run(nr.next()).high : fr.run(nr.next()).band;
        bus.add(i, static_cast<float>(l * env * gain), static_cast<float>(r * env * gain));
    }
}

void bass(Bus& bus, double t, double length, double note, float gain, double cutoff) {
    long start = frame_of(bus, t);
    double hz = midi_hz(note);
    Saw saw;
    Svf lp;
    double sub = 0;
    const double release = 0.02;
    Decay attack(0.003, bus.rate), fall(0.12, bus.rate), sweep(0.06, bus.rate);
    for (long i = 0; i < static_cast<long>((length + release) * bus.rate); ++i) {
        double s = static_cast<double>(i) / bus.rate;
        double env = (1 - attack.next()) * (0.55 + 0.45 * fall.next());
        if (s > length) env *= std::max(0.0, 1 - (s - length) / release);
        double sw = sweep.next();
        // The filter opens at four times the cutoff and closes towards it, so 950 starts at 3800.
        // Frame 0 always retunes, so the filter is never run untuned.
        if (i % kRetune == 0) lp.tune(cutoff * (1 + 3 * sw), 1.6, bus.rate);
        sub += hz / bus.rate;
        // The sine sub bypasses the filter, keeping the fundamental steady while the saw's
        // brightness sweeps.
        double v = 0.6 * lp.run(saw.next(hz, bus.rate)).low + 0.55 * std::sin(kTwoPi * sub);
        bus.add_mono(start + i, static_cast<float>(v * env * gain));
    }
}

// Every note is added at the full gain, so a larger chord is louder.
void stab(Bus& bus, double t, const std::vector<int>& notes, float gain, double cutoff) {
    long start = frame_of(bus, t);
    for (size_t n = 0; n < notes.size(); ++n) {
        double hz = midi_hz(notes[n]);
        Saw a, b;
        Svf fa, fb;
        const double hz_l = hz * cents(-9), hz_r = hz * cents(9);
        Decay attack(0.002, bus.rate), fall(0.14, bus.rate), sweep(0.05, bus.rate);
        for (long i = 0; i < static_cast<long>(0.4 * bus.rate); ++i) {
            double env = (1 - attack.next()) * fall.next();
            double sw = sweep.next();
            if (i % kRetune == 0) {
                // Falls from 3 times the cutoff towards 0.6 of it: 1900 goes from 5700 down
                // towards 1140.
                double c = cutoff * (0.6 + 2.4 * sw);
                fa.tune(c, 1.1, bus.rate);
                fb.tune(c, 1.1, bus.rate);
            }
            // The two detuned halves go to opposite sides for width.
            double l = fa.run(a.next(hz_l, bus.rate)).low;
            double r = fb.run(b.next(hz_r, bus.rate)).low;
            bus.add(start + i, static_cast<float>(l * env * gain),
                    static_cast<float>(r * env * gain));
        }
    }
}

void pad(Bus& bus, double t0, double t1, const std::vector<int>& notes, float gain, double cutoff0,
         double cutoff1) {
    const double attack = 0.35, release = 0.7;
    long start = frame_of(bus, t0);
    // The release starts at t1 and adds 0.7 s after it, so back-to-back chords overlap. t1 must
    // round to a later frame than t0, because the cutoff glide divides by hold.
    long hold = frame_of(bus, t1) - start;
    long total = hold + static_cast<long>(release * bus.rate);
    static constexpr double detune[] = {-14, -5, 6, 15};
    static constexpr float spread[] = {-0.8f, 0.3f, -0.3f, 0.8f};
    for (size_t n = 0; n < notes.size(); ++n) {
        double hz = midi_hz(notes[n]);
        Saw saws[4];
        double voice_hz[4];
        for (int v = 0; v < 4; ++v) {
            // Spreads the saws over the cycle so they do not all jump at once. A start slightly
            // above 1 is fine, since the first step wraps it.
            saws[v].phase = 0.25 * v + 0.1 * n;
            voice_hz[v] = hz * cents(detune[v]);
        }
        Svf fl, fr;
        Decay tail(release / 4, bus.rate);
        for (long i = 0; i < total; ++i) {
            double s = static_cast<double>(i) / bus.rate;
            double env = std::min(1.0, s / attack);
            // The tail is stepped only after the hold, so it starts from 1 there. It lasts four
            // time constants, ending near 0.018 of the level.
            if (i > hold) env *= tail.next();
            double c = cutoff0 + (cutoff1 - cutoff0) * std::min(1.0, static_cast<double>(i) / hold);
            if (i % (4 * kRetune) == 0) {
                fl.tune(c, 0.8, bus.rate);
                fr.tune(c, 0.8, bus.rate);
            }
            double l = 0, r = 0;
            for (int v = 0; v < 4; ++v) {
                double x = saws[v].next(voice_hz[v], bus.rate);
                // The two side weights add up to 1: a spread of -0.8 puts 0.9 on the left and 0.1
                // on the right.
                l += x * (1 - spread[v]) * 0.5;
                r += x * (1 + spread[v]) * 0.5;
            }
            l = fl.run(l).low;
            r = fr.run(r).low;
            bus.add(start + i, static_cast<float>(l * env * gain),
                    static_cast<float>(r * env * gain));
        }
    }
}

void pluck(Bus& bus, double t, double length, double note, float gain, double cutoff, float pan) {
    long start = frame_of(bus, t);
    double hz = midi_hz(note);
    Saw a, b;
    b.phase = 0.5;
    Svf lp;
    // The second saw sits an octave up and 4 cents sharp, so it beats slowly against the first
    // one's harmonics.
    const double hz_b = hz * 2 * cents(4);
    const double release = 0.05;
    const Pan gains = pan_gains(pan);
    Decay attack(0.002, bus.rate), fall(0.12, bus.rate), sweep(0.07, bus.rate);
    for (long i = 0; i < static_cast<long>((length + release) * bus.rate); ++i) {
        double s = static_cast<double>(i) / bus.rate;
        double env = (1 - attack.next()) * (0.35 + 0.65 * fall.next());
        if (s > length) env *= std::max(0.0, 1 - (s - length) / release);
        double sw = sweep.next();
        // Starts at 4 times the cutoff and falls towards half of it, giving the bright pluck at
        // the onset.
        if (i % kRetune == 0) lp.tune(cutoff * (0.5 + 3.5 * sw), 1.3, bus.rate);
        double x = a.next(hz, bus.rate) + 0.6 * b.next(hz_b, bus.rate);
        bus.add_mono(start + i, static_cast<float>(lp.run(x).low * env * gain), gains);
    }
}
