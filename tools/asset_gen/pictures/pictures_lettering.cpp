// Lettering on black. These pictures are alpha-tested, so every letter is solid and bright,
// with a dark outline that keeps it readable over busy scenes.
#include <cmath>

#include "picture_makers.h"
#include "shapes.h"
#include "style.h"

namespace {

// Glow tails fainter than this become pure black (transparent) rather than a dim haze.
constexpr int kLetterCutoff = 10;

constexpr Colour kOutlineWarm{0.20f, 0.06f, 0.03f};
constexpr Colour kOutlineCool{0.03f, 0.10f, 0.20f};

LetterStyle warm_style() {
    return {palette::cream, palette::orange, 3, kOutlineWarm, 6, palette::orange, 0.7f};
}

LetterStyle cool_style() {
    return {palette::sky, palette::teal, 2, kOutlineCool, 4, palette::teal, 0.6f};
}

Picture keyed(const std::string& stem, const Canvas& canvas) {
    return finish(stem, PictureKind::Keyed, canvas, kLetterCutoff);
}

// Writes one line centred on (cx, cy) and paints it in the given style.
void letter_line(Canvas& canvas, const Font& font, const std::string& text, int size, float cx,
                 float cy, const LetterStyle& style, float tracking = 0) {
    Mask m(canvas.width(), canvas.height());
    Font::Extent e = draw_centred(font, m, text, size, cx, cy, tracking);
    paint_lettering(canvas, m, cy - e.height() / 2.f, cy + e.height() / 2.f, style);
}

}  // namespace

Picture make_title(const Fonts& fonts) {
    const int w = 480, h = 150;
    Canvas canvas(w, h);
    int size = fonts.bold.fit("afterglow", 430, 100, 100, 1);
    letter_line(canvas, fonts.bold, "afterglow", size, w / 2.f, 66, warm_style(), 1);
    // A teal rule under the word, tapering at both ends.
    Mask rule = shape_mask(w, h, [&](float x, float y) {
        const float half = 170;
        float taper = 2.5f * (1 - std::pow(std::abs(x - w / 2.f) / half, 2.f));
        return sd_box({x, y}, {w / 2.f, 128}, {half, std::max(taper, 0.f)});
    });
    canvas.paint(rule, palette::teal);
    return keyed("pic04", canvas);
}

Picture make_subtitle(const Fonts& fonts) {
    const int w = 480, h = 70;
    Canvas canvas(w, h);
    const std::string text = "after the sun goes down";
    int size = fonts.bold.fit(text, 440, 44, 36, 0.5f);
    letter_line(canvas, fonts.bold, text, size, w / 2.f, h / 2.f, cool_style(), 0.5f);
    return keyed("pic05", canvas);
}

Picture make_logo(const Fonts& fonts) {
    const int w = 180, h = 56;
    Canvas canvas(w, h);
    const float icon_r = 21, icon_x = 29, mid = h / 2.f;
    canvas.paint(shape_mask(w, h,
                            [&](float x, float y) {
                                return sd_ring({x, y}, {icon_x, mid}, icon_r + 3, 1.5f);
                            }),
                 palette::teal);
    Mask sun = shape_mask(
        w, h, [&](float x, float y) { return sd_striped_sun(x, y, icon_x, mid, icon_r, 4); });
    canvas.paint_fn(
        sun, [&](float, float y) { return sunset_gradient((y - mid + icon_r) / (2 * icon_r)); });
    const std::string text = "afterglow";
    const float left = 60, right = w - 8;  // room for the glow at the edge
    int size = fonts.condensed.fit(text, static_cast<int>(right - left), 34, 34);
    Font::Extent e = fonts.condensed.measure(text, size);
    LetterStyle style{palette::cream, palette::amber,  1.5f, kOutlineWarm,
                      2.5f,           palette::orange, 0.5f};
    letter_line(canvas, fonts.condensed, text, size, left + e.width() / 2.f, mid, style);
    return keyed("pic09", canvas);
}

Picture make_slogan(const Fonts& fonts) {
    const int w = 460, h = 170;
    Canvas canvas(w, h);
    int size1 = fonts.bold.fit("no sleep", 400, 70, 72, 1);
    letter_line(canvas, fonts.bold, "no sleep", size1, w / 2.f, 52, warm_style(), 1);
    int size2 = fonts.bold.fit("till sunrise", 400, 56, 52, 1);
    letter_line(canvas, fonts.bold, "till sunrise", size2, w / 2.f, 122, cool_style(), 1);
    return keyed("pic13", canvas);
}

namespace {

// The credit rows: labels end at this screen column and names begin at the other, so the
// two columns line up however long each word is. The gap leaves room for the sway,
// which moves neighbouring pictures up to about 20 px against each other.
constexpr int kLabelRightEdge = 292;
constexpr int kNameLeftEdge = 326;
constexpr int kNameCentreX = 400;
constexpr int kCreditHeight = 50;
constexpr int kLabelWidth = 220, kNameWidth = 200;
constexpr int kGlowMargin = 8;  // room for outline and glow inside the picture

// Puts the span from ascender to descender (about 0.76 and 0.24 of the size) in the middle,
// so labels and names on one row share a baseline whatever their letters.
int credit_baseline(int size) {
    return kCreditHeight / 2 + static_cast<int>(0.26f * size);
}

}  // namespace

int credit_label_size(const Fonts& fonts, const std::vector<std::pair<std::string, int>>& labels) {
    int size = 28;
    for (const auto& [text, screen_x] : labels) {
        int room = kLabelRightEdge - (screen_x - kLabelWidth / 2) - kGlowMargin;
        size = std::min(size, fonts.condensed.fit(text, room, 34, 28));
    }
    return size;
}

int credit_name_size(const Fonts& fonts, const std::vector<std::string>& names) {
    int size = 30;
    int room = kNameCentreX + kNameWidth / 2 - kNameLeftEdge - kGlowMargin;
    for (const std::string& text : names) size = std::min(size, fonts.bold.fit(text, room, 34, 30));
    return size;
}

Picture make_credit_label(const Fonts& fonts, const std::string& stem, const std::string& text,
                          int screen_x, int size) {
    Canvas canvas(kLabelWidth, kCreditHeight);
    Mask m(kLabelWidth, kCreditHeight);
    Font::Extent e = fonts.condensed.measure(text, size);
    int right = kLabelRightEdge - (screen_x - kLabelWidth / 2);
    int baseline = credit_baseline(size);
    fonts.condensed.draw(m, text, size, right - e.right, baseline);
    LetterStyle style = cool_style();
    style.outline = 1.5f;
    style.glow_sigma = 2.5f;
    paint_lettering(canvas, m, baseline - 0.72f * size, baseline, style);
    return keyed(stem, canvas);
}

Picture make_credit_name(const Fonts& fonts, const std::string& stem, const std::string& text,
                         int size) {
    Canvas canvas(kNameWidth, kCreditHeight);
    Mask m(kNameWidth, kCreditHeight);
    Font::Extent e = fonts.bold.measure(text, size);
    int left = kNameLeftEdge - (kNameCentreX - kNameWidth / 2);
    int baseline = credit_baseline(size);
    fonts.bold.draw(m, text, size, left - e.left, baseline);
    LetterStyle style = warm_style();
    style.outline = 2;
    style.glow_sigma = 3;
    paint_lettering(canvas, m, baseline - 0.75f * size, baseline + 0.2f * size, style);
    return keyed(stem, canvas);
}
