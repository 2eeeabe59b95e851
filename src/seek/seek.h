// The words of a seek, and the log its survey keeps.
//
// seek    Reaching a target frame (or several) exactly as a run that draws
//         every frame from the start would show it, without drawing them all.
//         Every frame before the target still runs, so every scene variable,
//         random draw and drawing setting advances as when drawn; GL is kept
//         silent in the frames that need no pixels.
// survey  The first of a seek's two runs: every frame up to the last target
//         with GL silent, a recorder (survey_recorder.h) listening to the
//         calls that move texels between the screen and the feedback textures
//         and writing them to a SurveyLog.
// plan    Which of those frames the targets need drawn, worked out from the
//         log alone (seek_plan.h), walking back from the last target.
// replay  The second run of the same frames from the same start: the planned
//         frames drawn unseen, the targets shown, and from the last target on
//         a normal run.
//
// The runtime's seek controls (runtime/seek_control.h) run the two runs; the
// rule they rest on is there: a seek is set up before the music starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "seek/pixel_region.h"

// A GL texture name, as the log keeps it.
using TextureName = uint32_t;

struct TextureSize {
    int w = 0, h = 0;  // 0 when unknown: the plan then counts any texel as read
};

// One axis of a quad drawn without turning or scaling beyond its own corners:
// pixel coordinates of its two edges and the texel coordinates there.
struct QuadAxis {
    float pixel0 = 0, pixel1 = 0;
    float texel0 = 0, texel1 = 0;
};

enum class SurveyOpKind : uint8_t { clear, copy, quad };

// One call (or one quad) that moves texels.
//   clear  the whole screen cleared: what it held before is gone.
//   copy   screen pixels copied into a texture.
//   quad   a textured quad drawn from a texture some copy has written.
struct SurveyOp {
    SurveyOpKind kind = SurveyOpKind::clear;
    TextureName texture = 0;
    TextureSize texture_size;  // quad: the texture's, as it was when drawn
    // copy: the screen pixels read; quad: every pixel it may cover.
    PixelRect pixels;
    // copy: the texels written, from the corner matching `pixels`' corner.
    PixelRect texels;
    // quad: with `mapped`, x and y map pixels to texels exactly; without, any
    // pixel may show any texel between texel0 and texel1 on each axis.
    bool mapped = false;
    QuadAxis x, y;
};

struct SurveyLog {
    int viewport_w = 0, viewport_h = 0;
    std::vector<SurveyOp> ops;
    std::vector<size_t> frame_starts;  // index into ops of each frame's first
};
