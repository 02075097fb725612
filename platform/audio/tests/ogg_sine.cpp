/*
 * Encodes a generated tone to Ogg Vorbis bytes and lets vorbisfile read such bytes back from
 * memory. The encoder sends samples through Vorbis analysis, then bitrate management, then Ogg
 * paging, and copies finished pages to the result. The decoder side gives vorbisfile three
 * callbacks that share one OggMemory, whose position is the read cursor. That struct must
 * therefore stay in place while the decoder is in use.
 */
#include "ogg_sine.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace audio_test {
namespace {

// The page points into buffers of the Ogg stream, which later calls reuse, so its bytes are copied
// at once.
void appendPage(std::vector<uint8_t>* out, const ogg_page& page) {
    out->insert(out->end(), page.header, page.header + page.header_len);
    out->insert(out->end(), page.body, page.body + page.body_len);
}

// Works like fread and counts whole items: with 10 bytes left, size 4 and count 5 it copies 8
// bytes and returns 2. At the end it returns 0. A zero size also gives 0, which avoids the
// division.
size_t oggRead(void* ptr, size_t size, size_t count, void* source) {
    auto* m = static_cast<OggMemory*>(source);
    size_t left = m->bytes->size() - m->position;
    size_t n = size ? std::min(left / size, count) : 0;
    std::memcpy(ptr, m->bytes->data() + m->position, n * size);
    m->position += n * size;
    return n;
}

int oggSeek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<OggMemory*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? ogg_int64_t(m->position)
                                            : ogg_int64_t(m->bytes->size());
    ogg_int64_t to = base + offset;
    // The end itself is a valid target, since vorbisfile seeks there to learn the length. A
    // refused seek leaves the position as it was.
    if (to < 0 || to > ogg_int64_t(m->bytes->size()))
        return -1;
    m->position = size_t(to);
    return 0;
}

long oggTell(void* source) { return long(static_cast<OggMemory*>(source)->position); }

}  // namespace

std::vector<uint8_t> encodeSineOgg(int channels, int rate, double hz, double seconds,
                                   float amplitude) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.5f) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces the headers out even if they don't fill a page, because Vorbis audio must
    // start on a fresh page.
    while (ogg_stream_flush(&stream, &page))
        appendPage(&out, page);

    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    appendPage(&out, page);
            }
        }
    };
    // The product is truncated: 0.5 s at 44100 Hz gives 22050 samples, written as 21 blocks of
    // 1024 and one of 546.
    const long total = long(seconds * rate);
    for (long done = 0; done < total;) {
        int n = int(std::min<long>(1024, total - done));
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        for (int i = 0; i < n; ++i) {
            float v = amplitude *
                      float(std::sin(2.0 * 3.14159265358979323846 * hz * double(done + i) / rate));
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = v;
        }
        vorbis_analysis_wrote(&dsp, n);
        drain();
        done += n;
    }
    // Writing zero samples marks the end of the stream, and the drain after it fetches the last
    // blocks.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page))
        appendPage(&out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool openOggMemory(OggMemory* memory, OggVorbis_File* file) {
    // With no close callback, ov_clear leaves the bytes to their owner.
    ov_callbacks callbacks = {oggRead, oggSeek, nullptr, oggTell};
    memory->position = 0;
    return ov_open_callbacks(memory, file, nullptr, 0, callbacks) == 0;
}

}  // namespace audio_test
