// The voices of the house track. Each call renders one hit or note into a stereo bus,
// starting at a time in seconds; everything is computed, nothing is sampled.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

// Allocator for long sample buffers. It asks the kernel for huge pages, because touching
// hundreds of megabytes one small page at a time costs more than a second here.
template <class T>
struct BigBufferAllocator {
    using value_type = T;
    BigBufferAllocator() = default;
    template <class U>
    BigBufferAllocator(const BigBufferAllocator<U>&) {}
    T* allocate(size_t n);
    void deallocate(T* p, size_t) { std::free(p); }
    template <class U>
    bool operator==(const BigBufferAllocator<U>&) const {
        return true;
    }
};

template <class T>
T* BigBufferAllocator<T>::allocate(size_t n) {
    constexpr size_t huge = size_t{2} << 20;
    size_t bytes = std::max(huge, (n * sizeof(T) + huge - 1) / huge * huge);
    void* p = std::aligned_alloc(huge, bytes);
    if (!p) throw std::bad_alloc();
    madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<T*>(p);
}

using Samples = std::vector<float, BigBufferAllocator<float>>;

// Equal-power channel gains for a position from -1 (left) to 1 (right).
struct Pan {
    float l = 1, r = 1;
};
Pan pan_gains(float pan);

struct Bus {
    int rate = 0;
    Samples l, r;
    Bus(int sample_rate, double seconds);
    size_t frames() const { return l.size(); }
    void clear();
    // Adds a mono sample at frame i, centred unless panned.
    void add_mono(long i, float v, Pan pan = {});
    void add(long i, float vl, float vr);
};

// Deterministic noise: each hit gets its own seed so no two hats are identical.
class Noise {
  public:
    explicit Noise(uint32_t seed) : s_(seed * 2654435761u + 0x9E3779B9u) {}
    float next();  // -1..1

  private:
    uint32_t s_;
};

double midi_hz(double note);

// Every kick is the same drum, so it is rendered once and placed many times.
std::vector<float> kick_sample(int rate);
void place(Bus& bus, double t, const std::vector<float>& sample, float gain);

void hat(Bus& bus, double t, float gain, bool open, uint32_t seed);
void clap(Bus& bus, double t, float gain, uint32_t seed);
void crash(Bus& bus, double t, float gain, uint32_t seed);
// Filtered noise rising in pitch and level from t0 to t1; `reverse` makes it a swelling cymbal.
void riser(Bus& bus, double t0, double t1, float gain, uint32_t seed, bool reverse = false);

void bass(Bus& bus, double t, double length, double note, float gain, double cutoff);
void stab(Bus& bus, double t, const std::vector<int>& notes, float gain, double cutoff);
// A held chord of detuned saws; cutoff moves linearly from cutoff0 to cutoff1.
void pad(Bus& bus, double t0, double t1, const std::vector<int>& notes, float gain, double cutoff0,
         double cutoff1);
void pluck(Bus& bus, double t, double length, double note, float gain, double cutoff, float pan);
