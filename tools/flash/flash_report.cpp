/*
 * Formats the measured results as a report, a one-line summary and a viewer warning. Times come
 * from ms_of, which turns an index into the analysed frames into a clock reading.
 * failing_stretches joins both kinds of interval, and failing time, the choice of the worse rate
 * and the warning all build on it, while the table and the interval counts use the unmerged
 * intervals. flash_report_text puts the sections, summary and warning together in that order.
 */
#include "flash_report.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Output beyond 767 characters is cut off, so text that can grow with the number of intervals is
// joined as strings instead. Values must be of types printf accepts, hence the c_str() at the
// callers.
std::string format(const char* pattern, auto... values) {
    char text[768];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

std::string seconds_text(int64_t ms) {
    // The remainder is padded to three digits: 12005 ms reads 12.005, not 12.5.
    return format("%lld.%03lld", (long long)(ms / 1000), (long long)(ms % 1000));
}

std::string clock_text(int64_t seconds) {
    return format("%lld:%02lld", (long long)(seconds / 60), (long long)(seconds % 60));
}

std::string rate_text(const RateResult& rate) {
    if (rate.fps.den == 1) return format("%lld", (long long)rate.fps.num);
    return format("%lld/%lld", (long long)rate.fps.num, (long long)rate.fps.den);
}

std::string scene_name(int scene) {
    return scene == 29 ? "closing" : std::to_string(scene);
}

int64_t ms_of(const RateResult& rate, int64_t analysed_frame) {
    return frame_ms(rate.first_frame + analysed_frame, rate.fps);
}

std::string scenes_text(const RateResult& rate, const FailingInterval& interval) {
    // A frame beyond the scene list counts as scene 0. Only the two ends are looked up, so scenes
    // in between show up just as part of the range.
    auto scene_at = [&](int64_t f) {
        return f < static_cast<int64_t>(rate.scenes.size()) ? rate.scenes[f] : 0;
    };
    int first = scene_at(interval.first_frame), last = scene_at(interval.last_frame);
    if (first == last) return scene_name(first);
    return scene_name(first) + "-" + scene_name(last);
}

// The rate's failing stretches of either kind, merged, as [first, last] frames.
std::vector<std::pair<int64_t, int64_t>> failing_stretches(const RateResult& rate) {
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (const FailingInterval& i : rate.counts.intervals)
        spans.push_back({i.first_frame, i.last_frame});
    // Intervals arrive ordered by kind, so they must be sorted by time before one pass can merge
    // them. General 10-40 with red 30-60 and 61-70 becomes the single stretch 10-70, as frames 60
    // and 61 touch.
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int64_t, int64_t>> merged;
    for (auto span : spans) {
        if (!merged.empty() && span.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    return merged;
}

// Works on merged stretches, so time failing for both kinds counts once. Each stretch ends where
// the frame after it begins, which includes the last frame's own duration: frames 0 to 59 at 60
// frames/s give 1000 ms, not 983.
int64_t failing_ms(const RateResult& rate) {
    int64_t total = 0;
    for (auto [first, last] : failing_stretches(rate))
        total += ms_of(rate, last + 1) - ms_of(rate, first);
    return total;
}

int most_flashes(const std::vector<uint8_t>& per_window) {
    // max_element returns the end iterator for an empty list, which must not be read.
    return per_window.empty() ? 0 : *std::max_element(per_window.begin(), per_window.end());
}

int most_flashes(const RateResult& rate) {
    return std::max(most_flashes(rate.counts.general), most_flashes(rate.counts.red));
}

// Needs at least one rate and returns a reference into the given vector. Pairs compare failing
// time first and flashes only when the times are equal; the strict comparison keeps the earlier
// rate on a tie.
const RateResult& worse_rate(const std::vector<RateResult>& rates) {
    const RateResult* worse = &rates.front();
    for (const RateResult& rate : rates) {
        auto key = [](const RateResult& r) { return std::pair(failing_ms(r), most_flashes(r)); };
        if (key(rate) > key(*worse)) worse = &rate;
    }
    return *worse;
}

std::string interval_line(const RateResult& rate, const FailingInterval& interval) {
    // These column widths match the heading in rate_section, so the two have to change together.
    // The share is a fraction, so 0.25 prints as 25.0 %.
    return format("  %9s %9s  %-11s %-8s %7d %6.1f %%\n",
                  seconds_text(ms_of(rate, interval.first_frame)).c_str(),
                  seconds_text(ms_of(rate, interval.last_frame)).c_str(),
                  scenes_text(rate, interval).c_str(),
                  interval.kind == FlashKind::general ? "general" : "red", interval.most_flashes,
                  interval.largest_share * 100.0);
}

std::string rate_section(const RateResult& rate) {
    // The general curve has one entry per analysed frame, so its length gives the number of
    // frames.
    int64_t frames = static_cast<int64_t>(rate.counts.general.size());
    std::string text =
        format("%s frames/s: frames %lld to %lld, %s s to %s s\n", rate_text(rate).c_str(),
               (long long)rate.first_frame, (long long)(rate.first_frame + frames - 1),
               seconds_text(ms_of(rate, 0)).c_str(), seconds_text(ms_of(rate, frames - 1)).c_str());
    const auto& intervals = rate.counts.intervals;
    if (!intervals.empty()) {
        text += "     from s      to s  scenes      kind       most  field\n";
        for (const FailingInterval& interval : intervals) text += interval_line(rate, interval);
    }
    auto kind_count = [&](FlashKind kind) {
        return std::count_if(intervals.begin(), intervals.end(),
                             [kind](const FailingInterval& i) { return i.kind == kind; });
    };
    // count_if returns a signed type, so the counts are cast to match %zu.
    text += format(
        "  failing: %zu intervals (general %zu, red %zu), %s s in all; most flashes "
        "in a second: general %d, red %d\n",
        intervals.size(), size_t(kind_count(FlashKind::general)),
        size_t(kind_count(FlashKind::red)), seconds_text(failing_ms(rate)).c_str(),
        most_flashes(rate.counts.general), most_flashes(rate.counts.red));
    return text;
}

std::string rates_text(const std::vector<RateResult>& rates) {
    std::string text;
    for (size_t i = 0; i < rates.size(); ++i) {
        if (i > 0) text += i + 1 == rates.size() ? " and " : ", ";
        text += rate_text(rates[i]);
    }
    return text + " frames/s";
}

}  // namespace


std::string flash_summary(const std::vector<RateResult>& rates) {
    // This must come before worse_rate, which reads the first element.
    if (rates.empty()) return "summary: nothing analysed";
    const RateResult& worse = worse_rate(rates);
    // Failing time is compared first, so if the worst rate has none, no other rate has any.
    if (failing_ms(worse) == 0)
        return format("summary: below the thresholds at %s; most flashes in a second: %d",
                      rates_text(rates).c_str(), most_flashes(worse));
    return format(
        "summary: above the thresholds, worst at %s frames/s: %zu failing intervals, "
        "%s s in all, up to %d flashes in a second",
        rate_text(worse).c_str(), worse.counts.intervals.size(),
        seconds_text(failing_ms(worse)).c_str(), most_flashes(worse));
}

std::string flash_warning(const std::vector<RateResult>& rates) {
    // Starts are rounded down and ends up to whole seconds, so the named range covers the full
    // stretch: 12.4 s to 15.2 s becomes 12 to 16. Stretches of all rates share this list and need
    // sorting again.
    std::vector<std::pair<int64_t, int64_t>> seconds;
    for (const RateResult& rate : rates)
        for (auto [first, last] : failing_stretches(rate))
            seconds.push_back({ms_of(rate, first) / 1000, (ms_of(rate, last + 1) + 999) / 1000});
    if (seconds.empty()) return {};
    std::sort(seconds.begin(), seconds.end());
    std::vector<std::pair<int64_t, int64_t>> merged;
    for (auto span : seconds) {
        // With a gap of 5, the ranges 12-16 and 21-25 join and read 0:12-0:25, while 12-16 and
        // 22-25 stay apart.
        if (!merged.empty() && span.first <= merged.back().second + WARNING_GAP_SECONDS)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    std::string where;
    for (size_t i = 0; i < merged.size(); ++i) {
        // Only the last range is preceded by "and", so three of them read as "a, b and c".
        if (i > 0) where += i + 1 == merged.size() ? " and " : ", ";
        where += clock_text(merged[i].first) + "-" + clock_text(merged[i].second);
    }
    return "Warning: afterglow contains flashing lights (around " + where +
           ") that may affect people with photosensitive epilepsy.";
}

std::string flash_report_text(const std::vector<RateResult>& rates, bool dimmed) {
    // dimmed changes this heading only; the figures below come from rates as given.
    std::string text = format(
        "afterglow%s: flashes measured against the WCAG 2.3.1 general and red flash thresholds\n"
        "More than 3 flashes of a kind in any one second fail, counting only changes that,\n"
        "with the pixels that changed the same way in the %d ms before, cover 25 %% or more\n"
        "of a 213 x 160 field of the 640 x 480 picture (10 degrees of view on a 4:3\n"
        "screen). Times are the frames' clock readings in seconds; most is the most\n"
        "flashes in one second, field the largest share of a field changing one way\n"
        "together.\n\n",
        dimmed ? " --dim-flashes" : "", CONCURRENT_MS);
    for (const RateResult& rate : rates) text += rate_section(rate) + "\n";
    text += flash_summary(rates) + "\n";
    if (std::string warning = flash_warning(rates); !warning.empty()) text += warning + "\n";
    return text;
}
