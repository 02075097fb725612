/*
 * Answers the game's questions about vehicles and lets a vehicle's chassis drive its character.
 * Vehicle_CharacterUpdate is the centre of this: it finds or makes the character's record through
 * the manager, hands out the chassis matrix and moves the character onto it, while
 * Vehicle_AllowsBodyStep holds back the character's own body under nearly the same conditions. The
 * record functions accept a null record, so the manager's methods can pass on the result of
 * FindByCharacter unchecked. State is shared through bits in the record and in the character, such
 * as the remove and respawnable flags.
 */
#include "game/vehicles/VehicleServices.h"

#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qoscenedraw.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/VehicleManager.h"
#include "game/vehicles/DamageClasses.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDraw.h"
#include "game/vehicles/VehicleNightEffects.h"
#include "game/vehicles/VehiclePowerUps.h"
#include "game/vehicles/VehicleRecord.h"
#include "game/vehicles/VehicleStepStandIns.h"
#include "game/vehicles/VehicleUpdate.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/rigidbody.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kVehicleServicesFlyHeight = 0.75f;
constexpr float kVehicleServicesMovingSpeed = 0.1f;
constexpr float kVehicleServicesGhostTime = 0.5f;
// Slightly below zero, so that a vehicle standing still with reverse held does not count as
// reversing.
constexpr float kVehicleServicesReverseSpeed = -0.001f;
constexpr float kVehicleServicesSink = 0.05f;
constexpr uint32_t kVehicleServicesSafeFlag = 0x8000000;     // charFlags3
constexpr uint32_t kVehicleServicesRespawnable = 0x4000000;  // charFlags4

uint32_t VehicleServices_optionsA(const GameObject* ch) { return CharType_FlagWord(ch->type, 2); }

// A type without data gives 0, which reads as no option set.
uint32_t VehicleServices_optionsB(const GameObject* ch) {
    const CharTypeData* d = CharType_Data(ch->type);
    return d ? d->abilities : 0u;
}

// Walks from record to physics vehicle to entity and gives null where a link is missing. The kind
// test must come before the static_cast, which does no check of its own.
RigidBody* VehicleServices_chassis(const VehicleRecord* r) {
    const poVehicle* pv = r ? r->physicsVehicle : nullptr;
    Entity* e = pv ? pv->entity : nullptr;
    return e && e->GetKind() == kPholmEntityRigidBody ? static_cast<RigidBody*>(e) : nullptr;
}

cZuboVehicleManager* VehicleServices_manager() { return Game_VehicleManager; }

}  // namespace

// ---- Vehicle characters ----------------------------------------------------------------

bool Vehicle_IsVehicleCharacter(const GameObject* ch) {
    if (!ch || !ch->type || !CharType_Data(ch->type))
        return false;
    // The two words must not be mixed up: 0x2000 is the water bit in word A and the stays-put bit
    // in word B.
    const uint32_t a = VehicleServices_optionsA(ch), b = VehicleServices_optionsB(ch);
    if (a & kVehicleTypeFlying)
        return true;
    if (!(b & kVehicleTypeStaysPut))
        return false;
    // Both wheel bits are needed. With word A at 0, a word B of 0x302000 passes, while 0x102000
    // has "car_wheels" alone and fails.
    return (a & kVehicleTypeWater) || (b & (kVehicleTypeWheelBase | kVehicleTypeCarWheels)) ==
                                          (kVehicleTypeWheelBase | kVehicleTypeCarWheels);
}

bool Vehicle_IsPlayerVehicleCharacter(const GameObject* ch) {
    return Vehicle_IsVehicleCharacter(ch) && (ch->charFlags & kCharFlagPlayerControlled);
}

bool Vehicle_IsWaterVehicleType(const GameObject* ch) {
    return ch && (VehicleServices_optionsA(ch) & kVehicleTypeWater);
}

bool Vehicle_IsFlyingVehicleType(const GameObject* ch) {
    return ch && (VehicleServices_optionsA(ch) & kVehicleTypeFlying);
}

bool Vehicle_CharacterHasPartnerOrFlies(const GameObject* ch) {
    if (!ch)
        return false;
    // A partner is enough for any character, vehicle or not; the height matters to flying types
    // only.
    if (ch->partner)
        return true;
    // The no-ground value is a marker and not a height, so it is ruled out before the comparison;
    // a flyer with no ground known gives false.
    return Vehicle_IsFlyingVehicleType(ch) && ch->heightAboveGround != kGameObjectNoGround &&
           ch->heightAboveGround > kVehicleServicesFlyHeight;
}

