/*
 * Decodes a whole Ogg Vorbis file into memory as interleaved 16-bit stereo. Samples gather in a
 * local SoundData that is moved to the caller only once the stream has ended cleanly, so a failed
 * call sets the error text and leaves the caller's sound as it was.
 */
#include "sound_file.h"

#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char* describe_vorbis_error(int code) {
    switch (code) {
        case OV_ENOTVORBIS:
            return "not an Ogg Vorbis file";
        case OV_EBADHEADER:
            return "broken Vorbis header";
        case OV_EVERSION:
            return "unsupported Vorbis version";
        case OV_EREAD:
            return "read error";
        case OV_EFAULT:
            return "decoder fault";
        default:
            return "cannot decode Ogg Vorbis data";
    }
}

// Mono becomes both channels; more than two channels keep the first two.
void append_as_stereo(const float* const* pcm, long frames, int channels,
                      std::vector<int16_t>& samples) {
    // Full scale is 32767 and louder peaks are clamped, because converting a float outside the
    // int16_t range is undefined: 1.2 scales to about 39321 and becomes 32767.
    auto to_pcm16 = [](float v) {
        float scaled = v * 32767.0f;
        if (scaled > 32767.0f) scaled = 32767.0f;
        if (scaled < -32768.0f) scaled = -32768.0f;
        return static_cast<int16_t>(scaled);
    };
    for (long i = 0; i < frames; ++i) {
        samples.push_back(to_pcm16(pcm[0][i]));
        samples.push_back(to_pcm16(pcm[channels > 1 ? 1 : 0][i]));
    }
}

}  // namespace

bool decode_ogg(const std::string& path, SoundData& out, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    OggVorbis_File vf;
    // On success the OggVorbis_File owns the file and ov_clear closes it; on failure it is still
    // ours, hence the fclose below.
    int rc = ov_open_callbacks(file, &vf, nullptr, 0, OV_CALLBACKS_DEFAULT);
    if (rc != 0) {
        std::fclose(file);
        error = describe_vorbis_error(rc);
        return false;
    }
    vorbis_info* info = ov_info(&vf, -1);
    SoundData sound;
    sound.rate = static_cast<int>(info->rate);
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    // The total is negative when the length cannot be known, so it only sizes the buffer, at two
    // samples a frame.
    if (total > 0) sound.samples.reserve(static_cast<size_t>(total) * 2);
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        long frames = ov_read_float(&vf, &pcm, 4096, &section);
        if (frames == 0) break;
        if (frames < 0) {
            ov_clear(&vf);
            error = describe_vorbis_error(static_cast<int>(frames));
            return false;
        }
        // Chained streams may change their channel count, so it is asked for the section just
        // read.
        append_as_stereo(pcm, frames, ov_info(&vf, section)->channels, sound.samples);
    }
    ov_clear(&vf);
    if (sound.samples.empty()) {
        error = "no audio in file";
        return false;
    }
    out = std::move(sound);
    return true;
}
