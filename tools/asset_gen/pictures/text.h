// Lettering: FreeType renders strings into coverage masks.
#pragma once

#include <memory>
#include <string>

#include "canvas.h"

struct FontFace;

class Font {
  public:
    // Throws std::runtime_error when the file cannot be opened as a font.
    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    struct Extent {
        int left = 0, right = 0;  // ink columns, relative to the pen start
        int top = 0, bottom = 0;  // ink rows, relative to the baseline (top negative)
        int width() const { return right - left; }
        int height() const { return bottom - top; }
    };

    Extent measure(const std::string& text, int pixel_size, float tracking = 0) const;
    // Draws with the pen starting at (x, baseline); coverage is combined by maximum.
    void draw(Mask& dst, const std::string& text, int pixel_size, int x, int baseline,
              float tracking = 0) const;
    // Largest size up to `max_size` at which the text's ink fits the box.
    int fit(const std::string& text, int max_width, int max_height, int max_size,
            float tracking = 0) const;

  private:
    std::unique_ptr<FontFace> face_;
};

// Draws text so that its ink is centred on (cx, cy); returns the ink extent used.
Font::Extent draw_centred(const Font& font, Mask& dst, const std::string& text, int pixel_size,
                          float cx, float cy, float tracking = 0);
