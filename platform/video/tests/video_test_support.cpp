/*
 * Lays out a small movie in memory byte by byte and can save it to a file. The header comes first,
 * then the track table, then each frame's planes followed by its sound. The pixel and sample
 * functions held in the spec supply the content. The offset calculation repeats the same layout as
 * arithmetic, so a change to the writer must be made there too.
 */
#include "platform/video/tests/video_test_support.h"

#include <fstream>

namespace plat::video::test {

namespace {

// Low byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void putPlane(std::vector<uint8_t>& out, const MovieSpec& s, uint32_t frame, char plane,
              uint32_t width, uint32_t height) {
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            out.push_back(s.pixel(frame, plane, x, y));
}

}  // namespace

uint8_t patternPixel(uint32_t frame, char plane, uint32_t x, uint32_t y) {
    // The sum wraps at 256: frame 1, plane 'Y' (89) at 0, 0 gives 50 + 623 = 673, stored as 161.
    return uint8_t(frame * 50 + uint32_t(plane) * 7 + x * 3 + y * 11);
}

int16_t steadySample(uint32_t, uint32_t track, uint32_t, uint32_t) {
    // Fits 16 signed bits up to track index 7, which gives 32000.
    return int16_t(4000 * (track + 1));
}

std::vector<uint8_t> movieBytes(const MovieSpec& s) {
    std::vector<uint8_t> out = {'Q', 'M', 'V', '1'};
    for (uint32_t v : {s.width, s.height, s.frames, s.rateNum, s.rateDen, uint32_t(s.alpha),
                       uint32_t(s.tracks.size())})
        put32(out, v);
    for (const TrackSpec& t : s.tracks)
        for (uint32_t v : {t.id, t.channels, t.rate})
            put32(out, v);
    // Halves round up, so an odd width of 5 has 3 colour samples a row.
    uint32_t cw = (s.width + 1) / 2, ch = (s.height + 1) / 2;
    for (uint32_t f = 1; f <= s.frames; ++f) {
        putPlane(out, s, f, 'Y', s.width, s.height);
        putPlane(out, s, f, 'R', cw, ch);
        putPlane(out, s, f, 'B', cw, ch);
        if (s.alpha)
            putPlane(out, s, f, 'A', s.width, s.height);
        for (uint32_t t = 0; t < s.tracks.size(); ++t) {
            put32(out, s.samplesPerFrame);
            for (uint32_t i = 0; i < s.samplesPerFrame; ++i)
                for (uint32_t c = 0; c < s.tracks[t].channels; ++c) {
                    // Going through uint16_t makes the shift work on the plain bit pattern: -2
                    // becomes FE FF.
                    uint16_t v = uint16_t(s.sample(f, t, c, i));
                    out.push_back(uint8_t(v));
                    out.push_back(uint8_t(v >> 8));
                }
        }
    }
    return out;
}

size_t frameOffset(const MovieSpec& s, uint32_t frame) {
    size_t planes = size_t(s.width) * s.height * (s.alpha ? 2 : 1) +
                    2 * size_t((s.width + 1) / 2) * ((s.height + 1) / 2);
    size_t sound = 0;
    for (const TrackSpec& t : s.tracks)
        sound += 4 + size_t(s.samplesPerFrame) * t.channels * 2;
    // 32 is the 4 magic bytes and seven 4-byte header words; each track adds three more words.
    // With the default spec a frame is 128 + 2 * 32 = 192 bytes, so frame 2 starts at 224.
    return 32 + 12 * s.tracks.size() + (frame - 1) * (planes + sound);
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open leaves the stream in its fail state, so the write does nothing and the result
    // is false.
    return bool(f);
}

bool writeMovie(const std::string& path, const MovieSpec& spec) {
    return writeBytes(path, movieBytes(spec));
}

}  // namespace plat::video::test
