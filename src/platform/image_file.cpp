/*
 * Reads a PNG file through libpng and brings its pixels to 8-bit RGBA. libpng reports errors by a
 * long jump: on_png_error stores the message in the string given at creation and jumps to the
 * setjmp in decode_png, which frees the read structs and returns false. `out` is assigned only
 * after the file has been read to its end.
 */
#include "image_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// libpng does not allow this handler to return, hence the jump.
void on_png_error(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

// Replaces libpng's default of printing warnings to stderr.
void on_png_warning(png_structp, png_const_charp) {}

constexpr int MAX_SIDE = 16384;

}  // namespace

bool decode_png(const std::string& path, ImageData& out, std::string& error) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    png_byte signature[8];
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    std::string png_message;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &png_message, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    // Declared ahead of setjmp so that the jump skips no destructors and the memory is released on
    // return.
    std::vector<png_bytep> rows;
    ImageData image;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "broken PNG: " + png_message;
        return false;
    }
    png_init_io(png, file.get());
    // The signature check has already consumed these 8 bytes.
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, MAX_SIDE, MAX_SIDE);
    png_read_info(png, info);

    int color_type = png_get_color_type(png, info);
    // Asked before the transformations below, which give every picture an alpha channel.
    image.has_alpha =
        (color_type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Palette and low-bit grey become 8-bit channels, and tRNS becomes alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Pictures still without alpha get 255, opaque.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    // The row pointers below assume exactly 4 bytes per pixel; longer rows would be written past
    // their space.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(image.width) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "unsupported PNG pixel format";
        return false;
    }
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    rows.resize(image.height);
    for (int y = 0; y < image.height; ++y)
        rows[y] = &image.rgba[static_cast<size_t>(y) * image.width * 4];
    png_read_image(png, rows.data());
    // Reads on to the closing chunk, so a file cut off after its pixels still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out = std::move(image);
    return true;
}
