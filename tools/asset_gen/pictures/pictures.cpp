// Every picture is checked against its row of the list as it is made, so a maker
// that paints the wrong size fails the build rather than a scene.
#include "pictures.h"

#include <stdexcept>

#include "picture_makers.h"

Fonts::Fonts(const std::string& folder)
    : bold(folder + "/DejaVuSans-Bold.ttf"), condensed(folder + "/DejaVuSansCondensed-Bold.ttf") {}

namespace {

struct Row {
    const char* stem;
    PictureKind kind;
    int min_w, min_h, max_w, max_h;
};

Picture finish(const Row& row, const Drawn& drawn) {
    const Canvas& canvas = drawn.canvas;
    if (canvas.width() < row.min_w || canvas.width() > row.max_w || canvas.height() < row.min_h ||
        canvas.height() > row.max_h)
        throw std::logic_error(std::string(row.stem) + ": painted " +
                               std::to_string(canvas.width()) + " x " +
                               std::to_string(canvas.height()) + ", outside its listed size");
    Picture p{row.stem, row.kind, canvas.width(), canvas.height(), {}};
    if (has_alpha(row.kind))
        p.pixels = canvas.to_rgba();
    else if (row.kind == PictureKind::opaque)
        p.pixels = canvas.to_rgb_opaque();
    else
        p.pixels = canvas.to_rgb_keyed(drawn.keyed_cutoff);
    return p;
}

}  // namespace

std::vector<Picture> make_pictures(const Fonts& fonts) {
    const MakerInputs in{fonts, credit_label_size(fonts), credit_name_size(fonts)};
    std::vector<Picture> out;
#define AFTERGLOW_MAKE(stem, flags, kind, min_w, min_h, max_w, max_h, shows) \
    out.push_back(finish({#stem, PictureKind::kind, min_w, min_h, max_w, max_h}, make_##stem(in)));
    AFTERGLOW_PICTURES(AFTERGLOW_MAKE)
#undef AFTERGLOW_MAKE
    return out;
}
