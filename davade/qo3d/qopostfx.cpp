/*
 * Starts the post-processing filters from one option word and holds the registry, switches and
 * colour settings that the renderer reads. QoPostEffectInit empties the registry, fills it through
 * a table of creation routines, then takes the filters that exist, in creation order, through two
 * stages: targets first, shaders second. The renderer's shared targets are set up before the first
 * stage and its buffers between the two. Because creation goes through the table, substitute
 * filters run the same start-up path as the standard ones.
 */
#include "davade/qo3d/qopostfx.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qomem.h"

#include <cstdio>
#include <cstring>

constinit QoPostFilterRegistry QoPostFilters = {};
constinit int32_t QoPostEffectOptions = 0;
constinit int32_t QoPostChainRunCounter = 0;
constinit uint8_t QoPostChainRunFlag = 0;
constinit int32_t QoDeferredFilterOn = 0;
constinit int32_t QoMotionBlurOn = 0;

constinit QoProcessColourSettings QoProcessColour = {
    0, 0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

namespace {

// Positional, so it follows the member order of QoPostFilterCreators, where deferred is eighth; in
// the registry it is second.
constexpr QoPostFilterCreators kPostFxStandardCreators = {
    QoMainFilterNew,           QoMotionFilterNew, QoMotionAccumFilterNew, QoSpeedBlurFilterNew,
    QoPostMotionBlurFilterNew, QoSSAOFilterNew,   QoEdgeAAFilterNew,      QoDeferredFilterNew,
    QoRingEffectFilterNew,     QoLensFilterNew};

constinit QoPostFilterCreators g_postFxCreators = kPostFxStandardCreators;

// A created filter in the order of creation, with its bit and log name.
struct PostFxMade {
    QoPostFilterGen* filter;
    const char* name;
};

// The filters of the registry in the order of creation.
int32_t PostFxInOrder(PostFxMade out[10]) {
    const QoPostFilterRegistry& r = QoPostFilters;
    const PostFxMade all[10] = {
        {r.main, "main"},
        {r.motion, "motion"},
        {r.motionAccum, "motion accumulation"},
        {r.speedBlur, "speed blur"},
        {r.postMotionBlur, "post motion blur"},
        {r.ssao, "SSAO"},
        {r.edgeAA, "edge AA"},
        {r.deferred, "deferred"},
        {r.ringEffect, "ring effect"},
        {r.lens, "lens"},
    };
    int32_t n = 0;
    for (const PostFxMade& m : all)
        if (m.filter)
            out[n++] = m;
    return n;
}

// snprintf returns the length it wanted to write, so after a cut `at` can pass 256, and after an
// error it can be negative. Each append tests both first, otherwise the remaining size would wrap
// to a huge unsigned number.
void PostFxLog(int32_t options) {
    char line[256];
    int32_t at = std::snprintf(line, sizeof line, "post effects 0x%x: ", uint32_t(options));
    PostFxMade made[10];
    const int32_t n = PostFxInOrder(made);
    for (int32_t i = 0; i < n && at > 0 && at < int32_t(sizeof line); ++i)
        at +=
            std::snprintf(line + at, sizeof line - size_t(at), "%s%s", i ? ", " : "", made[i].name);
    if (n == 0 && at > 0 && at < int32_t(sizeof line))
        at += std::snprintf(line + at, sizeof line - size_t(at), "none");
    // The newline needs two bytes with its terminator, so 254 is the last position where it fits.
    if (at > 0 && at < int32_t(sizeof line) - 1)
        std::snprintf(line + at, sizeof line - size_t(at), "\n");
    QoDebugPrint(line);
}

}  // namespace

void QoRndrSetProcessColourMode(uint8_t mode) { QoProcessColour.mode = mode; }
void QoRndrSetProcessColourMode2(uint8_t mode) { QoProcessColour.mode2 = mode; }
void QoRndrSetProcessColourMatrix(const float* matrix) {
    if (matrix)
        std::memcpy(QoProcessColour.matrix, matrix, sizeof QoProcessColour.matrix);
}

void QoPostEffectInit(int32_t options, uintptr_t* cursor, uintptr_t* end) {
    const int32_t lock = QoDeviceLock;
    if (lock)
        QoCritSectEnter(lock);
    QoPostEffectOptions = options;

    QoAllocator arena = QoAllocatorArena(cursor, end ? *end : 0);
    // Without both bounds there is no arena, and the creation routines get a null allocator.
    const QoAllocator* a = cursor && end ? &arena : nullptr;
    const QoPostFilterCreators& c = g_postFxCreators;
    QoPostFilterRegistry& r = QoPostFilters;
    // Emptied first, so that a filter the word does not select reads as null afterwards.
    r = QoPostFilterRegistry{};
    // One sub-effect bit is enough: a word of 0x201 makes the main filter for process colour
    // alone.
    if (options & QO_POSTFX_MAIN_MASK)
        r.main = c.main(a);
    if (options & QO_POSTFX_MOTION)
        r.motion = c.motion(a);
    if (options & QO_POSTFX_MOTIONACCUM)
        r.motionAccum = c.motionAccum(a);
    if (options & QO_POSTFX_SPEEDBLUR)
        r.speedBlur = c.speedBlur(a);
    if (options & QO_POSTFX_MOTIONBLUR)
        r.postMotionBlur = c.postMotionBlur(a);
    if (options & QO_POSTFX_SSAO)
        r.ssao = c.ssao(a);
    if (options & QO_POSTFX_EDGEAA)
        r.edgeAA = c.edgeAA(a);
    if (options & QO_POSTFX_DEFERRED)
        r.deferred = c.deferred(a);
    if (options & QO_POSTFX_RINGEFFECT)
        r.ringEffect = c.ringEffect(a);
    if (options & QO_POSTFX_LENS)
        r.lens = c.lens(a);

    const QoD3DDeviceManager& d = QoDeviceRecord;
    // A negative size becomes 0 before the conversion; -1 would turn into 4294967295.
    const uint32_t width = uint32_t(d.ScreenWidth() > 0 ? d.ScreenWidth() : 0);
    const uint32_t height = uint32_t(d.ScreenHeight() > 0 ? d.ScreenHeight() : 0);
    PostFxMade made[10];
    // Listed after creation, so a filter whose routine returned null is missing from both loops
    // below.
    const int32_t n = PostFxInOrder(made);

    // The filters that read the scene's depth: depth of field, the deferred
    // lights, ambient occlusion and the speed blur.
    QoPostTargetWishes wishes{};
    // The main filter also exists for bloom alone, so its depth need is read from the
    // depth-of-field bit. The others are judged by pointer: one that was selected but not made
    // asks for nothing.
    wishes.readsSceneDepth =
        (r.main && (options & QO_POSTFX_DOF)) || r.deferred || r.ssao || r.speedBlur ? 1 : 0;
    wishes.anyFilter = n > 0 ? 1 : 0;
    wishes.deferred = r.deferred ? 1 : 0;
    QoRndrPostTargetsInit(&wishes, width, height);

    // Only a filter that was made is called; only the main filter gets the
    // cursor, and the ring effect makes its targets through its own slot.
    for (int32_t i = 0; i < n; ++i) {
        QoPostFilterGen* f = made[i].filter;
        if (f == r.ringEffect)
            r.ringEffect->CreateRingTargets(width, height);
        else
            f->CreateTargets(width, height, f == r.main ? cursor : nullptr);
    }

    QoRndrPostBuffersInit(cursor, end, width, height);

    // A loop of its own, so that every filter's targets and the renderer's buffers are set up
    // before the first shader is built.
    for (int32_t i = 0; i < n; ++i)
        made[i].filter->CreateShaders();

    QoPostChainRunCounter = 0;
    QoPostChainRunFlag = 0;
    PostFxLog(options);
    if (lock > 0)
        QoCritSectLeave(lock);
}

void QoPostEffectSetCreatorsForTests(const QoPostFilterCreators* creators) {
    // The table is copied, so the caller's need not outlive the call. It counts from the next
    // QoPostEffectInit; filters already in the registry stay.
    g_postFxCreators = creators ? *creators : kPostFxStandardCreators;
}

void QoPostFxResetForTests() {
    QoPostFilters = QoPostFilterRegistry{};
    QoPostEffectOptions = 0;
    QoPostChainRunCounter = 0;
    QoPostChainRunFlag = 0;
    QoDeferredFilterOn = 0;
    QoMotionBlurOn = 0;
    QoProcessColour =
        QoProcessColourSettings{0, 0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    g_postFxCreators = kPostFxStandardCreators;
}
