/*
 * Turns preset numbers into render-state calls by way of constant tables and passes shader
 * constants on, remembering the last tint and fog input. Table values that a row may leave alone
 * go through one helper that drops them, so such a state holds whatever an earlier call set and
 * the order of preset calls matters. Both fog setters change one shared record and then rebuild
 * the fog from it. The lock, timer and pooled-pair helpers work only on the record the caller
 * passes in.
 */
#include "davade/qo3d/qopoststate.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qotimer.h"
#include "platform/gfx/types.h"

#include <cstring>

constinit float QoRndrTintColour[3] = {};
constinit float QoRndrTintAlpha = 0.0f;

namespace {

namespace gfx = plat::gfx;
namespace rs = gfx::rs;

constexpr int32_t kPostStateConstWorld = 18;
constexpr int32_t kPostStateConstTint = 57;
constexpr int32_t kPostStateConstPrevWorld = 138;
constexpr int32_t kPostStateChunkRegisters = 64;
// A row value the preset leaves as it is.
constexpr int64_t kPostStateKeep = -1;

// The set byte tells a stored record from the zeroed start value; without it a first record of all
// zeros would compare equal and no fog would be built from it.
struct PostStateFog {
    QoFogRecord record;
    uint8_t set;
    int32_t override;
};
constinit PostStateFog g_postStateFog = {};

void PostStateRs(uint32_t state, int64_t value) {
    // The value is 64 bits wide so that -1 stays distinct from every 32-bit state value,
    // 0xFFFFFFFF included.
    if (value != kPostStateKeep)
        QoD3DSetRenderState(state, uint32_t(value));
}

// The stencil states of one face.
struct PostStateStencilFace {
    int64_t func, fail, zfail, pass;
};

struct PostStateStencilRow {
    int64_t cull;
    int64_t depthTest;
    PostStateStencilFace front;
    int64_t ref, mask, write;
    uint8_t twoSided;
    PostStateStencilFace back;
};

// Indexed by the stencil mode, so the range check in QoRndrSetStencilMode has to match the number
// of rows. Row 1 counts surfaces that fail the depth test: from a stencil of 10, two failing back
// faces and one failing front face leave 11. Row 7 zeroes the stencil at each pixel it covers, as
// both its fail and its pass operation are zero.
constexpr PostStateStencilRow kPostStateStencil[8] = {
    {kPostStateKeep,
     kPostStateKeep,
     {kPostStateKeep, kPostStateKeep, kPostStateKeep, kPostStateKeep},
     kPostStateKeep,
     kPostStateKeep,
     kPostStateKeep,
     0,
     {kPostStateKeep, kPostStateKeep, kPostStateKeep, kPostStateKeep}},
    {kPostStateKeep,
     kPostStateKeep,
     {gfx::kCmpAlways, kPostStateKeep, gfx::kStencilOpDecr, gfx::kStencilOpKeep},
     255,
     255,
     255,
     1,
     {gfx::kCmpAlways, kPostStateKeep, gfx::kStencilOpIncr, gfx::kStencilOpKeep}},
    {gfx::kCullCw,
     0,
     {gfx::kCmpEqual, gfx::kStencilOpKeep, gfx::kStencilOpKeep, gfx::kStencilOpKeep},
     1,
     255,
     255,
     0,
     {kPostStateKeep, kPostStateKeep, kPostStateKeep, kPostStateKeep}},
    {kPostStateKeep,
     kPostStateKeep,
     {gfx::kCmpNotEqual, gfx::kStencilOpKeep, gfx::kStencilOpInvert, gfx::kStencilOpKeep},
     0,
     0,
     0,
     1,
     {gfx::kCmpNotEqual, gfx::kStencilOpKeep, gfx::kStencilOpInvert, gfx::kStencilOpKeep}},
    {gfx::kCullCw,
     kPostStateKeep,
     {gfx::kCmpNotEqual, gfx::kStencilOpKeep, gfx::kStencilOpInvert, gfx::kStencilOpKeep},
     kPostStateKeep,
     0,
     0,
     0,
     {kPostStateKeep, kPostStateKeep, kPostStateKeep, kPostStateKeep}},
    {gfx::kCullCcw,
     kPostStateKeep,
     {gfx::kCmpNotEqual, gfx::kStencilOpKeep, gfx::kStencilOpInvert, gfx::kStencilOpKeep},
     kPostStateKeep,
     0,
     0,
     0,
     {kPostStateKeep, kPostStateKeep, kPostStateKeep, kPostStateKeep}},
    {gfx::kCullCw,
     0,
     {gfx::kCmpNotEqual, gfx::kStencilOpKeep, gfx::kStencilOpKeep, gfx::kStencilOpReplace},
     kPostStateKeep,
     0,
     0,
     0,
     {kPostStateKeep, kPostStateKeep, kPostStateKeep, kPostStateKeep}},
    {kPostStateKeep,
     0,
     {gfx::kCmpEqual, gfx::kStencilOpZero, gfx::kStencilOpKeep, gfx::kStencilOpZero},
     kPostStateKeep,
     255,
     255,
     0,
     {kPostStateKeep, kPostStateKeep, kPostStateKeep, kPostStateKeep}},
};

struct PostStatePassRow {
    int64_t cull, alphaTest, blend, depthTest, depthWrite, depthFunc, stencil;
};
// Indexed by the pass mode. Row 1 keeps the depth test on with a function that always passes
// because depth is written only while the test is enabled; switching the test off there would stop
// the writes too.
constexpr PostStatePassRow kPostStatePass[5] = {
    {gfx::kCullNone, 0, 0, 0, kPostStateKeep, kPostStateKeep, 0},
    {gfx::kCullNone, 0, 0, 1, 1, gfx::kCmpAlways, kPostStateKeep},
    {gfx::kCullNone, 0, 0, 1, 0, gfx::kCmpLessEqual, kPostStateKeep},
    {kPostStateKeep, kPostStateKeep, kPostStateKeep, kPostStateKeep, kPostStateKeep, kPostStateKeep,
     kPostStateKeep},
    {gfx::kCullNone, 1, 1, 1, kPostStateKeep, gfx::kCmpLessEqual, kPostStateKeep},
};

// Registers from floats in chunks, each padded with zeros past the floats.
void PostStateRegisters(bool vertex, uint32_t reg, const float* floats, int32_t count) {
    if (!floats || count <= 0)
        return;
    float chunk[4 * kPostStateChunkRegisters];
    while (count > 0) {
        // Only the last chunk can hold a number of floats that is not a multiple of four, so no
        // padding lands between two chunks. With 258 floats the first turn sends 256 as 64
        // registers and the second sends 2 as one register at reg + 64, filled up with two zeros.
        const int32_t take =
            count < 4 * kPostStateChunkRegisters ? count : 4 * kPostStateChunkRegisters;
        const int32_t registers = (take + 3) / 4;
        std::memset(chunk, 0, sizeof(float) * 4 * size_t(registers));
        std::memcpy(chunk, floats, sizeof(float) * size_t(take));
        if (vertex)
            QoD3DSetVertexShaderConstantF(reg, chunk, uint32_t(registers));
        else
            QoD3DSetPixelShaderConstantF(reg, chunk, uint32_t(registers));
        reg += uint32_t(registers);
        floats += take;
        count -= take;
    }
}

// Passes a null record until one has been set, so an override switched on first still rebuilds the
// fog.
void PostStateFogBuild() {
    PostStateFog& f = g_postStateFog;
    const bool black = f.override != 0;
    QoRndrApplyFog(black, black, f.set ? &f.record : nullptr);
}

}  // namespace

