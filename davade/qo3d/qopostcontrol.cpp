/*
 * Turns a view's post-effect settings into the state of the filters that the chain run later
 * draws. QoPostEffectApplySettings first clears the requests that the user's switches rule out,
 * then enables the remaining effects whose bit is in QoPostEffectOptions and hands their blocks to
 * the setters. Four of the bits are features inside the main filter and the others have a filter
 * of their own; two private helpers make that split for the enable, disable and query routines.
 * The second half keeps a table of shader parameters found by the hash of their name.
 */
#include "davade/qo3d/qopostcontrol.h"

#include "davade/pc/pcsettings.h"
#include "davade/qo3d/qopostchain.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qopostsettings.h"

#include <cstring>

constinit uint8_t QoPostEdgeAAFrameFlag = 0;
// Stands in for a user switch in QoPostEffectApplySettings: while it is 0 motion-accumulation
// requests are cleared there.
constinit uint8_t QoMotionAccumAvailable = 0;
constinit float QoMotionAccumCaptureStep = 0.0f;
// Borrowed, like the SSAO block below: the settings record it points into has to outlive its use.
constinit const QoPostSpeedBlurBlock* QoPostSpeedBlurBlockInUse = nullptr;
constinit const QoPostSSAOBlock* QoPostSSAOBlockInUse = nullptr;
constinit float QoPostMotionBlurParams[19] = {};
QoPostShaderParamTableRecord QoPostShaderParamTable;

namespace {

// Both blends stay within 0 to 1, since their setters clamp.
constinit float g_postControlBlendA = 0.5f;
constinit float g_postControlBlendB = 0.5f;

// The main filter's feature of a bit, -1 for another bit.
int32_t PostControlFeature(int32_t bit) {
    switch (bit) {
        case QO_POSTFX_DOF:
            return kQoMainDoF;
        case QO_POSTFX_BLOOM:
            return kQoMainBloom;
        case QO_POSTFX_EXPOSURE:
            return kQoMainExposure;
        case QO_POSTFX_PROCESSCOLOUR:
            return kQoMainColour;
        default:
            // Callers take 0 or above as a main-filter feature and anything else as a bit for
            // PostControlFilter, so feature numbers must not be negative.
            return -1;
    }
}

// The filter of a bit (null for none or one not made).
QoPostFilterGen* PostControlFilter(int32_t bit) {
    const QoPostFilterRegistry& r = QoPostFilters;
    switch (bit) {
        case QO_POSTFX_MOTION:
            return static_cast<QoPostFilterGen*>(r.motion);
        case QO_POSTFX_DEFERRED:
            return static_cast<QoPostFilterGen*>(r.deferred);
        case QO_POSTFX_MOTIONACCUM:
            return static_cast<QoPostFilterGen*>(r.motionAccum);
        case QO_POSTFX_SPEEDBLUR:
            return static_cast<QoPostFilterGen*>(r.speedBlur);
        case QO_POSTFX_EDGEAA:
            return static_cast<QoPostFilterGen*>(r.edgeAA);
        case QO_POSTFX_SSAO:
            return static_cast<QoPostFilterGen*>(r.ssao);
        case QO_POSTFX_RINGEFFECT:
            return static_cast<QoPostFilterGen*>(r.ringEffect);
        case QO_POSTFX_MOTIONBLUR:
            return static_cast<QoPostFilterGen*>(r.postMotionBlur);
        case QO_POSTFX_LENS:
            return static_cast<QoPostFilterGen*>(r.lens);
        // The whole value is compared, so effects are switched one bit at a time; two bits or'ed
        // together find no filter.
        default:
            return nullptr;
    }
}

float PostControlClamp01(float v) { return v > 1.0f ? 1.0f : v >= 0.0f ? v : 0.0f; }

}  // namespace

// The result is the masked bit itself, not 1: test it against 0. It says nothing about whether the
// effect is enabled.
int32_t QoPostEffectIsSelected(int32_t bit) { return QoPostEffectOptions & bit; }

