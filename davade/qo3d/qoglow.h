// The glow filter of the post-processing chain: its two stages, its chain of
// down-sampled levels, the level weights, and the accumulation pass that
// draws the source into the stages, blurs the chain and adds the levels
// together into the output target.
//
// The passes (drawing a source with 4 or 2 taps, down-sampling, blurring a
// chain, writing and adding levels) draw through the blur family
// (qopostblur.h) and record their call in QoGlowTrace; the start of the
// post-processing chain only records it.
#pragma once

#include <cstdint>

struct QoTexture;
struct QoPostFilterGen;

constexpr int32_t kQoGlowLevels = 8;

// A stage of the filter: on or off, and the target it draws into.
struct QoGlowStage {
    uint8_t on;
    QoTexture* target;
};

struct QoGlowFilter {
    QoTexture* source;
    QoTexture* output;
    QoGlowStage first;
    QoGlowStage second;
    uint8_t highQuality;     // 4 taps when set, else 2
    uint32_t state121Value;  // render state 121 during the source draws
    float strength;
    // The chain of levels (level 0 the finest) and its floor level.
    QoTexture* chain[kQoGlowLevels];
    int32_t levelCount;
    int32_t floorLevel;
    // The weights of the last accumulation, per level (0 for a level not used).
    float weights[kQoGlowLevels];
};

// The global level weights the accumulation scales by the filter's strength.
extern float QoGlowLevelWeights[kQoGlowLevels];

// The recorded passes.
enum QoGlowOp : uint8_t {
    kQoGlowOpNone,
    kQoGlowOpFullViewport,
    kQoGlowOpDrawSource,   // a: target, b: taps
    kQoGlowOpRenderState,  // a: state, b: value
    kQoGlowOpDownsample,   // a: level count
    kQoGlowOpBlurChain,    // a: level count
    kQoGlowOpAddLevel,     // a: from level, b: into level
    kQoGlowOpWriteLevel,   // a: level, b: output target
    kQoGlowOpEffectBegin,  // a: the filter
};

constexpr int32_t kQoGlowTraceMax = 64;
struct QoGlowTraceEntry {
    uint8_t op;
    intptr_t a;
    intptr_t b;
};
struct QoGlowTraceRecord {
    QoGlowTraceEntry entries[kQoGlowTraceMax];
    int32_t count;  // goes on past kQoGlowTraceMax
};
extern QoGlowTraceRecord QoGlowTrace;

// The filter passes the accumulation uses.
void QoGlowDrawSource(QoTexture* source, QoTexture* target, int32_t taps);
void QoGlowDownsampleChain(QoTexture* const* chain, int32_t levelCount);
void QoGlowBlurChain(QoTexture* const* chain, int32_t levelCount, const float* weights);
void QoGlowAddLevel(QoTexture* const* chain, int32_t from, int32_t into);
void QoGlowWriteLevel(QoTexture* const* chain, int32_t level, QoTexture* output);

// The post-processing chain started on the scene targets with the filter.
void QoPostEffectBegin(QoPostFilterGen* filter);

// The glow accumulation pass (the render context is passed on untouched):
//  1. the viewport set to the whole target;
//  2. with the first stage on: the source drawn into its target (4 taps with
//     the quality flag, else 2) with render state 121 at the filter's value
//     (and back afterwards), then the chain down-sampled;
//  3. with the second stage on: the source drawn into level 0 the same way;
//     the level weights (c = max(strength, 0.01); a level whose global
//     weight d is positive gets c x d / e, e the product c x d of the level
//     before it, 1 when that level has none; other levels 0); the chain
//     blurred with them; from the coarsest, each level with a weight added
//     into the nearest finer level with one; the finest such level added
//     into the floor level when the floor lies below it; the level the
//     additions ended in written to the output target.
void QoGlowAccumulate(QoGlowFilter* filter, void* context);

// The weights of step 3 for a strength, written to `out`.
void QoGlowLevelWeightsFor(float strength, float* out);

// Trace and global weights cleared.
void QoGlowResetForTests();
