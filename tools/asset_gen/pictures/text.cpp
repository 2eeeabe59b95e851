/*
 * Loads a font through FreeType and turns strings into ink extents or mask coverage. Measuring and
 * drawing both go through for_each_glyph, so they place every glyph identically; fitting and
 * centring depend on that agreement. FreeType keeps the chosen size and the current glyph inside
 * the face, so one Font must not be used from two threads at once.
 */
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

// Kept out of the header so that users of Font need no FreeType includes; the destructor is
// defined below, where this type is complete.
struct FontFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

Font::Font(const std::string& path) : face_(std::make_unique<FontFace>()) {
    if (FT_Init_FreeType(&face_->library) != 0) throw std::runtime_error("FreeType did not start");
    if (FT_New_Face(face_->library, path.c_str(), 0, &face_->face) != 0) {
        // A constructor that throws never runs ~Font, so the library has to be released here.
        FT_Done_FreeType(face_->library);
        throw std::runtime_error("cannot open font " + path);
    }
}

Font::~Font() {
    // The face goes first, because closing the library also discards the faces it still owns.
    FT_Done_Face(face_->face);
    FT_Done_FreeType(face_->library);
}

namespace {

// Walks the glyphs of an ASCII string, calling fn(bitmap, left, top) with the glyph
// already rendered at the pen position (pixels, baseline at 0).
template <class Fn>
void for_each_glyph(FT_Face face, const std::string& text, int pixel_size, float tracking, Fn fn) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size));
    float pen = 0;
    FT_UInt previous = 0;
    for (unsigned char ch : text) {
        FT_UInt index = FT_Get_Char_Index(face, ch);
        // Kerning needs two real glyphs; index 0 is the font's missing-glyph shape.
        if (previous != 0 && index != 0 && FT_HAS_KERNING(face)) {
            FT_Vector k;
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k);
            // FreeType gives distances in 64ths of a pixel: -96 moves the pen back 1.5 pixels.
            pen += k.x / 64.f;
        }
        // A glyph that fails to load is left out and adds no advance.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = face->glyph;
        // Whole-pixel pen positions keep stems sharp; the rounding is the same every run.
        int origin = static_cast<int>(std::lround(pen));
        // FreeType measures bitmap_top upward from the baseline, so it is negated for rows that
        // grow downward. The bitmap is valid only until the next glyph loads, so fn must use it at
        // once.
        fn(g->bitmap, origin + g->bitmap_left, -g->bitmap_top);
        pen += g->advance.x / 64.f + tracking;
        previous = index;
    }
}

}  // namespace

Font::Extent Font::measure(const std::string& text, int pixel_size, float tracking) const {
    // Inverted limits, so the first inked glyph replaces all four.
    Extent e{INT_MAX, INT_MIN, INT_MAX, INT_MIN};
    for_each_glyph(face_->face, text, pixel_size, tracking,
                   [&](const FT_Bitmap& bm, int left, int top) {
                       // A space has no bitmap: it moves the pen but does not widen the ink.
                       if (bm.width == 0 || bm.rows == 0) return;
                       e.left = std::min(e.left, left);
                       e.right = std::max(e.right, left + static_cast<int>(bm.width));
                       e.top = std::min(e.top, top);
                       e.bottom = std::max(e.bottom, top + static_cast<int>(bm.rows));
                   });
    if (e.left == INT_MAX) return {};
    return e;
}

void Font::draw(Mask& dst, const std::string& text, int pixel_size, int x, int baseline,
                float tracking) const {
    for_each_glyph(face_->face, text, pixel_size, tracking,
                   [&](const FT_Bitmap& bm, int left, int top) {
                       for (unsigned r = 0; r < bm.rows; ++r)
                           for (unsigned c = 0; c < bm.width; ++c) {
                               int tx = x + left + static_cast<int>(c);
                               int ty = baseline + top + static_cast<int>(r);
                               if (tx < 0 || ty < 0 || tx >= dst.w || ty >= dst.h) continue;
                               // Rows are pitch bytes apart, which can be more than the bitmap's
                               // width.
                               float v = bm.buffer[r * bm.pitch + c] / 255.f;
                               dst.at(tx, ty) = std::max(dst.at(tx, ty), v);
                           }
                   });
}

int Font::fit(const std::string& text, int max_width, int max_height, int max_size,
              float tracking) const {
    // Tries sizes downward one pixel at a time. Size 6 is the floor and is returned unmeasured, so
    // the text may still be larger than the box.
    for (int size = max_size; size > 6; --size) {
        Extent e = measure(text, size, tracking);
        if (e.width() <= max_width && e.height() <= max_height) return size;
    }
    return 6;
}

Font::Extent draw_centred(const Font& font, Mask& dst, const std::string& text, int pixel_size,
                          float cx, float cy, float tracking) {
    Font::Extent e = font.measure(text, pixel_size, tracking);
    // Subtracts the ink's own middle: ink from 1 to 41 centred on 100 puts the pen at 79 and the
    // ink at 80 to 120. The extent returned stays relative to the pen.
    int x = static_cast<int>(std::lround(cx - (e.left + e.right) / 2.f));
    int baseline = static_cast<int>(std::lround(cy - (e.top + e.bottom) / 2.f));
    font.draw(dst, text, pixel_size, x, baseline, tracking);
    return e;
}