void Vehicle_SyncCharacterFromChassis(VehicleRecord* r) {
    GameObject* ch = r ? r->character : nullptr;
    // Called before the record is tested, which works because Vehicle_GetChassisMatrix accepts
    // null.
    const QoMtx* m = Vehicle_GetChassisMatrix(r);
    if (!ch || !m)
        return;
    // Half a turn about the up axis leaves the up axis and the translation
    // as they are: the character faces the vehicle's way.
    const QoVec up = {m->m[1][0], m->m[1][1], m->m[1][2]};
    // The offset runs along the chassis's own up axis, so it tilts with the vehicle, while the
    // sink that follows is taken from world y. Level at height 2 with an offset of 0.3, the
    // character ends at 2 + 0.3 - 0.05 = 2.25.
    QoVec at = {m->m[3][0] + up.x * r->chassisOffset, m->m[3][1] + up.y * r->chassisOffset,
                m->m[3][2] + up.z * r->chassisOffset};
    at.y -= kVehicleServicesSink;
    ch->pos = at;
    const float g = ch->bottomOffset;
    // Measured from the position after the sink, again along the chassis's up axis.
    ch->feetPoint = {at.x + up.x * g, at.y + up.y * g, at.z + up.z * g};
    ch->bottomPoint = ch->feetPoint;
    // The rider's partner takes over this character's safe flag and last safe position. The one
    // bit is cleared and then copied, so the partner's other flags stay as they were.
    if (GameObject* rider = ch->rider; rider && rider->partner) {
        rider->partner->charFlags3 = (rider->partner->charFlags3 & ~kVehicleServicesSafeFlag) |
                                     (ch->charFlags3 & kVehicleServicesSafeFlag);
        rider->partner->lastSafePos = ch->lastSafePos;
    }
}

bool Vehicle_CharacterUpdate(GameObject* ch, QoMtx* matrixOut) {
    cZuboVehicleManager* m = VehicleServices_manager();
    if (!m || !m->DataLoaded() || !ch)
        return false;
    VehicleRecord* r = m->FindByCharacter(ch);
    // The vehicle is made on the first update that finds none; later updates find the record by
    // its character.
    if (!r)
        r = m->CreateVehicle(ch, false);
    if (!r || (r->state & kVehicleStateFrozen))
        return false;
    const QoMtx* chassis = Vehicle_GetChassisMatrix(r);
    if (!chassis)
        return false;
    // The matrix is optional, and it is written only on the path that returns true. A caller must
    // not read it after false.
    if (matrixOut)
        *matrixOut = *chassis;
    Vehicle_SyncCharacterFromChassis(r);
    return true;
}

// Gives 0 to hold the body back and 1 to let it step. It looks the record up but never creates
// one, so a character steps by itself until Vehicle_CharacterUpdate has made its vehicle.
int32_t Vehicle_AllowsBodyStep(GameObject* ch) {
    const cZuboVehicleManager* m = VehicleServices_manager();
    const VehicleRecord* r = m && ch ? m->FindByCharacter(ch) : nullptr;
    return r && !(r->state & kVehicleStateFrozen) && Vehicle_GetChassisMatrix(r) ? 0 : 1;
}

// ---- Record services ----------------------------------------------------------------------

const QoMtx* Vehicle_GetChassisMatrix(const VehicleRecord* r) {
    if (!r || !(r->state & kVehicleStateInUse) || !r->physicsVehicle || !r->physicsVehicle->entity)
        return nullptr;
    // Points at the entity's matrix and not at a copy, so copy it if it must outlive the entity or
    // a later move.
    return &r->physicsVehicle->entity->GetMatrix();
}

float Vehicle_GetChassisOffset(const VehicleRecord* r) { return r ? r->chassisOffset : 0.0f; }

bool Vehicle_JustLanded(const VehicleRecord* r) {
    return r && (r->flags2 & kVehicleFlags2WasAirborne) && !(r->flags2 & kVehicleFlags2Airborne);
}

bool Vehicle_RecordIsReversing(const VehicleRecord* r) {
    return r && (r->inputBits & kVehicleInputReverse) && r->physicsVehicle &&
           r->physicsVehicle->forwardSpeed < kVehicleServicesReverseSpeed;
}

// Raises the remove bit and empties the contacts; the record is not freed here, so pointers to it
// still hold on return.
void VehicleRecord_MarkForRemoval(VehicleRecord* r) {
    if (!r)
        return;
    r->state |= kVehicleStateRemove;
    r->contactCount = r->bestContact = 0;
}

bool Vehicle_HasQualifyingRider(const VehicleRecord* r) {
    const GameObject* rider = r && r->character ? r->character->rider : nullptr;
    return rider && (CharType_KindFlags(rider->type) & kVehicleQualifyingRiderKind);
}

