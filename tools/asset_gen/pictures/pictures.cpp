/*
 * Builds the whole picture list by calling one maker per picture, and turns a painted canvas into
 * stored bytes. The makers draw on their own canvas and pass it to the finishing step here, which
 * picks the pixel layout from the kind. The two shared credit letter sizes are worked out first
 * because the credit makers take them as arguments. The order of the appends is the load order, so
 * moving one changes what the demo loads at that position.
 */
#include "pictures.h"

#include <stdexcept>
#include <utility>

#include "picture_makers.h"

Fonts::Fonts(const std::string& folder)
    : bold(folder + "/DejaVuSans-Bold.ttf"), condensed(folder + "/DejaVuSansCondensed-Bold.ttf") {}

Picture finish(const std::string& stem, PictureKind kind, const Canvas& canvas, int keyed_cutoff) {
    Picture p{stem, kind, canvas.width(), canvas.height(), {}};
    switch (kind) {
        case PictureKind::Keyed:
            p.pixels = canvas.to_rgb_keyed(keyed_cutoff);
            break;
        case PictureKind::Alpha:
            p.pixels = canvas.to_rgba();
            break;
        case PictureKind::Opaque:
            // A wrong size stops the tool with the stem in the message, before any pixels are
            // converted.
            if (canvas.width() != 640 || canvas.height() != 480)
                throw std::logic_error(stem + ": full pictures are 640 x 480");
            p.pixels = canvas.to_rgb_opaque();
            break;
    }
    return p;
}

std::vector<Picture> make_pictures(const Fonts& fonts) {
    // Screen columns at which the credits scene centres each label.
    const std::vector<std::pair<std::string, int>> labels = {
        {"code", 250}, {"additional code", 190}, {"graphics", 270}, {"music", 250}};
    // Invented handles of the crew.
    const std::vector<std::string> names = {"emberfox", "quietbyte", "saltglass", "tealmoth"};
    const int label_size = credit_label_size(fonts, labels);
    const int name_size = credit_name_size(fonts, names);

    std::vector<Picture> out;
    out.push_back(make_sun_emblem());
    out.push_back(make_star_emblem());
    out.push_back(make_spark());
    out.push_back(make_title(fonts));
    out.push_back(make_subtitle(fonts));
    out.push_back(make_striped_sun());
    out.push_back(make_petal());
    out.push_back(make_flare());
    out.push_back(make_logo(fonts));
    out.push_back(make_equaliser());
    out.push_back(make_landscape());
    out.push_back(make_ringed_planet());
    out.push_back(make_slogan(fonts));
    // Handles are matched to stems by index, so the list needs at least these four entries.
    out.push_back(make_credit_name(fonts, "pic14", names[0], name_size));
    out.push_back(make_credit_name(fonts, "pic15", names[1], name_size));
    out.push_back(make_credit_name(fonts, "pic16", names[2], name_size));
    out.push_back(make_credit_name(fonts, "pic17", names[3], name_size));
    // Runs parallel to `labels`: entry i names the file for label i, so adding or reordering a
    // label means changing both lists.
    const char* label_stems[] = {"code", "addcode", "gfx", "music"};
    for (size_t i = 0; i < labels.size(); ++i)
        out.push_back(make_credit_label(fonts, label_stems[i], labels[i].first, labels[i].second,
                                        label_size));
    out.push_back(make_bubble());
    out.push_back(make_backdrop());
    out.push_back(make_end_card(fonts));
    return out;
}
