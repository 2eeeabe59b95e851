/*
 * Splits typed text at its first dot and reads both sides as bare digits, so a sign, a space, a
 * second dot or a missing whole part (".5") is refused.
 */
#include "app/seconds_text.h"

#include <algorithm>
#include <charconv>

namespace {

std::optional<int64_t> digits(std::string_view text) {
    // Nine digits fit easily in 64 bits, so from_chars cannot overflow and its result needs no
    // check.
    if (text.empty() || text.size() > 9) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

std::optional<int64_t> parse_seconds(std::string_view text) {
    const size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    if (dot != std::string_view::npos && (fraction.empty() || fraction.size() > 3))
        return std::nullopt;
    const std::optional<int64_t> seconds = digits(whole);
    if (!seconds || *seconds > MAX_TYPED_SECONDS) return std::nullopt;
    int64_t ms = 0;
    if (!fraction.empty()) {
        const std::optional<int64_t> thousandths = digits(fraction);
        if (!thousandths) return std::nullopt;
        ms = *thousandths;
        // Pads to thousandths: "72.5" reads 5, then 50, then 500, giving 72500.
        for (size_t i = fraction.size(); i < 3; ++i) ms *= 10;
    }
    return *seconds * 1000 + ms;
}
