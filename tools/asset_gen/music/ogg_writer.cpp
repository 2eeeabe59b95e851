/*
 * Encodes interleaved stereo floats to an Ogg Vorbis file. Samples go to the analyser in chunks,
 * finished blocks become packets, packets are gathered into pages, and the pages are written to
 * disk. The three header packets have to precede the audio, and an empty write at the end tells
 * the encoder to finish. Encoder releases the library state on each return path, and failures are
 * reported through the return value and `error`.
 */
#include "ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kSerial = 0x41475731;  // any fixed number; the stream's identity in the file
constexpr long kChunk = 4096;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Owns the encoder's state for one file.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // Set once the analysis, block and stream states exist; until then the destructor must not
    // clear them, as when the encoder refuses its settings.
    bool dsp_ready = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (dsp_ready) {
            // Torn down in reverse order of set-up: the block and the analyser depend on what was
            // initialised before them, so info goes last.
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

bool write_page(FILE* f, const ogg_page& page) {
    return std::fwrite(page.header, 1, page.header_len, f) ==
               static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, page.body_len, f) == static_cast<size_t>(page.body_len);
}

}  // namespace

bool write_ogg_vorbis(const std::string& path, const std::vector<float>& x, int rate, float quality,
                      std::string& error) {
    Encoder enc;
    if (vorbis_encode_init_vbr(&enc.info, 2, rate, quality) != 0) {
        error = "the Vorbis encoder refused its settings";
        return false;
    }
    vorbis_comment_add_tag(&enc.comment, "TITLE", "afterglow");
    vorbis_analysis_init(&enc.dsp, &enc.info);
    vorbis_block_init(&enc.dsp, &enc.block);
    ogg_stream_init(&enc.stream, kSerial);
    enc.dsp_ready = true;

    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Latches the first write failure. The && then skips all later writes, while encoding runs on
    // to the end and the error is reported once.
    bool ok = true;
    ogg_page page;
    {
        ogg_packet id, comments, codebooks;
        vorbis_analysis_headerout(&enc.dsp, &enc.comment, &id, &comments, &codebooks);
        ogg_stream_packetin(&enc.stream, &id);
        ogg_stream_packetin(&enc.stream, &comments);
        ogg_stream_packetin(&enc.stream, &codebooks);
        // Audio starts on a fresh page, as players expect.
        while (ogg_stream_flush(&enc.stream, &page) != 0) ok = ok && write_page(file.get(), page);
    }

    // Moves everything the analyser has ready through to the file. It has to run after each
    // vorbis_analysis_wrote, including the final empty one.
    auto drain = [&]() {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&enc.dsp, &enc.block) == 1) {
            vorbis_analysis(&enc.block, nullptr);
            vorbis_bitrate_addblock(&enc.block);
            while (vorbis_bitrate_flushpacket(&enc.dsp, &packet) == 1) {
                ogg_stream_packetin(&enc.stream, &packet);
                // Gives out a page only when enough data has gathered; what remains stays in the
                // stream for a later packet or the final flush.
                while (ogg_stream_pageout(&enc.stream, &page) != 0)
                    ok = ok && write_page(file.get(), page);
            }
        }
    };

    const long frames = static_cast<long>(x.size() / 2);
    for (long at = 0; at < frames; at += kChunk) {
        long n = std::min(kChunk, frames - at);
        // The library owns this buffer and wants one array per channel, so the interleaved input
        // is split here.
        float** buffer = vorbis_analysis_buffer(&enc.dsp, static_cast<int>(n));
        for (long i = 0; i < n; ++i) {
            buffer[0][i] = x[(at + i) * 2];
            buffer[1][i] = x[(at + i) * 2 + 1];
        }
        vorbis_analysis_wrote(&enc.dsp, static_cast<int>(n));
        drain();
    }
    vorbis_analysis_wrote(&enc.dsp, 0);  // end of stream
    drain();
    while (ogg_stream_flush(&enc.stream, &page) != 0) ok = ok && write_page(file.get(), page);

    // Flushing here brings out errors in data still buffered by stdio, because FileCloser discards
    // the result of fclose.
    if (!ok || std::fflush(file.get()) != 0) {
        error = path + ": write failed";
        return false;
    }
    return true;
}
