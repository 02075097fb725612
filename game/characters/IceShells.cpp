/*
 * Runs a fixed pool of two-halved shells, each described by a start matrix, a timer and two flags.
 * IceShell_Start claims a free record, IceShells_Update ages it and at the end frees it and throws
 * its debris, and IceShells_Draw works out the halves' pose from the timer alone. No pose is
 * stored, so the motion does not depend on the frame rate. Drawing does change state, though: it
 * sets the opened flag, which keeps the opening sound to one play per shell.
 */
#include "game/characters/IceShells.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/characters/CharInteractions.h"
#include "game/flow/gameflow.h"
#include "game/hud/DebrisPartsSeams.h"
#include "game/maths/gameprobe.h"
#include "game/maths/numberedmodels.h"

#include <cmath>

constinit IceShellSettings IceShell_Settings = {};

namespace {

// The timeline of the opening (seconds).
constexpr float kBounceEnd = 0.2f;
constexpr float kDropEnd = 0.4f;
constexpr float kBounce2End = 0.54f;
constexpr float kBounce3End = 0.64f;
constexpr float kSwingStart = 1.5f;
constexpr float kSwingEnd = 1.8f;
// The roll while the halves bounce, and what the swing adds to it.
constexpr int32_t kRestRoll = 1820;
constexpr float kSwingRoll = 14563.0f;
constexpr float kRestOpen = 0.11f;
constexpr float kMaxSpread = 0.5f;

constexpr float kQuarterTurn = 0.5f * kQoPi;

// Quarter-wave easing: the fraction 0..1 runs from 0 to 1, and on to 2 it comes back to 0, which
// makes one whole bounce.
float sinQ(float fraction) { return std::sin(kQuarterTurn * fraction); }
float cosQ(float fraction) { return std::cos(kQuarterTurn * fraction); }

// The point of the half at x offset `side` (and lift `lift`) in the
// shell's frame.
QoVec halfPoint(const QoMtx& m, float side, float lift) {
    return QoVecMtxTransform(QoVec{side, lift, 0.0f}, m);
}

void breakUp(const IceShellRecord& r) {
    void* parts = WorldInfo_Current ? WorldInfo_Current->partList : nullptr;
    for (float side : {-1.0f, 1.0f}) {
        // Each half's debris rolls a quarter turn outwards about z before
        // its offset is turned into the world.
        QoMtx rolled = r.matrix;
        // The left half (side -1) rolls by +0x4000 and the right by -0x4000, so the two mirror
        // each other.
        QoMtxPreRotateZ(&rolled, int32_t(-side) * kIceShellDebrisRoll);
        const QoVec at = halfPoint(rolled, side, kIceShellHalfLift);
        Parts_SpawnListed(parts, IceShell_Settings.debrisSlot, &at);
    }
}

}  // namespace

// The phases are tested in time order, so each branch can rely on t being past the end of the one
// before. At t = 0.1 the first gives open = 1 - cos(45 degrees) = 0.293 and roll = 533.
IceShellPose IceShell_Pose(float t) {
    IceShellPose p = {};
    p.roll = kRestRoll;
    if (t < kBounceEnd) {
        p.open = 1.0f - cosQ(t / kBounceEnd);
        p.roll = int32_t(p.open * float(kRestRoll));
    } else if (t < kDropEnd) {
        // Falls from 1 back to 0 between 0.2 s and 0.4 s while the roll stays at its rest value.
        p.open = 1.0f - sinQ((t - kBounceEnd) / (kDropEnd - kBounceEnd));
    } else if (t < kBounce2End) {
        // The factor 2 takes the sine up and down again: 0 at 0.4 s, 0.25 at 0.47 s, 0 at 0.54 s.
        // The next bounce does the same with a peak of 0.1.
        p.open = 0.25f * sinQ(2.0f * (t - kDropEnd) / (kBounce2End - kDropEnd));
    } else if (t < kBounce3End) {
        p.open = 0.1f * sinQ(2.0f * (t - kBounce2End) / (kBounce3End - kBounce2End));
    } else if (t < kSwingStart) {
        p.open = kRestOpen;
    } else if (t < kSwingEnd) {
        p.open = 1.0f - cosQ((t - kSwingStart) / (kSwingEnd - kSwingStart));
        // Ends near 14563 + 1820 = 16383, one unit short of the 0x4000 held afterwards, so the
        // halves do not jump as the swing ends.
        p.roll = int32_t(p.open * kSwingRoll + float(kRestRoll));
    } else {
        p.open = 1.0f;
        p.roll = 0x4000;
        p.opened = true;
    }
    // Runs on its own clock across the bounces: the halves drift apart over the first 1.5 s and
    // then keep their distance.
    p.spread = t < kSwingStart ? kMaxSpread * sinQ(t / kSwingStart) : kMaxSpread;
    return p;
}