// A bit missing from the options is ignored here, but QoPostEffectDisable makes no such test, so
// an effect can still be switched off after its option has gone.
void QoPostEffectEnable(int32_t bit) {
    if (!(QoPostEffectOptions & bit))
        return;
    const int32_t feature = PostControlFeature(bit);
    if (feature >= 0) {
        if (QoPostFilters.main)
            QoPostFilters.main->SetFeature(feature, true);
        return;
    }
    if (QoPostFilterGen* f = PostControlFilter(bit))
        f->enabled = 1;
}

void QoPostEffectDisable(int32_t bit) {
    const int32_t feature = PostControlFeature(bit);
    if (feature >= 0) {
        if (QoPostFilters.main)
            QoPostFilters.main->SetFeature(feature, false);
        return;
    }
    if (QoPostFilterGen* f = PostControlFilter(bit))
        f->enabled = 0;
}

int32_t QoPostEffectIsActive(int32_t bit) {
    if (!(QoPostEffectOptions & bit))
        return 0;
    // These two bits have neither a feature nor a filter, so being selected is enough to count as
    // active.
    if (bit == QO_POSTFX_BASE || bit == QO_POSTFX_RESERVED)
        return 1;
    const int32_t feature = PostControlFeature(bit);
    if (feature >= 0)
        return QoPostFilters.main ? QoPostFilters.main->GetFeature(feature) : 0;
    if (QoPostFilterGen* f = PostControlFilter(bit))
        return f->IsActive() ? 1 : 0;
    return 0;
}

// Looks at the requests as they stand. QoPostEffectApplySettings clears those that are not
// allowed, so the answer can differ before and after that call.
bool QoPostEffectSettingsWantsMain(const QoPostEffectSettings* s) {
    return s && (s->bloom.request || s->exposure.request);
}

