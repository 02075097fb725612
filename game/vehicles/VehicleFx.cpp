/*
 * Turns a vehicle record's state into particles and debris. Vehicle_UpdateSkid and
 * Vehicle_UpdateSpin reduce wheel and body motion to ratios stored on the record, and
 * Vehicle_RunEmitters walks the set-up emitters, which may blend their rate by the revAmount last
 * stored. An emitter then either emits afresh on each call through VehicleFx_emit, or stays alive
 * as a keyed entry in the manager's lingering-emitter table. Those entries are matched by slot
 * address, so static slots are kept here for the particle types. VehicleFx_Calls tallies only what
 * passes through the start and emit functions.
 */
#include "game/vehicles/VehicleFx.h"

#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/characters/gameobject.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleRecord.h"
#include "game/vehicles/VehicleUpdate.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/rigidbody.h"

#include <cmath>

int32_t Game_EffectsSuppressed = 0;
VehicleFxCallRecord VehicleFx_Calls = {};

namespace {

float VehicleFx_clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// Blends in float and then truncates toward zero: a = 10, b = 25 and t = 0.5 give 17.5, returned
// as 17.
int32_t VehicleFx_lerpInt(int32_t a, int32_t b, float t) {
    return int32_t(float(a) + float(b - a) * t);
}

// The pose the emitters and the effects are placed by: a boat or an
// amphibious vehicle afloat and an aircraft use the record's own pose.
const QoMtx* VehicleFx_pose(const VehicleRecord* r) {
    // The record's pose is also the fallback when there is no physics entity, so a valid record
    // always yields a pose.
    const bool own =
        r->vehicleType == kVehicleTypeAircraft ||
        ((r->vehicleType == kVehicleTypeBoat || r->vehicleType == kVehicleTypeAmphibious) &&
         r->afloat > 0.5f);
    if (own || !r->physicsVehicle || !r->physicsVehicle->entity)
        return &r->poseMatrix;
    return &r->physicsVehicle->entity->GetMatrix();
}

// Points are row vectors: rows 0 to 2 hold the axes and row 3 the translation. With an unrotated
// pose at (5, 0, 1), the point (0, 0, 2) lands at (5, 0, 3).
QoVec VehicleFx_transform(const QoMtx* m, const QoVec& p) {
    return {p.x * m->m[0][0] + p.y * m->m[1][0] + p.z * m->m[2][0] + m->m[3][0],
            p.x * m->m[0][1] + p.y * m->m[1][1] + p.z * m->m[2][1] + m->m[3][1],
            p.x * m->m[0][2] + p.y * m->m[1][2] + p.z * m->m[2][2] + m->m[3][2]};
}

// The same product without row 3, for velocities, which must turn with the pose but not shift with
// its position.
QoVec VehicleFx_rotate(const QoMtx* m, const QoVec& p) {
    return {p.x * m->m[0][0] + p.y * m->m[1][0] + p.z * m->m[2][0],
            p.x * m->m[0][1] + p.y * m->m[1][1] + p.z * m->m[2][1],
            p.x * m->m[0][2] + p.y * m->m[1][2] + p.z * m->m[2][2]};
}

void VehicleFx_note(const VehicleParticleSlot* slot, const QoVec* position, float rate,
                    float scale) {
    VehicleFx_Calls.lastSlot = slot->index;
    VehicleFx_Calls.lastPosition = *position;
    VehicleFx_Calls.lastRate = rate;
    VehicleFx_Calls.lastScale = scale;
    if (slot->isPart & 1)
        ++VehicleFx_Calls.parts;
}

void VehicleFx_emit(const VehicleParticleSlot* slot, const QoVec* position, const QoVec* velocity,
                    float rate, float frameTime, float scale) {
    if (!slot || slot->index < 0 || !position)
        return;
    // Counted before the rate is examined, so a request too small to give a particle still shows
    // up in VehicleFx_Calls.
    ++VehicleFx_Calls.emits;
    VehicleFx_note(slot, position, rate, scale);
    // Debris takes no rate, velocity or scale; each call spawns a part, even at rate 0.
    if (slot->isPart & 1) {
        Parts_SpawnDebris(slot->index, position, 1);
        return;
    }
    const VuVec at(*position);
    VuVec v;
    v.Set(0.0f, 0.0f, 0.0f, 0.0f);
    if (velocity)
        v.SetDirection(*velocity);
    // The fraction is dropped: 3.7 asks for 3 particles and 0.9 for none. A NaN rate fails the
    // comparison and also gives 0.
    const int32_t count = rate > 0.0f ? int32_t(rate) : 0;
    if (count <= 0)
        return;
    Particles_EmitAtScaled(slot->index, &at, velocity ? &v : nullptr, count, frameTime, nullptr,
                           nullptr, scale);
}

// The lasting slots of the particle types the set-up emitters keep alive
// (found or added; null when the table is full).
constexpr int32_t kVehicleFxTypeSlots = 64;
// Entries are only appended until the test reset, so an address handed out keeps standing for the
// same particle type.
VehicleParticleSlot VehicleFx_typeSlots[kVehicleFxTypeSlots];
int32_t VehicleFx_typeSlotCount = 0;

const VehicleParticleSlot* VehicleFx_typeSlot(int16_t type) {
    if (type < 0)
        return nullptr;
    for (int32_t i = 0; i < VehicleFx_typeSlotCount; ++i)
        if (VehicleFx_typeSlots[i].index == type)
            return &VehicleFx_typeSlots[i];
    if (VehicleFx_typeSlotCount >= kVehicleFxTypeSlots)
        return nullptr;
    VehicleParticleSlot& s = VehicleFx_typeSlots[VehicleFx_typeSlotCount++];
    s.index = type;
    s.isPart = 0;
    return &s;
}

}  // namespace

