// The per-frame post-effect control: effects named by their option bit
// (QO_POSTFX_*, qopostfx.h) switched on, off and asked about, a view's
// settings record masked with the "pcconfig.txt" switches and applied to the
// filters, the parameter setters, the blend values, the motion-accumulation
// sub-step and the table of named shader parameters.
//
// Render thread under the device lock (GetSubStep: the main thread's frame
// end, holding the render-list and device locks).
#pragma once

#include <cstdint>

struct QoPostEffectSettings;
struct QoPostDoFBlock;
struct QoPostBloomBlock;
struct QoPostExposureBlock;
struct QoPostMotionBlurBlock;
struct QoPostSpeedBlurBlock;
struct QoPostColourBlock;
struct QoPostSSAOBlock;

// Non-zero when the option word has the bit.
int32_t QoPostEffectIsSelected(int32_t bit);
// With the bit in the option word: a main-filter bit switches its feature
// on (counted once), a filter bit sets that filter's enabled byte. Bits 0x1,
// 0x2 and bits without a target do nothing.
void QoPostEffectEnable(int32_t bit);
// The reverse, without consulting the option word; nothing for a filter
// that was not made.
void QoPostEffectDisable(int32_t bit);
// 0 without the bit in the option word; 1 for 0x1 and 0x2; a main-filter
// bit answers its feature, a filter bit the filter's IsActive.
int32_t QoPostEffectIsActive(int32_t bit);

// Masks the settings' requests with the switches (in place), then, for each
// effect requested whose bit the option word has, answers true and, with
// `apply`, switches the effect on and feeds it. The motion request is
// always cleared; a ring-effect request answers true also without its bit;
// edge anti-aliasing only for pass kind 4 with the frame's flag. `extra` is
// not used.
bool QoPostEffectApplySettings(void* view, int32_t extra, int32_t passKind,
                               QoPostEffectSettings* settings, bool apply);
// Whether the bloom or the exposure request of a record is set.
bool QoPostEffectSettingsWantsMain(const QoPostEffectSettings* settings);

// ClearFrameData on the deferred, main, motion and motion-accumulation
// filters that exist, in that order.
void QoPostEffectClearFrameData();
// The chain's per-frame pass counter and its companion flag zeroed.
void QoPostEffectResetFrameCounters();

// The frame's edge-AA flag: raised by the chain's pass set-up, cleared by
// the settings step when the "EdgeAAEnabled" pair is not both on.
extern uint8_t QoPostEdgeAAFrameFlag;
// The motion accumulation's availability byte (0 at start-up) and the
// capture frame step (1 / the capture frame rate; 0 while no capture runs).
extern uint8_t QoMotionAccumAvailable;
extern float QoMotionAccumCaptureStep;

// Setters; each does nothing when its filter is absent.
void QoPostEffectSetDoF(const QoPostDoFBlock* block);
void QoPostEffectSetBloom(const QoPostBloomBlock* block);
void QoPostEffectSetExposure(const QoPostExposureBlock* block);
void QoPostEffectSetMotion(const float* first, const float* second, const float values[3]);
void QoPostEffectSetPostMotionBlur(const QoPostMotionBlurBlock* block);
void QoPostEffectSetMotionAccum(int32_t samplesPerFrame, float shutterTime, float centreBias,
                                int32_t jitterSamples);
void QoPostEffectSetSpeedBlur(const QoPostSpeedBlurBlock* block);
void QoPostEffectSetColourProcess(const QoPostColourBlock* block);
void QoPostEffectSetSSAO(const QoPostSSAOBlock* block);
void QoPostEffectSetLens(float strength, uint32_t request);

// The speed-blur vector scales (QoSpeedBlurSettings).
void QoPostEffectSetSpeedBlurScales(float xyScale, float zScale, float clamp);
// Two blend values clamped into [0, 1] (0.5 at start).
void QoPostEffectSetBlendA(float value);
void QoPostEffectSetBlendB(float value);
float QoPostEffectGetBlendA();
float QoPostEffectGetBlendB();

// What the filters keep of the settings for the frame: the speed-blur and
// occlusion blocks' addresses (null until requested).
extern const QoPostSpeedBlurBlock* QoPostSpeedBlurBlockInUse;
extern const QoPostSSAOBlock* QoPostSSAOBlockInUse;
// The post motion blur and lens parameters the filters received.
extern float QoPostMotionBlurParams[19];

// ---------------------------------------------------------------------------
// Named shader parameters

struct QoTexture;

// A parameter's value record: the bound object, its kind (4 a texture),
// valid and in use.
constexpr uint32_t kQoPostParamTexture = 4;
struct QoPostParamValue {
    const QoTexture* object = nullptr;
    uint32_t kind = kQoPostParamTexture;
    uint8_t valid = 1;
    uint8_t inUse = 0;
};

struct QoPostShaderParam {
    uint32_t value;
    uint32_t hash;
    int32_t useCount;
    QoPostParamValue record;  // what the entry holds

    QoPostShaderParam() : value(0), hash(0), useCount(0) {}
    void Claim(uint32_t h, uint32_t v) {
        ++useCount;
        hash = h;
        value = v;
    }
    void Release() {
        if (useCount > 0)
            --useCount;
    }
    bool HasHash(uint32_t h) const { return useCount > 0 && hash == h; }
};
constexpr int32_t kQoPostShaderParams = 256;
struct QoPostShaderParamTableRecord {
    QoPostShaderParam entries[kQoPostShaderParams];
};
extern QoPostShaderParamTableRecord QoPostShaderParamTable;

// The name's hash (FNV-1a over its bytes; 0 for null).
uint32_t QoPostShaderParamHash(const char* name);
// The entry of the name, claimed: one that holds its hash, else the first
// unused one given the value; -1 when the table is full or the name null.
int32_t QoPostShaderParamLookup(QoPostShaderParamTableRecord* table, const char* name,
                                uint32_t value);
void QoPostShaderParamRelease(QoPostShaderParamTableRecord* table, int32_t index);
uint32_t QoPostShaderParamGet(const QoPostShaderParamTableRecord* table, int32_t index);
void QoPostShaderParamSet(QoPostShaderParamTableRecord* table, int32_t index, uint32_t value);
// The entry's value record (null for an index outside the table).
QoPostParamValue* QoPostShaderParamRecord(QoPostShaderParamTableRecord* table, int32_t index);

// Blend values, kept blocks, flags and the parameter table back at start.
void QoPostControlResetForTests();
