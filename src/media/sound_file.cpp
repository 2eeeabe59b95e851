/*
 * Decodes Ogg Vorbis from memory: open_ogg gives libvorbisfile callbacks over a byte vector,
 * checks rate and length and sizes the clip; decode_ogg_piece is then called until it returns
 * false. Each piece is written at the frame position the stream reports, not simply after the
 * previous one, so a skipped page does not shift the audio behind it. decode_ogg runs the whole
 * sequence on a file and hands back plain samples.
 */
#include "media/sound_file.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/file_bytes.h"

// libvorbisfile keeps this object's address as its data source, so it must stay in place on the
// heap until ov_clear.
struct OggDecoder {
    std::vector<uint8_t> bytes;
    size_t position = 0;
    OggVorbis_File vf{};
    int failures_in_a_row = 0;
};

// ov_clear works on `vf` inside the decoder, so it has to come before the delete.
void OggDecoderDeleter::operator()(OggDecoder* decoder) const {
    ov_clear(&decoder->vf);
    delete decoder;
}

namespace {

// A run of this many unreadable pieces with no audio between them is the end.
constexpr int MAX_FAILURES_IN_A_ROW = 1000;
constexpr int MIN_RATE = 8000, MAX_RATE = 192000;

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

// Follows fread: the result counts items, and 0 means the end. With 100 bytes left, a request for
// 4096 items of size 1 copies 100 and returns 100. `position` never passes the size, so `left`
// cannot wrap.
size_t read_bytes(void* dest, size_t size, size_t count, void* source) {
    auto* d = static_cast<OggDecoder*>(source);
    size_t wanted = size * count, left = d->bytes.size() - d->position;
    size_t n = std::min(wanted, left);
    if (n == 0) return 0;  // an empty file has no data pointer to copy from
    std::memcpy(dest, d->bytes.data() + d->position, n);
    d->position += n;
    return size ? n / size : 0;
}

int seek_bytes(void* source, ogg_int64_t offset, int whence) {
    auto* d = static_cast<OggDecoder*>(source);
    const auto size = static_cast<ogg_int64_t>(d->bytes.size());
    ogg_int64_t base = whence == SEEK_CUR   ? static_cast<ogg_int64_t>(d->position)
                       : whence == SEEK_END ? size
                                            : 0;
    // Bounding the offset by the file size first keeps the addition below from overflowing.
    if (offset > size || offset < -size) return -1;
    ogg_int64_t target = base + offset;
    // The end itself is a valid target: seeking to it and asking for the position is how the
    // library learns the length.
    if (target < 0 || target > size) return -1;
    d->position = static_cast<size_t>(target);
    return 0;
}

long tell_bytes(void* source) {
    return static_cast<long>(static_cast<OggDecoder*>(source)->position);
}

}  // namespace

OggDecoderPtr open_ogg(std::vector<uint8_t> bytes, AudioClip& clip, std::string& error) {
    auto* raw = new OggDecoder;
    raw->bytes = std::move(bytes);
    // No close callback, as the decoder owns the bytes. The seek callback makes the stream
    // seekable, which ov_pcm_total requires.
    const ov_callbacks callbacks{read_bytes, seek_bytes, nullptr, tell_bytes};
    int rc = ov_open_callbacks(raw, &raw->vf, nullptr, 0, callbacks);
    if (rc != 0) {
        delete raw;  // ov_open_callbacks has released what it took on failure
        error = describe_vorbis_error(rc);
        return nullptr;
    }
    OggDecoderPtr decoder(raw);
    const vorbis_info* info = ov_info(&decoder->vf, -1);
    // -1 asks for the total of all links; an error code is negative and ends in the `frames <= 0`
    // branch.
    const ogg_int64_t frames = ov_pcm_total(&decoder->vf, -1);
    if (!info || info->rate < MIN_RATE || info->rate > MAX_RATE) {
        error = "unsupported sample rate";
        return nullptr;
    }
    if (frames <= 0) {
        error = "no audio in file";
        return nullptr;
    }
    if (frames > MAX_SOUND_FRAMES) {
        error = "longer than twenty minutes";
        return nullptr;
    }
    clip_allocate(clip, static_cast<int>(info->rate), frames);
    return decoder;
}

// True means "call again", not that samples were written: a skipped page also returns true.
bool decode_ogg_piece(OggDecoder& decoder, AudioClip& clip) {
    float** pcm = nullptr;
    int link = 0;
    // At most 4096 frames come back, as one float array per channel. The arrays belong to
    // libvorbisfile and hold only until the next read, so they are used up before returning.
    long frames = ov_read_float(&decoder.vf, &pcm, 4096, &link);
    if (frames == 0) return false;
    if (frames < 0) {
        // A damaged or missing page: skip it, the next page tells where its
        // samples belong. Anything else ends the stream here.
        bool skippable = frames == OV_HOLE || frames == OV_EBADLINK;
        return skippable && ++decoder.failures_in_a_row < MAX_FAILURES_IN_A_ROW;
    }
    decoder.failures_in_a_row = 0;
    const vorbis_info* info = ov_info(&decoder.vf, link);
    if (!info || info->channels < 1) return true;
    // After the read the stream position is the frame following these samples.
    const int64_t end = ov_pcm_tell(&decoder.vf);
    // A read of 1024 frames that leaves the position at 5120 is written from frame 4096.
    clip_write(clip, end - frames, pcm, info->channels, frames);
    return true;
}

bool decode_ogg(const std::string& path, SoundData& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(path, bytes, error)) return false;
    AudioClip clip;
    OggDecoderPtr decoder = open_ogg(std::move(bytes), clip, error);
    if (!decoder) return false;
    while (decode_ogg_piece(*decoder, clip)) {
    }
    if (clip.ready.load() == 0) {
        error = "no audio in file";
        return false;
    }
    SoundData sound;
    sound.rate = clip.rate;
    // Two samples per frame: 48000 frames take 96000 entries.
    sound.samples.assign(static_cast<size_t>(clip.frames) * 2, 0);
    clip_mix_into(clip, 0, sound.samples.data(), clip.frames);
    out = std::move(sound);
    return true;
}