void VehicleFx_Start(const VehicleParticleSlot* slot, const QoVec* position, float scale) {
    if (!slot || slot->index < 0 || !position)
        return;
    ++VehicleFx_Calls.starts;
    VehicleFx_note(slot, position, 0.0f, scale);
    if (slot->isPart & 1) {
        Parts_SpawnDebris(slot->index, position, 1);
        return;
    }
    Particles_StartEffectScaled(nullptr, slot->index, position, nullptr, nullptr, 0, scale);
}

void VehicleFx_Emit(const VehicleParticleSlot* slot, const QoVec* position, float rate,
                    float frameTime, float scale) {
    VehicleFx_emit(slot, position, nullptr, rate, frameTime, scale);
}

void VehicleFx_EmitWithVelocity(const VehicleParticleSlot* slot, const QoVec* position,
                                const QoVec* velocity, float rate, float frameTime, float scale) {
    VehicleFx_emit(slot, position, velocity, rate, frameTime, scale);
}

int32_t LingeringEmitters_Refresh(LingeringEmitterTable* t, const VehicleParticleSlot* slot,
                                  const QoVec* position, const QoMtx* orientation, uintptr_t key) {
    if (!slot || !position)
        return -1;
    if (!key) {
        if (slot->index < 0)
            return slot->index;
        if (!Game_EffectsSuppressed)
            Particles_StartEffectAt(nullptr, slot->index, position, 0);
        return -1;
    }
    if (!t || slot->index < 0)
        return -1;
    VuMtx turn;
    // The position is passed separately, so the translation row is cleared to leave a pure
    // rotation. Without an orientation turn is not filled in, which is why each use below repeats
    // this test.
    if (orientation) {
        static_cast<QoMtx&>(turn) = *orientation;
        turn.m[3][0] = turn.m[3][1] = turn.m[3][2] = 0.0f;
        turn.m[3][3] = 1.0f;
    }
    // Clamped so that an oversized count cannot carry the search past the array.
    const int32_t used =
        t->count < LingeringEmitterTable::kSlots ? t->count : LingeringEmitterTable::kSlots;
    for (int32_t i = 0; i < used; ++i) {
        LingeringEmitterSlot& s = t->slots[i];
        // The slot is compared by address, not by content, so a caller has to pass the same
        // lasting slot each time. The key keeps apart several emitters that share one particle
        // slot.
        if (s.slotRef != slot || s.key != key)
            continue;
        Particles_SetEmitterPos(s.emitter, position->x, position->y, position->z);
        if (orientation)
            Particles_SetEmitterMtx2(&s.emitter, &turn);
        s.framesLeft = 1;
        return i;
    }
    // Placed after the search, so suppression blocks only new emitters; those already in the table
    // are still moved and refreshed.
    if (used >= LingeringEmitterTable::kSlots || Game_EffectsSuppressed)
        return -1;
    LingeringEmitterSlot& s = t->slots[used];
    // Drops any handle left in the slot before the start call is given its address. Later
    // refreshes and the final stop reach the emitter through this field.
    s.emitter = -1;
    Particles_StartEmitter(&s.emitter, slot->index, position->x, position->y, position->z);
    if (orientation)
        Particles_SetEmitterMtx2(&s.emitter, &turn);
    s.slotRef = slot;
    s.key = key;
    s.framesLeft = 1;
    t->count = used + 1;
    return used;
}

