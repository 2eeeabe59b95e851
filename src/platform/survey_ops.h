// What the survey keeps of each frame's GL calls: the few that move texels
// between the framebuffer and the capture textures. Internal to the platform
// layer (texture_survey.cpp writes them, survey_plan.cpp reads them).
#pragma once

#include <cstdint>
#include <vector>

#include "gl.h"
#include "pixel_region.h"

// One axis of a quad drawn without turning or scaling beyond its own corners:
// pixel coordinates of its two edges and the texel coordinates there.
struct QuadAxis {
    float pixel0 = 0, pixel1 = 0;
    float texel0 = 0, texel1 = 0;
};

enum class SurveyOpKind : uint8_t { clear, copy, quad };

struct SurveyOp {
    SurveyOpKind kind = SurveyOpKind::clear;
    GLuint texture = 0;
    int texture_w = 0, texture_h = 0;
    // copy: the framebuffer pixels read; quad: every pixel it may cover.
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

const SurveyLog& survey_log();