IceShellPool* IceShells_Alloc(WorldInfo* world, uintptr_t* cursor, uintptr_t* end, int32_t count) {
    if (!world)
        return nullptr;
    if (!cursor || !end || count <= 0)
        return world->iceShells;
    // The header and the records in one block, so that a pool is taken
    // whole or not at all.
    constexpr uint32_t kHeader = (sizeof(IceShellPool) + 15u) & ~15u;
    const uint32_t bytes = kHeader + uint32_t(count) * uint32_t(sizeof(IceShellRecord));
    auto* block = static_cast<uint8_t*>(ArenaAlloc16(cursor, end, bytes));
    if (!block)
        return world->iceShells;
    auto* pool = reinterpret_cast<IceShellPool*>(block);
    pool->count = count;
    pool->records = reinterpret_cast<IceShellRecord*>(block + kHeader);
    // Set only once the new pool is complete; the failing paths above leave the world's pool as it
    // was.
    world->iceShells = pool;
    return pool;
}

void IceShells_Clear(IceShellPool* pool) {
    if (!pool || !pool->records)
        return;
    // Clearing the active bit is enough, because a start sets the matrix, the timer and the opened
    // bit anew.
    for (int32_t i = 0; i < pool->count; ++i)
        pool->records[i].flags &= uint8_t(~kIceShellActive);
}

int32_t IceShell_Start(IceShellPool* pool, const QoMtx* matrix) {
    if (!pool || !pool->records || !matrix)
        return 0;
    for (int32_t i = 0; i < pool->count; ++i) {
        IceShellRecord& r = pool->records[i];
        if (r.flags & kIceShellActive)
            continue;
        // The opened bit of the record's last shell must go too, or the new shell would open
        // without its sound.
        r.flags = uint8_t((r.flags | kIceShellActive) & ~kIceShellOpened);
        r.matrix = *matrix;
        r.timer = 0.0f;
        QoVec at;
        QoMtxGetTrans(matrix, &at);
        Sfx_Play(kIceShellSound, &at, 0);
        return 1;
    }
    return 0;
}

void IceShells_Update(IceShellPool* pool, float dt) {
    if (!pool || !pool->records)
        return;
    for (int32_t i = 0; i < pool->count; ++i) {
        IceShellRecord& r = pool->records[i];
        if (!(r.flags & kIceShellActive))
            continue;
        r.timer += dt;
        if (r.timer > kIceShellLife) {
            r.flags &= uint8_t(~kIceShellActive);
            // The record is already free here, but its matrix stays valid until another start
            // takes it.
            breakUp(r);
        }
    }
}

void IceShells_Draw(IceShellPool* pool) {
    if (!pool || !pool->records)
        return;
    const float frameTime = GameFrameTime;
    for (int32_t i = 0; i < pool->count; ++i) {
        IceShellRecord& r = pool->records[i];
        if (!(r.flags & kIceShellActive))
            continue;
        const IceShellPose pose = IceShell_Pose(r.timer);
        const float lift = kIceShellHalfLift * sinQ(pose.open);
        // Declared outside the loop so that it still holds the right half's point, the last one
        // handled, for the sound below.
        QoVec at = {};
        for (float side : {-1.0f, 1.0f}) {
            QoMtx m = r.matrix;
            QoMtxPreRotateZ(&m, int32_t(-side) * pose.roll);
            // The point comes from the unrolled matrix, so a half turns about its own origin and
            // its roll does not swing it round the shell's centre.
            at = halfPoint(r.matrix, side * pose.spread, lift);
            m.m[3][0] = at.x;
            m.m[3][1] = at.y;
            m.m[3][2] = at.z;
            const int32_t model = side < 0.0f ? kIceShellModelLeft : kIceShellModelRight;
            if (LevelModel_Has(model))
                LevelModel_Draw(0, model, &m);
            if (pose.opened) {
                // Emitted whether or not the level has the half's model.
                const VuVec p(at);
                Particles_EmitRotated(IceShell_Settings.particleType, &p, -1, frameTime, 0, 0,
                                      nullptr);
            }
        }
        if (pose.opened && !(r.flags & kIceShellOpened)) {
            r.flags |= kIceShellOpened;
            Sfx_Play(kIceShellSound, &at, 0);
        }
    }
}

void IceShellsResetForTests() { IceShell_Settings = IceShellSettings{}; }
