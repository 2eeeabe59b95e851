/*
 * Draws the playback bar with immediate-mode GL as flat blended shapes, the text included, whose
 * glyphs are small bitmaps turned into one quad per lit cell. draw_transport_bar saves the GL
 * state, sets a projection of one unit per output pixel and hands over to draw_parts, which keeps
 * a GL_QUADS batch open for the helpers to add vertices to. Later shapes cover earlier ones, so
 * the drawing order matters.
 */
#include "backends/window/transport_bar.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "gl/gl.h"

namespace {

// 3 x 5 glyphs, rows top-down, bit 2 the left column.
struct Glyph {
    char c;
    unsigned char rows[5];
};
// '7' is 7, 1, 1, 1, 1: a full top row, then the right column alone. Only the digits and the
// characters the bar's labels use are here, so a new label may need new glyphs.
constexpr Glyph FONT[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}},
    {'3', {7, 1, 7, 1, 7}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}},
    {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}}, {'8', {7, 5, 7, 5, 7}},
    {'9', {7, 5, 7, 1, 7}}, {':', {0, 2, 0, 2, 0}}, {'/', {1, 1, 2, 4, 4}},
    {'s', {0, 3, 6, 1, 6}}, {'c', {0, 3, 4, 4, 3}}, {'e', {0, 7, 7, 4, 3}},
    {'n', {0, 6, 5, 5, 5}}, {'d', {1, 1, 7, 5, 7}}, {'i', {2, 0, 2, 2, 2}},
    {'m', {0, 6, 7, 5, 5}},
};

void rect(float x0, float y0, float x1, float y1) {
    glVertex2d(x0, y0);
    glVertex2d(x1, y0);
    glVertex2d(x1, y1);
    glVertex2d(x0, y1);
}

// Text with its top-left corner at (x, y); returns where the next would go.
int text(const std::string& line, int x, int y, int unit) {
    for (char c : line) {
        const Glyph* glyph =
            std::find_if(std::begin(FONT), std::end(FONT), [c](const Glyph& g) { return g.c == c; });
        // A character without a glyph, such as the space, draws nothing but still advances.
        if (glyph != std::end(FONT))
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (glyph->rows[row] & (4 >> col))
                        rect(x + col * unit, y - (row + 1) * unit, x + (col + 1) * unit,
                             y - row * unit);
        x += 4 * unit;
    }
    return x;
}

// Negative times show as 0:00 and part seconds are dropped: 125999 ms gives 125 s, so 2:05.
// Minutes run on past 59.
std::string clock_text(int32_t ms) {
    int seconds = std::max(ms, 0) / 1000;
    char line[16];
    std::snprintf(line, sizeof line, "%d:%02d", seconds / 60, seconds % 60);
    return line;
}

void draw_sign(bool paused, int x, int y_mid, int unit) {
    const int half = 3 * unit;
    if (paused) {
        rect(x, y_mid - half, x + 2 * unit, y_mid + half);
        rect(x + 4 * unit, y_mid - half, x + 6 * unit, y_mid + half);
    } else {
        // Triangles cannot go into the caller's open quad batch, so it is closed here and a new
        // one opened for what follows.
        glEnd();
        glBegin(GL_TRIANGLES);
        glVertex2d(x, y_mid - half);
        glVertex2d(x + 6 * unit, y_mid);
        glVertex2d(x, y_mid + half);
        glEnd();
        glBegin(GL_QUADS);
    }
}

void draw_parts(const TransportView& view, const std::vector<int32_t>& cuts, const BarLayout& bar) {
    const int unit = bar.unit;
    // At least 1, so an empty timeline does not divide by zero in x_at.
    const float length = static_cast<float>(std::max(view.length_ms, 1));
    const float span = static_cast<float>(bar.track_x1 - bar.track_x0);
    auto x_at = [&](int32_t ms) { return bar.track_x0 + span * std::clamp(ms / length, 0.f, 1.f); };
    glBegin(GL_QUADS);
    glColor4ub(0, 0, 0, 153);
    rect(bar.x0, bar.y0, bar.x1, bar.y1);
    glColor4ub(255, 255, 255, 77);
    rect(bar.track_x0, bar.track_y0, bar.track_x1, bar.track_y1);
    glColor4ub(255, 153, 38, 255);
    rect(bar.track_x0, bar.track_y0, x_at(view.position_ms), bar.track_y1);
    glColor4ub(255, 255, 255, 204);
    for (int32_t cut : cuts)
        rect(x_at(cut), bar.track_y0 - unit, x_at(cut) + std::max(1, unit / 2), bar.track_y1 + unit);
    const int y_mid = (bar.y0 + bar.y1) / 2;
    glColor4ub(255, 255, 255, 255);
    draw_sign(view.paused, bar.x0 + 2 * unit, y_mid, unit);
    const int top = y_mid + 5 * unit / 2;
    int x = text(clock_text(view.position_ms) + "/" + clock_text(view.length_ms),
                 bar.track_x1 + 3 * unit, top, unit);
    text("scene " + std::to_string(view.scene), x + 2 * unit, top, unit);
    if (view.dimmed) {
        // On a ground of its own just above the bar: the bar has no room left.
        const int x0 = bar.track_x1 + 2 * unit, y0 = bar.y1, y1 = bar.y1 + 7 * unit;
        glColor4ub(0, 0, 0, 153);
        // Six characters at 4 units take 24 of the 26; 7 units of height leave one above and one
        // below the 5-unit glyphs.
        rect(x0, y0, x0 + 26 * unit, y1);
        glColor4ub(255, 255, 255, 255);
        text("dimmed", x0 + unit, y1 - unit, unit);
    }
    glEnd();
}

}  // namespace

void draw_transport_bar(const TransportView& view, const std::vector<int32_t>& cuts,
                        const BarLayout& bar, int out_w, int out_h) {
    // The attribute stack does not hold the matrices, so both are pushed separately below;
    // glPopAttrib comes last to bring back the caller's matrix mode as well.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, out_w, out_h);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, out_w, 0, out_h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    draw_parts(view, cuts, bar);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