bool Vehicle_HasRiderOrMoves(const VehicleRecord* r) {
    if (!r || !r->character)
        return false;
    if (r->character->partner)
        return true;
    const poVehicle* pv = r->physicsVehicle;
    if (!pv || !pv->body)
        return false;
    const PholmVec& v = pv->body->linearVelocity;
    // Compares squares to save a square root: the limit is 0.1 * 0.1 = 0.01, and a velocity of
    // (0.1, 0, 0.1) gives 0.02 and counts as moving. The y part is included, so a falling vehicle
    // moves too.
    return v.x * v.x + v.y * v.y + v.z * v.z >
           kVehicleServicesMovingSpeed * kVehicleServicesMovingSpeed;
}

bool Vehicle_IsPlayingBack(const VehicleRecord* r) {
    return r && r->character && r->character->playsRecording;
}

void Vehicle_SetChassisGroup(VehicleRecord* r, int32_t group) {
    RigidBody* chassis = VehicleServices_chassis(r);
    if (!chassis)
        return;
    // Replaces the group bits alone and keeps the rest of the layer byte.
    const uint8_t layer =
        uint8_t((chassis->GetLayer() & ~kPholmLayerGroupMask) | (group & kPholmLayerGroupMask));
    // An unchanged layer skips the refresh. On a change the new layer must be set before
    // RefreshInWorld, which would otherwise run with the old one.
    if (layer == chassis->GetLayer())
        return;
    chassis->SetLayer(layer);
    chassis->RefreshInWorld();
}

void Vehicle_SetChassisQueryable(VehicleRecord* r, bool on) {
    RigidBody* chassis = VehicleServices_chassis(r);
    Geom* shape = chassis ? chassis->GetGeom() : nullptr;
    if (!shape)
        return;
    if (on)
        shape->AddFlags(kPholmGeomQueryable);
    else
        shape->ClearFlags(kPholmGeomQueryable);
}

bool Vehicle_IsChassisFrozen(const VehicleRecord* r) {
    // The record's frozen state and the body's kinematic state are separate; this reports a
    // kinematic chassis only while the record itself is not frozen.
    if (!r || (r->state & kVehicleStateFrozen))
        return false;
    const RigidBody* chassis = VehicleServices_chassis(r);
    return chassis && chassis->IsKinematic();
}

void Vehicle_WarpTo(VehicleRecord* r, const QoVec* position) {
    poVehicle* pv = r ? r->physicsVehicle : nullptr;
    if (!pv || !pv->entity || !position)
        return;
    VehicleDesc place;
    // Starts from the present matrix and replaces only its translation row, so the vehicle keeps
    // the way it faces.
    place.matrix = pv->entity->GetMatrix();
    place.matrix.m[3][0] = position->x;
    place.matrix.m[3][1] = position->y;
    place.matrix.m[3][2] = position->z;
    pv->Place(&place);
    r->spawnGhostTime = kVehicleServicesGhostTime;
}

void Vehicle_RunEffects(VehicleRecord* r) {
    if (r)
        Vehicle_UpdateEffects(r);
}

void Vehicle_DrawRecordedParts(const VehiclePoseRecord* block) {
    if (!block)
        return;
    // The count comes with the recorded block, so it is held to the array: 12 draws 8 entries and
    // -1 draws none.
    const int32_t n = std::clamp(block->wheelCount, 0, VehiclePoseRecord::kWheels);
    for (int32_t i = 0; i < n; ++i) {
        const VehiclePoseWheelEntry& e = block->wheels[i];
        if ((e.flags & kVehiclePoseWheel) && e.wheelSpecial) {
            QoSpecialDraw(e.wheelSpecial, &e.wheel, 0);
            // The mirrored wheel is drawn only along with its wheel. Each reflection begun must be
            // ended before the next part is drawn, or that part would be drawn as a reflection
            // too.
            if (e.flags & kVehiclePoseMirrored) {
                QoRndrBeginReflection(0);
                QoSpecialDraw(e.wheelSpecial, &e.mirrored, 0);
                QoRndrEndReflection();
            }
        }
        // The axle and the shock have their own bits and are drawn even when the entry's wheel is
        // not.
        if ((e.flags & kVehiclePoseAxle) && e.axleSpecial)
            QoSpecialDraw(e.axleSpecial, &e.axle, 0);
        if ((e.flags & kVehiclePoseShock) && e.shockSpecial)
            QoSpecialDraw(e.shockSpecial, &e.shock, 0);
    }
}

// ---- The manager's services by character ---------------------------------------------------

int32_t cZuboVehicleManager::GetActivePowerUp(const GameObject* ch) const {
    const VehicleRecord* r = FindByCharacter(ch);
    return r ? r->activePowerUp : 0;
}

bool cZuboVehicleManager::IsReversing(const GameObject* ch) const {
    return Vehicle_RecordIsReversing(FindByCharacter(ch));
}

