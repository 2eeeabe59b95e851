// Scene 28, the rising sprites under the swaying credits, and the closing
// loop, the last picture under a pulsing mosaic.
#include "effects/effects.h"
#include "runtime/runtime.h"
#include "scenes/credits_block.h"
#include "scenes/rising_sprites.h"
#include "scenes/scenes.h"

namespace {

void draw_rising_sprites(DemoState& state) {
    for (const SpritePlacement& sprite : step_rising_sprites(state)) {
        set_scale(sprite.scale, sprite.scale);
        set_rotation(sprite.rotation);
        draw_image(state.pictures.pic22, sprite.x, sprite.y, 0);
    }
}

void draw_credits(const DemoState& state) {
    for (const CreditEntry& entry : CREDITS)
        draw_image(state.pictures.*entry.picture, credit_x(entry, state.late_frame), entry.y, 0);
}

}  // namespace

// Dark grey from here to the end; the drawing colour stays (200, 200, 200).
void before_scene_28(DemoState&) {
    set_cls_color(10, 10, 10);
}

void credits_frame(DemoState& state, int, int32_t) {
    set_blend(ALPHA);
    set_alpha(0.4);
    set_rotation(0);
    set_scale(1, 1);
    draw_image(state.pictures.pic23, 320, 240, 0);
    set_blend(LIGHT);
    set_alpha(0.2);
    draw_rising_sprites(state);
    pixelate(40, 1, 1, 0.5f, 0.5f, 0.5f);
    set_blend(MASK);
    set_rotation(0);
    set_scale(1, 1);
    set_alpha(1);
    draw_credits(state);
    // Reuses the capture pixelate made: backdrop and sprites, before mosaic and credits.
    thumb_strip(0, 0, 1, 0.6f);
}

void closing_picture_frame(DemoState& state, int, int32_t) {
    set_blend(SOLID);
    set_alpha(1);
    set_rotation(0);
    set_scale(1, 1);
    draw_image(state.pictures.present, 320, 240, 0);
    ++state.closing_frame;
    auto size = static_cast<float>(70 + 5 * sin_deg(state.closing_frame));
    pixelate(size, 1, 1, 0.5f, 0.5f, 0.5f);
    zoom_blur(0.03f, 0.03f, 0.03f, 0.06f, 0);
}
