/*
 * Opens the display, loads the pictures and music, and puts the state where a pass can begin.
 * open_and_load calls open_display, then load_next until it reports done or an error. start_pass
 * comes after that, and again after each rewind_run, which keeps the loaded pictures and sound.
 * The random draws, music and clock start in a fixed order there.
 */
#include "app/startup.h"

#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/flash_stretches.h"
#include "backends/system/failure_report.h"
#include "backends/system/program_folder.h"
#include "effects/capture.h"
#include "runtime/prefetch.h"
#include "runtime/runtime.h"
#include "scenes/screen_size.h"

namespace {

struct PictureFile {
    const char* path;
    int flags;
    // The member of Pictures this file fills, applied to a state's pictures in load_next.
    const Image* Pictures::*slot;
};

constexpr PictureFile PICTURE_FILES[] = {
#define AFTERGLOW_PICTURE_FILE(stem, flags, kind, min_w, min_h, max_w, max_h, shows) \
    {"data/" #stem ".png", flags, &Pictures::stem},
    AFTERGLOW_PICTURES(AFTERGLOW_PICTURE_FILE)
#undef AFTERGLOW_PICTURE_FILE
};

constexpr const char* MUSIC_FILE = "data/house.ogg";

int fail(const std::string& message, int status) {
    // The full-screen window goes first, or it would cover a message box.
    end_graphics();
    end_prefetch();
    report_failure("afterglow: " + message);
    return status;
}

std::vector<ImageFile> picture_files() {
    std::vector<ImageFile> files;
    for (const PictureFile& file : PICTURE_FILES) files.push_back({file.path, file.flags});
    return files;
}

// The first 200 draws of the run; every later draw depends on them.
void fill_sprite_tables(DemoState& state) {
    for (int i = 0; i < SPRITE_COUNT; ++i) {
        state.sprite_height[i] = static_cast<float>(rnd(480));
        state.sprite_base_x[i] = static_cast<float>(rnd(640));
        // Drawn and thrown away: it still moves the generator on, so dropping it would change the
        // speeds and all later draws.
        rnd(50);
        state.sprite_speed[i] = static_cast<float>(1 + rnd(4));
    }
}

}  // namespace

int open_display() {
    enter_program_folder();
    // Decoded while the display opens, which is mostly the driver loading.
    prefetch_files(picture_files(), MUSIC_FILE);
    if (!set_graphics(SCREEN_WIDTH, SCREEN_HEIGHT, 32, 0)) {
        // The prefetch is already running here, so this early return has to end it, as fail() does
        // for later errors.
        end_prefetch();
        report_failure(graphics_error());
        return EXIT_NO_DISPLAY;
    }
    setup_capture(SCREEN_WIDTH, SCREEN_HEIGHT);
    dim_flashes_over(FLASH_STRETCHES);
    hide_mouse();
    auto_mid_handle(true);
    return 0;
}

// The caller keeps `step`, starting at 0. `done` turns true only once the music has loaded; an
// error leaves it false, so a loop must test the status as well.
int load_next(DemoState& state, size_t& step, bool& done) {
    done = false;
    if (step < std::size(PICTURE_FILES)) {
        const PictureFile& file = PICTURE_FILES[step++];
        const Image* image = load_image(file.path, file.flags);
        if (!image) return fail(load_error(), EXIT_BAD_DATA);
        state.pictures.*file.slot = image;
        return 0;
    }
    // Loaded ahead of the first random draws, which touch nothing of it.
    state.house = load_sound(MUSIC_FILE, 0);
    if (!state.house) return fail(load_error(), EXIT_BAD_DATA);
    done = true;
    return 0;
}

int open_and_load(DemoState& state) {
    int status = open_display();
    size_t step = 0;
    for (bool done = false; status == 0 && !done;) status = load_next(state, step, done);
    return status;
}

void start_pass(DemoState& state, const std::function<void()>& before_music) {
    fill_sprite_tables(state);
    if (before_music) before_music();
    play_sound(state.house);
    // Read straight after the music starts, so time zero is the music's start and not that of the
    // work before it.
    state.start_ms = millisecs();
    set_cls_color(200, 100, 15);
}

void rewind_run(DemoState& state) {
    // Everything not copied over here returns to its default, so anything loaded once and kept in
    // the state has to be carried across by name.
    auto fresh = std::make_unique<DemoState>();
    fresh->pictures = state.pictures;
    fresh->house = state.house;
    state = *fresh;
    rnd_reset();
    reset_drawing_state();
}

