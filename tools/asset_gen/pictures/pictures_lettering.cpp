// Lettering on black. These pictures are alpha-tested, so every letter is solid and bright,
// with a dark outline that keeps it readable over busy scenes.
#include <cmath>
#include <string>
#include <utility>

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

Drawn lettering(const Canvas& canvas) {
    return {canvas, kLetterCutoff};
}

// Writes one line centred on (cx, cy) and paints it in the given style.
void letter_line(Canvas& canvas, const Font& font, const std::string& text, int size, float cx,
                 float cy, const LetterStyle& style, float tracking = 0) {
    Mask m(canvas.width(), canvas.height());
    Font::Extent e = draw_centred(font, m, text, size, cx, cy, tracking);
    paint_lettering(canvas, m, cy - e.height() / 2.f, cy + e.height() / 2.f, style);
}

}  // namespace

Drawn make_pic04(const MakerInputs& in) {
    const Fonts& fonts = in.fonts;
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
    return lettering(canvas);
}

Drawn make_pic05(const MakerInputs& in) {
    const Fonts& fonts = in.fonts;
    const int w = 480, h = 70;
    Canvas canvas(w, h);
    const std::string text = "after the sun goes down";
    int size = fonts.bold.fit(text, 440, 44, 36, 0.5f);
    letter_line(canvas, fonts.bold, text, size, w / 2.f, h / 2.f, cool_style(), 0.5f);
    return lettering(canvas);
}

Drawn make_pic09(const MakerInputs& in) {
    const Fonts& fonts = in.fonts;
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
    return lettering(canvas);
}

Drawn make_pic13(const MakerInputs& in) {
    const Fonts& fonts = in.fonts;
    const int w = 460, h = 170;
    Canvas canvas(w, h);
    int size1 = fonts.bold.fit("no sleep", 400, 70, 72, 1);
    letter_line(canvas, fonts.bold, "no sleep", size1, w / 2.f, 52, warm_style(), 1);
    int size2 = fonts.bold.fit("till sunrise", 400, 56, 52, 1);
    letter_line(canvas, fonts.bold, "till sunrise", size2, w / 2.f, 122, cool_style(), 1);
    return lettering(canvas);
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

// Screen columns at which the credits scene centres each label, and the invented
// handles of the crew, in the order of their pictures.
constexpr std::pair<const char*, int> kCreditLabels[] = {
    {"code", 250}, {"additional code", 190}, {"graphics", 270}, {"music", 250}};
constexpr const char* kCrewNames[] = {"emberfox", "quietbyte", "saltglass", "tealmoth"};

// `screen_x` is where the demo centres the label; its words end at a common column.
Drawn credit_label(const MakerInputs& in, int row) {
    const auto [text, screen_x] = kCreditLabels[row];
    const int size = in.label_size;
    const Fonts& fonts = in.fonts;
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
    return lettering(canvas);
}

Drawn credit_name(const MakerInputs& in, int row) {
    const std::string text = kCrewNames[row];
    const int size = in.name_size;
    const Fonts& fonts = in.fonts;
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
    return lettering(canvas);
}

}  // namespace

int credit_label_size(const Fonts& fonts) {
    int size = 28;
    for (const auto& [text, screen_x] : kCreditLabels) {
        int room = kLabelRightEdge - (screen_x - kLabelWidth / 2) - kGlowMargin;
        size = std::min(size, fonts.condensed.fit(text, room, 34, 28));
    }
    return size;
}

int credit_name_size(const Fonts& fonts) {
    int size = 30;
    int room = kNameCentreX + kNameWidth / 2 - kNameLeftEdge - kGlowMargin;
    for (const char* text : kCrewNames) size = std::min(size, fonts.bold.fit(text, room, 34, 30));
    return size;
}

Drawn make_pic14(const MakerInputs& in) { return credit_name(in, 0); }
Drawn make_pic15(const MakerInputs& in) { return credit_name(in, 1); }
Drawn make_pic16(const MakerInputs& in) { return credit_name(in, 2); }
Drawn make_pic17(const MakerInputs& in) { return credit_name(in, 3); }
Drawn make_code(const MakerInputs& in) { return credit_label(in, 0); }
Drawn make_addcode(const MakerInputs& in) { return credit_label(in, 1); }
Drawn make_gfx(const MakerInputs& in) { return credit_label(in, 2); }
Drawn make_music(const MakerInputs& in) { return credit_label(in, 3); }
