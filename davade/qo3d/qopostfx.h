// The post-processing filters' start-up: the post-effect option word and its
// bits, the registry of the ten filters, the chain-run counter, and
// QoPostEffectInit, which creates the filters the word selects once, early in
// the hardware start-up, from the start-up buffer. The filters live for the
// life of the program.
#pragma once

#include <cstdint>

// The bits of the post-effect option word; they are also the effect ids the
// per-effect enable and query operations take. 0x4, 0x8, 0x200 and 0x800 are
// sub-effects of the main filter; every other filter bit names a filter.
constexpr int32_t QO_POSTFX_BASE = 0x1;  // always set
constexpr int32_t QO_POSTFX_RESERVED = 0x2;
constexpr int32_t QO_POSTFX_BLOOM = 0x4;
constexpr int32_t QO_POSTFX_DOF = 0x8;
constexpr int32_t QO_POSTFX_MOTION = 0x10;
constexpr int32_t QO_POSTFX_DEFERRED = 0x20;
constexpr int32_t QO_POSTFX_MOTIONACCUM = 0x40;
constexpr int32_t QO_POSTFX_SPEEDBLUR = 0x80;
constexpr int32_t QO_POSTFX_EDGEAA = 0x100;
constexpr int32_t QO_POSTFX_PROCESSCOLOUR = 0x200;
constexpr int32_t QO_POSTFX_SSAO = 0x400;
constexpr int32_t QO_POSTFX_EXPOSURE = 0x800;
constexpr int32_t QO_POSTFX_RINGEFFECT = 0x1000;
constexpr int32_t QO_POSTFX_MOTIONBLUR = 0x2000;
constexpr int32_t QO_POSTFX_LENS = 0x4000;
// Any of the main filter's sub-effects.
constexpr int32_t QO_POSTFX_MAIN_MASK = 0xa0c;

class QoMainFilter;
class QoDeferredFilter;
class QoMotionFilter;
class QoMotionAccumFilter;
class QoSpeedBlurFilter;
class QoPostMotionBlurFilter;
class QoSSAOFilter;
class QoEdgeAAFilter;
class QoRingEffectFilter;
class QoLensFilter;
struct QoAllocator;

// One pointer per filter kind, null while that filter does not exist. Other
// code reaches a filter only through its pointer; the chain and the reset
// skip a null one.
struct QoPostFilterRegistry {
    QoMainFilter* main;
    QoDeferredFilter* deferred;
    QoMotionFilter* motion;
    QoMotionAccumFilter* motionAccum;
    QoSpeedBlurFilter* speedBlur;
    QoPostMotionBlurFilter* postMotionBlur;
    QoSSAOFilter* ssao;
    QoEdgeAAFilter* edgeAA;
    QoRingEffectFilter* ringEffect;
    QoLensFilter* lens;
};
extern QoPostFilterRegistry QoPostFilters;

// The copy of the option word the filters were started with; the per-effect
// operations and the frame code read it. (The device layer composes the word
// anew at each device creation and reset: QoDeviceRecord.postEffectWord.)
extern int32_t QoPostEffectOptions;
// Chain runs since the frame renderer last cleared the counter, and its
// companion flag; both cleared by QoPostEffectInit.
extern int32_t QoPostChainRunCounter;
extern uint8_t QoPostChainRunFlag;

// The deferred post-filter's engine switch.
extern int32_t QoDeferredFilterOn;
// The engine-wide motion-blur switch; the PC settings set it with their
// MotionBlurEnabled.
extern int32_t QoMotionBlurOn;

// What the process-colour pass is handed for the frame: its first and second
// values and the 4x4 colour matrix the effects manager built for the view
// (the identity until set).
struct QoProcessColourSettings {
    uint8_t mode;
    uint8_t mode2;
    float matrix[16];
};
extern QoProcessColourSettings QoProcessColour;
void QoRndrSetProcessColourMode(uint8_t mode);
void QoRndrSetProcessColourMode2(uint8_t mode);
// Copies sixteen floats; null is ignored.
void QoRndrSetProcessColourMatrix(const float* matrix);

// Under the device lock: keeps the word; creates, from the start-up buffer
// (cursor .. end), each filter whose bits are set, in the order main (any of
// QO_POSTFX_MAIN_MASK), motion, motion accumulation, speed blur, post motion
// blur, SSAO, edge AA, deferred, ring effect, lens; sets up the renderer's
// post-effect targets; gives each created filter its targets for the screen
// size (the main filter with the cursor, the ring effect through its own
// CreateRingTargets); makes the renderer's start-up buffers; builds each
// created filter's shaders; clears the chain-run counter. A filter whose
// space does not fit stays null and is never called. Logs
// "post effects 0x<word>: <the filters made>".
void QoPostEffectInit(int32_t options, uintptr_t* cursor, uintptr_t* end);

// The creation routines QoPostEffectInit uses (tests put recording filters
// in their place; null puts the standard routines back).
struct QoPostFilterCreators {
    QoMainFilter* (*main)(const QoAllocator*);
    QoMotionFilter* (*motion)(const QoAllocator*);
    QoMotionAccumFilter* (*motionAccum)(const QoAllocator*);
    QoSpeedBlurFilter* (*speedBlur)(const QoAllocator*);
    QoPostMotionBlurFilter* (*postMotionBlur)(const QoAllocator*);
    QoSSAOFilter* (*ssao)(const QoAllocator*);
    QoEdgeAAFilter* (*edgeAA)(const QoAllocator*);
    QoDeferredFilter* (*deferred)(const QoAllocator*);
    QoRingEffectFilter* (*ringEffect)(const QoAllocator*);
    QoLensFilter* (*lens)(const QoAllocator*);
};
void QoPostEffectSetCreatorsForTests(const QoPostFilterCreators* creators);

// The registry emptied, the word, counter and switches cleared, the standard
// creation routines back.
void QoPostFxResetForTests();