// Edits the record in place: a request that is not allowed is set to 0 and stays 0 for later
// readers, with apply false as well. The result tells whether some effect is wanted; with apply
// false no filter is touched. A filter that was never made does not change the result, because the
// null tests guard just the calls into it.
bool QoPostEffectApplySettings(void* view, int32_t extra, int32_t passKind, QoPostEffectSettings* s,
                               bool apply) {
    (void)view, (void)extra;
    if (!s)
        return false;
    const PCSettings& p = g_pcSettings;
    // 1. The requests the switches do not allow are cleared in the record.
    if (!(p.DoFEnabled && p.dofAvailable))
        s->dof.request = 0;
    if (!(p.BloomEnabled && p.bloomAvailable))
        s->bloom.request = 0;
    if (!(p.ExposureControlEnabled && p.exposureControlAvailable))
        s->exposure.request = 0;
    s->motion.request = 0;
    if (!(p.MotionBlurEnabled && p.motionBlurAvailable))
        s->postMotionBlur.request = 0;
    if (!QoMotionAccumAvailable)
        s->motionAccum.request = 0;
    if (!(p.SpeedBlurEnabled && p.speedBlurAvailable))
        s->speedBlur.request = 0;
    if (!(p.ProcessColourEnabled && p.processColourAvailable))
        s->colour.request = 0;
    if (!(p.SSAOEnabled && p.ssaoAvailable))
        s->ssao.request = 0;
    // Edge AA has no request in the record; this module flag takes its place. Clearing it outlasts
    // the call, so it has to be set again before edge AA can return.
    if (!(p.EdgeAAEnabled && p.edgeAAAvailable))
        QoPostEdgeAAFrameFlag = 0;
    if (!(p.RingEffectEnabled && p.ringEffectAvailable))
        s->ring.request = 0;
    if (!(p.LensFilterEnabled && p.lensFilterAvailable))
        s->lens.request = 0;

    // 2. The effects in their order.
    const int32_t o = QoPostEffectOptions;
    bool result = false;
    // Notes the effect in result but returns apply, so one call serves both the question and the
    // action: with the request and the option bit set and apply false, result turns true and the
    // caller's block is skipped.
    auto taken = [&](bool requested, int32_t bit) {
        if (!requested || !(o & bit))
            return false;
        result = true;
        return apply;
    };
    QoMainFilter* main = QoPostFilters.main;
    if (taken(s->dof.request, QO_POSTFX_DOF)) {
        QoPostEffectEnable(QO_POSTFX_DOF);
        QoPostEffectSetDoF(&s->dof);
    }
    if (taken(s->bloom.request, QO_POSTFX_BLOOM)) {
        QoPostEffectEnable(QO_POSTFX_BLOOM);
        if (main)
            main->SetBloom(&s->bloom);
    }
    if (taken(s->exposure.request, QO_POSTFX_EXPOSURE)) {
        // The option bit has just been tested by taken, so the feature is set directly instead of
        // through QoPostEffectEnable, which would test it again.
        if (main)
            main->SetFeature(kQoMainExposure, true);
        QoPostEffectSetExposure(&s->exposure);
    }
    // Motion: its request was cleared above.
    if (taken(s->postMotionBlur.request, QO_POSTFX_MOTIONBLUR)) {
        if (QoPostFilterGen* f = PostControlFilter(QO_POSTFX_MOTIONBLUR))
            f->enabled = 1;
        QoPostEffectSetPostMotionBlur(&s->postMotionBlur);
    }
    if (taken(s->motionAccum.request, QO_POSTFX_MOTIONACCUM)) {
        QoPostEffectEnable(QO_POSTFX_MOTIONACCUM);
        const QoPostMotionAccumBlock& m = s->motionAccum;
        QoPostEffectSetMotionAccum(m.samplesPerFrame, m.shutterTime, m.centreBias, m.jitterSamples);
    }
    if (taken(s->speedBlur.request, QO_POSTFX_SPEEDBLUR)) {
        QoPostEffectEnable(QO_POSTFX_SPEEDBLUR);
        QoPostEffectSetSpeedBlur(&s->speedBlur);
    }
    if (taken(s->colour.request != 0, QO_POSTFX_PROCESSCOLOUR)) {
        if (main)
            main->SetFeature(kQoMainColour, true);
        QoPostEffectSetColourProcess(&s->colour);
    }
    if (taken(s->ssao.request, QO_POSTFX_SSAO)) {
        if (QoPostFilterGen* f = PostControlFilter(QO_POSTFX_SSAO))
            f->enabled = 1;
        QoPostEffectSetSSAO(&s->ssao);
    }
    // Pass kind 4 is the one QoPostSelectViewTargets always sends to the back buffer; in other
    // passes the flag is left set and has no effect.
    if (taken(QoPostEdgeAAFrameFlag && passKind == 4, QO_POSTFX_EDGEAA)) {
        if (QoPostFilterGen* f = PostControlFilter(QO_POSTFX_EDGEAA))
            f->enabled = 1;
    }
    // The ring request alone makes the result true.
    if (s->ring.request) {
        result = true;
        if (apply && (o & QO_POSTFX_RINGEFFECT))
            if (QoPostFilterGen* f = PostControlFilter(QO_POSTFX_RINGEFFECT))
                f->enabled = 1;
    }
    if (taken(s->lens.request != 0, QO_POSTFX_LENS)) {
        if (QoPostFilterGen* f = PostControlFilter(QO_POSTFX_LENS))
            f->enabled = 1;
        QoPostEffectSetLens(s->lens.strength, s->lens.request);
    }
    return result;
}

void QoPostEffectClearFrameData() { QoPostFiltersClearFrameData(); }

// QoPostFilterChainRun raises the first counter once per run, so it counts the runs since this
// call.
void QoPostEffectResetFrameCounters() {
    QoPostChainRunCounter = 0;
    QoPostChainRunFlag = 0;
}

// ---------------------------------------------------------------------------
// Setters

void QoPostEffectSetDoF(const QoPostDoFBlock* block) {
    if (QoPostFilters.main && block)
        QoPostFilters.main->SetDoF(block->word, block->flag);
}

void QoPostEffectSetBloom(const QoPostBloomBlock* block) {
    if (QoPostFilters.main)
        QoPostFilters.main->SetBloom(block);
}

void QoPostEffectSetExposure(const QoPostExposureBlock* block) {
    if (QoPostFilters.main && block)
        QoPostFilters.main->SetExposure(block->word);
}

