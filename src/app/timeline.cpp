/*
 * Plays the scene table in order, one frame a call, and works out from the same table when each
 * scene begins and ends. timeline_frame keeps its place in the caller's cursor, and run_timeline
 * repeats it until the run ends. The end test in scene_ends serves both the running frames and the
 * lengths computed ahead, so a change to it or to the table moves both together.
 */
#include "app/timeline.h"

#include <algorithm>
#include <array>

#include "app/timeline_length.h"
#include "runtime/dim_flashes.h"
#include "runtime/runtime.h"

namespace {

using enum EndForm;

// Array order is playing order; the numbers only go to the scene bodies and the observer. End
// constants count from the start of the run, not of the scene, so they rise down the table.
constexpr std::array<SceneEntry, 29> SCENES{{
    {1, turning_picture_frame, A, 0.01f, nullptr},
    {2, turning_picture_frame, A, 0.03f, nullptr},
    {3, turning_picture_frame, A, 0.05f, nullptr},
    {4, turning_picture_frame, A, 0.07f, nullptr},
    {5, turning_picture_frame, A, 0.08f, before_scene_5},
    {6, turning_picture_frame, A, 0.1f, nullptr},
    {7, turning_picture_frame, A, 0.12f, nullptr},
    {8, turning_picture_frame, A, 0.14f, nullptr},
    {9, particle_burst_frame, B, 0.17f, before_scene_9},
    {10, particle_burst_frame, B, 0.21f, nullptr},
    {11, particle_burst_frame, B, 0.24f, before_scene_11},
    {12, particle_burst_frame, B, 0.28f, nullptr},
    {13, bar_fan_frame, B, 0.31f, nullptr},
    {14, bar_fan_frame, B, 0.35f, nullptr},
    {15, bar_fan_frame, B, 0.39f, nullptr},
    {16, bar_fan_frame, B, 0.42f, nullptr},
    {17, image_swirl_frame, B, 0.49f, nullptr},
    {18, image_swirl_frame, B, 0.56f, nullptr},
    {19, flare_ring_frame, B, 0.63f, nullptr},
    {20, flare_ring_frame, B, 0.71f, nullptr},
    {21, particle_field_frame, B, 0.78f, before_scene_21},
    {22, particle_field_frame, B, 0.85f, nullptr},
    {23, second_bar_fan_frame, B, 0.92f, before_scene_23},
    {24, second_bar_fan_frame, B, 0.99f, nullptr},
    {25, still_frame, A, 1.01f, before_scene_25},
    {26, particle_field_frame, B, 1.15f, before_scene_26},
    {27, particle_field_frame, B, 1.22f, before_scene_27},
    {28, credits_frame, B, 1.29f, before_scene_28},
    {CLOSING_LOOP, closing_picture_frame, B, 1.58f, nullptr},
}};

}  // namespace

std::span<const SceneEntry> timeline() {
    return SCENES;
}

// Whether a cut falls on its own second depends on how the float rounded: 0.03f lies just below
// 0.03, so that scene ends at second 3, while 0.05f lies just above 0.05 and ends at second 6.
bool scene_ends(int32_t t, float b) {
    int32_t whole_seconds = t / 1000;
    // The quotient stays in double: rounding it to float would move cuts by a second.
    return whole_seconds / 100.0 > static_cast<double>(b);
}

int end_second(float b) {
    int e = 0;
    while (!scene_ends(e * 1000, b)) ++e;
    return e;
}

// The closing 1.58f is slightly above 1.58, so second 158 does not pass and the length is 159000
// ms.
int32_t timeline_length_ms() {
    return end_second(SCENES.back().end_b) * 1000;
}

int64_t last_frame_drawn(FrameRate rate) {
    const SceneEntry& closing = SCENES.back();
    int64_t first_at_end = first_frame_at(timeline_length_ms(), rate);
    // Form B reads the clock after flip, which has moved it to the next frame's reading.
    return closing.form == B ? first_at_end - 1 : first_at_end;
}

std::vector<int64_t> scene_first_frames(FrameRate rate) {
    std::vector<int64_t> firsts;
    int64_t first = 0;
    for (const SceneEntry& scene : SCENES) {
        firsts.push_back(first);
        int64_t end_ms = int64_t{end_second(scene.end_b)} * 1000;
        // Form B tests the reading of the frame after; every scene draws a frame.
        int64_t last = first_frame_at(end_ms, rate) - (scene.form == B ? 1 : 0);
        // If the end falls before the scene's own first frame, `first` wins: with first 100 and
        // last 90, the next scene starts at 101, not 91.
        first = std::max(first, last) + 1;
    }
    return firsts;
}

std::optional<TimelineEnd> timeline_frame(DemoState& state, TimelineCursor& cursor,
                                          const FrameObserver& observer) {
    // A cursor already past the table reports the end again instead of indexing beyond it.
    if (cursor.scene >= SCENES.size()) return TimelineEnd::finished;
    const SceneEntry& scene = SCENES[cursor.scene];
    if (!cursor.scene_begun) {
        if (scene.setup_before) scene.setup_before(state);
        cursor.scene_begun = true;
    }
    if (key_hit(KEY_ESCAPE) != 0) return TimelineEnd::escaped;
    int32_t t = state.clock();
    // Form B overwrites t below, so the reading the picture was drawn with is kept for the
    // observer.
    const int32_t drawn_ms = t;
    scene.body(state, scene.number, t);
    present_timeline_ms(drawn_ms);
    flip();
    cls();
    // Scene 9 ends at second 18: drawn at 17990 ms with the clock at 18007 after the flip, this
    // frame is its last, where form A would draw one more.
    if (scene.form == B) t = state.clock();
    bool last = scene_ends(t, scene.end_b);
    if (observer) observer(FrameRecord{scene.number, t, last, drawn_ms});
    // Clearing scene_begun makes the next call run the next scene's set-up. After the closing
    // scene, the end is returned by this same call.
    if (last) cursor = TimelineCursor{cursor.scene + 1, false};
    if (cursor.scene >= SCENES.size()) return TimelineEnd::finished;
    return std::nullopt;
}

TimelineEnd run_timeline(DemoState& state, const FrameObserver& observer,
                         const std::function<bool()>& stop) {
    TimelineCursor cursor;
    for (;;) {
        if (std::optional<TimelineEnd> end = timeline_frame(state, cursor, observer)) return *end;
        // Asked only when the frame did not end the run itself, so finished and escaped take
        // precedence over stopped.
        if (stop && stop()) return TimelineEnd::stopped;
    }
}
