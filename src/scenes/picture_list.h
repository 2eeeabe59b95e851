// The demo's 24 pictures in load order, each listed here once: the loader, the
// scenes' handles, the generator, the build and the tests expand this list.
// A row: X(stem, load flags, kind, smallest w, h, largest w, h, what it shows).
// The stem names the picture everywhere, data/<stem>.png included. The size
// bounds are where the scenes draw it: credit labels end left of the names at
// x 400, the logo sits at (100, 40), full pictures fill the screen. The build
// reads the stems with a pattern: keep one row a line, starting "X(".
#pragma once

#include "runtime/load_flags.h"
#include "scenes/screen_size.h"

// How a picture is stored and what its pixels must look like.
enum class PictureKind {
    keyed,      // RGB on pure black, black turned transparent when loaded
    lettering,  // keyed, and the letters themselves bright: they are alpha-tested
    crisp,      // RGBA whose alpha is essentially on or off (alpha-tested while turning)
    soft,       // RGBA with a soft alpha ramp
    opaque,     // RGB filling the screen, drawn as is
};

constexpr bool has_alpha(PictureKind kind) {
    return kind == PictureKind::crisp || kind == PictureKind::soft;
}

// clang-format off
#define AFTERGLOW_PICTURES(X) \
X(pic01,   LOAD_LINEAR_MAGNIFY,    crisp,     200, 200, 320, 320, "a sun emblem") \
X(pic02,   LOAD_LINEAR_MAGNIFY,    crisp,     200, 200, 320, 320, "a star emblem") \
X(pic03,   LOAD_BLACK_TRANSPARENT, keyed,      32,  32,  96,  96, "a spark") \
X(pic04,   LOAD_BLACK_TRANSPARENT, lettering, 300,  60, 560, 200, "the title") \
X(pic05,   LOAD_BLACK_TRANSPARENT, lettering, 300,  30, 560, 120, "the subtitle") \
X(pic06,   LOAD_BLACK_TRANSPARENT, keyed,     160, 160, 400, 400, "a striped sun") \
X(pic07,   LOAD_LINEAR_MAGNIFY,    soft,       64,  64, 256, 256, "a petal") \
X(flare,   LOAD_BLACK_TRANSPARENT, keyed,      64,  64, 160, 160, "a lens flare") \
X(pic09,   LOAD_BLACK_TRANSPARENT, lettering, 100,  30, 180,  60, "the logo: a striped sun and the name") \
X(pic10,   LOAD_BLACK_TRANSPARENT, keyed,     160, 160, 480, 400, "an equaliser") \
X(pic11,   LOAD_FULL_PICTURE,      opaque,    SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH, SCREEN_HEIGHT, "a landscape") \
X(pic12,   LOAD_BLACK_TRANSPARENT, keyed,     160, 120, 560, 400, "a ringed planet") \
X(pic13,   LOAD_BLACK_TRANSPARENT, lettering, 200,  60, 560, 400, "the slogan") \
X(pic14,   LOAD_BLACK_TRANSPARENT, lettering, 100,  40, 200,  50, "the first crew name") \
X(pic15,   LOAD_BLACK_TRANSPARENT, lettering, 100,  40, 200,  50, "the second crew name") \
X(pic16,   LOAD_BLACK_TRANSPARENT, lettering, 100,  40, 200,  50, "the third crew name") \
X(pic17,   LOAD_BLACK_TRANSPARENT, lettering, 100,  40, 200,  50, "the fourth crew name") \
X(code,    LOAD_BLACK_TRANSPARENT, lettering,  60,  40, 220,  50, "the credit label \"code\"") \
X(addcode, LOAD_BLACK_TRANSPARENT, lettering,  60,  40, 220,  50, "the credit label \"additional code\"") \
X(gfx,     LOAD_BLACK_TRANSPARENT, lettering,  60,  40, 220,  50, "the credit label \"graphics\"") \
X(music,   LOAD_BLACK_TRANSPARENT, lettering,  60,  40, 220,  50, "the credit label \"music\"") \
X(pic22,   LOAD_BLACK_TRANSPARENT, keyed,      32,  32,  96,  96, "a bubble") \
X(pic23,   LOAD_FULL_PICTURE,      opaque,    SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH, SCREEN_HEIGHT, "a backdrop") \
X(present, LOAD_FULL_PICTURE,      opaque,    SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH, SCREEN_HEIGHT, "the end card")
// clang-format on