void QoRndrSetPassMode(int32_t mode) {
    if (mode < 0 || mode >= 5)
        return;
    const PostStatePassRow& r = kPostStatePass[mode];
    PostStateRs(rs::kCullMode, r.cull);
    PostStateRs(rs::kAlphaTestEnable, r.alphaTest);
    PostStateRs(rs::kAlphaBlendEnable, r.blend);
    PostStateRs(rs::kZEnable, r.depthTest);
    PostStateRs(rs::kZWriteEnable, r.depthWrite);
    PostStateRs(rs::kZFunc, r.depthFunc);
    PostStateRs(rs::kStencilEnable, r.stencil);
}

void QoRndrSetCullMode(int32_t mode) {
    static constexpr uint32_t kCull[3] = {gfx::kCullCcw, gfx::kCullCw, gfx::kCullNone};
    if (mode >= 0 && mode < 3)
        QoD3DSetRenderState(rs::kCullMode, kCull[mode]);
}

// A row may also set culling and the depth test, so a stencil preset goes after QoRndrSetPassMode
// and QoRndrSetCullMode when its own values are to hold.
void QoRndrSetStencilMode(int32_t mode) {
    if (mode < 0 || mode >= 8)
        return;
    const PostStateStencilRow& r = kPostStateStencil[mode];
    PostStateRs(rs::kCullMode, r.cull);
    PostStateRs(rs::kZEnable, r.depthTest);
    QoD3DSetRenderState(rs::kStencilEnable, mode == 0 ? 0 : 1);
    QoD3DSetRenderState(rs::kTwoSidedStencilMode, r.twoSided);
    // With the stencil off, its function, operations, reference and masks are left as they were.
    if (mode == 0)
        return;
    PostStateRs(rs::kStencilFunc, r.front.func);
    PostStateRs(rs::kStencilFail, r.front.fail);
    PostStateRs(rs::kStencilZFail, r.front.zfail);
    PostStateRs(rs::kStencilPass, r.front.pass);
    PostStateRs(rs::kStencilRef, r.ref);
    PostStateRs(rs::kStencilMask, r.mask);
    PostStateRs(rs::kStencilWriteMask, r.write);
    // The back face's states only take effect in two-sided mode, so the one-sided rows do not send
    // them.
    if (r.twoSided) {
        PostStateRs(rs::kCcwStencilFunc, r.back.func);
        PostStateRs(rs::kCcwStencilFail, r.back.fail);
        PostStateRs(rs::kCcwStencilZFail, r.back.zfail);
        PostStateRs(rs::kCcwStencilPass, r.back.pass);
    }
}

