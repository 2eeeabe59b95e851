/*
 * Opens a 640 x 480 offscreen screen for tests, reads it back at three bytes per pixel, writes
 * pixels as PNG files and counts the pixels in which two pictures differ.
 */
#include "offscreen_harness.h"

#include <png.h>

#include <cstdio>

#include "effects/capture.h"
#include "runtime/runtime.h"

void open_test_screen(const OffscreenConfig& config) {
    offscreen_configure(config);
    rnd_reset();
    if (!set_graphics(640, 480, 32, 0)) std::fprintf(stderr, "%s\n", graphics_error().c_str());
    setup_capture(640, 480);
}

Screenshot read_screen() {
    return Screenshot{640, 480, offscreen_read_screen()};
}

bool write_png_pixels(const std::string& path, int width, int height, bool alpha,
                      const std::vector<uint8_t>& pixels) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so one exit frees its structs and closes the
    // file for the calls below; a partly written file stays on disk.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows lie back to back: with 2 RGBA pixels a row is 8 bytes, so row 1 starts at byte 8.
    size_t row = static_cast<size_t>(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y) png_write_row(png, &pixels[y * row]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

bool write_png(const std::string& path, const Screenshot& shot) {
    return write_png_pixels(path, shot.width, shot.height, false, shot.rgb);
}

int differing_pixels(const Screenshot& a, const Screenshot& b) {
    if (a.rgb.size() != b.rgb.size()) return static_cast<int>(a.rgb.size() + b.rgb.size());
    int n = 0;
    // A pixel counts once however many of its three channels differ.
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3)
        n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return n;
}
