// Shared by the movie tests: a writer of tiny QMV1 movies.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat::video::test {

struct TrackSpec {
    uint32_t id;
    uint32_t channels;
    uint32_t rate;
};

// Plane bytes of frame `frame` (from 1): plane 'Y', 'R' (Cr), 'B' (Cb) or 'A'.
using PixelFunction = std::function<uint8_t(uint32_t frame, char plane, uint32_t x, uint32_t y)>;
// Sample `i` of a frame's sound on one channel of a track (index in the file).
using SampleFunction =
    std::function<int16_t(uint32_t frame, uint32_t track, uint32_t channel, uint32_t i)>;

// A pattern that differs per frame, plane and position.
uint8_t patternPixel(uint32_t frame, char plane, uint32_t x, uint32_t y);
// 4000 x (track index + 1) on every sample.
int16_t steadySample(uint32_t frame, uint32_t track, uint32_t channel, uint32_t i);

struct MovieSpec {
    uint32_t width = 16;
    uint32_t height = 8;
    uint32_t frames = 3;
    uint32_t rateNum = 10;
    uint32_t rateDen = 1;
    bool alpha = false;
    std::vector<TrackSpec> tracks;
    uint32_t samplesPerFrame = 0;
    PixelFunction pixel = patternPixel;
    SampleFunction sample = steadySample;
};

std::vector<uint8_t> movieBytes(const MovieSpec& spec);
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeMovie(const std::string& path, const MovieSpec& spec);

// Offset of a frame's first byte (frames from 1) in what movieBytes writes.
size_t frameOffset(const MovieSpec& spec, uint32_t frame);

}  // namespace plat::video::test
