#include "runtime/dim_flashes.h"

#include <algorithm>
#include <vector>

#include "gl/colour_framebuffer.h"
#include "gl/gl.h"
#include "runtime/backend.h"
#include "runtime/run/run_state.h"

namespace {

constexpr int32_t NO_TIME = INT32_MIN;
// Past this the frames before are another place (a jump), not the one before.
constexpr int32_t LONGEST_FRAME_MS = 250;
// A display far past 240 Hz averages fewer frames than its span holds.
constexpr int64_t MOST_FRAMES_KEPT = 24;
constexpr GLbitfield ALL_ATTRIBUTES = 0x000FFFFF;

struct Kept {
    GLuint texture = 0;
    int32_t ms = NO_TIME;
};

struct Dimming {
    std::vector<FlashStretch> stretches;
    bool wanted = false;
    double level = 0;  // the viewer's choice as faded so far
    int32_t last_ms = NO_TIME;
    // GL's, made at the first frame that needs them.
    int width = 0, height = 0, tex_w = 0, tex_h = 0;
    GLuint framebuffer = 0, color_buffer = 0;
    std::vector<Kept> kept;  // a ring, `newest` the last written
    size_t newest = 0;
};
Dimming dim;
// The time of the frame presented next is each run's own (run.presenting): the
// grid survey's thread times its frames too, and only the viewer's run ever
// draws a frame whole.

int texture_side(int side) {
    int c = 1;
    while (c < side) c *= 2;
    return c;
}

int64_t frames_in_span() {
    const FrameRate rate = backend_frame_rate();
    int64_t frames = (int64_t{DIM_SPAN_MS} * rate.num * 2 + 1000 * rate.den) / (2000 * rate.den);
    return std::clamp<int64_t>(frames, 1, MOST_FRAMES_KEPT);
}

// The schedule alone: 0 outside every stretch's margins, 1 from the end of the
// fade in to the start of the fade out.
double schedule_at(int32_t ms) {
    double strength = 0;
    for (const FlashStretch& s : dim.stretches) {
        const int32_t begin = s.from_ms - DIM_MARGIN_MS, end = s.to_ms + DIM_MARGIN_MS;
        if (ms <= begin || ms >= end) continue;
        const double in = double(ms - begin) / DIM_RAMP_MS, out = double(end - ms) / DIM_RAMP_MS;
        strength = std::max(strength, std::min({1.0, in, out}));
    }
    return strength;
}

// Whether a frame at `ms` is in the span of a dimmed picture to come.
bool kept_for_later(int32_t ms) {
    return schedule_at(ms) > 0 || schedule_at(ms + DIM_SPAN_MS) > 0;
}

void follow_choice(int32_t ms) {
    const double headed = dim.wanted ? 1 : 0;
    if (dim.last_ms != NO_TIME && ms > dim.last_ms && ms - dim.last_ms <= LONGEST_FRAME_MS) {
        const double step = double(ms - dim.last_ms) / DIM_RAMP_MS;
        dim.level = headed > dim.level ? std::min(headed, dim.level + step)
                                       : std::max(headed, dim.level - step);
    } else {
        dim.level = headed;
    }
    dim.last_ms = ms;
}

void make_gl_objects(int width, int height) {
    dim.width = width;
    dim.height = height;
    dim.tex_w = texture_side(width);
    dim.tex_h = texture_side(height);
    colour_framebuffer_storage(dim.framebuffer, dim.color_buffer, GL_FRAMEBUFFER, width, height);
    // Another size or rate (rare) makes them afresh; the old ones are left.
    dim.kept.assign(static_cast<size_t>(frames_in_span()), Kept{});
    for (Kept& k : dim.kept) {
        glGenTextures(1, &k.texture);
        glBindTexture(GL_TEXTURE_2D, k.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, dim.tex_w, dim.tex_h, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     nullptr);
    }
}

void keep_frame(unsigned screen, int32_t ms) {
    dim.newest = (dim.newest + 1) % dim.kept.size();
    Kept& slot = dim.kept[dim.newest];
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    glBindTexture(GL_TEXTURE_2D, slot.texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, dim.width, dim.height);
    slot.ms = ms;
}

// The kept frames of the span ending at `ms`, newest first.
std::vector<GLuint> frames_of_span(int32_t ms) {
    std::vector<GLuint> frames;
    const size_t count = static_cast<size_t>(frames_in_span());
    for (size_t i = 0; i < dim.kept.size() && frames.size() < count; ++i) {
        const Kept& k = dim.kept[(dim.newest + dim.kept.size() - i) % dim.kept.size()];
        if (k.ms == NO_TIME || k.ms > ms || k.ms <= ms - DIM_SPAN_MS) break;
        frames.push_back(k.texture);
    }
    return frames;
}

void screen_quad(GLuint texture, float shade) {
    const float u = float(dim.width) / dim.tex_w, v = float(dim.height) / dim.tex_h;
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor3f(shade, shade, shade);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(0, 0, 0);
    glTexCoord2f(u, 0);
    glVertex3f(1, 0, 0);
    glTexCoord2f(u, v);
    glVertex3f(1, 1, 0);
    glTexCoord2f(0, v);
    glVertex3f(0, 1, 0);
    glEnd();
}

// The plain frame's share, then each kept frame's, darkened, added up.
void draw_dimmed(const std::vector<GLuint>& frames, double strength) {
    glBindFramebuffer(GL_FRAMEBUFFER, dim.framebuffer);
    glViewport(0, 0, dim.width, dim.height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    screen_quad(frames.front(), static_cast<float>(1 - strength));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    const float share = static_cast<float>(strength * DIM_BRIGHTNESS / frames.size());
    for (GLuint frame : frames) screen_quad(frame, share);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

}  // namespace

// Stretches closer than their margins and fades would leave a fade out and in
// between them: they are dimmed as one.
void dim_flashes_over(std::span<const FlashStretch> stretches) {
    std::vector<FlashStretch> sorted(stretches.begin(), stretches.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const FlashStretch& a, const FlashStretch& b) { return a.from_ms < b.from_ms; });
    dim.stretches.clear();
    for (const FlashStretch& s : sorted) {
        if (!dim.stretches.empty() &&
            s.from_ms - dim.stretches.back().to_ms <= 2 * (DIM_MARGIN_MS + DIM_RAMP_MS))
            dim.stretches.back().to_ms = std::max(dim.stretches.back().to_ms, s.to_ms);
        else
            dim.stretches.push_back(s);
    }
}

void set_dim_flashes(bool on) {
    dim.wanted = on;
}

bool dim_flashes_on() {
    return dim.wanted;
}

void present_timeline_ms(int32_t ms) {
    run.presenting.next_ms = ms;
}

double dim_strength_at(int32_t ms) {
    return schedule_at(ms);
}

int64_t dim_history_frames() {
    return dim.wanted ? frames_in_span() - 1 : 0;
}

unsigned dim_frame(unsigned screen, int width, int height, bool whole, bool shown) {
    const int32_t ms = run.presenting.next_ms;
    run.presenting.next_ms = NO_TIME;
    if (ms == NO_TIME || !whole) return screen;
    follow_choice(ms);
    if (dim.level <= 0 || !kept_for_later(ms)) return screen;
    glPushAttrib(ALL_ATTRIBUTES);
    if (dim.framebuffer == 0 || dim.width != width || dim.height != height ||
        dim.kept.size() != static_cast<size_t>(frames_in_span()))
        make_gl_objects(width, height);
    keep_frame(screen, ms);
    const double strength = schedule_at(ms) * dim.level;
    unsigned presented = screen;
    if (shown && strength > 0) {
        draw_dimmed(frames_of_span(ms), strength);
        presented = dim.framebuffer;
    }
    glPopAttrib();
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    return presented;
}

void dim_restart() {
    dim.last_ms = NO_TIME;
    for (Kept& k : dim.kept) k.ms = NO_TIME;
}

void dim_reset() {
    dim_restart();
    dim.framebuffer = dim.color_buffer = 0;
    dim.kept.clear();
    dim.width = dim.height = 0;
}
