// The "music" block kind: a short music track of plain notes, written as an
// Ogg Vorbis file (mono). The block's name is the file's path below the data
// folder.
//
//   rate <hz>                        samples per second (8000 to 48000;
//                                    default 22050)
//   note <hz> <seconds> [<level>]    a note (20 to 8000 Hz, 0.01 to 4 s,
//                                    level 0 to 1, default 0.5); notes play
//                                    one after the other, each struck and
//                                    dying away; 0 Hz is a rest
//
// A track holds 1 to 64 notes and lasts at most 10 s.
#include "tools/content/Builders.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <vector>

namespace content {

namespace {

constexpr KeywordRule kMusicRules[] = {
    {"rate", 1, 1, true},
    {"note", 2, 3, true, true},
};
constexpr size_t kMusicNotesMax = 64;
constexpr double kMusicSecondsMax = 10.0;
constexpr double kMusicAttack = 0.005;  // seconds to full level
constexpr double kMusicDecay = 4.0;     // the level falls by e^-4 over a note

struct MusicNote {
    double hz;
    double seconds;
    double level;
};

void MusicAppendPage(std::vector<uint8_t>* out, const ogg_page& page) {
    out->insert(out->end(), page.header, page.header + page.header_len);
    out->insert(out->end(), page.body, page.body + page.body_len);
}

// The samples of the notes, one after the other.
std::vector<float> MusicSamples(const std::vector<MusicNote>& notes, int32_t rate) {
    std::vector<float> out;
    for (const MusicNote& n : notes) {
        const long count = long(n.seconds * rate);
        for (long i = 0; i < count; ++i) {
            const double t = double(i) / rate;
            const double attack = t < kMusicAttack ? t / kMusicAttack : 1.0;
            const double envelope = attack * std::exp(-kMusicDecay * t / n.seconds);
            const double tone = std::sin(2.0 * 3.14159265358979323846 * n.hz * t);
            out.push_back(float(n.level * envelope * tone));
        }
    }
    return out;
}

// The samples as an Ogg Vorbis stream; empty when the encoder refuses.
std::vector<uint8_t> MusicEncode(const std::vector<float>& samples, int32_t rate) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, rate, 0.4f) != 0) {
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
    while (ogg_stream_flush(&stream, &page))
        MusicAppendPage(&out, page);
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    MusicAppendPage(&out, page);
            }
        }
    };
    for (size_t done = 0; done < samples.size();) {
        const int n = int(std::min<size_t>(1024, samples.size() - done));
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        for (int i = 0; i < n; ++i)
            buffer[0][i] = samples[done + size_t(i)];
        vorbis_analysis_wrote(&dsp, n);
        drain();
        done += size_t(n);
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page))
        MusicAppendPage(&out, page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace

bool BuildMusic(const Block& block, Files& files, Error* error) {
    if (!CheckLines(block, kMusicRules, std::size(kMusicRules), error))
        return false;
    int32_t rate = 22050;
    std::vector<MusicNote> notes;
    double total = 0.0;
    for (const Line& l : block.lines) {
        if (l.keyword == "rate") {
            float r = 0.0f;
            if (!ReadNumbers(l, 0, 1, &r, error))
                return false;
            if (!(r >= 8000.0f && r <= 48000.0f)) {
                *error = {l.at, "a track's rate is 8000 to 48000"};
                return false;
            }
            rate = int32_t(r);
        } else if (l.keyword == "note") {
            float v[3] = {0.0f, 0.0f, 0.5f};
            if (!ReadNumbers(l, 0, l.words.size(), v, error))
                return false;
            if (!(v[0] == 0.0f || (v[0] >= 20.0f && v[0] <= 8000.0f)) ||
                !(v[1] >= 0.01f && v[1] <= 4.0f) || !(v[2] >= 0.0f && v[2] <= 1.0f)) {
                *error = {l.at, "a note is 20 to 8000 Hz (0 a rest), 0.01 to 4 s, level 0 to 1"};
                return false;
            }
            if (notes.size() == kMusicNotesMax) {
                *error = {l.at, "a track holds at most 64 notes"};
                return false;
            }
            total += v[1];
            if (total > kMusicSecondsMax) {
                *error = {l.at, "a track lasts at most 10 s"};
                return false;
            }
            notes.push_back({v[0], v[1], v[0] == 0.0f ? 0.0 : v[2]});
        }
    }
    if (notes.empty()) {
        *error = {block.at, "a track needs a note"};
        return false;
    }
    std::vector<uint8_t> bytes = MusicEncode(MusicSamples(notes, rate), rate);
    if (bytes.empty()) {
        *error = {block.at, "the track could not be encoded"};
        return false;
    }
    return files.Put(block.name, std::move(bytes), block.at, error);
}

}  // namespace content
