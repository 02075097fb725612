// The vehicle effect helpers: starting and emitting the vehicle particle
// slots of the manager (a slot names a debris part or a particle type),
// keeping keyed emitters alive in the manager's lingering-emitter table,
// the set-up emitters run every frame, and the skid, spin and rev amounts
// that the emitters and sounds follow.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct LingeringEmitterTable;
struct VehicleEmitterDef;
struct VehicleParticleSlot;
struct VehicleRecord;

// While non-zero no new debris part and no new lingering effect starts.
extern int32_t Game_EffectsSuppressed;

// Slot operations; an unresolved slot (index below 0) or a null slot does
// nothing. Start: a debris part spawns once, a particle type starts one
// effect with the scale. Emit: a debris part spawns once, a particle type
// emits `rate` particles per second over `frameTime` (with the velocity
// when given).
void VehicleFx_Start(const VehicleParticleSlot* slot, const QoVec* position, float scale);
void VehicleFx_Emit(const VehicleParticleSlot* slot, const QoVec* position, float rate,
                    float frameTime, float scale);
void VehicleFx_EmitWithVelocity(const VehicleParticleSlot* slot, const QoVec* position,
                                const QoVec* velocity, float rate, float frameTime, float scale);

// Without a key: one effect started at the position (unless effects are
// suppressed); an unresolved slot gives its negative index back. With a key:
// the table slot of the same particle slot and key is moved, turned (when an
// orientation is given) and marked refreshed; else, while fewer than 64 are
// used and effects are not suppressed, a new continuous emitter takes the
// next table slot. Returns the table slot used, or -1.
int32_t LingeringEmitters_Refresh(LingeringEmitterTable* table, const VehicleParticleSlot* slot,
                                  const QoVec* position, const QoMtx* orientation, uintptr_t key);
// Every emitter of the table stopped and every slot emptied.
void LingeringEmitters_StopAll(LingeringEmitterTable* table);

// The rotation of three 16-bit angles (x, y, z), no translation.
void EulerToMatrix(const int32_t angles[3], QoMtx* out);

// The record's set-up emitters, in order.
void Vehicle_RunEmitters(VehicleRecord* record);
void Vehicle_RunEmitter(VehicleRecord* record, const VehicleEmitterDef* emitter);

// skidAmount: the mean slip of the driven wheels (0 below 0.2, for boats and
// afloat). spinAmount and revAmount from the forward speed.
void Vehicle_UpdateSkid(VehicleRecord* record);
void Vehicle_UpdateSpin(VehicleRecord* record);

// What the slot operations were asked (resolved slots only), for
// inspection: counts by kind and the last request.
struct VehicleFxCallRecord {
    int32_t starts;    // one-shot effects and debris parts started
    int32_t emits;     // particle emissions for a frame
    int32_t parts;     // debris parts spawned (of the starts and emits)
    int32_t lastSlot;  // the particle slot's index
    QoVec lastPosition;
    float lastRate;
    float lastScale;
};
extern VehicleFxCallRecord VehicleFx_Calls;

void VehicleFxResetForTests();
