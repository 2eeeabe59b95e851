/*
 * Draws one panel per rate into a single picture, stacked from top to bottom. flash_plot first
 * finds the time range and flash scale common to all rates, so curves in different panels can be
 * compared directly. Each panel gets an Axes that turns milliseconds and flash counts into pixels,
 * and everything is painted through Canvas. Later strokes overwrite earlier ones, so drawing order
 * decides what stays visible.
 */
#include "flash_plot.h"

#include <algorithm>
#include <string>

#include "plot_font.h"

namespace {

constexpr int WIDTH = 1280, LEFT = 44, RIGHT = 16;
// The plot area ends 188 rows into a panel, which leaves 42 rows for the tick marks, their numbers
// and the word below them.
constexpr int PANEL_HEIGHT = 230, TOP = 28, PLOT_HEIGHT = 160;
constexpr int TEXT_SCALE = 2, CHAR_WIDTH = 4 * TEXT_SCALE;

struct Colour {
    uint8_t r, g, b;
};
constexpr Colour BACKGROUND{16, 16, 16}, GRID{44, 44, 44}, AXIS{120, 120, 120}, LIMIT{255, 160, 0},
    GENERAL{235, 235, 235}, RED{255, 60, 60}, GENERAL_SHADE{70, 66, 40}, RED_SHADE{90, 24, 24},
    TEXT{200, 200, 200};

// Borrows the picture, whose width, height and rgb buffer must be set before anything is drawn.
struct Canvas {
    RgbPicture& picture;

    // Points outside the picture are dropped, so shapes and text may run over an edge without
    // writing past the buffer.
    void dot(int x, int y, Colour c) {
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
        uint8_t* p = picture.rgb.data() + (static_cast<size_t>(y) * picture.width + x) * 3;
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
    void fill(int x0, int y0, int x1, int y1, Colour c) {  // inclusive corners
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) dot(x, y, c);
    }
    void text(int x, int y, const std::string& s, Colour c) {
        for (char ch : s) {
            // A glyph is 5 rows of 3 bits, with value 4 as the leftmost column. A character
            // without a glyph draws nothing but still takes its 8 pixels, so the text after it
            // stays aligned.
            if (const uint8_t* rows = glyph_rows(ch))
                for (int row = 0; row < 5; ++row)
                    for (int col = 0; col < 3; ++col)
                        if (rows[row] & (4 >> col))
                            fill(x + col * TEXT_SCALE, y + row * TEXT_SCALE,
                                 x + col * TEXT_SCALE + TEXT_SCALE - 1,
                                 y + row * TEXT_SCALE + TEXT_SCALE - 1, c);
            x += CHAR_WIDTH;
        }
    }
};

struct Axes {
    int top;  // the panel's plot area, PLOT_HEIGHT high
    int64_t first_ms, last_ms;
    int most;  // flashes at the top of the plot area

