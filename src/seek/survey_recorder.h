// The survey's recorder: while frames run with GL silent, it listens to the
// calls that move texels between the screen and the textures and writes them
// to a SurveyLog (seek/seek.h).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "seek/seek.h"

// Forgets any earlier log and starts listening to the GL table (made silent
// but for the entries the recorder hears), with frame numbers counted from 0.
// GL must be live when it is called: it reads the bound texture, the matrix
// mode, the viewport and texturing from the driver.
void survey_begin(int viewport_w, int viewport_h);
// What survey_begin reads from the driver, for a survey on a thread without
// the GL context, told instead: the bound texture, the matrix mode, the
// viewport, texturing, and the sizes of the textures copies write.
struct SurveyStart {
    uint32_t bound = 0;
    uint32_t matrix_mode = 0;
    int viewport[4] = {};
    bool texturing = false;
    std::vector<std::pair<TextureName, TextureSize>> sizes;
};
// survey_begin on such a thread: it never calls the driver, and a texture
// whose size it was not told counts as of unknown size.
void survey_begin_from(int viewport_w, int viewport_h, const SurveyStart& start);
// Listens again after GL has been live for a while (another run's frames drew
// in between), carrying on the log and what it knew of the surveyed run's state.
void survey_resume();
// Calls from now on belong to `frame` (and frames skipped in between are empty).
void survey_set_frame(int64_t frame);
// Forgets everything recorded.
void survey_clear();
// What has been recorded so far.
const SurveyLog& survey_log();
