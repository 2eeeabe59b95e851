/*
 * Saves the accumulated needs at regular frame intervals during one backward walk, so a query
 * replays fewer than `every` frames from a saved point. Begin once, step until it returns true,
 * then query. The log must stay unchanged throughout, since queries walk it again.
 */
#include "seek/later_reads.h"

#include <algorithm>

namespace {

int64_t frames_in(const SurveyLog& log) {
    return static_cast<int64_t>(log.frame_starts.size());
}

// Frame `frame` drawn and shown, as every frame after a landing is.
void walk_back_shown(const SurveyLog& log, int64_t frame, SeekNeeds& needs) {
    // Showing a frame reads the whole viewport, so every pixel is needed at its end.
    region_add(needs.screen, {0, 0, log.viewport_w, log.viewport_h});
    walk_back_frame(log, frame, needs);
}

}  // namespace

void later_reads_begin(LaterReads& reads, const SurveyLog& log, int64_t every) {
    reads = LaterReads{};
    reads.every = std::max<int64_t>(1, every);
    const int64_t frames = frames_in(log);
    // Ten frames with every 4 give 9 / 4 + 1 = 3 points: 0, 4 and 8.
    reads.kept.resize(frames > 0 ? static_cast<size_t>((frames - 1) / reads.every + 1) : 0);
    reads.next = frames - 1;
    reads.begun = true;
}

bool later_reads_step(LaterReads& reads, const SurveyLog& log, int64_t frames) {
    for (; reads.next >= 0 && frames > 0; --reads.next, --frames) {
        walk_back_shown(log, reads.next, reads.walking);
        if (reads.next % reads.every == 0)
            reads.kept[static_cast<size_t>(reads.next / reads.every)] = reads.walking;
    }
    if (reads.next < 0) reads.walking = {};
    return later_reads_done(reads);
}

bool later_reads_done(const LaterReads& reads) {
    return reads.begun && reads.next < 0;
}

SeekNeeds later_reads_before(const LaterReads& reads, const SurveyLog& log, int64_t frame) {
    const int64_t frames = frames_in(log);
    if (frame >= frames) return {};
    frame = std::max<int64_t>(0, frame);
    // The nearest kept point at or after `frame`, then back from there.
    const int64_t k = (frame + reads.every - 1) / reads.every;
    // With those ten frames, frame 5 starts from point 8 and walks 7, 6, 5; frame 9 has no later
    // point, so it starts empty at the end.
    SeekNeeds needs;
    int64_t from = frames;
    if (static_cast<size_t>(k) < reads.kept.size()) {
        needs = reads.kept[static_cast<size_t>(k)];
        from = k * reads.every;
    }
    for (int64_t f = from - 1; f >= frame; --f) walk_back_shown(log, f, needs);
    return needs;
}
