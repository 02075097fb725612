// The post-effect region record and its nine group states (bloom, depth of
// field, exposure, colour processing, SSAO, ring, fog, lens filter,
// accumulated motion blur), and the framework's post-effect block built from
// them. Byte layouts: the record's offsets are the property offsets of
// region objects in editor files.
#pragma once

#include <cstddef>
#include <cstdint>

enum : int32_t {
    kPostGroupBloom = 0,
    kPostGroupDoF = 1,
    kPostGroupExposure = 2,
    kPostGroupColour = 3,
    kPostGroupSSAO = 4,
    kPostGroupRing = 5,
    kPostGroupFog = 6,
    kPostGroupLens = 7,
    kPostGroupMotionBlur = 8,
    kPostGroups = 9,
};
constexpr uint32_t kPostGroupAll = (1u << kPostGroups) - 1u;
constexpr int32_t kPostEffectRecords = 32;
constexpr int32_t kPostEffectManagerSlot = 5;

struct PostBloomState {
    int32_t flag;
    float startAngle, minIntensity, endAngle, maxIntensity, factorNextGen;
    int32_t hideOriginal;
    float reserved68;
    float fragmentGlow, threshold;
    int32_t sourceAvailable;
    float sourceDirection[3];
    float sourceInnerRadius, sourceInnerIntensity, sourceOuterRadius, sourceOuterIntensity;
    float falloffPower, intensity;
    uint8_t reserved120[4];
};
static_assert(sizeof(PostBloomState) == 84);

struct PostDoFState {
    int32_t flag;
    float fStop, focalLength, focalPlane;
    int32_t blurPasses, technique, slowHQ;
    float nearDistance, farDistance;  // the two reserved words: the camera's near and far
};
static_assert(sizeof(PostDoFState) == 36);

struct PostExposureState {
    int32_t flag;
    float maxExposure, minExposure, idealLuminance, brightAdapt, darkAdapt, contrast;
};
static_assert(sizeof(PostExposureState) == 28);

struct PostColourState {
    float brightness, contrast, saturation, gamma;
    float cyanRed, magentaGreen, yellowBlue;
    float grainNoise, grainBoost, grainSize;
    float reserved228;
    float gain;
    uint8_t flag;
    uint8_t colourSwitch;  // combined by OR when blending
    uint8_t reserved238[2];
};
static_assert(sizeof(PostColourState) == 52);

struct PostSSAOState {
    float traceRadius, linearAttenuation, contrast, angleBias;
    float farFalloffStart, farFalloffRange, nearFalloffStart, nearFalloffRange;
    int32_t flag;
};
static_assert(sizeof(PostSSAOState) == 36);

constexpr int32_t kPostRingValues = 22;
struct PostRingState {
    int32_t flag;
    // "Ring Glass Scroll Speed" to "Ring Colour Scale Max", in the record's order.
    float values[kPostRingValues];
    int32_t numAccumTextures;
    uint8_t ringSwitch;
    uint8_t reserved373[3];
};
static_assert(sizeof(PostRingState) == 100);

struct PostFogState {
    int32_t flag;
    uint32_t colour;  // red in the low byte, then green, blue, alpha
    float fogNear, fogFar, density, height, multiplier, densityWii;
};
static_assert(sizeof(PostFogState) == 32);

struct PostLensState {
    float barrelDistortion;
    int32_t flag;
};
static_assert(sizeof(PostLensState) == 8);

struct PostMotionBlurState {
    uint8_t flag;
    uint8_t blurSwitch;
    uint8_t reserved418[2];
    int32_t samplesPerFrame;
    float centreBias, shutterTime;
    int32_t jitterSamples;
};
static_assert(sizeof(PostMotionBlurState) == 20);

