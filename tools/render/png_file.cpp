/*
 * Streams an RGB buffer through libpng into a file, one row at a time, repeating rows for the
 * vertical scale. Two small owners, for the libpng structs and for the FILE, release what was made
 * on the early returns. An error inside libpng jumps back to the setjmp point, where it becomes a
 * false return with `error` set.
 */
#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // libpng accepts null here, so a half-built writer can be destroyed too.
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool write_rgb_png(const std::string& path, const uint8_t* rgb, int width, int height, int scale,
                   std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    PngWriter writer;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (writer.png) writer.info = png_create_info_struct(writer.png);
    // One test covers both allocations: info stays null when png could not be made.
    if (!writer.info) {
        error = "cannot write " + path + ": out of memory";
        return false;
    }
    // One widened row, written `scale` times: the picture is never held scaled
    // whole. Made before setjmp, so that a libpng error's longjmp skips no destructor.
    std::vector<uint8_t> wide(static_cast<size_t>(width) * scale * 3);
    if (setjmp(png_jmpbuf(writer.png))) {
        error = "cannot write " + path;
        return false;
    }
    png_init_io(writer.png, file.get());
    // Stills are written as fast as they are drawn; size matters less.
    png_set_compression_level(writer.png, 1);
    png_set_IHDR(writer.png, writer.info, width * scale, height * scale, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer.png, writer.info);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgb + static_cast<size_t>(y) * width * 3;
        if (scale > 1) {
            uint8_t* out = wide.data();
            // At scale 2 the pixels A B become A A B B, and that row is then written twice.
            for (int x = 0; x < width; ++x)
                for (int copy = 0; copy < scale; ++copy, out += 3)
                    std::memcpy(out, row + static_cast<size_t>(x) * 3, 3);
            row = wide.data();
        }
        for (int copy = 0; copy < scale; ++copy) png_write_row(writer.png, row);
    }
    png_write_end(writer.png, writer.info);
    // Closed by hand because fclose flushes the last buffered bytes and may fail, on a full disk
    // for example; FileCloser would ignore that. release() comes first so the file is not closed
    // twice.
    std::FILE* raw = file.release();
    if (std::fclose(raw) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
