// Pictures as textures, made from the texels picture_texels prepares, here or
// ahead on the prefetch thread. A picture's texels reach GL when it is first
// drawn: start-up then waits only for the pictures of the first frame, and a
// picture that appears later costs its frame a copy of its texels.
#include <algorithm>
#include <deque>
#include <map>
#include <string>

#include "gl/gl.h"
#include "media/file_bytes.h"
#include "media/picture_texels.h"
#include "runtime/draw/draw_state.h"
#include "runtime/draw/gl_shadow.h"
#include "runtime/image_texels.h"
#include "runtime/loading/load_error.h"
#include "runtime/prefetch.h"
#include "runtime/runtime.h"

namespace {
std::deque<Image> images;  // stable addresses; released with the process
std::map<unsigned, std::vector<uint8_t>> unsent_texels;  // by texture

// The texels of a picture, prefetched when they are there and fit the GL's
// limit; anything else is loaded here, so a failure reads the same either way.
bool picture_for_texture(const std::string& path, bool key_black, PictureTexels& texels) {
    GLint max_side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_side);
    if (take_prefetched_image(path, key_black, texels) &&
        std::max(texels.tex_width, texels.tex_height) <= max_side)
        return true;
    std::vector<uint8_t> bytes;
    std::string reason;
    if (read_file_bytes(path, bytes, reason) &&
        picture_texels(bytes, max_side, key_black, texels, reason))
        return true;
    set_load_error(path + ": " + reason);
    return false;
}

}  // namespace

const Image* load_image(const std::string& path, int flags) {
    PictureTexels texels;
    if (!picture_for_texture(path, (flags & LOAD_BLACK_TRANSPARENT) != 0, texels)) return nullptr;
    Image image;
    image.width = texels.width;
    image.height = texels.height;
    image.tex_width = texels.tex_width;
    image.tex_height = texels.tex_height;
    glGenTextures(1, &image.texture);
    shadow_bind_texture(image.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    (flags & LOAD_LINEAR_MAGNIFY) ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    unsent_texels[image.texture] = std::move(texels.rgba);
    if (mid_handle_on()) {
        image.handle_x = static_cast<float>(image.width / 2);
        image.handle_y = static_cast<float>(image.height / 2);
    }
    images.push_back(image);
    return &images.back();
}

void send_picture_texels(const Image* image) {
    // Silent GL would drop them; the first frame drawn for real sends them. A
    // run surveyed on its own thread is silent and leaves the map alone.
    if (gl_api_silent()) return;
    auto unsent = unsent_texels.find(image->texture);
    if (unsent == unsent_texels.end()) return;
    shadow_bind_texture(image->texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->tex_width, image->tex_height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, unsent->second.data());
    unsent_texels.erase(unsent);
}
