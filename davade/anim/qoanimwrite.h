// The writer of sampled animations in the form the joint sampler reads
// (qoanimsample.h): per joint three groups of three channel codes
// (translation, rotation, scale), each code a constant or a packed channel,
// with the sample data in groups of four samples. Used by the content tool
// and by the tests, so that both write the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qoanimwrite {

// One channel of a sampled animation as the joint sampler reads it.
struct Chan {
    uint16_t code = 14;
    std::vector<uint32_t> base;                 // codes 6 and 7: per group
    std::vector<std::array<uint16_t, 4>> frac;  // codes 6 and 7: per group
    std::vector<float> floats;                  // code 11: four per group
    float scale = 1.0f, bias = 0.0f;            // codes 6 and 7
};

struct Joint {
    uint8_t mask = 0;
    std::vector<Chan> chans;  // three per group that carries codes, in order
};

// Bytes of sample data per group of a code, and its scale records.
uint32_t KeyBytes(uint16_t code);
uint32_t Entries(uint16_t code);

// A constant channel (14: 0.0, 15: 1.0, 16 and above: a table constant).
Chan Const(uint16_t code);
// A channel of float samples (code 11): one per sample, the last repeated
// to fill the groups.
Chan Floats(std::vector<float> f);

struct AnimWriter {
    uint8_t version = 0x30;
    uint8_t flags = 0;
    uint16_t frames = 4, span = 4, start = 0;
    uint16_t channelsPerNode = 9;  // what the node evaluator walks per joint
    float bias = 0.0f, scale = 1.0f;
    std::vector<float> floatConsts;  // 16 with flag 0x10
    std::vector<uint16_t> consts;    // the 16-bit constant table
    std::vector<Joint> joints;

    uint32_t Groups() const { return (frames + 3u) / 4u + 1u; }

    // The whole animation block (no byte depends on anything but the
    // fields above).
    std::vector<uint8_t> Build() const;
};

}  // namespace qoanimwrite