struct PostEffectRecord {
    int32_t type;  // "Type": the group number 0 to 8
    int32_t enabled;
    int32_t reserved8;
    int32_t reserved12;
    float position[3];
    float positionW;
    float innerRadius, outerRadius;
    PostBloomState bloom;
    PostDoFState dof;
    PostExposureState exposure;
    PostColourState colour;
    PostSSAOState ssao;
    PostRingState ring;
    PostFogState fog;
    PostLensState lens;
    PostMotionBlurState motionBlur;
    uint8_t reserved436[12];
};
static_assert(sizeof(PostEffectRecord) == 448);
// The property offsets of the "PostEffect" class in editor files.
static_assert(offsetof(PostEffectRecord, position) == 16);
static_assert(offsetof(PostEffectRecord, innerRadius) == 32);
static_assert(offsetof(PostEffectRecord, bloom.startAngle) == 44);
static_assert(offsetof(PostEffectRecord, bloom.hideOriginal) == 64);
static_assert(offsetof(PostEffectRecord, bloom.threshold) == 76);
static_assert(offsetof(PostEffectRecord, bloom.sourceDirection) == 84);
static_assert(offsetof(PostEffectRecord, bloom.intensity) == 116);
static_assert(offsetof(PostEffectRecord, dof) == 124);
static_assert(offsetof(PostEffectRecord, dof.slowHQ) == 148);
static_assert(offsetof(PostEffectRecord, exposure) == 160);
static_assert(offsetof(PostEffectRecord, exposure.contrast) == 184);
static_assert(offsetof(PostEffectRecord, colour) == 188);
static_assert(offsetof(PostEffectRecord, colour.grainSize) == 224);
static_assert(offsetof(PostEffectRecord, colour.gain) == 232);
static_assert(offsetof(PostEffectRecord, colour.flag) == 236);
static_assert(offsetof(PostEffectRecord, ssao) == 240);
static_assert(offsetof(PostEffectRecord, ssao.flag) == 272);
static_assert(offsetof(PostEffectRecord, ring) == 276);
static_assert(offsetof(PostEffectRecord, ring.values) == 280);
static_assert(offsetof(PostEffectRecord, ring.numAccumTextures) == 368);
static_assert(offsetof(PostEffectRecord, ring.ringSwitch) == 372);
static_assert(offsetof(PostEffectRecord, fog) == 376);
static_assert(offsetof(PostEffectRecord, fog.fogNear) == 384);
static_assert(offsetof(PostEffectRecord, fog.densityWii) == 404);
static_assert(offsetof(PostEffectRecord, lens) == 408);
static_assert(offsetof(PostEffectRecord, lens.flag) == 412);
static_assert(offsetof(PostEffectRecord, motionBlur) == 416);
static_assert(offsetof(PostEffectRecord, motionBlur.samplesPerFrame) == 420);
static_assert(offsetof(PostEffectRecord, motionBlur.jitterSamples) == 432);

// Override weights of FrameworkEffectSettings, by index.
enum : int32_t {
    kEffectWeightExposure = 0,
    kEffectWeightColour = 1,
    kEffectWeightBloom = 2,
    kEffectWeightDoF = 3,
    kEffectWeightFog = 4,
    kEffectWeightRing = 5,
    kEffectWeightLens = 6,
    kEffectWeights = 7,
};

// The framework's post-effect block: game code writes the overrides and
// their weights (0 to 1), the effects manager the current states.
struct FrameworkEffectSettings {
    float weights[kEffectWeights] = {};
    uint32_t samplingMask = kPostGroupAll;  // bit g asks the blend for group g
    uint32_t presence = {};                 // the groups of the last blend that received weight
    PostExposureState overrideExposure = {};
    PostColourState overrideColour = {};
    PostBloomState overrideBloom = {};
    PostDoFState overrideDoF = {};
    // Used for one view pass while its group flag is set; the pass clears it.
    PostDoFState oneShotDoF = {};
    PostLensState overrideLens = {};
    PostLensState oneShotLens = {};
    PostRingState overrideRing = {};
    PostFogState overrideFog = {};
    uint8_t spareState[20] = {};
    PostExposureState currentExposure = {};
    PostColourState currentColour = {};
    PostBloomState currentBloom = {};
    PostDoFState currentDoF = {};
    PostRingState currentRing = {};
    PostFogState currentFog = {};
    PostLensState currentLens = {};
    PostMotionBlurState currentMotionBlur = {};
    // While set, a new blend in the render pass keeps the current focal
    // plane; that pass clears it.
    uint8_t keepFocus = {};
};

// Every weight 0, nothing overridden, every group asked for.
void FrameworkEffectSettings_Reset(FrameworkEffectSettings* settings);
