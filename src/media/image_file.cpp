/*
 * Decodes a PNG held in memory into 8-bit RGBA rows. The signature and the size in the header are
 * checked first, then libpng pulls its bytes through a callback and converts each pixel format to
 * the same four channels. Errors inside libpng jump back into decode_png, which turns them into a
 * message and a false return.
 */
#include "media/image_file.h"

#include <png.h>

#include <cstring>

#include "media/file_bytes.h"

namespace {

struct Reader {
    const std::vector<uint8_t>& bytes;
    size_t position = 0;
};

void read_from_memory(png_structp png, png_bytep dest, size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // The position never passes the size, so the subtraction cannot wrap. png_error does not
    // return, so the copy is not reached.
    if (length > reader->bytes.size() - reader->position) png_error(png, "file ends early");
    std::memcpy(dest, reader->bytes.data() + reader->position, length);
    reader->position += length;
}

void on_png_error(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    // libpng requires that its error handler never return; this lands at the setjmp in decode_png.
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Ancillary chunks (text, profiles) are never used: cap what they may take.
constexpr png_alloc_size_t MAX_CHUNK_BYTES = 1 << 20;

uint32_t big_endian(const uint8_t* p) {
    // The bytes 0, 0, 4, 0 give 1024.
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The header chunk comes first in every PNG file: its size is checked before
// libpng sets anything up.
bool size_fits(const std::vector<uint8_t>& bytes, int max_side, std::string& error) {
    // 8 signature bytes and a 4-byte length put the chunk name at 12, the width at 16 and the
    // height at 20. Anything else passes here and is left for libpng to reject.
    if (bytes.size() < 24 || std::memcmp(&bytes[12], "IHDR", 4) != 0) return true;
    const uint32_t width = big_endian(&bytes[16]), height = big_endian(&bytes[20]);
    const auto limit = static_cast<uint32_t>(max_side);
    if (width <= limit && height <= limit) return true;
    error = "picture too large (" + std::to_string(width) + " x " + std::to_string(height) +
            "; the limit is " + std::to_string(max_side) + " on a side)";
    return false;
}

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Runs on every return, including the one after a jump; libpng accepts a null `png` here.
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

}  // namespace

bool decode_png(const std::vector<uint8_t>& bytes, int max_side, ImageData& out,
                std::string& error) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    if (!size_fits(bytes, max_side, error)) return false;
    std::string png_message;
    PngReader r;
    r.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &png_message, on_png_error, on_png_warning);
    r.info = r.png ? png_create_info_struct(r.png) : nullptr;
    if (!r.info) {
        error = "out of memory";
        return false;
    }
    // Starts past the signature, which png_set_sig_bytes tells libpng has already been read.
    Reader reader{bytes, 8};
    std::vector<png_bytep> rows;
    ImageData image;
    // The objects above are declared before this point so that a jump back here skips no
    // destructor.
    if (setjmp(png_jmpbuf(r.png))) {
        error = "broken PNG: " + png_message;
        return false;
    }
    png_set_read_fn(r.png, &reader, read_from_memory);
    png_set_sig_bytes(r.png, 8);
    png_set_chunk_malloc_max(r.png, MAX_CHUNK_BYTES);
    const auto limit = static_cast<png_uint_32>(max_side);
    png_set_user_limits(r.png, limit, limit);  // size_fits has said why already
    // Chunk checksums already guard the data; zlib's own second checksum adds nothing.
    png_set_option(r.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(r.png, r.info);

    const png_uint_32 width = png_get_image_width(r.png, r.info);
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    int color_type = png_get_color_type(r.png, r.info);
    // Asked before the conversions below, which give every picture an alpha channel.
    image.has_alpha = (color_type & PNG_COLOR_MASK_ALPHA) != 0 ||
                      png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    // Palettes, low-depth greys and transparency chunks are expanded, 16-bit samples cut to 8,
    // grey spread to RGB, and opaque alpha added where there is none.
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);

    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    // libpng writes this many bytes through each row pointer, so any other size would not match
    // rows spaced width * 4 apart.
    if (png_get_rowbytes(r.png, r.info) != static_cast<size_t>(image.width) * 4) {
        error = "unsupported PNG pixel format";
        return false;
    }
    // The cast makes the product size_t; as int it would overflow from 23171 x 23171.
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    rows.resize(image.height);
    for (int y = 0; y < image.height; ++y)
        rows[y] = &image.rgba[static_cast<size_t>(y) * image.width * 4];
    png_read_image(r.png, rows.data());
    png_read_end(r.png, nullptr);
    // Reached only after the whole file has decoded, so a failure leaves the caller's image
    // untouched.
    out = std::move(image);
    return true;
}

bool decode_png(const std::string& path, ImageData& out, std::string& error) {
    std::vector<uint8_t> bytes;
    return read_file_bytes(path, bytes, error) && decode_png(bytes, MAX_PICTURE_SIDE, out, error);
}
