// Pictures as textures: decoded PNG, black keyed out where asked, padded to
// power-of-two sides by repeating the edge texels so filtering never sees junk.
#include <deque>
#include <string>

#include "draw_state.h"
#include "gl.h"
#include "gl_shadow.h"
#include "image_file.h"
#include "load_error.h"
#include "platform.h"

namespace {

std::deque<Image> images;  // stable addresses; released with the process
// Doubles from 1 until n fits: 320 gives 512, while 256 is kept.
int next_power_of_two(int n) {
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Only exact black is keyed: a pixel of (1, 0, 0) stays opaque. The colour bytes are left alone.
void key_out_black(ImageData& data) {
    for (size_t i = 0; i < data.rgba.size(); i += 4) {
        if (data.rgba[i] == 0 && data.rgba[i + 1] == 0 && data.rgba[i + 2] == 0)
            data.rgba[i + 3] = 0;
    }
}

// Each texel outside the picture takes the nearest picture pixel. For a 3 x 3 picture in a 4 x 4
// texture, texel (3, 1) copies pixel (2, 1) and the corner (3, 3) copies (2, 2).
std::vector<uint8_t> pad_with_edges(const ImageData& data, int tex_w, int tex_h) {
    std::vector<uint8_t> out(static_cast<size_t>(tex_w) * tex_h * 4);
    for (int y = 0; y < tex_h; ++y) {
        int sy = y < data.height ? y : data.height - 1;
        for (int x = 0; x < tex_w; ++x) {
            int sx = x < data.width ? x : data.width - 1;
            const uint8_t* src = &data.rgba[(static_cast<size_t>(sy) * data.width + sx) * 4];
            std::copy(src, src + 4, &out[(static_cast<size_t>(y) * tex_w + x) * 4]);
        }
    }
    return out;
}

}  // namespace

// Needs a current GL context. Decoding and the size check come before glGenTextures, so a picture
// refused there returns null with the load error set and leaves no texture behind.
const Image* load_image(const std::string& path, int flags) {
    ImageData data;
    std::string reason;
    if (!decode_png(path, data, reason)) {
        set_load_error(path + ": " + reason);
        return nullptr;
    }
    GLint max_side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_side);
    Image image;
    image.width = data.width;
    image.height = data.height;
    image.tex_width = next_power_of_two(data.width);
    image.tex_height = next_power_of_two(data.height);
    // The padded sides are compared, as they are what glTexImage2D is given.
    if (image.tex_width > max_side || image.tex_height > max_side) {
        set_load_error(path + ": picture too large (" + std::to_string(data.width) + " x " +
                       std::to_string(data.height) + ")");
        return nullptr;
    }
    // A picture with transparency of its own keeps it, whatever the flag says.
    if ((flags & LOAD_BLACK_TRANSPARENT) && !data.has_alpha) key_out_black(data);
    std::vector<uint8_t> texels = pad_with_edges(data, image.tex_width, image.tex_height);

    glGenTextures(1, &image.texture);
    // The parameter calls and the upload below act on the bound texture, so binding has to come
    // first.
    shadow_bind_texture(image.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    (flags & LOAD_LINEAR_MAGNIFY) ? GL_LINEAR : GL_NEAREST);
    // GL's default minifying filter expects mipmaps; only level 0 is uploaded, so the texture
    // would be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.tex_width, image.tex_height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texels.data());
    // The handle is half the picture's own size, not the padded one, in whole pixels: a width of
    // 33 gives 16.
    if (mid_handle_on()) {
        image.handle_x = static_cast<float>(image.width / 2);
        image.handle_y = static_cast<float>(image.height / 2);
    }
    images.push_back(image);
    return &images.back();
}
