// Test support: a sine tone encoded as Ogg Vorbis in memory, and a decoder
// over such bytes.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <vector>

namespace audio_test {

// `seconds` of a sine of `hz` at `amplitude` (0 to 1) on every channel.
std::vector<uint8_t> encodeSineOgg(int channels, int rate, double hz, double seconds,
                                   float amplitude);

// Opens a decoder over the bytes, which must outlive it. False when they are
// not Ogg Vorbis.
struct OggMemory {
    const std::vector<uint8_t>* bytes = nullptr;
    size_t position = 0;
};
bool openOggMemory(OggMemory* memory, OggVorbis_File* file);

}  // namespace audio_test