    int x(int64_t ms) const {
        // A span of at least 1 avoids dividing by zero when there is just one moment to show.
        // first_ms lands on column 44 and last_ms on column 1263, the last one inside the right
        // margin.
        int64_t span = std::max<int64_t>(1, last_ms - first_ms);
        return LEFT + static_cast<int>((ms - first_ms) * (WIDTH - LEFT - RIGHT - 1) / span);
    }
    // Rows count downward, so more flashes give a smaller y. With most at 6, a count of 3 lies 79
    // rows above the bottom row of the plot area. most must not be zero.
    int y(int flashes) const { return top + PLOT_HEIGHT - 1 - flashes * (PLOT_HEIGHT - 1) / most; }
};

int text_width(const std::string& s) {
    return CHAR_WIDTH * static_cast<int>(s.size());
}

std::string rate_label(const RateResult& rate) {
    std::string label = std::to_string(rate.fps.num);
    if (rate.fps.den != 1) label += "/" + std::to_string(rate.fps.den);
    return label + " fps";
}

void draw_curve(Canvas& canvas, const Axes& axes, const RateResult& rate,
                const std::vector<uint8_t>& flashes, Colour colour) {
    for (size_t f = 0; f < flashes.size(); ++f) {
        int x = axes.x(frame_ms(rate.first_frame + f, rate.fps));
        int y = axes.y(flashes[f]);
        // Each frame draws a vertical stroke from the previous count to its own, so a jump shows
        // as a line instead of two loose dots.
        int before = f == 0 ? y : axes.y(flashes[f - 1]);
        canvas.fill(x, before, x, y, colour);
    }
}

void draw_panel(Canvas& canvas, const Axes& axes, const RateResult& rate) {
    auto ms = [&](int64_t f) { return frame_ms(rate.first_frame + f, rate.fps); };
    int bottom = axes.top + PLOT_HEIGHT - 1, right = WIDTH - RIGHT - 1;
    // Shading goes first because it fills the full height and would cover the grid and curves.
    // Interval frames count from the first analysed one, so ms() adds first_frame before
    // converting.
    for (const FailingInterval& i : rate.counts.intervals)
        canvas.fill(axes.x(ms(i.first_frame)), axes.top, axes.x(ms(i.last_frame)), bottom,
                    i.kind == FlashKind::general ? GENERAL_SHADE : RED_SHADE);
    for (int n = 0; n <= axes.most; ++n) canvas.fill(LEFT, axes.y(n), right, axes.y(n), GRID);
    for (int x = LEFT; x <= right; x += 8)
        canvas.fill(x, axes.y(MOST_FLASHES_ALLOWED), x + 3, axes.y(MOST_FLASHES_ALLOWED), LIMIT);
    for (int n : {0, MOST_FLASHES_ALLOWED, axes.most})
        canvas.text(LEFT - 10 - text_width(std::to_string(n)), axes.y(n) - 4, std::to_string(n),
                    TEXT);
    canvas.text(right - text_width("limit"), axes.y(MOST_FLASHES_ALLOWED) - 14, "limit", LIMIT);
    for (size_t f = 1; f < rate.scenes.size(); ++f)
        if (rate.scenes[f] != rate.scenes[f - 1])
            canvas.fill(axes.x(ms(f)), axes.top - 6, axes.x(ms(f)), axes.top - 2, AXIS);
    // Rounds the start up to a multiple of 10 seconds: a first_ms of 12000 gives 20, while 0 stays
    // 0.
    for (int64_t s = (axes.first_ms + 9999) / 10000 * 10; s * 1000 <= axes.last_ms; s += 10) {
        int x = axes.x(s * 1000);
        canvas.fill(x, bottom + 1, x, bottom + 5, AXIS);
        canvas.text(x - text_width(std::to_string(s)) / 2, bottom + 9, std::to_string(s), TEXT);
    }
    canvas.text(right - text_width("seconds"), bottom + 22, "seconds", TEXT);
    canvas.fill(LEFT - 1, axes.top, LEFT - 1, bottom, AXIS);
    canvas.fill(LEFT - 1, bottom + 1, right, bottom + 1, AXIS);
    draw_curve(canvas, axes, rate, rate.counts.general, GENERAL);
    draw_curve(canvas, axes, rate, rate.counts.red, RED);
    const int title = 8 + axes.top - TOP;
    canvas.text(LEFT, title, rate_label(rate) + ": flashes in the second before", TEXT);
    // Placed as if "general red" were one string, so the two words end up one space apart in their
    // own colours.
    canvas.text(right - text_width("general red"), title, "general", GENERAL);
    canvas.text(right - text_width("red"), title, "red", RED);
}

int most_flashes(const std::vector<RateResult>& rates) {
    // The scale reaches at least 6, which puts the limit near mid-height. Above that it goes one
    // past the highest count, so a peak of 9 gives 10 and the curve stays below the top edge.
    int most = MOST_FLASHES_ALLOWED * 2;
    for (const RateResult& rate : rates)
        for (const auto* counts : {&rate.counts.general, &rate.counts.red})
            for (uint8_t n : *counts) most = std::max(most, static_cast<int>(n) + 1);
    return most;
}

}  // namespace

RgbPicture flash_plot(const std::vector<RateResult>& rates) {
    RgbPicture picture;
    picture.width = WIDTH;
    // Without any rates the picture is still one panel high and holds plain background.
    picture.height = PANEL_HEIGHT * std::max<int>(1, static_cast<int>(rates.size()));
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    Canvas canvas{picture};
    canvas.fill(0, 0, picture.width - 1, picture.height - 1, BACKGROUND);
    int64_t first_ms = INT64_MAX, last_ms = 0;
    for (const RateResult& rate : rates) {
        int64_t frames = static_cast<int64_t>(rate.counts.general.size());
        first_ms = std::min(first_ms, frame_ms(rate.first_frame, rate.fps));
        last_ms =
            std::max(last_ms, frame_ms(rate.first_frame + frames - 1, rate.fps));
    }
    int most = most_flashes(rates);
    for (size_t i = 0; i < rates.size(); ++i)
        draw_panel(canvas, Axes{static_cast<int>(i) * PANEL_HEIGHT + TOP, first_ms, last_ms, most},
                   rates[i]);
    return picture;
}
