// The bloom group of the post-processing settings, as a post-effect
// record and a bloom-zone record lay it out: a flag word, then the bloom
// values. 80 bytes, little-endian, no padding.
#pragma once

#include <cstddef>
#include <cstdint>

struct PostEffectBloomGroup {
    int32_t flag;
    float startAngle;
    float minIntensity;
    float endAngle;
    float maxIntensity;
    float factor;
    int32_t hideOriginal;
    float third;  // the value the bloom zones blend beside factor and threshold
    float fragmentGlow;
    float threshold;
    int32_t sourceAvailable;
    float sourceDirection[3];
    float sourceInnerRadius;
    float sourceInnerIntensity;
    float sourceOuterRadius;
    float sourceOuterIntensity;
    float sourceFalloffPower;
    float intensity;
};
static_assert(sizeof(PostEffectBloomGroup) == 80);
static_assert(offsetof(PostEffectBloomGroup, factor) == 20);
static_assert(offsetof(PostEffectBloomGroup, third) == 28);
static_assert(offsetof(PostEffectBloomGroup, threshold) == 36);
static_assert(offsetof(PostEffectBloomGroup, sourceDirection) == 44);
static_assert(offsetof(PostEffectBloomGroup, intensity) == 76);
