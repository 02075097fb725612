// The layout of a vehicle recording file (".rec"), shared by its writer and
// its reader: every int32 and float32 big-endian, names as plain bytes.
//   header   version (3), frame count, kind word, track count   16 bytes
//   tracks   per track: three names of 256 bytes (zero-filled, at most
//            255 bytes of text) and the track's value (float)    772 bytes
//   frames   per frame: its matrix (16 floats, row by row), then per track
//            a sample: three matrices, a vector (4 floats) and four values
//                                                          64 + 224 per track
#pragma once

#include <cstdint>
#include <cstring>

constexpr int32_t kRecFileVersion = 3;
constexpr int32_t kRecFileHeaderBytes = 16;
constexpr int32_t kRecFileNameBytes = 256;
constexpr int32_t kRecFileTrackBytes = 3 * kRecFileNameBytes + 4;
constexpr int32_t kRecFileMatrixBytes = 64;
constexpr int32_t kRecFileSampleBytes = 3 * kRecFileMatrixBytes + 16 + 16;
constexpr int32_t kRecFileMaxTracks = 8;
static_assert(kRecFileTrackBytes == 772 && kRecFileSampleBytes == 224);

// The header's words, in file order.
struct RecFileHeader {
    int32_t version;
    int32_t frameCount;
    int32_t kindWord;
    int32_t trackCount;
};

// The bytes of one frame and of a whole file.
constexpr int64_t RecFile_FrameBytes(int32_t tracks) {
    return kRecFileMatrixBytes + int64_t(tracks) * kRecFileSampleBytes;
}
constexpr int64_t RecFile_Bytes(int32_t frames, int32_t tracks) {
    return kRecFileHeaderBytes + int64_t(tracks) * kRecFileTrackBytes +
           int64_t(frames) * RecFile_FrameBytes(tracks);
}

// A 32-bit word stored and loaded big-endian.
inline void RecFile_PutWord(uint8_t* out, uint32_t v) {
    out[0] = uint8_t(v >> 24);
    out[1] = uint8_t(v >> 16);
    out[2] = uint8_t(v >> 8);
    out[3] = uint8_t(v);
}
inline uint32_t RecFile_GetWord(const uint8_t* in) {
    return uint32_t(in[0]) << 24 | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | uint32_t(in[3]);
}
inline void RecFile_PutFloat(uint8_t* out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    RecFile_PutWord(out, v);
}
inline float RecFile_GetFloat(const uint8_t* in) {
    const uint32_t v = RecFile_GetWord(in);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
