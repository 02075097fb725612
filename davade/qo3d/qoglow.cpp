/*
 * Builds a glow image from a chain of textures, level 0 being the finest. QoGlowAccumulate drives
 * the pass: it draws the source, downsamples the chain, derives level weights from the shared
 * QoGlowLevelWeights table, blurs the weighted levels, sums them from coarse to fine and writes
 * the result to the output. The steps also log themselves in QoGlowTrace, whether or not a device
 * exists.
 */
#include "davade/qo3d/qoglow.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qopostblur.h"
#include "davade/qo3d/qoview.h"

// While these are all 0, QoGlowLevelWeightsFor gives only zeros and QoGlowAccumulate returns
// without writing the output.
constinit float QoGlowLevelWeights[kQoGlowLevels] = {};
constinit QoGlowTraceRecord QoGlowTrace = {};

namespace {

constexpr uint32_t kGlowState121 = 121;
constexpr float kGlowMinStrength = 0.01f;

void GlowRecord(uint8_t op, intptr_t a, intptr_t b) {
    if (QoGlowTrace.count >= 0 && QoGlowTrace.count < kQoGlowTraceMax)
        QoGlowTrace.entries[QoGlowTrace.count] = QoGlowTraceEntry{op, a, b};
    // The count keeps rising once the entries are full, so a count above kQoGlowTraceMax tells
    // that later steps were dropped.
    ++QoGlowTrace.count;
}

void GlowSetState121(uint32_t value) {
    GlowRecord(kQoGlowOpRenderState, kGlowState121, intptr_t(value));
    if (QoDevice && QoDevice->device)
        QoD3DSetRenderState(kGlowState121, value);
}

// The source drawn into the target with the filter's taps, render state 121
// at the filter's value during the draw.
void GlowDrawWithState(const QoGlowFilter& f, QoTexture* target) {
    // Without a device this stays 0, and the trace then shows 0 as the restored value.
    uint32_t previous = 0;
    if (QoDevice && QoDevice->device)
        QoD3DGetRenderState(kGlowState121, &previous);
    GlowSetState121(f.state121Value);
    QoGlowDrawSource(f.source, target, f.highQuality ? 4 : 2);
    GlowSetState121(previous);
}

}  // namespace

void QoGlowDrawSource(QoTexture* source, QoTexture* target, int32_t taps) {
    GlowRecord(kQoGlowOpDrawSource, reinterpret_cast<intptr_t>(target), taps);
    QoPostFilteredCopy(source, 0, target, 0, taps, 0, 1.0f, 1.0f, 1.0f);
}

void QoGlowDownsampleChain(QoTexture* const* chain, int32_t levelCount) {
    GlowRecord(kQoGlowOpDownsample, levelCount, 0);
    QoPostDownsampleChain(chain, levelCount, 0, nullptr, nullptr);
}

// Null weights blur every level present. A weight only switches its level on or off here; its size
// is not passed to the blur.
void QoGlowBlurChain(QoTexture* const* chain, int32_t levelCount, const float* weights) {
    GlowRecord(kQoGlowOpBlurChain, levelCount, 0);
    // Each level of a weight above 0 blurred in place (through the working
    // target).
    for (int32_t i = 0; chain && i < levelCount && i < kQoGlowLevels; ++i)
        if (chain[i] && (!weights || weights[i] > 0.0f))
            QoPostBlur5Wide(chain[i], 0, chain[i], 0, 1.0f);
}

void QoGlowAddLevel(QoTexture* const* chain, int32_t from, int32_t into) {
    GlowRecord(kQoGlowOpAddLevel, from, into);
    if (chain && from >= 0 && into >= 0 && from < kQoGlowLevels && into < kQoGlowLevels)
        QoPostAddTexture(chain[into], 0, chain[into], 0, chain[from], 0);
}

