// Walks the surveyed frames back from the last target (seek/needs_walk.h). A
// frame is drawn when it wrote something needed, or when what it leaves on
// the screen is still needed (a target, or a screen a later frame reads before
// any clear). A run that plays on from the last target starts the walk needing
// what the frames after it read, when the whole run is surveyed; else every
// texel any copy has written by then: a later frame may read any of them.
#include "seek/seek_plan.h"

#include <algorithm>
#include <utility>

#include "seek/needs_walk.h"

namespace {

// Every texel a copy wrote up to the end of frame `last`: the others are still
// black, as a fresh start left them, in both runs.
void need_every_written_texel(const SurveyLog& log, int64_t last, SeekNeeds& needs) {
    const size_t stop = frame_end(log, std::min<int64_t>(
                                           last, static_cast<int64_t>(log.frame_starts.size()) - 1));
    for (size_t i = 0; i < stop; ++i)
        if (log.ops[i].kind == SurveyOpKind::copy)
            region_add(needs.textures[log.ops[i].texture], log.ops[i].texels);
}

}  // namespace

SeekPlan plan_seek(const SurveyLog& log, std::vector<int64_t> targets, int64_t end,
                   bool plays_on, const LaterReads* later) {
    SeekPlan plan{std::vector<bool>(end + 1, false), std::vector<PixelRect>(end + 1)};
    SeekNeeds needs;
    if (plays_on && later && later_reads_done(*later))
        needs = later_reads_before(*later, log, end + 1);
    else if (plays_on)
        need_every_written_texel(log, end, needs);
    std::sort(targets.begin(), targets.end());
    const int64_t first_target = targets.empty() ? end + 1 : targets.front();
    for (int64_t frame = end; frame >= 0; --frame) {
        if (std::binary_search(targets.begin(), targets.end(), frame))
            region_add(needs.screen, {0, 0, log.viewport_w, log.viewport_h});
        bool shows_needed = !region_empty(needs.screen);
        PixelRect needed;
        bool wrote = walk_back_frame(log, frame, needs, &needed);
        plan.drawn[frame] = shows_needed || wrote;
        if (plan.drawn[frame]) plan.needed[frame] = needed;
        // Below every target, once nothing is needed nothing earlier can be.
        if (frame <= first_target && nothing_needed(needs)) break;
    }
    return plan;
}

std::vector<bool> plan_frames_to_draw(const SurveyLog& log, std::vector<int64_t> targets,
                                      int64_t end, bool plays_on, const LaterReads* later) {
    return plan_seek(log, std::move(targets), end, plays_on, later).drawn;
}