// QoPostEffectApplySettings never calls this, so motion data must be supplied separately. The main
// and the motion filter each get it, and either may be missing.
void QoPostEffectSetMotion(const float* first, const float* second, const float values[3]) {
    if (QoPostFilters.main)
        QoPostFilters.main->SetMotion(first, second, values);
    if (QoMotionFilter* m = QoPostFilters.motion)
        m->SetMotion(first, second, values);
}

void QoPostEffectSetPostMotionBlur(const QoPostMotionBlurBlock* block) {
    if (!QoPostFilters.postMotionBlur || !block)
        return;
    // A raw copy of 19 words, 76 bytes, from the block's first byte: the block must be at least
    // that long, and reordering its members changes what the array holds.
    std::memcpy(QoPostMotionBlurParams, block, sizeof QoPostMotionBlurParams);
    QoPostMotionBlurFilter* f = QoPostFilters.postMotionBlur;
    f->request = block->request;
    f->scaleX = block->word[0];
    f->scaleY = block->word[1];
    // The matrix is taken from the third word on, straight after the two scales, so word must hold
    // two floats plus the whole matrix.
    std::memcpy(&f->blurMatrix, &block->word[2], sizeof f->blurMatrix);
}

// The main filter gets the values as given, while the motion-accumulation filter keeps at least
// one jitter sample: 0 is stored as 1. The shutter time is not limited here; GetSubStep does that
// later.
void QoPostEffectSetMotionAccum(int32_t samplesPerFrame, float shutterTime, float centreBias,
                                int32_t jitterSamples) {
    if (QoPostFilters.main)
        QoPostFilters.main->SetMotionAccum(samplesPerFrame, shutterTime, centreBias, jitterSamples);
    if (QoMotionAccumFilter* f = QoPostFilters.motionAccum) {
        f->samplesPerFrame = samplesPerFrame;
        f->shutterTime = shutterTime;
        f->centreBias = centreBias;
        f->jitterSamples = jitterSamples > 1 ? jitterSamples : 1;
        f->period = samplesPerFrame;
    }
}

// Keeps the pointer, not a copy, both in the module and in the filter, so later edits to the block
// are seen and the block must stay alive. A null block clears both; without the filter neither
// changes.
void QoPostEffectSetSpeedBlur(const QoPostSpeedBlurBlock* block) {
    if (QoSpeedBlurFilter* f = QoPostFilters.speedBlur) {
        QoPostSpeedBlurBlockInUse = block;
        f->settings = block;
    }
}

void QoPostEffectSetColourProcess(const QoPostColourBlock* block) {
    if (QoPostFilters.main && block) {
        // The block's first 13 words are copied bit for bit, which carries members that are not
        // floats over unconverted. The block must be at least 52 bytes long.
        float words[13];
        std::memcpy(words, block, sizeof words);
        QoPostFilters.main->SetColourProcess(words);
    }
}

// Borrows the block as the speed-blur setter does, but through the module pointer alone.
void QoPostEffectSetSSAO(const QoPostSSAOBlock* block) {
    if (QoPostFilters.ssao)
        QoPostSSAOBlockInUse = block;
}

void QoPostEffectSetLens(float strength, uint32_t request) {
    if (QoLensFilter* f = QoPostFilters.lens) {
        f->strength = strength;
        f->request = request;
    }
}

void QoPostEffectSetSpeedBlurScales(float xyScale, float zScale, float clamp) {
    QoSpeedBlurSetSettings(xyScale, zScale, clamp);
}

void QoPostEffectSetBlendA(float value) { g_postControlBlendA = PostControlClamp01(value); }
void QoPostEffectSetBlendB(float value) { g_postControlBlendB = PostControlClamp01(value); }
float QoPostEffectGetBlendA() { return g_postControlBlendA; }
float QoPostEffectGetBlendB() { return g_postControlBlendB; }

