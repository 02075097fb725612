// Bloom zones: a level's (or a cutscene's) small file of one base bloom
// setting and up to 32 spherical zones that override three bloom values
// (threshold, factor and a third value) near their centres. Sampled at the
// camera each frame, the values follow it smoothly, the factor with an
// overshoot when it must change a lot.
//
// File (".bur", versions 1 to 5, read through the binary stream with its
// swap switch; all values 32-bit): version; zone count; base threshold,
// factor, third value; from version 2 the largest change per second,
// overshoot rate, margin, step (version 2 stores step + 1), upper and lower
// limit; the zones (centre, threshold, factor, third value, inner radius,
// falloff width: 32 bytes each); from version 5 the rest of the base group
// (start angle, min intensity, end angle, max intensity, fragment glow,
// source available, source direction, source inner radius and intensity,
// outer radius and intensity, falloff power).
#pragma once

#include "dovidaz/Effects/BloomGroup.h"

#include <cstdint>

struct QoVec;

constexpr int32_t kBloomZonesMax = 32;
constexpr int32_t kBloomZonesVersion = 5;
constexpr int32_t kBloomZoneFileBytes = 32;

struct BloomZone {
    int32_t inUse;
    float centre[3];
    float threshold;
    float factor;
    float third;
    float innerRadius;   // full effect inside
    float falloffWidth;  // no effect beyond innerRadius + falloffWidth
};
static_assert(sizeof(BloomZone) == 36);

struct BLOOM_ZONES {
    PostEffectBloomGroup base;
    // Made from the base at initialisation; its factor, third and threshold
    // hold the current (output) values.
    PostEffectBloomGroup current;
    int32_t risingOvershoot;
    int32_t fallingOvershoot;
    int32_t overshootFinished;  // returning to the target
    int32_t firstSample;        // the next sample jumps to the targets
    float maxChangePerSecond;   // threshold, third value, factor outside an overshoot
    float overshootRate;        // the factor's largest change per second in an overshoot
    float overshootMargin;
    float overshootStep;
    float overshootUpper;
    float overshootLower;
    BloomZone zones[kBloomZonesMax];
    int32_t zoneCount;
    int32_t minusOne;
    float one;
    float pointTwo;
    int32_t read;  // 1 when the file was read
};

// The record with its defaults.
void BloomZones_Init(BLOOM_ZONES* record);
// Reads the file into the record: 1, or 0 for a null record, a file that
// does not open, a version outside 1 to 5 or a file that ends early (the
// record then keeps its defaults).
int32_t BloomZones_Read(const char* fileName, BLOOM_ZONES* record);
// Places a record at the next 4-byte boundary of [*cursor, end), reads the
// file into it and makes it current; the cursor moves past it. The record
// also when the file could not be read; null when it does not fit.
BLOOM_ZONES* BloomZones_Load(const char* fileName, uintptr_t* cursor, uintptr_t end);
// The record used when none is given (the last loaded); null for none.
BLOOM_ZONES* BloomZones_Current();
void BloomZones_SetCurrent(BLOOM_ZONES* record);
// The three values at the point after dt seconds (record null: the current
// one; with neither all three are 0).
void BloomZones_Sample(BLOOM_ZONES* record, float* threshold, float* factor, float* third,
                       const QoVec* point, float dt);
// The base group with its threshold, factor and third value sampled at the
// point (a zero group with no record at all).
void BloomZones_Apply(BLOOM_ZONES* record, PostEffectBloomGroup* out, const QoVec* point, float dt);

void BloomZonesResetForTests();
