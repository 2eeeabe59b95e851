/*
 * Turns the events of each frame into flash counts and failing intervals, one kind after the
 * other. For each end frame the window is scanned afresh for its alternating chain; the count is
 * stored, and a chain with too many flashes opens an interval or extends the last one. Both kinds
 * append to the same interval list, general first, which gives the list its order.
 */
#include "flash_count.h"

#include <algorithm>

namespace {

struct Chain {
    int transitions = 0;
    int64_t first = -1, last = -1;
};

// The two event bits of a kind, rising first: 0 none, 1 rising, 2 falling, 3 both.
uint8_t kind_events(const FrameEvents& frame, FlashKind kind) {
    return (frame.events >> (kind == FlashKind::general ? GENERAL_RISE : RED_TO)) & 3;
}

// Taking every event that can follow the chain so far makes it longest; a frame
// with both directions can follow either, so it is kept as both.
Chain longest_chain(const std::vector<FrameEvents>& frames, int64_t first, int64_t last,
                    FlashKind kind) {
    Chain chain;
    uint8_t ends = 0;
    for (int64_t f = first; f <= last; ++f) {
        uint8_t events = kind_events(frames[f], kind);
        if (!events) continue;
        // Swapping the two bits turns the directions the chain may end on into those that may
        // follow. Events 1, 3, 1 leave ends at 1, 2, 1 and make three transitions; a first frame
        // of 3 leaves both directions open.
        uint8_t opposite = uint8_t(((ends & 1) << 1) | (ends >> 1));
        uint8_t next = chain.transitions == 0 ? events : uint8_t(events & opposite);
        if (!next) continue;
        if (chain.transitions++ == 0) chain.first = f;
        chain.last = f;
        ends = next;
    }
    return chain;
}

float largest_share(const std::vector<FrameEvents>& frames, int64_t first, int64_t last,
                    FlashKind kind) {
    int d = kind == FlashKind::general ? GENERAL_RISE : RED_TO;
    float largest = 0;
    for (int64_t f = first; f <= last; ++f)
        largest = std::max({largest, frames[f].share[d], frames[f].share[d + 1]});
    return largest;
}

void count_kind(const std::vector<FrameEvents>& frames, int window, FlashKind kind,
                std::vector<uint8_t>& per_window, std::vector<FailingInterval>& intervals) {
    const int64_t n = static_cast<int64_t>(frames.size());
    per_window.assign(frames.size(), 0);
    size_t first_of_kind = intervals.size();
    for (int64_t end = 0; end < n; ++end) {
        Chain chain = longest_chain(frames, std::max<int64_t>(0, end - window + 1), end, kind);
        int flashes = chain.transitions / 2;
        // The count is capped to fit a byte; the interval below keeps the full number.
        per_window[end] = static_cast<uint8_t>(std::min(flashes, 255));
        if (flashes <= MOST_FLASHES_ALLOWED) continue;
        // The size check keeps the first red stretch from merging into the last general one. A
        // chain starts at its window's first event, which never moves back as the window slides,
        // so comparing with the last interval is enough.
        bool merges =
            intervals.size() > first_of_kind && chain.first <= intervals.back().last_frame + 1;
        if (merges) {
            FailingInterval& open = intervals.back();
            open.last_frame = std::max(open.last_frame, chain.last);
            open.most_flashes = std::max(open.most_flashes, flashes);
        } else {
            intervals.push_back({kind, chain.first, chain.last, flashes, 0});
        }
    }
    // Shares wait until all merging is done, because an interval's last frame can still grow until
    // then.
    for (size_t i = first_of_kind; i < intervals.size(); ++i)
        intervals[i].largest_share =
            largest_share(frames, intervals[i].first_frame, intervals[i].last_frame, kind);
}

}  // namespace

int window_frames(FrameRate fps) {
    return static_cast<int>(first_frame_at(1000, fps));
}

FlashCounts count_flashes(const std::vector<FrameEvents>& frames, int window) {
    FlashCounts counts;
    count_kind(frames, window, FlashKind::general, counts.general, counts.intervals);
    count_kind(frames, window, FlashKind::red, counts.red, counts.intervals);
    return counts;
}
