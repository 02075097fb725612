// The motion-accumulation filter: a weighted running average of a capture's
// sub-frames in two ping-pong targets, the sub-pixel jitter of its
// sub-frames and the frame end's step query. Render thread, under the device
// lock; the step query on the main thread under the render-list and device
// locks.
#include "davade/qo3d/qopostaccum.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostblur.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qopostjitter.h"
#include "davade/qo3d/qopoststate.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qomath/qovec.h"
#include "platform/gfx/types.h"

// While nonzero, the next QoMotionAccumStepQuery with a filter installed asks it for its step and
// clears this again.
constinit uint8_t QoMotionAccumStepPending = 0;
constinit QoRndrJitter QoMotionAccumJitter = {};

namespace {

namespace gfx = plat::gfx;

constexpr uint32_t kPostAccumTargetUsage = 0x401;  // a render target with automatic levels
constexpr int32_t kPostAccumConstParams = 138;

// Offsets in half pixels by jitter count: the period and its (x, y) list.
struct PostAccumPattern {
    int32_t count, period;
    int8_t xy[16][2];
};
// The offsets of each list add up to zero, so a full period with equal weights does not shift the
// picture. A count that has no list gets no jitter.
constexpr PostAccumPattern kPostAccumPatterns[] = {
    {2, 4, {{-1, 1}, {1, -1}, {-1, -1}, {1, 1}}},
    {3, 6, {{-1, -1}, {1, -1}, {0, 1}, {-1, 1}, {1, 1}, {0, -1}}},
    {4, 4, {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}},
    {8, 8, {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}, {-2, 0}, {0, 2}, {2, 0}, {0, -2}}},
    {16,
     16,
     {{-1, 0},
      {-1, 1},
      {0, 1},
      {1, 1},
      {1, 0},
      {1, -1},
      {0, -1},
      {-1, -1},
      {-2, 0},
      {-2, 2},
      {0, 2},
      {2, 2},
      {2, 0},
      {2, -2},
      {0, -2},
      {-2, -2}}},
};

}  // namespace

// The lower bound keeps the weights from dividing by zero, the upper one keeps them inside their
// array.
int32_t QoMotionAccumClampSamples(int32_t samples) {
    return samples < 1 ? 1 : samples > kQoMotionAccumWeights ? kQoMotionAccumWeights : samples;
}

int32_t QoMotionAccumWeights(int32_t samples, float bias, int32_t jitter, int32_t period,
                             float out[kQoMotionAccumWeights]) {
    const int32_t n = QoMotionAccumClampSamples(samples);
    float total = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        out[i] = QoPowCached(float(i + 1) / float(n), bias);
        total += out[i];
    }
    const float scale = total > 0.0f ? 1.0f / total : 0.0f;
    float running = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        out[i] *= scale;
        running += out[i];
        out[i] = running > 0.0f ? out[i] / running : 0.0f;
    }
    // Here one weight serves several jittered sub-frames and is split among them: with 4 samples,
    // a jitter of 2 and a period of 8, the last weight of 0.4 becomes 0.2.
    if (jitter > 1 && period > n)
        for (int32_t i = 0; i < n; ++i)
            out[i] /= float(jitter);
    return n;
}

void QoMotionAccumFilterGen::CreateTargets(uint32_t width, uint32_t height, uintptr_t*) {
    // Frees the old pair first, so the call can be repeated for a new size. A target that could
    // not be created stays null, and Render then does nothing.
    ReleaseTargets();
    QoTexture** targets[2] = {&accumulation, &spare};
    for (QoTexture** t : targets)
        *t = QoRndrCreateRenderTexture(int32_t(width), int32_t(height), 1, kPostAccumTargetUsage,
                                       kQoTexFormatRgba16F, nullptr);
}

void QoMotionAccumFilterGen::ReleaseTargets() {
    if (accumulation)
        QoRndrTargetFree(accumulation);
    if (spare)
        QoRndrTargetFree(spare);
    accumulation = spare = nullptr;
}

