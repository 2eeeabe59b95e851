// Ogg Vorbis decoding into an AudioClip, independent of any audio device. The
// stream is decoded a piece at a time so the clip can be played while the rest
// is still being decoded. Damaged pages inside the stream are skipped and leave
// silence where their samples belonged; a stream that ends early leaves silence
// from there to its end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/audio_clip.h"

struct OggDecoder;
struct OggDecoderDeleter {
    void operator()(OggDecoder* decoder) const;
};
using OggDecoderPtr = std::unique_ptr<OggDecoder, OggDecoderDeleter>;

// Opens a whole file's bytes and sizes `clip` for the stream (rate, length).
// Returns null with the reason in `error` when the bytes are not Vorbis, its
// headers are damaged, or the stream is empty or unreasonably long.
OggDecoderPtr open_ogg(std::vector<uint8_t> bytes, AudioClip& clip, std::string& error);
// Decodes the next piece into the clip; false once the stream has ended.
bool decode_ogg_piece(OggDecoder& decoder, AudioClip& clip);

// The longest stream accepted, in frames: twenty minutes at 48 kHz.
constexpr int64_t MAX_SOUND_FRAMES = int64_t{20} * 60 * 48000;

struct SoundData {
    int rate = 0;
    std::vector<int16_t> samples;  // interleaved left, right
};

// The whole file decoded at once, for tools and tests. Fails also when the
// stream holds no audio at all.
bool decode_ogg(const std::string& path, SoundData& out, std::string& error);
