/*
 * Turns the simulated state of vehicles into draw calls and effect requests. The manager walks its
 * active records; a record that passes the checks has its wheels, axles and shocks drawn, then its
 * effect steps run, which reach the particle slots back through the record's manager. Wheel
 * drawing and wheel effects share the pose blocks, filled at most once until the controller clears
 * their ready flag. What the effects must remember between frames, such as cooldowns, latched bits
 * and blends, is kept in the record, while the file's own variables hold only counts and the last
 * logged second.
 */
#include "game/vehicles/VehicleDraw.h"

#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "game/characters/gameobject.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelPhysics.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gamemtx.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleFx.h"
#include "game/vehicles/VehiclePowerUps.h"
#include "game/vehicles/VehicleRecord.h"
#include "game/vehicles/VehicleUpdate.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/rigidbody.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"

#include <cmath>

int32_t poVehicle_WheelPoseFills = 0;
VehicleDrawCounts VehicleDraw_Last = {};

namespace {

// The second of the manager's clock whose draw was last logged.
int32_t VehicleDraw_loggedSecond = -1;

// The count goes up only when the draw call reports success, so the totals tell what was drawn and
// not what was attempted.
void VehicleDraw_special(const QoHSpecial* special, const QoMtx* m, int32_t* count) {
    if (QoSpecialDraw(special, m, 0))
        ++*count;
}

// Rotation calls take whole angle units, 65536 to a full turn: 90 degrees times this factor gives
// 16384.
constexpr float kVehicleDrawDegreesToAngle = 182.04445f;
constexpr float kVehicleDrawRadiansToAngle = 10430.378f;
constexpr int32_t kVehicleDrawNightShift = 14;
constexpr int32_t kVehicleDrawBlend01 = 4;   // FrameBlendFactors: 0.1 s
constexpr int32_t kVehicleDrawBlend003 = 1;  // 0.03 s

// The factor t is not clamped here, so a caller that needs a bounded result must limit t itself.
float VehicleDraw_lerpf(float a, float b, float t) { return a + (b - a) * t; }

// Points are row vectors: rows 0 to 2 hold the axes and row 3 the translation. For the same reason
// the left operand of a matrix product is the one applied first.
QoVec VehicleDraw_transform(const QoMtx* m, const QoVec& p) {
    return {p.x * m->m[0][0] + p.y * m->m[1][0] + p.z * m->m[2][0] + m->m[3][0],
            p.x * m->m[0][1] + p.y * m->m[1][1] + p.z * m->m[2][1] + m->m[3][1],
            p.x * m->m[0][2] + p.y * m->m[1][2] + p.z * m->m[2][2] + m->m[3][2]};
}

QoVec VehicleDraw_cross(const QoVec& a, const QoVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float VehicleDraw_length(const QoVec& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

QoVec VehicleDraw_translation(const QoMtx& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

bool VehicleDraw_night(const VehicleRecord* r) {
    return r->manager && (r->manager->flags & cZuboVehicleManager::kFlagNightEffects);
}

// A record without a manager drops the request silently, so the effect steps need no check of
// their own.
void VehicleDraw_start(VehicleRecord* r, int32_t index, const QoVec* at, float scale) {
    if (r->manager)
        r->manager->StartEffect(index, at, scale);
}

void VehicleDraw_emit(VehicleRecord* r, int32_t index, const QoVec* at, const QoVec* velocity,
                      float rate, float scale) {
    if (r->manager)
        r->manager->EmitEffectWithVelocity(index, at, velocity, rate, GameFrameTime, scale);
}

bool VehicleDraw_spawned(const GameObject* ch) {
    return ch && (ch->charFlags & kCharFlagActive) != 0;
}

// Null means that there is no contact, or that the stored index is outside the contact array; both
// impact steps test for it.
const VehicleContact* VehicleDraw_best(const VehicleRecord* r) {
    if (r->contactCount == 0 || r->bestContact >= kVehicleRecordContacts)
        return nullptr;
    return &r->contacts[r->bestContact];
}

// The wheel's matrix as the draw uses it: spun, with the wheel part's
// local matrix and its offset along the chassis axes.
QoMtx VehicleDraw_wheelMatrix(const WheelDesc* w, const VehiclePartState& part,
                              const QoMtx& chassis) {
    QoMtx spun, out;
    WheelDesc::SpinMatrix(w, &spun);
    // The part's offset is stripped before the product and added again below along the chassis
    // axes. Left in, it would be turned by the wheel's spin and the wheel would orbit its hub.
    QoMtx local = part.matrix;
    local.m[3][0] = local.m[3][1] = local.m[3][2] = 0.0f;
    local.m[3][3] = 1.0f;
    QoMtxMul(&out, &local, &spun);
    const float px = part.matrix.m[3][0], py = part.matrix.m[3][1], pz = part.matrix.m[3][2];
    for (int32_t c = 0; c < 3; ++c)
        out.m[3][c] =
            spun.m[3][c] + px * chassis.m[0][c] + py * chassis.m[1][c] + pz * chassis.m[2][c];
    out.m[3][3] = 1.0f;
    return out;
}

}  // namespace

// ---- Surfaces -------------------------------------------------------------------

int32_t Vehicle_WheelFxSlot(int32_t surface) {
    // Day slots run from 9 to 15, so with the night shift they become 23 to 29. A surface outside
    // the listed pairs falls back to slot 12.
    switch (surface) {
        case 3:
        case 5:
            return 14;
        case 4:
        case 27:
            return 11;
        case 9:
        case 10:
            return 13;
        case 11:
        case 28:
            return 15;
        case 25:
        case 30:
            return 9;
        case 26:
        case 31:
            return 10;
        default:
            return 12;
    }
}

// The grouping matches the wheel slots, with each result 7 higher: surface 4 gives 11 there and 18
// here. A surface added to one switch needs its place in the other to keep that relation.
int32_t Vehicle_LandingFxSlot(int32_t surface) {
    switch (surface) {
        case 3:
        case 5:
            return 21;
        case 4:
        case 27:
            return 18;
        case 9:
        case 10:
            return 20;
        case 11:
        case 28:
            return 22;
        case 25:
        case 30:
            return 16;
        case 26:
        case 31:
            return 17;
        default:
            return 19;
    }
}

// ---- Poses ----------------------------------------------------------------------

const QoMtx* Vehicle_GetPose(const VehicleRecord* r) {
    // The result points into the record or its physics entity and is not a copy, so it follows
    // later changes there and must not outlive them.
    if (!r || !(r->state & kVehicleStateInUse) || !r->physicsVehicle)
        return nullptr;
    const bool own =
        r->vehicleType == kVehicleTypeAircraft ||
        ((r->vehicleType == kVehicleTypeBoat || r->vehicleType == kVehicleTypeAmphibious) &&
         r->afloat > 0.5f);
    // Without an entity the record's own pose stands in, whatever the vehicle type.
    if (own || !r->physicsVehicle->entity)
        return &r->poseMatrix;
    return &r->physicsVehicle->entity->GetMatrix();
}

// Here spinAngle is a rolled distance, and dividing it by the radius gives radians: 0.6 over a
// radius of 0.3 is 2 radians, or 20860 angle units. A radius of zero gives no turn instead of a
// division by zero. The spin is the left operand, so the wheel rolls about its own axle before its
// pose is applied.
void WheelDesc::SpinMatrix(const WheelDesc* w, QoMtx* out) {
    if (!w || !out)
        return;
    QoMtx spin;
    const float turn = w->radius > 0.0f ? w->spinAngle / w->radius : 0.0f;
    QoMtxSetRotX(&spin, int(turn * kVehicleDrawRadiansToAngle));
    QoMtxMul(out, &spin, &w->matrix);
}

// Rebuilds the wheel's matrix from its steering angle and its place on the chassis, with the given
// height in place of the stored y. The chassis pose comes from the owner's bodyMatrix, which
// UpdateFrame refreshes as its last step; without an owner the result stays in chassis space.
void WheelDesc::PoseAtHeight(WheelDesc* w, float height) {
    if (!w)
        return;
    QoMtx local, body;
    QoMtxSetRotY(&local, int(w->steerAngle * kVehicleDrawDegreesToAngle));
    local.m[3][0] = w->position.x;
    local.m[3][1] = height;
    local.m[3][2] = w->position.z;
    local.m[3][3] = 1.0f;
    if (w->owner)
        body = w->owner->bodyMatrix;
    else
        QoMtxSetIdentity(&body);
    QoMtxMul(&w->matrix, &local, &body);
}

void WheelDesc_PoseAtHeight(WheelDesc* wheel, float height) {
    Vehicle_NoteStep("WheelDesc_PoseAtHeight");
    WheelDesc::PoseAtHeight(wheel, height);
}

const QoMtx* poVehicle_UpdateWheelPoses(poVehicle* v) {
    if (!v)
        return nullptr;
    // An unbuilt vehicle leaves the flag cleared, so the first call after the build does the fill.
    if (!(v->flags & kVehicleBuilt)) {
        v->wheelPosesReady = 0;
        return &v->poseMatrix;
    }
    // Both the wheel drawing and the wheel effects call this; the second call of a frame ends here
    // and reads the same blocks.
    if (v->wheelPosesReady)
        return &v->poseMatrix;
    v->wheelPosesReady = 1;
    ++poVehicle_WheelPoseFills;
    if (v->entity)
        v->poseMatrix = v->entity->GetMatrix();
    // The blocks were made for the wheel count of the build.
    const int32_t n =
        v->wheelPoses ? (v->wheelCount < v->poseCount ? v->wheelCount : v->poseCount) : 0;
    for (int32_t i = 0; i < n; ++i) {
        const WheelDesc* w = v->wheels[i];
        VehicleWheelPose& b = v->wheelPoses[i];
        // A missing wheel is skipped and its block keeps whatever it held before.
        if (!w)
            continue;
        // The sign of x picks the side, and a wheel exactly on the centre line counts as right.
        const bool right = w->position.x >= 0.0f;
        float spin = w->radius > 0.0f ? w->spinAngle / w->radius : 0.0f;
        if (right)
            spin = -spin;
        QoMtx spinRot, steerRot;
        QoMtxSetRotX(&spinRot, int(spin * kVehicleDrawRadiansToAngle));
        float steer = w->steerFactor * v->steerAngle;
        // The limit of 45 degrees has to come before the half turn for right-hand wheels. A
        // request of 60 becomes 45 and then 225; clamped afterwards, every right-hand wheel would
        // end at 45.
        steer = steer < -45.0f ? -45.0f : (steer > 45.0f ? 45.0f : steer);
        if (right)
            steer += 180.0f;
        QoMtxSetRotY(&steerRot, int(steer * kVehicleDrawDegreesToAngle));
        QoMtxMul(&b.local, &steerRot, &spinRot);
        b.local.m[3][0] = w->position.x;
        b.local.m[3][1] = w->position.y;
        b.local.m[3][2] = w->position.z;
        b.local.m[3][3] = 1.0f;
        QoMtxMul(&b.matrix, &b.local, &v->poseMatrix);
        b.frictionImpulse = {w->frictionImpulse.x, w->frictionImpulse.y, w->frictionImpulse.z,
                             0.0f};
        b.frictionLength = std::sqrt(w->frictionImpulse.x * w->frictionImpulse.x +
                                     w->frictionImpulse.y * w->frictionImpulse.y +
                                     w->frictionImpulse.z * w->frictionImpulse.z);
        // The contact lies one radius from the hub against the contact normal. With the hub at
        // height 0.5, a radius of 0.3 and a normal straight up, it is at height 0.2.
        b.contactPoint = {b.matrix.m[3][0] - w->contactNormal.x * w->radius,
                          b.matrix.m[3][1] - w->contactNormal.y * w->radius,
                          b.matrix.m[3][2] - w->contactNormal.z * w->radius, 1.0f};
        b.compressionChange = w->compression[0] - w->compression[1];
        b.surface = w->surface;
    }
    return &v->poseMatrix;
}

// ---- Parts ----------------------------------------------------------------------

bool Vehicle_PartMatrixBetween(const QoVec* from, const QoVec* to, float width, const QoVec* up,
                               QoMtx* out) {
    if (!from || !to || !up || !out)
        return false;
    const QoVec span = {to->x - from->x, to->y - from->y, to->z - from->z};
    const float length = VehicleDraw_length(span);
    // Written as a negated comparison so that a NaN length is refused along with a zero one. The
    // two tests below do the same.
    if (!(length > 1e-6f))
        return false;
    const QoVec d = {span.x / length, span.y / length, span.z / length};
    // This product shrinks to nothing when the part runs along the up axis, as no sideways
    // direction can then be found.
    const QoVec xRaw = VehicleDraw_cross(*up, d);
    const float xLength = VehicleDraw_length(xRaw);
    if (!(xLength > 1e-6f))
        return false;
    const QoVec x = {xRaw.x / xLength, xRaw.y / xLength, xRaw.z / xLength};
    const QoVec zRaw = VehicleDraw_cross(x, d);
    const float zLength = VehicleDraw_length(zRaw);
    if (!(zLength > 1e-6f))
        return false;
    // With width 0.0045 and length 0.4 the part is scaled by 0.315 across and by 4 along.
    const float across = 70.0f * width, along = 10.0f * length;
    *out = QoMtx{
        {{x.x * across, x.y * across, x.z * across, 0.0f},
         {d.x * along, d.y * along, d.z * along, 0.0f},
         {zRaw.x / zLength * across, zRaw.y / zLength * across, zRaw.z / zLength * across, 0.0f},
         {from->x, from->y, from->z, 1.0f}}};
    return true;
}

// The physics vehicle is needed for the chassis up axis, which keeps the part from twisting about
// its length as the vehicle turns. The special must have an entry, and a part that yields no
// matrix is skipped without an error.
void Vehicle_DrawPartBetween(VehicleRecord* r, const QoVec* from, const QoVec* to,
                             const QoHSpecial* special, float width) {
    if (!r || !r->physicsVehicle || !special || !special->entry)
        return;
    const QoMtx& body = r->physicsVehicle->bodyMatrix;
    const QoVec up = {body.m[1][0], body.m[1][1], body.m[1][2]};
    QoMtx m;
    if (Vehicle_PartMatrixBetween(from, to, width, &up, &m))
        VehicleDraw_special(special, &m, &VehicleDraw_Last.parts);
}

void Vehicle_Draw(VehicleRecord* r) {
    // Cleared before the early returns, so a vehicle that is skipped reports zeros and not the
    // counts of the one before it.
    VehicleDraw_Last = {};
    if (!r || !(r->state & kVehicleStateInUse))
        return;
    GameObject* ch = r->character;
    // A record whose character is missing, dead or inactive gets neither parts nor effects.
    if (!ch || ch->deadKind != 0 || !VehicleDraw_spawned(ch))
        return;
    // A frozen vehicle draws no parts of its own; an aircraft still runs its effect steps.
    if (r->state & kVehicleStateFrozen) {
        if (r->vehicleType == kVehicleTypeAircraft)
            Vehicle_UpdateEffects(r);
        return;
    }
    poVehicle* pv = r->physicsVehicle;
    const QoMtx* pose = Vehicle_GetPose(r);
    if (pv && pose) {
        // Must come before the loop, which reads the blocks to tell the side of each wheel.
        poVehicle_UpdateWheelPoses(pv);
        const QoMtx& chassis = pv->entity ? pv->entity->GetMatrix() : pv->poseMatrix;
        // The record holds a fixed number of part states, so wheels beyond that number are not
        // drawn.
        const int32_t n =
            pv->wheelCount < kVehicleRecordParts ? pv->wheelCount : kVehicleRecordParts;
        for (int32_t i = 0; i < n; ++i) {
            const WheelDesc* w = pv->wheels[i];
            if (!w)
                continue;
            const VehiclePartState& wheel = r->wheelParts[i];
            QoMtx W = VehicleDraw_wheelMatrix(w, wheel, chassis);
            const bool right = pv->wheelPoses && i < pv->poseCount
                                   ? pv->wheelPoses[i].local.m[3][0] >= 0.0f
                                   : w->position.x >= 0.0f;
            const float s = 10.0f * w->radius;
            // Negating both x and z amounts to a half turn about y, which faces the wheel outwards
            // on the right-hand side. Negating a single axis would mirror the model and turn its
            // faces inside out. A radius of 0.35 gives a scale of 3.5.
            const float sx = right ? -s : s;
            for (int32_t c = 0; c < 3; ++c) {
                W.m[0][c] *= sx;
                W.m[1][c] *= s;
                W.m[2][c] *= sx;
            }
            // A wheel without a special draws nothing, but its matrix still supplies the hub point
            // for the axle and shock below.
            if (wheel.special.entry) {
                VehicleDraw_special(&wheel.special, &W, &VehicleDraw_Last.wheels);
                if (ch->reflectEnabled) {
                    const float level = WorldInfo_Current && WorldInfo_Current->level
                                            ? WorldInfo_Current->level->reflectionHeight
                                            : kGameObjectNoGround;
                    QoMtx mirrored;
                    // The mirrored copy is drawn only when a mirror matrix could be made, and the
                    // reflection state is opened and closed around that single draw so that it
                    // cannot leak into the next part.
                    if (MtxMirrorAxis(&W, ch->reflectAxis, ch->reflectHeight, level, &mirrored)) {
                        QoRndrBeginReflection(0);
                        VehicleDraw_special(&wheel.special, &mirrored, &VehicleDraw_Last.mirrored);
                        QoRndrEndReflection();
                    }
                }
            }
            // The scaling above changed only the three axis rows, so the translation is still the
            // hub.
            const QoVec O = VehicleDraw_translation(W);
            const VehiclePartState& axle = r->axleParts[i];
            const VehiclePartState& shock = r->shockParts[i];
            // The axle point is the shock's far end even when the axle
            // draws nothing.
            const QoVec A = VehicleDraw_transform(pose, VehicleDraw_translation(axle.matrix));
            if (axle.special.entry)
                Vehicle_DrawPartBetween(r, &A, &O, &axle.special, w->radius * 0.015f);
            if (shock.special.entry) {
                // The shock ends on the line from the axle point to the hub: travel 0 puts its end
                // at the axle point, 1 at the hub and 0.25 a quarter of the way along.
                const QoVec O2 = {A.x + (O.x - A.x) * shock.travel,
                                  A.y + (O.y - A.y) * shock.travel,
                                  A.z + (O.z - A.z) * shock.travel};
                const QoVec S = VehicleDraw_transform(pose, VehicleDraw_translation(shock.matrix));
                Vehicle_DrawPartBetween(r, &S, &O2, &shock.special, w->radius * 0.01f);
            }
        }
    }
    // Runs even when there was no physics vehicle or pose; the steps that need them make their own
    // checks.
    Vehicle_UpdateEffects(r);
}

void cZuboVehicleManager::DrawVehicles() {
    if (!(flags & kFlagDataLoaded))
        return;
    // Once a second of the clock, what each vehicle drew and the effects
    // asked for so far.
    const int32_t second = int32_t(std::floor(clock));
    // The stored second is updated before the loop, so every vehicle of this pass shares one
    // decision. A clock going from 12.98 to 13.01 logs once, and one set back to an earlier second
    // logs too.
    const bool log = second != VehicleDraw_loggedSecond;
    VehicleDraw_loggedSecond = second;
    for (uint32_t i = 0; i < activeCount && i < uint32_t(kRecords); ++i) {
        VehicleRecord* r = active[i];
        // The effect counters are running totals, so one vehicle's share is the difference across
        // its draw.
        const int32_t effectsBefore = VehicleFx_Calls.starts + VehicleFx_Calls.emits;
        Vehicle_Draw(r);
        // Has to follow Vehicle_Draw, which clears the whole structure when it starts.
        VehicleDraw_Last.effects = VehicleFx_Calls.starts + VehicleFx_Calls.emits - effectsBefore;
        // Only the log line is skipped here. It reports the turn of wheel 0, so a vehicle without
        // that wheel has nothing to print.
        if (!log || !r->physicsVehicle || r->physicsVehicle->wheelCount == 0 ||
            !r->physicsVehicle->wheels[0])
            continue;
        const WheelDesc* w = r->physicsVehicle->wheels[0];
        char line[160];
        QoSNPrintf(line, sizeof line,
                   "vehicle %s: drew %d wheels %d parts, wheel turn %.2f, effects %d of %d\n",
                   r->name, int(VehicleDraw_Last.wheels), int(VehicleDraw_Last.parts),
                   double(w->radius > 0.0f ? w->spinAngle / w->radius : 0.0f),
                   int(VehicleDraw_Last.effects),
                   int(VehicleFx_Calls.starts + VehicleFx_Calls.emits));
        QoDebugPrint(line);
    }
}

// ---- Effect starters ------------------------------------------------------------

const VehicleParticleSlot* cZuboVehicleManager::ParticleSlot(int32_t index) const {
    // An index out of range gives null, which the three starters below pass on unchanged.
    return index >= 0 && index < kVehicleParticleSlots ? &particleSlots[index] : nullptr;
}

void cZuboVehicleManager::StartEffect(int32_t index, const QoVec* position, float scale) {
    VehicleFx_Start(ParticleSlot(index), position, scale);
}

void cZuboVehicleManager::EmitEffectWithVelocity(int32_t index, const QoVec* position,
                                                 const QoVec* velocity, float rate, float frameTime,
                                                 float scale) {
    VehicleFx_EmitWithVelocity(ParticleSlot(index), position, velocity, rate, frameTime, scale);
}

void cZuboVehicleManager::SpawnEffect(int32_t index, const QoVec* position, float amount, float dt,
                                      float scale) {
    VehicleFx_Emit(ParticleSlot(index), position, amount, dt, scale);
}

// ---- Effects --------------------------------------------------------------------

void Vehicle_UpdateEffects(VehicleRecord* r) {
    if (!r || !VehicleDraw_spawned(r->character))
        return;
    // The order matters for water: Vehicle_WheelEffects updates the submerged bits of this frame
    // and the last, and Vehicle_Splash at the end compares them.
    Vehicle_LandingEffect(r);
    Vehicle_WheelEffects(r);
    Vehicle_ImpactDebris(r);
    Vehicle_ImpactSparks(r);
    Vehicle_DamagePuff(r);
    Vehicle_ArmourSparkle(r);
    Vehicle_BoostFlames(r);
    Vehicle_RunEmitters(r);
    Vehicle_Splash(r);
}

void Vehicle_LandingEffect(VehicleRecord* r) {
    poVehicle* pv = r->physicsVehicle;
    if (!pv || !pv->entity)
        return;
    // The physics side keeps airTime after touchdown until the next flight starts, so it can still
    // be read here. Hops of half a second or less raise no puff.
    if ((r->flags2 & kVehicleFlags2WasAirborne) && !(r->flags2 & kVehicleFlags2Airborne) &&
        pv->airTime > 0.5f)
        r->flags3 |= kVehicleFlags3LandingFx;
    if (!(r->flags3 & kVehicleFlags3LandingFx))
        return;
    // The bit is used up here, so one landing gives one puff. With no entity the method returns
    // earlier and the bit stays set.
    r->flags3 &= uint8_t(~kVehicleFlags3LandingFx);
    const QoMtx& m = pv->entity->GetMatrix();
    QoVec at = VehicleDraw_translation(m);
    // The puff sits on the ground when its height is known, otherwise at the chassis origin.
    if (r->character && r->character->groundY != kGameObjectNoGround)
        at.y = r->character->groundY;
    // Surface 3 gives slot 21 by day and 35 at night.
    const int32_t slot =
        Vehicle_LandingFxSlot(r->surface) + (VehicleDraw_night(r) ? kVehicleDrawNightShift : 0);
    VehicleDraw_start(r, slot, &at, r->pfxSkidScale);
}

void Vehicle_WheelEffects(VehicleRecord* r) {
    poVehicle* pv = r->physicsVehicle;
    GameObject* ch = r->character;
    if (!pv || !ch)
        return;
    // Last frame's state is copied into the "was" bits before the current bits are worked out
    // again. Swapped round, the two would agree and the entry into water would go unnoticed.
    r->flags4 = uint8_t((r->flags4 & ~(kVehicleFlags4WasWheelFx | kVehicleFlags4WasSubmerged)) |
                        ((r->flags3 & kVehicleFlags3WheelFx) ? kVehicleFlags4WasWheelFx : 0) |
                        ((r->flags4 & kVehicleFlags4Submerged) ? kVehicleFlags4WasSubmerged : 0));
    // The margin of 0.1 keeps a vehicle at the water line from counting as under: with water at
    // 2.0, a height of 1.85 is under and 1.95 is not.
    const bool under = ch->waterHeight != kGameObjectNoGround && ch->pos.y < ch->waterHeight - 0.1f;
    r->flags4 =
        uint8_t((r->flags4 & ~kVehicleFlags4Submerged) | (under ? kVehicleFlags4Submerged : 0));
    r->flags3 &= uint8_t(~kVehicleFlags3WheelFx);
    // Leaves once the submerged bits are up to date, so a vehicle that drops into water with its
    // wheels unloaded can still splash.
    if (pv->flags2 & kVehicleAllLight)
        return;
    poVehicle_UpdateWheelPoses(pv);
    const bool night = VehicleDraw_night(r);
    const PholmVec chassisVelocity = pv->body ? pv->body->linearVelocity : PholmVec{};
    const int32_t n = pv->wheelCount < kVehicleRecordParts ? pv->wheelCount : kVehicleRecordParts;
    for (int32_t i = 0; i < n; ++i) {
        const WheelDesc* w = pv->wheels[i];
        if (!w || !(r->wheelParts[i].flags & kVehiclePartWheelFx))
            continue;
        const bool water = w->surface == 3 || w->surface == 5;
        const int32_t slot = Vehicle_WheelFxSlot(w->surface) + (night ? kVehicleDrawNightShift : 0);
        QoVec contact;
        // Without a pose block the contact is taken straight below the hub, ignoring the slope of
        // the ground.
        if (pv->wheelPoses && i < pv->poseCount)
            contact = {pv->wheelPoses[i].contactPoint.x, pv->wheelPoses[i].contactPoint.y,
                       pv->wheelPoses[i].contactPoint.z};
        else
            contact = {w->hubWorld.x, w->hubWorld.y - w->radius, w->hubWorld.z};
        // Spray drifts with a quarter of the chassis velocity plus a slight lift. Its rate follows
        // forward speed, so a standing wheel asks for a rate of zero and a speed of 5 for 300.
        if (water) {
            const QoVec v = {chassisVelocity.x * 0.25f,
                             chassisVelocity.y * 0.25f + 0.5f * GameFrameTime,
                             chassisVelocity.z * 0.25f};
            VehicleDraw_emit(r, slot, &contact, &v, 60.0f * pv->absForwardSpeed, 1.0f);
            r->flags3 |= kVehicleFlags3WheelFx;
        }
        // Tested apart from the water case, so a wheel slipping in water emits twice from the same
        // slot. A slip of 0.8 gives a rate of 48.6 and a scale of 0.805 before pfxSkidScale.
        if (w->slipAmount > 0.5f) {
            const QoVec v = {w->slipVelocity.x * 0.25f, w->slipVelocity.y * 0.25f,
                             w->slipVelocity.z * 0.25f};
            VehicleDraw_emit(r, slot, &contact, &v, VehicleDraw_lerpf(3.0f, 60.0f, w->slipAmount),
                             (w->slipAmount * 0.975f + 0.025f) * r->pfxSkidScale);
        }
    }
}

void Vehicle_ImpactDebris(VehicleRecord* r) {
    r->debrisCooldown = std::fmax(r->debrisCooldown - GameFrameTime, 0.0f);
    const VehicleContact* c = VehicleDraw_best(r);
    if (!c || !(c->closingSpeed >= 0.5f))
        return;
    // Read before the cooldown is restarted. Each hard contact restarts it, so a long scrape
    // throws debris once, and the next burst needs 0.2 seconds without such a contact.
    const bool running = r->debrisCooldown > 0.0f;
    r->debrisCooldown = 0.2f;
    if (running)
        return;
    const QoVec at = {c->point.x, c->point.y, c->point.z};
    // The scale grows from 0.25 at a closing speed of 0.5 to 1 at 5.5 and stays there; a speed of
    // 3 gives 0.625.
    const float scale =
        VehicleDraw_lerpf(0.25f, 1.0f, std::fmin(c->closingSpeed - 0.5f, 5.0f) / 5.0f);
    VehicleDraw_start(r, 4, &at, scale);
    VehicleDraw_start(r, 5, &at, scale);
}

void Vehicle_ImpactSparks(VehicleRecord* r) {
    const VehicleContact* c = VehicleDraw_best(r);
    if (!c || !(c->closingSpeed >= 0.01f))
        return;
    const QoVec push = {c->relVelocity.x + c->normal.x * c->closingSpeed,
                        c->relVelocity.y + c->normal.y * c->closingSpeed,
                        c->relVelocity.z + c->normal.z * c->closingSpeed};
    // Compares squared lengths to avoid a root: the limit is a speed of 0.5.
    if (push.x * push.x + push.y * push.y + push.z * push.z < 0.25f)
        return;
    const QoVec at = {c->point.x, c->point.y, c->point.z};
    // The rate starts at 30 at the threshold and gains 210 per unit of closing speed, so 0.51
    // gives 135.
    VehicleDraw_emit(r, 6, &at, nullptr, VehicleDraw_lerpf(30.0f, 240.0f, c->closingSpeed - 0.01f),
                     1.0f);
}

void Vehicle_DamagePuff(VehicleRecord* r) {
    if (r->damageLevel == r->shownDamageLevel)
        return;
    // Noted before the pose is looked up, so a change met without a pose is dropped and not shown
    // late. A fall in the level raises the puff just as a rise does.
    r->shownDamageLevel = r->damageLevel;
    const QoMtx* pose = Vehicle_GetPose(r);
    if (!pose)
        return;
    r->damagePuffPos = {pose->m[3][0], pose->m[3][1] + 0.35f, pose->m[3][2], 1.0f};
    const QoVec at = {r->damagePuffPos.x, r->damagePuffPos.y, r->damagePuffPos.z};
    VehicleDraw_start(r, 7, &at, 1.0f);
    VehicleDraw_start(r, 8, &at, 1.0f);
    // Two picks from slots 1 to 3, made independently, so both may be the same slot.
    for (int32_t i = 0; i < 2; ++i)
        VehicleDraw_start(r, int32_t(QoRand() % 3u) + 1, &at, 1.0f);
}

void Vehicle_ArmourSparkle(VehicleRecord* r) {
    if (!(r->flags3 & kVehicleFlags3ArmourSparkle))
        return;
    // Cleared before the pose test: a request that finds no pose is lost and does not wait for a
    // later frame.
    r->flags3 &= uint8_t(~kVehicleFlags3ArmourSparkle);
    const QoMtx* pose = Vehicle_GetPose(r);
    if (!pose)
        return;
    r->sparklePos = {pose->m[3][0], pose->m[3][1] + 0.35f, pose->m[3][2], 1.0f};
    const QoVec at = {r->sparklePos.x, r->sparklePos.y, r->sparklePos.z};
    for (int32_t i = 0; i < 3; ++i)
        VehicleDraw_start(r, 37, &at, 1.0f);
    VehicleDraw_start(r, 38, &at, 1.0f);
}

void Vehicle_BoostFlames(VehicleRecord* r) {
    if (!Vehicle_IsPowerUpRunning(r, kVehiclePowerUpBoost))
        return;
    const bool on = (r->flags2 & kVehicleFlags2Boost) && r->throttleOut > 0.25f;
    // Moves a share of the remaining distance each frame, with a different factor for rising and
    // fading. At a factor of 0.5, a blend of 0.2 heading for 1 becomes 0.6. While the power-up is
    // not running this is not reached and the blend stays as it was.
    r->boostFxBlend += ((on ? 1.0f : 0.0f) - r->boostFxBlend) *
                       FrameBlendFactors[on ? kVehicleDrawBlend01 : kVehicleDrawBlend003];
    const float blend = r->boostFxBlend;
    // The blend only approaches zero while fading, so this cut-off is what ends the flames.
    if (blend <= 0.05f)
        return;
    const QoMtx* pose = Vehicle_GetPose(r);
    if (!pose)
        return;
    const QoVec local = {r->boostFxLocalPos.x, r->boostFxLocalPos.y, r->boostFxLocalPos.z};
    const QoVec at = VehicleDraw_transform(pose, local);
    const float scale = VehicleDraw_lerpf(0.1f, 1.0f, blend);
    // The rates are cut to whole numbers: a blend of 0.5 asks for 75 here and 45 below, both at
    // scale 0.55.
    VehicleDraw_emit(r, 42, &at, nullptr, float(int32_t(VehicleDraw_lerpf(30.0f, 120.0f, blend))),
                     scale);
    VehicleDraw_emit(r, 43, &at, nullptr, float(int32_t(VehicleDraw_lerpf(30.0f, 60.0f, blend))),
                     scale);
}

void Vehicle_Splash(VehicleRecord* r) {
    const GameObject* ch = r->character;
    if (!ch || ch->waterHeight == kGameObjectNoGround)
        return;
    // True only on the frame of going under, so one entry makes one splash.
    if (!(r->flags4 & kVehicleFlags4Submerged) || (r->flags4 & kVehicleFlags4WasSubmerged))
        return;
    const QoMtx* pose = Vehicle_GetPose(r);
    if (!pose)
        return;
    const QoVec at = {pose->m[3][0], pose->m[3][1] - 0.5f, pose->m[3][2]};
    // These are the landing slots of surfaces 3 and 5, by day and by night, used whatever surface
    // the record holds.
    VehicleDraw_start(r, VehicleDraw_night(r) ? 35 : 21, &at, 1.0f);
}

// The second goes back to -1, a value that a clock of zero or more cannot give, so the next pass
// logs. The VehicleFx_Calls totals are left alone.
void VehicleDrawResetForTests() {
    poVehicle_WheelPoseFills = 0;
    VehicleDraw_Last = {};
    VehicleDraw_loggedSecond = -1;
}