bool cZuboVehicleManager::IsCrashed(const GameObject* ch) const {
    const VehicleRecord* r = FindByCharacter(ch);
    return r && (r->flags3 & kVehicleFlags3Crashed);
}

bool cZuboVehicleManager::IsSubmerged(const GameObject* ch) {
    VehicleRecord* r = FindByCharacter(ch);
    return r && Vehicle_CheckSubmerged(r);
}

// Each output array may be null, and one that is given needs room for kVehicleRecordShapes
// entries. The centres point into the record, so they hold only as long as it does; the radius is
// the w of each shape.
int32_t cZuboVehicleManager::GetShapes(const GameObject* ch, const QoVec4** centres, float* radii,
                                       uint32_t* shapeFlags) {
    VehicleRecord* r = FindByCharacter(ch);
    if (!r)
        return 0;
    const int32_t n = int32_t(std::min<uint32_t>(r->shapeCount, kVehicleRecordShapes));
    for (int32_t i = 0; i < n; ++i) {
        if (centres)
            centres[i] = &r->shapesWorld[i];
        if (radii)
            radii[i] = r->shapesWorld[i].w;
        if (shapeFlags)
            shapeFlags[i] = r->shapeFlags[i];
    }
    return n;
}

void cZuboVehicleManager::MarkForRemoval(const GameObject* ch) {
    VehicleRecord_MarkForRemoval(FindByCharacter(ch));
}

void cZuboVehicleManager::PayRespawnCost(GameObject* ch) {
    VehicleRecord* r = FindByCharacter(ch);
    if (!r)
        return;
    // A player's character pays no lives here, but its vehicle is marked for removal all the same.
    if (!(ch->charFlags & kCharFlagPlayerControlled)) {
        const int32_t cost = DamageClass_Get(r->damageClass).respawnCost;
        if (cost != 0) {
            // Lives stop at 0. With 3 lives and a cost of 2, 1 is left, which is below 2, so the
            // respawnable bit goes as well. A cost of 0 leaves both untouched.
            ch->lives = std::max(ch->lives - cost, 0);
            if (ch->lives < 2)
                ch->charFlags4 &= ~kVehicleServicesRespawnable;
        }
    }
    VehicleRecord_MarkForRemoval(r);
}

void cZuboVehicleManager::SetJumpLocked(const GameObject* ch, bool locked) {
    // The cast is needed because the bit operators widen the 8-bit flags to int.
    if (VehicleRecord* r = FindByCharacter(ch))
        r->flags2 = uint8_t(locked ? (r->flags2 | kVehicleFlags2JumpNotGranted)
                                   : (r->flags2 & ~kVehicleFlags2JumpNotGranted));
}

void cZuboVehicleManager::RestoreRespawnable(GameObject* ch) {
    const VehicleRecord* r = FindByCharacter(ch);
    if (!r || (ch->charFlags & kCharFlagPlayerControlled))
        return;
    // Sets the character's bit from the one kept in the record, which undoes the clearing in
    // PayRespawnCost when the record says respawnable, and clears it when it does not.
    ch->charFlags4 = (ch->charFlags4 & ~kVehicleServicesRespawnable) |
                     ((r->flags2 & kVehicleFlags2Respawnable) ? kVehicleServicesRespawnable : 0u);
}

void cZuboVehicleManager::SetBaseMaxSpeed(const GameObject* ch, float speed) {
    VehicleRecord* r = FindByCharacter(ch);
    // A speed of 0 means no new value: the record keeps the one it has.
    if (r && speed != 0.0f)
        r->baseMaxSpeed = speed;
}

void cZuboVehicleManager::DrawRecordedParts(const GameObject* ch, const VehiclePoseRecord* block) {
    // The record only decides whether to draw; what is drawn comes from the block.
    if (FindByCharacter(ch))
        Vehicle_DrawRecordedParts(block);
}

int32_t cZuboVehicleManager::IndexOf(const VehicleRecord* r) const {
    for (uint32_t i = 0; i < activeCount; ++i)
        if (active[i] == r)
            return int32_t(i);
    // 0 is also the index of the first active record, so the answer means something only for a
    // record known to be in the active list.
    return 0;
}

void cZuboVehicleManager::TickEmitters() { LingeringEmitters_Tick(&lingeringEmitters); }

void cZuboVehicleManager::ClearContacts() {
    if (!(flags & kFlagDataLoaded))
        return;
    // Goes through the active list alone; records outside it keep their contacts.
    for (uint32_t i = 0; i < activeCount; ++i)
        active[i]->contactCount = active[i]->bestContact = 0;
}

void cZuboVehicleManager::SetNightEffects(bool on) { VehicleManager_SetNightEffects(this, on); }
