// One function per picture; pictures.cpp puts them in load order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pictures.h"

// Emblems and graphics.
Picture make_sun_emblem();     // pic01
Picture make_star_emblem();    // pic02
Picture make_striped_sun();    // pic06
Picture make_equaliser();      // pic10
Picture make_ringed_planet();  // pic12

// Small sprites.
Picture make_spark();   // pic03
Picture make_petal();   // pic07
Picture make_flare();   // flare
Picture make_bubble();  // pic22

// Lettering.
Picture make_title(const Fonts& fonts);     // pic04
Picture make_subtitle(const Fonts& fonts);  // pic05
Picture make_logo(const Fonts& fonts);      // pic09
Picture make_slogan(const Fonts& fonts);    // pic13
// Credits share one letter size per column, so the block looks set in one hand.
int credit_label_size(const Fonts& fonts, const std::vector<std::pair<std::string, int>>& labels);
int credit_name_size(const Fonts& fonts, const std::vector<std::string>& names);
// `screen_x` is where the demo centres the label; its words end at a common column.
Picture make_credit_label(const Fonts& fonts, const std::string& stem, const std::string& text,
                          int screen_x, int size);
Picture make_credit_name(const Fonts& fonts, const std::string& stem, const std::string& text,
                         int size);

// Full-screen pictures.
Picture make_landscape();                   // pic11
Picture make_backdrop();                    // pic23
Picture make_end_card(const Fonts& fonts);  // present
