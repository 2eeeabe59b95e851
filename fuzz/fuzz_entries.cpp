/*
 * Runs untrusted bytes through the picture and Ogg decoders and aborts when a result contradicts
 * itself, so a broken promise shows up as a crash. Refusing input is fine provided an error text
 * comes with it; accepted input must have sizes within the limits.
 */
#include "fuzz_entries.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "media/audio_clip.h"
#include "media/image_file.h"
#include "media/picture_texels.h"
#include "media/sound_file.h"

namespace {

// Whatever the input, what comes out must be consistent with what it claims.
void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

bool fuzz_picture(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    bool accepted = false;
    // Both keying modes run even if the first refuses the bytes; one acceptance is enough for a
    // true result.
    for (bool key_black : {false, true}) {
        PictureTexels texels;
        std::string error;
        if (!picture_texels(bytes, MAX_PICTURE_SIDE, key_black, texels, error)) {
            check(!error.empty());
            continue;
        }
        accepted = true;
        check(texels.width >= 1 && texels.width <= texels.tex_width &&
              texels.tex_width <= MAX_PICTURE_SIDE);
        check(texels.height >= 1 && texels.height <= texels.tex_height &&
              texels.tex_height <= MAX_PICTURE_SIDE);
        // Four bytes per texel over the texture's size, not the picture's: 4 by 2 texels need 32.
        check(texels.rgba.size() == static_cast<size_t>(texels.tex_width) * texels.tex_height * 4);
    }
    return accepted;
}

bool fuzz_music(const uint8_t* data, size_t size) {
    AudioClip clip;
    std::string error;
    OggDecoderPtr decoder = open_ogg(std::vector<uint8_t>(data, data + size), clip, error);
    if (!decoder) {
        check(!error.empty());
        return false;
    }
    check(clip.frames > 0 && clip.frames <= MAX_SOUND_FRAMES && clip.rate > 0);
    while (decode_ogg_piece(*decoder, clip)) check(clip.ready.load() <= clip.frames);
    // The mixer's reads, in device-sized pieces, over the whole clip and past it.
    constexpr int64_t PIECE = 4096;
    std::vector<int16_t> mix(PIECE * 2);
    // The last piece starts at or past the end: 5000 frames give starts 0, 4096 and 8192.
    for (int64_t frame = 0; frame < clip.frames + PIECE; frame += PIECE)
        clip_mix_into(clip, frame, mix.data(), PIECE);
    return true;
}