void QoMotionAccumFilterGen::Render() {
    QoTexture* scene = QoDeviceRecord.sceneTargets[0];
    if (!scene || !accumulation || !spare || !QoDevice || !QoDevice->device)
        return;
    QoPushRenderPhase(kQoMotionAccumPhase);
    // Kept so that the result can be drawn to the target that was in use before the pass.
    const int32_t state = QoRndrPassKind;
    QoRndrSetPassMode(0);
    float weights[kQoMotionAccumWeights];
    const int32_t n =
        QoMotionAccumWeights(samplesPerFrame, centreBias, jitterSamples, period, weights);
    // The first sub-frame overwrites the average, which drops what the previous period left there.
    // Without a shader every sub-frame does the same, so the output is the plain scene.
    if (subFrameCounter <= 0 || !shader) {
        QoRndrSetTargets(accumulation, nullptr, 0, 0);
        QoPostCopyFullScreen(scene, gfx::kFilterPoint);
    } else {
        // The old average is an input of this draw, so the new one has to go into the other
        // target.
        QoRndrSetTargets(spare, nullptr, 0, 0);
        QoShaderPairBind(shader);
        // With a period of 8, 4 samples and a jitter of 2, counters 0 to 7 use weights 0, 0, 1, 1,
        // 2, 2, 3, 3.
        int32_t k = period > n ? subFrameCounter / jitterSamples : subFrameCounter;
        k = k < n ? k : n - 1;  // a counter beyond the samples blends with the last weight
        const float params[4] = {weights[k], 0.0f, 0.0f, 0.0f};
        QoRndrSetPSConstants(kPostAccumConstParams, params, 4);
        float viewport[4];
        QoRndrGetViewportFractions(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
        QoRndrSetVSConstants(57, viewport, 4);
        QoPostBindClamped(0, scene, gfx::kFilterPoint);
        QoPostBindClamped(1, accumulation, gfx::kFilterPoint);
        QoRndrDrawFullScreenForView();
        // Swapping the pointers makes accumulation name the newest average without a copy.
        QoTexture* t = accumulation;
        accumulation = spare;
        spare = t;
    }
    QoRndrSetTargetState(state);
    QoPostCopyFullScreen(accumulation, gfx::kFilterPoint);
    // Slot 1 still holds the old average, which is now the spare and may be the next sub-frame's
    // target, so both slots are emptied.
    QoRndrSetTexture(nullptr, 0);
    QoRndrSetTexture(nullptr, 1);
    // A period of 0 or less counts as 1, which makes each sub-frame start a new average.
    if (++subFrameCounter >= (period > 0 ? period : 1))
        subFrameCounter = 0;
    QoPopRenderPhase();
}

// ---------------------------------------------------------------------------
// Sub-frame jitter and the step query

void QoMotionAccumJitterOffset(int32_t count, int32_t counter, float* x, float* y) {
    *x = *y = 0.0f;
    for (const PostAccumPattern& p : kPostAccumPatterns) {
        if (p.count != count)
            continue;
        // The second modulo keeps negative counters in the list: with a period of 4, counter -1
        // gives index 3.
        const int32_t k = ((counter % p.period) + p.period) % p.period;
        *x = float(p.xy[k][0]) * kQoMotionAccumJitterUnit;
        *y = float(p.xy[k][1]) * kQoMotionAccumJitterUnit;
    }
}

const QoMtx* QoMotionAccumJitterMatrix(const QoMotionAccumFilterGen* filter) {
    if (!filter || filter->jitterSamples <= 1)
        return nullptr;
    QoRndrJitter& j = QoMotionAccumJitter;
    j.enable = 1;
    // Just slot 0 is filled and selected; the filter's own counter picks the offset, so the record
    // does not step through samples itself.
    j.sampleCount = 2;
    j.current = 0;
    // Render advances this counter, so the matrix has to be fetched before Render to belong to the
    // same sub-frame.
    QoMotionAccumJitterOffset(filter->jitterSamples, filter->subFrameCounter, &j.offsets[0][0],
                              &j.offsets[0][1]);
    return QoRndrGetJitterMatrix(&j);
}

const QoMtx* QoMotionAccumJitterQuery() {
    const QoMotionAccumFilter* f = QoPostFilters.motionAccum;
    return f && f->enabled ? QoMotionAccumJitterMatrix(f) : nullptr;
}

float QoMotionAccumStepQuery(int32_t* flagOut) {
    // These defaults, a flag of 1 and a step of 0, are the answer when no step is pending or no
    // filter is installed.
    int32_t flag = 1;
    float step = 0.0f;
    if (QoPostFilters.motionAccum && QoMotionAccumStepPending) {
        // Cleared before the filter is asked, so a second query gets the defaults until the mark
        // is set again.
        QoMotionAccumStepPending = 0;
        step = QoPostFilters.motionAccum->GetSubStep(&flag);
    }
    if (flagOut)
        *flagOut = flag;
    return step;
}

void QoMotionAccumResetForTests() {
    QoMotionAccumStepPending = 0;
    QoMotionAccumJitter = {};
}
