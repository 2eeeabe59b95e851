/*
 * Checks the pixel buffer, opens the target and streams the rows through libpng. Failures inside
 * libpng come back by a long jump to the setjmp in write_png, with their text left in a local
 * string. The file closes itself on every return, while the libpng structures are destroyed by
 * hand on each path that has created them.
 */
#include "png_writer.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// libpng requires that an error handler does not return, so it stores the message first and then
// jumps.
void on_error(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

}  // namespace

bool write_png(const std::string& path, int width, int height, int channels,
               const std::vector<uint8_t>& pixels, std::string& error) {
    // The row pointers taken later rely on this exact size: a 2 x 2 RGB picture needs 12 bytes.
    if ((channels != 3 && channels != 4) ||
        pixels.size() != static_cast<size_t>(width) * height * channels) {
        error = "bad picture buffer for " + path;
        return false;
    }
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::string message;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Serves both failures, as libpng accepts a null write structure here.
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    // Returns zero at first and non-zero after on_error jumps. The file, message and both pointers
    // are set before this point, so they are still valid after a jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = path + ": " + message;
        return false;
    }
    png_init_io(png, file.get());
    // Fixed compression settings and no time or text chunks: the same pixels always give
    // the same file.
    png_set_compression_level(png, 6);
    png_set_compression_mem_level(png, 8);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_set_compression_window_bits(png, 15);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, width, height, 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, &pixels[static_cast<size_t>(y) * width * channels]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only now, so a full disk can show up here; FileCloser
    // discards the result of fclose.
    if (std::fflush(file.get()) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
