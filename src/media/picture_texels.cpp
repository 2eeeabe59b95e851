/*
 * Turns PNG bytes into packed RGBA texels in one call: decode, check the padded size, key out
 * black, then pad. Keying has to precede padding so that the repeated edge texels carry the keyed
 * alpha too. `out` is touched only after both size checks and the decoding have passed, so a
 * refused picture leaves it as it was.
 */
#include "media/picture_texels.h"

#include <algorithm>

#include "media/image_file.h"

namespace {

// Smallest power of two not below n: 640 gives 1024, 512 stays 512.
int next_power_of_two(int n) {
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

void key_out_black(ImageData& data) {
    for (size_t i = 0; i < data.rgba.size(); i += 4) {
        if (data.rgba[i] == 0 && data.rgba[i + 1] == 0 && data.rgba[i + 2] == 0)
            data.rgba[i + 3] = 0;
    }
}

std::vector<uint8_t> pad_with_edges(const ImageData& data, int tex_w, int tex_h) {
    const size_t row = static_cast<size_t>(data.width) * 4,
                 tex_row = static_cast<size_t>(tex_w) * 4;
    std::vector<uint8_t> out(tex_row * tex_h);
    for (int y = 0; y < tex_h; ++y) {
        // Rows below the picture reread its last one: with height 600 and tex_h 1024, rows 600 to
        // 1023 copy row 599.
        const uint8_t* src = &data.rgba[static_cast<size_t>(std::min(y, data.height - 1)) * row];
        uint8_t* dest = &out[static_cast<size_t>(y) * tex_row];
        std::copy(src, src + row, dest);
        // The same to the right, one 4-byte pixel at a time.
        for (size_t x = row; x < tex_row; x += 4) std::copy(src + row - 4, src + row, dest + x);
    }
    return out;
}

}  // namespace

bool picture_texels(const std::vector<uint8_t>& bytes, int max_side, bool key_black,
                    PictureTexels& out, std::string& error) {
    ImageData data;
    if (!decode_png(bytes, std::min(max_side, MAX_PICTURE_SIDE), data, error)) return false;
    const int tex_width = next_power_of_two(data.width),
              tex_height = next_power_of_two(data.height);
    // With a limit of 5000, a side of 4500 is within it but pads to 8192.
    if (std::max(tex_width, tex_height) > max_side) {  // only where the limit is no power of two
        error = "picture too large (" + std::to_string(data.width) + " x " +
                std::to_string(data.height) + "; the limit is " + std::to_string(max_side) +
                " on a side)";
        return false;
    }
    if (key_black && !data.has_alpha) key_out_black(data);
    out.width = data.width;
    out.height = data.height;
    out.tex_width = tex_width;
    out.tex_height = tex_height;
    out.rgba = pad_with_edges(data, out.tex_width, out.tex_height);
    return true;
}