// The capture step divided evenly among the samples of a frame: a step of 0.04 with 4 samples
// gives 0.01. The flag, when asked for, is 1 if no output is pending or if there is no usable
// step.
float QoMotionAccumFilter::GetSubStep(int32_t* flagOut) {
    const int32_t n = samplesPerFrame;
    const float s = QoMotionAccumCaptureStep;
    // Written as a negated comparison so that a NaN step is turned away too, along with 0 and
    // negative ones. This also keeps the division below from meeting a count of 0.
    if (n <= 0 || !(s > 0.0f)) {
        if (flagOut)
            *flagOut = 1;
        return 0.0f;
    }
    // Changes the filter's own field, not the result: later readers see a shutter time within 0 to
    // 1. The early return above leaves it as it was.
    shutterTime = shutterTime > 1.0f ? 1.0f : shutterTime >= 0.0f ? shutterTime : 0.0f;
    if (flagOut)
        *flagOut = pendingOutput == 0 ? 1 : 0;
    return s / float(n);
}

// ---------------------------------------------------------------------------
// Named shader parameters

uint32_t QoPostShaderParamHash(const char* name) {
    if (!name)
        return 0;
    uint32_t h = 2166136261u;
    for (const char* c = name; *c; ++c) {
        // The cast keeps characters above 127 from being sign-extended into the upper bits where
        // char is signed, so the hash is the same on every platform.
        h ^= uint8_t(*c);
        h *= 16777619u;
    }
    return h;
}

// Finds the name's entry or claims a free one, and returns its index, or -1 when the name is new
// and the table full. The value is used for a new entry only.
int32_t QoPostShaderParamLookup(QoPostShaderParamTableRecord* table, const char* name,
                                uint32_t value) {
    if (!table || !name)
        return -1;
    const uint32_t h = QoPostShaderParamHash(name);
    int32_t free = -1;
    for (int32_t i = 0; i < kQoPostShaderParams; ++i) {
        QoPostShaderParam& e = table->entries[i];
        // Just the hash is compared, so two names with the same hash would share one entry.
        if (e.HasHash(h)) {
            // Passing the entry's own value back keeps what is stored; the caller's value is
            // ignored for a known name.
            e.Claim(h, e.value);
            return i;
        }
        // The first free slot is remembered, but the search goes on, since the name may sit
        // further down: with slot 0 freed and the name in slot 3, the answer is 3 and no duplicate
        // is made.
        if (free < 0 && e.useCount == 0)
            free = i;
    }
    if (free >= 0)
        table->entries[free].Claim(h, value);
    return free;
}

// The range test here and in the accessors below lets the -1 of a failed lookup be passed on
// without effect.
void QoPostShaderParamRelease(QoPostShaderParamTableRecord* table, int32_t index) {
    if (table && index >= 0 && index < kQoPostShaderParams)
        table->entries[index].Release();
}

// A bad index reads as 0, which cannot be told from a stored 0.
uint32_t QoPostShaderParamGet(const QoPostShaderParamTableRecord* table, int32_t index) {
    return table && index >= 0 && index < kQoPostShaderParams ? table->entries[index].value : 0;
}

void QoPostShaderParamSet(QoPostShaderParamTableRecord* table, int32_t index, uint32_t value) {
    if (table && index >= 0 && index < kQoPostShaderParams)
        table->entries[index].value = value;
}

// Points into the table itself. Once the slot is free, a lookup of another name can take it, so
// the pointer should not be kept past the release.
QoPostParamValue* QoPostShaderParamRecord(QoPostShaderParamTableRecord* table, int32_t index) {
    return table && index >= 0 && index < kQoPostShaderParams ? &table->entries[index].record
                                                              : nullptr;
}

void QoPostControlResetForTests() {
    g_postControlBlendA = g_postControlBlendB = 0.5f;
    QoPostEdgeAAFrameFlag = 0;
    QoMotionAccumAvailable = 0;
    QoMotionAccumCaptureStep = 0.0f;
    QoPostSpeedBlurBlockInUse = nullptr;
    QoPostSSAOBlockInUse = nullptr;
    for (float& f : QoPostMotionBlurParams)
        f = 0.0f;
    // Drops every entry, so indices handed out earlier no longer stand for their names and have to
    // be looked up again.
    QoPostShaderParamTable = QoPostShaderParamTableRecord{};
}
