/*
 * Packs a four-float colour into a 32-bit word; the two packers share the clamping and differ only
 * in which component lands in the high colour byte.
 */
#include "dovidaz/Maths/vuvec.h"

namespace {

// Clamped to 0..1 (NaN to 1), times 255, truncated.
uint32_t ColourByte(float v) {
    // 0.5 gives 127, since 127.5 is truncated.
    const float c = !(v < 1.0f) ? 1.0f : (v <= 0.0f ? 0.0f : v);
    return static_cast<uint32_t>(c * 255.0f);
}

uint32_t Pack(uint32_t a, uint32_t hi, uint32_t mid, uint32_t lo, uint32_t* out) {
    return *out = a << 24 | hi << 16 | mid << 8 | lo;
}

}  // namespace

uint32_t QoColourPack(const VuVec& c, uint32_t* out) {
    return Pack(ColourByte(c.w), ColourByte(c.x), ColourByte(c.y), ColourByte(c.z), out);
}

uint32_t QoColourPackABGR(const VuVec& c, uint32_t* out) {
    return Pack(ColourByte(c.w), ColourByte(c.z), ColourByte(c.y), ColourByte(c.x), out);
}