// ---------------------------------------------------------------------------
// Constants

void QoRndrSetWorldConstant(const float* matrix) {
    if (matrix)
        QoShaderSetConstant(kPostStateConstWorld, matrix);
}

void QoRndrSetPrevWorldConstant(const float* matrix) {
    if (matrix)
        QoShaderSetConstant(kPostStateConstPrevWorld, matrix);
}

void QoRndrSetTintConstant(const float* tint) {
    if (!tint)
        return;
    QoShaderSetConstant(kPostStateConstTint, tint);
    // Copies the three floats the colour array holds; the alpha comes from the fourth, so the
    // caller must pass four.
    std::memcpy(QoRndrTintColour, tint, sizeof QoRndrTintColour);
    QoRndrTintAlpha = tint[3];
}

void QoRndrSetVSConstants(uint32_t reg, const float* floats, int32_t count) {
    PostStateRegisters(true, reg, floats, count);
}

void QoRndrSetPSConstants(uint32_t reg, const float* floats, int32_t count) {
    PostStateRegisters(false, reg, floats, count);
}

void QoRndrSetFogRecord(const QoFogRecord* record) {
    PostStateFog& f = g_postStateFog;
    // A record given while the override is on is not stored, so switching the override off brings
    // back the record set before it.
    if (!record || f.override)
        return;
    if (f.set && std::memcmp(&f.record, record, sizeof f.record) == 0)
        return;
    f.record = *record;
    f.set = 1;
    PostStateFogBuild();
}

void QoRndrSetFogOverride(int32_t value) {
    PostStateFog& f = g_postStateFog;
    // The raw values are compared, so a change from 1 to 2 rebuilds the fog although it stays
    // black.
    if (value == f.override)
        return;
    f.override = value;
    PostStateFogBuild();
}

// ---------------------------------------------------------------------------
// Scoped lock

void QoScopedLockEnter(QoScopedLock* lock, int32_t index, uint8_t flag) {
    lock->index = index;
    lock->flag = flag;
    if (index != 0)
        QoCritSectEnter(index);
    // Marked only once the lock has been entered, so the record does not claim the lock while the
    // thread still waits for it.
    lock->held = 1;
}

// Does not look at the held byte, so the caller must know that the lock is held;
// QoScopedLockReleaseIfHeld is the form for code that may already have left it. The index stays
// stored for QoScopedLockReenter.
void QoScopedLockLeave(QoScopedLock* lock) {
    if (lock->index > 0)
        QoCritSectLeave(lock->index);
    lock->held = 0;
}

void QoScopedLockReenter(QoScopedLock* lock) {
    if (lock->index != 0)
        QoCritSectEnter(lock->index);
    lock->held = 1;
}

// A second call finds the held byte clear and leaves nothing twice. A result of 0 can also mean a
// held record that names no lock.
int32_t QoScopedLockReleaseIfHeld(QoScopedLock* lock) {
    if (!lock->held)
        return 0;
    if (lock->index > 0)
        QoCritSectLeave(lock->index);
    lock->held = 0;
    return lock->index;
}

// ---------------------------------------------------------------------------
// Timer

void QoRndrTimerStart(QoRndrTimer* timer) { QoTimerRead(&timer->startLow, &timer->startHigh); }

// The start reading is not moved, so a second stop without a new start measures from the same
// start and, when accumulating, adds the shared stretch twice.
float QoRndrTimerStop(QoRndrTimer* timer, int32_t accumulate) {
    uint32_t low = 0, high = 0;
    QoTimerRead(&low, &high);
    // The two words' difference: the low words' borrow comes off the high ones.
    const uint32_t borrow = low < timer->startLow ? 1u : 0u;
    // From a start of high 1, low 0xFFFFFFF0 to a stop of high 2, low 0x10 the borrow is 1, the
    // high words give 0 and the low words wrap to 0x20, so 32 counts have passed.
    const uint64_t elapsed =
        uint64_t(high - timer->startHigh - borrow) << 32 | uint32_t(low - timer->startLow);
    uint64_t counts = elapsed;
    if (uint64_t* a = timer->accumulator) {
        *a = accumulate ? *a + elapsed : elapsed;
        counts = *a;
    }
    timer->last = QoTimerTicksToMilliseconds(counts);
    return timer->last;
}

// ---------------------------------------------------------------------------
// Pooled resource pairs

void QoPooledResourcePairRelease(QoPooledResourcePair* pair, const QoAllocator* allocator) {
    if (!pair)
        return;
    // A reference, so that the clearing below reaches the pair itself; the slot not in use is left
    // untouched.
    QoPooledResourceSlot& slot = pair->slots[pair->mode ? 1 : 0];
    if (allocator)
        QoMemArenaFree(slot.resource, allocator);
    slot = QoPooledResourceSlot{};
}

void QoPostStateResetForTests() {
    g_postStateFog = PostStateFog{};
    QoRndrTintColour[0] = QoRndrTintColour[1] = QoRndrTintColour[2] = 0.0f;
    QoRndrTintAlpha = 0.0f;
}
