// The drawing, timing, input, sound and maths layer the demo draws through.
// One interface; the window and offscreen back ends live behind backend.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum BlendMode : int { MASK = 1, SOLID = 2, ALPHA = 3, LIGHT = 4 };

constexpr int KEY_ESCAPE = 27;

struct Image {
    unsigned texture = 0;
    int width = 0, height = 0;          // the picture's own size in pixels
    int tex_width = 0, tex_height = 0;  // the power-of-two texture it sits in
    float handle_x = 0, handle_y = 0;   // drawing origin inside the picture
};

struct Sound;

// Display. set_graphics returns false with a message in graphics_error() when the
// display cannot be opened.
bool set_graphics(int width, int height, int depth, int hertz);
// Before set_graphics: a resizable window of the screen's size instead of full
// screen, the picture scaled into it the same way.
void use_window(bool window);
const std::string& graphics_error();
void end_graphics();
void hide_mouse();
void flip();
void cls();

// Pictures. load_image returns nullptr and fills load_error() when the file is
// missing or cannot be decoded. Images live until the process ends.
constexpr int LOAD_BLACK_TRANSPARENT = 1;
constexpr int LOAD_LINEAR_MAGNIFY = 2;
constexpr int LOAD_FULL_PICTURE = 8;
const Image* load_image(const std::string& path, int flags);
void auto_mid_handle(bool on);
const std::string& load_error();

// Drawing state and drawing.
void set_blend(int mode);
void set_alpha(double alpha);
void set_color(int r, int g, int b);
void set_cls_color(int r, int g, int b);
void set_rotation(double degrees);
void set_scale(double sx, double sy);
void draw_image(const Image* image, double x, double y, int frame);
void draw_rect(double x, double y, double w, double h);

// Timing and input.
int32_t millisecs();
// millisecs() - start in 32-bit two's complement, so a counter wrap changes nothing.
int32_t millisecs_since(int32_t start);
int key_hit(int key);

// Seeking, in two runs of the same frames from the same start, each on a
// virtual clock at the display's frame rate and with GL silent. The survey runs
// every frame up to `last_ms` (milliseconds from now) and notes how texels move
// between the screen and the capture textures. The second run, after the caller has
// put its own state back to the start, draws only the frames the targets
// (milliseconds from then) depend on, shows the targets and runs normally from
// the last one on, a real clock going on from the virtual one. A sound started
// meanwhile plays from where the clock says it has got to.
void fast_forward_survey(int32_t last_ms);
bool fast_forward_survey_done();
void fast_forward_to(const std::vector<int32_t>& targets_ms);
bool fast_forwarding();
// How many frames the last seek draws, the targets included.
int64_t fast_forward_frames_drawn();
// The drawing state as set_graphics leaves it, for a second run of the frames.
void reset_drawing_state();

// Sound. load_sound returns nullptr and fills load_error() on failure.
const Sound* load_sound(const std::string& path, int flags);
void play_sound(const Sound* sound);
// Silences every sound that is playing (a run that ends before its music does).
void stop_sounds();

// Start-up's files begun ahead, before the display opens, on a thread of their
// own (none in the browser): the pictures decoded and the music's first piece.
// load_image and load_sound of the same files take what the thread has done,
// wait for what it is doing and load in place what it has not begun; the
// thread ends when the last is taken. end_prefetch stops it and drops the
// rest, for a start-up that ends early.
struct ImageFile {
    std::string path;
    int flags = 0;
};
void prefetch_files(const std::vector<ImageFile>& pictures, const std::string& music);
void end_prefetch();

// Maths.
double rnd(double a, double b = 0.0);
// Puts the generator back to its fixed starting state, for a second run in one process.
void rnd_reset();
double sin_deg(double degrees);
double cos_deg(double degrees);