void LingeringEmitters_StopAll(LingeringEmitterTable* t) {
    if (!t)
        return;
    // Covers the whole array, whatever count says. The stop must come before the reset, which
    // overwrites the handle.
    for (LingeringEmitterSlot& s : t->slots) {
        Particles_StopEmitter(&s.emitter);
        s = LingeringEmitterSlot{};
    }
    t->count = 0;
}

void EulerToMatrix(const int32_t angles[3], QoMtx* out) {
    // A full turn is 65536 units, and the factor is 2 pi / 65536. The mask wraps angles outside
    // one turn, so -0x4000 is read as 0xC000.
    const auto sinOf = [](int32_t a) { return std::sin(float(a & 0xFFFF) * 9.58738e-5f); };
    // The cosine is the sine a quarter turn (0x4000) further on: angle 0 gives sx = 0 and cx = 1.
    const float sx = sinOf(angles[0]), cx = sinOf(angles[0] + 0x4000);
    const float sy = sinOf(angles[1]), cy = sinOf(angles[1] + 0x4000);
    const float sz = sinOf(angles[2]), cz = sinOf(angles[2] + 0x4000);
    *out = QoMtx{{{cz * cy, cy * sz, -sy, 0.0f},
                  {cz * sy * sx - sz * cx, cz * cx + sz * sy * sx, cy * sx, 0.0f},
                  {sz * sx + cz * sy * cx, sz * sy * cx - cz * sx, cy * cx, 0.0f},
                  {0.0f, 0.0f, 0.0f, 1.0f}}};
}

void Vehicle_RunEmitters(VehicleRecord* r) {
    if (!r)
        return;
    // Bounds the walk by the array size in case the stored count is larger.
    const uint32_t n = r->emitterCount < uint32_t(kVehicleRecordEmitters)
                           ? r->emitterCount
                           : uint32_t(kVehicleRecordEmitters);
    for (uint32_t i = 0; i < n; ++i)
        Vehicle_RunEmitter(r, &r->emitters[i]);
}

void Vehicle_RunEmitter(VehicleRecord* r, const VehicleEmitterDef* e) {
    if (!r || !e || !(e->flags & kVehicleEmitterActive))
        return;
    // Velocity-linked emitters slide from the minimum to the maximum rate with revAmount; the
    // others stay at the maximum, since t is 1.
    const float t = (e->flags & kVehicleEmitterVelocityLinked) ? r->revAmount : 1.0f;
    const float rate = float(VehicleFx_lerpInt(e->emitRateMin, e->emitRateMax, t));
    const QoMtx* pose = VehicleFx_pose(r);
    const QoVec at = VehicleFx_transform(pose, e->LocalPosition());
    const bool floats =
        r->vehicleType == kVehicleTypeBoat || r->vehicleType == kVehicleTypeAmphibious;
    // The water-only flag matters just for boats and amphibious vehicles; on other types it is
    // ignored.
    if ((e->flags & kVehicleEmitterWaterOnly) && floats && !(r->afloat > 0.5f))
        return;
    const VehicleParticleSlot effect = {e->effectIndex, uint8_t(e->effectKind & 1)};
    const float dt = GameFrameTime;
    poVehicle* pv = r->physicsVehicle;
    if (!(e->flags & kVehicleEmitterFinite)) {
        if (!(e->flags & kVehicleEmitterMoving)) {
            VehicleFx_Emit(&effect, &at, rate, dt, 1.0f);
            return;
        }
        // The emitter's own velocity is given in the vehicle's axes, so it is turned by the pose
        // before the body's velocity is added.
        QoVec v = VehicleFx_rotate(pose, e->LocalVelocity());
        if (pv) {
            v.x += pv->velocity.x;
            v.y += pv->velocity.y;
            v.z += pv->velocity.z;
        }
        // Scales the velocity to this frame's share: 30 with a frame time of 0.02 becomes 0.6.
        v = {v.x * dt, v.y * dt, v.z * dt};
        VehicleFx_EmitWithVelocity(&effect, &at, &v, rate, dt, 1.0f);
        return;
    }
    // A velocity-linked emitter on this path is left unrefreshed while the vehicle is nearly still
    // or has no physics vehicle.
    if ((e->flags & kVehicleEmitterVelocityLinked) && (!pv || pv->speed < 0.01f))
        return;
    // Scales to the 16-bit angles EulerToMatrix expects: 64 becomes 16384, a quarter turn.
    const int32_t angles[3] = {int32_t(e->orientation[0]) * 256, int32_t(e->orientation[1]) * 256,
                               int32_t(e->orientation[2]) * 256};
    QoMtx local, turn, rot = *pose;
    rot.m[3][0] = rot.m[3][1] = rot.m[3][2] = 0.0f;
    EulerToMatrix(angles, &local);
    QoMtxMul(&turn, &local, &rot);
    // This path calls the spawner directly, so it tests suppression and the index itself and
    // leaves VehicleFx_Calls untouched.
    if (effect.isPart & 1) {
        if (!Game_EffectsSuppressed && effect.index >= 0)
            Parts_SpawnDebris(effect.index, &at, 1);
        return;
    }
    // The emitter definition is the key; the slot reference is a lasting
    // slot of the particle type, kept here for the set-up emitters.
    cZuboVehicleManager* m = r->manager;
    // The local effect cannot serve as the slot reference, because its address does not outlast
    // this call.
    const VehicleParticleSlot* slot = VehicleFx_typeSlot(effect.index);
    if (m && slot)
        LingeringEmitters_Refresh(&m->lingeringEmitters, slot, &at, &turn,
                                  reinterpret_cast<uintptr_t>(e));
}