void QoGlowWriteLevel(QoTexture* const* chain, int32_t level, QoTexture* output) {
    GlowRecord(kQoGlowOpWriteLevel, level, reinterpret_cast<intptr_t>(output));
    if (chain && level >= 0 && level < kQoGlowLevels)
        QoPostFilteredCopy(chain[level], 0, output, 0, 1, 0, 1.0f, 1.0f, 1.0f);
}

void QoPostEffectBegin(QoPostFilterGen* filter) {
    GlowRecord(kQoGlowOpEffectBegin, reinterpret_cast<intptr_t>(filter), 0);
}

// Each weight is the level's product of strength and table value, divided by the product of the
// level before, so multiplying along a run gives the products back. With strength 0.5 and table
// values 0.4 and 0.8 the products are 0.2 and 0.4, and the weights 0.2 and 2.0. A table value of 0
// ends the run, and the next level divides by 1 again. Strength is held to at least 0.01, which
// keeps the divisor off 0 for ordinary table values.
void QoGlowLevelWeightsFor(float strength, float* out) {
    const float c = strength > kGlowMinStrength ? strength : kGlowMinStrength;
    float previousProduct = 0.0f;
    for (int32_t i = 0; i < kQoGlowLevels; ++i) {
        const float d = QoGlowLevelWeights[i];
        if (d > 0.0f) {
            const float product = c * d;
            const float e = previousProduct != 0.0f ? previousProduct : 1.0f;
            out[i] = product / e;
            previousProduct = product;
        } else {
            out[i] = 0.0f;
            previousProduct = 0.0f;
        }
    }
}

void QoGlowAccumulate(QoGlowFilter* filter, void*) {
    if (!filter)
        return;
    QoGlowFilter& f = *filter;
    GlowRecord(kQoGlowOpFullViewport, 0, 0);
    QoRndrSetViewport(0.0f, 0.0f, 1.0f, 1.0f, 0);

    const int32_t levels = f.levelCount < 0               ? 0
                           : f.levelCount > kQoGlowLevels ? kQoGlowLevels
                                                          : f.levelCount;
    if (f.first.on) {
        GlowDrawWithState(f, f.first.target);
        QoGlowDownsampleChain(f.chain, levels);
    }
    if (!f.second.on || levels == 0)
        return;
    GlowDrawWithState(f, f.chain[0]);
    float all[kQoGlowLevels];
    QoGlowLevelWeightsFor(f.strength, all);
    for (int32_t i = 0; i < kQoGlowLevels; ++i)
        f.weights[i] = i < levels ? all[i] : 0.0f;
    QoGlowBlurChain(f.chain, levels, f.weights);

    // From the coarsest level down, each weighted level into the nearest
    // finer weighted one.
    int32_t finest = -1;
    // With levels 0, 2 and 3 weighted, 3 is added into 2, then 2, now holding both, into 0. Level
    // 0 has no finer partner and becomes finest; going from fine to coarse would lose level 3's
    // share.
    for (int32_t i = levels - 1; i >= 0; --i) {
        if (f.weights[i] <= 0.0f)
            continue;
        int32_t into = -1;
        for (int32_t j = i - 1; j >= 0; --j)
            if (f.weights[j] > 0.0f) {
                into = j;
                break;
            }
        if (into >= 0)
            QoGlowAddLevel(f.chain, i, into);
        else
            finest = i;
    }
    if (finest < 0)
        return;
    int32_t result = finest;
    // A floor level finer than finest has weight 0, so it was not blurred; the sum is added onto
    // the image it holds. With finest 2 and floor 0, level 0 is written out. A negative floor
    // leaves finest as the result.
    if (f.floorLevel >= 0 && f.floorLevel < finest) {
        QoGlowAddLevel(f.chain, finest, f.floorLevel);
        result = f.floorLevel;
    }
    QoGlowWriteLevel(f.chain, result, f.output);
}

void QoGlowResetForTests() {
    QoGlowTrace = QoGlowTraceRecord{};
    for (float& w : QoGlowLevelWeights)
        w = 0.0f;
}