void Vehicle_UpdateSkid(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_UpdateSkid");
    if (!r)
        return;
    poVehicle* pv = r->physicsVehicle;
    float skid = 0.0f;
    // When this test fails, skid stays 0 and is still stored, so no old value lingers on the
    // record.
    if (pv && r->vehicleType != kVehicleTypeBoat && pv->kind != 2) {
        float sum = 0.0f;
        int32_t n = 0;
        for (int32_t i = 0; i < pv->wheelCount && i < kVehicleMaxWheels; ++i) {
            const WheelDesc* w = pv->wheels[i];
            if (w && (w->flags & kWheelDriven)) {
                sum += w->slipAmount;
                ++n;
            }
        }
        // The count guards the division when no wheel is driven. Slips of 0.2 and 0.4 give 0.3,
        // which is kept; 0.1 and 0.2 give 0.15, which the cut-off below turns into 0.
        skid = n > 0 ? std::fmin(sum / float(n), 1.0f) : 0.0f;
    }
    r->skidAmount = skid < 0.2f ? 0.0f : skid;
}

void Vehicle_UpdateSpin(VehicleRecord* r) {
    Vehicle_NoteStep("Vehicle_UpdateSpin");
    if (!r)
        return;
    poVehicle* pv = r->physicsVehicle;
    float s = 0.0f;
    if (r->vehicleType == kVehicleTypeAircraft) {
        s = r->character ? r->character->speed : 0.0f;
    } else if (pv && pv->body && pv->entity) {
        const QoMtx& m = pv->entity->GetMatrix();
        const PholmVec& v = pv->body->linearVelocity;
        // Projects the body's velocity onto row 2 of its matrix, so sideways sliding adds nothing.
        // The sign shows the direction and is dropped below.
        s = v.x * m.m[2][0] + v.y * m.m[2][1] + v.z * m.m[2][2];
    }
    const float f = VehicleFx_clamp01(std::fabs(s));
    const float throttle = pv ? pv->throttle : 0.0f;
    // Spin fades out as speed nears 1 and needs throttle: steerOut 0.05, speed 0.5 and throttle 1
    // give 0.05 * 10 * 0.5 = 0.25. Without a physics vehicle the throttle is 0, and so is the
    // spin.
    float spin = VehicleFx_clamp01(std::fabs(r->steerOut) * 10.0f * (1.0f - f) * throttle);
    r->spinAmount = spin <= 0.01f ? 0.0f : spin;
    // A top speed not above 0 gives no rev ratio.
    r->revAmount =
        r->baseMaxSpeed > 0.0f ? VehicleFx_clamp01(std::fabs(s) / r->baseMaxSpeed) : 0.0f;
}

void VehicleFxResetForTests() {
    Game_EffectsSuppressed = 0;
    VehicleFx_Calls = {};
    for (VehicleParticleSlot& s : VehicleFx_typeSlots)
        s = VehicleParticleSlot{};
    VehicleFx_typeSlotCount = 0;
}
