/*
 * Builds, resets and tears down the run-time record that ties a level character to a physics
 * vehicle. Vehicle_Init clears the record, loads the set-up, makes the chassis body and the
 * physics vehicle, copies the tuning, and only then binds the character and fills the power-up
 * slots, since both read what was copied. Vehicle_Destroy undoes this and clears the record last,
 * because its earlier steps still read the character, the manager and the frozen bit. That bit
 * matters throughout: a frozen record ignores power-up stops and gets only part of its character
 * restored.
 */
#include "game/vehicles/VehicleRecord.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/CharMotion.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Cheats.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelPhysics.h"
#include "game/vehicles/VehicleBlocks.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleHitSeams.h"
#include "game/vehicles/VehicleKinds.h"
#include "physics/collision/geom.h"
#include "physics/data/pholmsceneinstance.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmworld.h"

#include <cstring>
#include <new>

namespace {

constexpr QoMtx kRecordIdentity = {{{1.0f, 0.0f, 0.0f, 0.0f},
                                    {0.0f, 1.0f, 0.0f, 0.0f},
                                    {0.0f, 0.0f, 1.0f, 0.0f},
                                    {0.0f, 0.0f, 0.0f, 1.0f}}};

// The character's type words: the third flag word holds the water (0x2000)
// and flying (0x4000) vehicle bits.
constexpr uint32_t kRecordTypeWaterVehicle = 0x2000;
constexpr uint32_t kRecordTypeFlyingVehicle = 0x4000;
constexpr uint32_t kRecordTypeVehicleBound = 0x40000000;

// The character's second flag word (its move flags): in a vehicle and the
// bits the vehicle sets and clears.
constexpr uint32_t kRecordCharInVehicle = kMoveFlags5InVehicle;
constexpr uint32_t kRecordCharVehicleSet = 0x3000;
constexpr uint32_t kRecordCharVehicleClear = 0x4000;
// Covers 0x1000, which binding sets, and 0x4000, which binding clears.
constexpr uint32_t kRecordCharRestoreClear = 0x5000;
// The third flag word.
constexpr uint32_t kRecordChar3Clear = 0x40;
constexpr uint32_t kRecordChar3Set = 0x900;

CharTypeData* RecordTypeData(const GameObject* ch) {
    return ch ? CharType_Data(ch->type) : nullptr;
}
// Missing type data reads as no flags, so such a character is neither a water nor a flying
// vehicle.
uint32_t RecordTypeFlags3(const GameObject* ch) {
    const CharTypeData* d = RecordTypeData(ch);
    return d ? d->flagWords[2] : 0u;
}

void RecordCopyName(VehicleRecord* r, const char* name) {
    std::memset(r->name, 0, sizeof r->name);
    if (name)
        QoStrNCpy(r->name, name, int(sizeof r->name));
}

// Resets only the matrix and the shown bit; travel, radius, special and the wheel effect bit keep
// their values until RecordFillPart writes them.
void RecordPartsClear(VehiclePartState* parts) {
    for (int32_t i = 0; i < kVehicleRecordParts; ++i) {
        parts[i].matrix = kRecordIdentity;
        parts[i].flags &= ~kVehiclePartShown;
    }
}

// A record without physics (or without a set-up): in use and frozen, the
// character no longer in a vehicle.
void RecordWithoutPhysics(VehicleRecord* r, GameObject* ch) {
    // In use and frozen together is the pair Vehicle_Init refuses, so a record in this state is
    // not built again until its state byte is cleared.
    r->state |= kVehicleStateInUse | kVehicleStateFrozen;
    r->character = ch;
    ch->moveFlags5 &= ~kRecordCharInVehicle;
    RecordCopyName(r, ch->name);
}

// The part of the set-up copied into a drawn part; the special is looked
// up in the vehicle scene.
void RecordFillPart(const cZuboVehicleManager* m, VehiclePartState* out, const VehiclePart& in,
                    bool isWheel, float halfTrack, float halfBase) {
    out->matrix = in.matrix;
    out->travel = in.travel;
    out->radius = in.radius;
    out->special = {};
    const bool named = in.special[0] != 0;
    const bool found = named && m->FindSpecial(&out->special, in.special);
    out->flags = 0;
    if (isWheel) {
        // A wheel is shown only when its special was found in the scene; the other parts below go
        // by the name alone.
        if (found)
            out->flags |= kVehiclePartShown | kVehiclePartWheelFx;
        if (in.flags & 1)
            out->flags |= kVehiclePartWheelFx;
    } else {
        if (named)
            out->flags |= kVehiclePartShown;
        // Axle and shock offsets are stored as fractions of the half track and half base. With a
        // wheel track of 1.2 the half track is 0.6, so a stored x of -1 becomes -0.6. The height
        // is not scaled.
        out->matrix.m[3][0] *= halfTrack;
        out->matrix.m[3][2] *= halfBase;
    }
}

}  // namespace

VehicleRecord::VehicleRecord() {
    // Has to come first: it also wipes the members' own initial values, and Vehicle_Clear masks
    // the state and flag bytes instead of assigning them, so they need a known value before it
    // runs.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    driveCommand = VehicleControl{};
    poseMatrix = holdMatrix = resetMatrix = kRecordIdentity;
    // -1 means no sound is held. Vehicle_Clear does not touch the handles, so they are set here.
    for (int32_t& h : soundHandles)
        h = -1;
    Vehicle_Clear(this);
}

void Vehicle_Clear(VehicleRecord* r) {
    if (!r)
        return;
    // The remove mark outlives a clear; every other state bit goes. The clear is not total
    // elsewhere either: the airborne, water and current bits stay, and the name, sound handles,
    // power-up slots and saved character radius are not touched.
    r->state &= kVehicleStateRemove;
    r->flags2 &= uint8_t(kVehicleFlags2WasAirborne | kVehicleFlags2Airborne |
                         kVehicleFlags2InWater | kVehicleFlags2OnCurrent);
    r->flags3 &=
        uint8_t(~(kVehicleFlags3Crashed | kVehicleFlags3LandingFx | kVehicleFlags3WheelFx));
    // Drops the five low bits; the instant-reset bit, 0x20, is kept.
    r->flags4 &= uint8_t(~0x1Fu);
    r->vehicleType = 0;
    r->bikeLeanRate = 0;
    r->shapeCount = 0;
    r->emitterCount = 0;
    r->contactCount = 0;
    r->bestContact = 0;
    r->damageClass = 0;
    for (uint32_t& f : r->shapeFlags)
        f = 0;
    r->character = nullptr;
    // Only the pointer is dropped here. Vehicle_Destroy destroys the vehicle and frees its block
    // before it calls this, and a new caller has to do the same.
    r->physicsVehicle = nullptr;
    r->manager = nullptr;
    r->spline = nullptr;
    r->savedCharMask = 31;
    // Stand until Vehicle_Init copies the set-up's layer masks over them.
    r->layerBits[0] = 2;
    r->layerBits[1] = 4;
    r->layerBits[2] = 8;
    r->layerBits[3] = 16;
    r->boostFxLocalPos = {0.0f, 0.0f, -0.5f, 1.0f};
    r->throwPosFwd = {-0.2f, 0.15f, 0.1f, 1.0f};
    r->throwPosRwd = {0.0f, 0.065f, -0.25f, 1.0f};
    r->waterNormal = {0.0f, 1.0f, 0.0f, 0.0f};
    // The scales start at 1 so that multiplying by them changes nothing.
    r->turnRateScaleAI = r->boatBuoyancyScale = r->bikeLeanScale = 1.0f;
    r->impactForceAbsorb = r->impactForcePunch = r->pfxSkidScale = 1.0f;
    r->boatWaterlineRise = 0.05f;
    r->fluidLatCd = 0.025f;
    r->fluidLongCd = 0.01f;
    r->bikeLeanMaxLeft = r->bikeLeanMaxRight = 50.0f;
    r->bikeMaxWheelie = 30.0f;
    // The speeds, turn rates, lean and wheelie values, timers and blends.
    r->maxSpeed = r->baseMaxSpeed = r->boostMaxSpeed = 0.0f;
    r->waterMaxSpeed = r->waterTurnRate1 = r->waterTurnRate2 = 0.0f;
    r->landMaxSpeed = r->landTurnRate1 = r->landTurnRate2 = 0.0f;
    r->boostBlend = r->jumpPower = r->jumpCooldown = r->resetTime = 0.0f;
    r->stillTiltTime = r->tiltTime = r->steerSmoothed = r->leanAngle = 0.0f;
    r->wheelieAngle = r->wheelieBlend = r->wheelieTime = r->steerOut = 0.0f;
    r->spinAmount = r->revAmount = r->hitCooldown = r->engineOn = 0.0f;
    r->turnRate1 = r->turnRate2 = r->reverseTime = r->skidAmount = 0.0f;
    r->boatThrust = r->forwardSpeed = r->boatWaterline = r->boatDip = 0.0f;
    r->crashTime = r->idleTime = r->stuckTime = r->offRoadTime = 0.0f;
    r->spawnGhostTime = r->overlapTime = r->markerFade = r->rammedTime = 0.0f;
    r->turnAroundTime = r->turnAroundHold = r->turnRate = 0.0f;
    r->turnStartHeading = r->turnHeading = 0;
    r->throttleOut = r->pushStillTime = r->debrisCooldown = r->boostFxBlend = 0.0f;
    r->hornTime = r->beepTime = r->impactFxCooldown = r->lastImpactStrength = 0.0f;
    r->engineSoundLevel = r->facingHeading = r->afloat = r->throwCooldown = 0.0f;
    r->chassisOffset = 0.0f;
    RecordPartsClear(r->wheelParts);
    RecordPartsClear(r->shockParts);
    RecordPartsClear(r->axleParts);
    VehiclePoseSample& s = r->recording;
    s.position = {0.0f, 0.0f, 0.0f, 1.0f};
    for (VehiclePoseWheel& w : s.wheels)
        w = {};
    s.wheelCount = 0;
}

void Vehicle_StopSounds(VehicleRecord* r) {
    if (!r)
        return;
    // The loops are released by the vehicle's sound code; here the handles
    // are let go.
    for (int32_t& h : r->soundHandles)
        h = -1;
    r->flags2 &= uint8_t(~(kVehicleFlags2Boost | kVehicleFlags2WasBoost));
    r->flags3 &= uint8_t(~kVehicleFlags3WheelFx);
    r->flags4 &= uint8_t(~(kVehicleFlags4WasWheelFx | kVehicleFlags4Jumped));
}

// Slot 0 stands for no power-up and stays disabled. Slots 1 to 3 are enabled with 20 seconds each,
// and the factor of 1.5 goes to slots 2 and 3 only. No slot starts with time or uses.
void Vehicle_InitPowerUps(VehicleRecord* r) {
    if (!r)
        return;
    for (int32_t i = 0; i < kVehicleRecordPowerUps; ++i) {
        PowerUpSlot& p = r->powerUps[i];
        p.kind = i;
        p.timeLeft = 0.0f;
        p.uses = 0;
        p.flags = i == 0 ? 0 : 1;
        p.duration = i == 0 ? 0.0f : 20.0f;
        p.factor = i >= 2 ? 1.5f : 0.0f;
    }
    // Reads the base speed, so the set-up's top speed must already be in the record.
    r->boostMaxSpeed = r->baseMaxSpeed;
}

void Vehicle_StopPowerUp(PowerUpSlot* slot, VehicleRecord* r) {
    // On a frozen record, or one without a character, the slot keeps its remaining time and none
    // of its effects are undone.
    if (!slot || !r || !(slot->flags & 1) || (r->state & kVehicleStateFrozen) || !r->character)
        return;
    slot->timeLeft = 0.0f;
    switch (slot->kind) {
        case 1:
            r->flags2 |= kVehicleFlags2JumpNotGranted;
            break;
        case 2:
            // Base speed is the value kept apart from boosts, so the normal top speed can be
            // restored from it.
            r->maxSpeed = r->baseMaxSpeed;
            r->flags2 &= uint8_t(~(kVehicleFlags2Boost | kVehicleFlags2WasBoost));
            r->boostBlend = 0.0f;
            break;
        case 3:
            // The rider power-up's bit sits on the vehicle's own character, which is why the guard
            // above needs one.
            r->character->status &= uint8_t(~kCharStatusRiderPowerUp);
            break;
        default:
            break;
    }
}

void Vehicle_StopAllPowerUps(VehicleRecord* r) {
    if (!r)
        return;
    Cheats_PowerUpTimer = 0.0f;  // the party's shared power-up timer
    for (PowerUpSlot& p : r->powerUps)
        Vehicle_StopPowerUp(&p, r);
    // Set even when a slot refused its stop, so Vehicle_IsPowerUpRunning reports none of the kinds
    // as running afterwards.
    r->activePowerUp = 0;
}

// A null record counts as different, and a null name is compared as an empty one.
bool Vehicle_NameDiffers(const VehicleRecord* r, const char* characterName) {
    if (!r)
        return true;
    return QoStrNICmp(r->name, characterName ? characterName : "", kVehicleRecordNameChars) != 0;
}

// The level the damage look computes each frame (no look, -1, at one hit
// point or none), so a vehicle that was never hit shows no puff at its start.
uint16_t Vehicle_DamageLevelFromHitPoints(int32_t hp) {
    // The return type is unsigned, so -1 arrives as 65535; compare it with uint16_t(-1), not with
    // a negative number.
    if (hp <= 1)
        return uint16_t(-1);
    // With 2 hit points the level is 0, with 6 it is 4, with 10 it is 8, and it stays at 8 for
    // more.
    return uint16_t(hp > 10 ? 8 : hp - 2);
}

// Needs the record's physics vehicle, vehicle type, layer bits and turn rates in place, so
// Vehicle_Init calls it after copying the set-up.
void Vehicle_BindCharacter(VehicleRecord* r) {
    GameObject* ch = r ? r->character : nullptr;
    if (!ch)
        return;
    // Kept for RestoreCharacter, which gives it back; the wider radius set further down is also
    // worked out from it.
    r->savedCharRadius = ch->baseRadius;
    r->savedCharGroup = 0.0f;
    r->flags3 &= uint8_t(~kVehicleFlags3Crashed);
    ch->moveFlags5 = (ch->moveFlags5 & ~kRecordCharVehicleClear) | kRecordCharVehicleSet;
    ch->charFlags3 = (ch->charFlags3 & ~kRecordChar3Clear) | kRecordChar3Set;
    ch->heading2 = ch->heading;
    // The bit goes into the data of the type, not of the character, so characters that share the
    // type share the change. The turn rates below are written there too.
    if (CharTypeData* d = RecordTypeData(ch))
        d->flagWords[2] |= kRecordTypeVehicleBound;
    if (r->physicsVehicle && r->physicsVehicle->entity) {
        // Row 3 of the matrix is the translation, so the last safe position starts where the
        // chassis stands.
        const QoMtx& m = r->physicsVehicle->entity->GetMatrix();
        ch->lastSafePos = {m.m[3][0], m.m[3][1], m.m[3][2]};
    }
    // RestoreCharacter takes the same layer bits away again, so they must not change in between.
    if (r->vehicleType != kVehicleTypeAircraft)
        ch->layerMask |= r->layerBits[0];
    if (CharTypeData* d = RecordTypeData(ch)) {
        // A turn rate of 0 or less in the set-up leaves the type's own rate in force.
        if (r->turnRate1 > 0.0f)
            d->turnRate = r->turnRate1;
        if (r->turnRate2 > 0.0f)
            d->turnRate2 = r->turnRate2;
    }
    // Half a unit wider than the saved radius: 0.8 becomes 1.3.
    ch->radius = r->savedCharRadius + 0.5f;
    // The damage looks: four steps of wear, then the wreck.
    static constexpr uint32_t kLooks[5][2] = {
        {31, 542}, {31, 526}, {31, 522}, {31, 514}, {543, 30}};
    for (int32_t i = 0; i < 5; ++i) {
        GameObjectDamageStage& s = ch->damageStages[i];
        // A stage that already has bit 0 set keeps its own layers. Of those filled here, the first
        // four get bit 1 cleared, and the last gets it set.
        if (s.flags & 1)
            continue;
        s.flags = uint8_t(i < 4 ? ((s.flags | 1) & ~2) : (s.flags | 3));
        s.layersOn = kLooks[i][0];
        s.layersOff = kLooks[i][1];
    }
    r->damageLevel = r->shownDamageLevel = Vehicle_DamageLevelFromHitPoints(ch->health);
}

void cZuboVehicleManager::RestoreCharacter(VehicleRecord* r) {
    GameObject* ch = r ? r->character : nullptr;
    if (!ch)
        return;
    // A frozen record leaves the layers and the base radius as they are; the move flags and step
    // value below are reset either way.
    if (!(r->state & kVehicleStateFrozen)) {
        ch->layerMask &= ~uint32_t(r->layerBits[0]);
        ch->baseRadius = r->savedCharRadius;
    }
    ch->moveFlags5 &= ~kRecordCharRestoreClear;
    ch->stepValue = r->savedCharRadius + 0.05f;
}

// The order matters: stopping power-ups and restoring the character read the record's character
// and frozen bit, which the state mask and Vehicle_Clear wipe at the end.
void Vehicle_Destroy(VehicleRecord* r) {
    if (!r)
        return;
    Vehicle_StopAllPowerUps(r);
    Vehicle_StopSounds(r);
    // A record whose set-up was not found never got a manager, so the global one does the
    // restoring.
    if (r->manager)
        r->manager->RestoreCharacter(r);
    else if (Game_VehicleManager)
        Game_VehicleManager->RestoreCharacter(r);
    if (poVehicle* v = r->physicsVehicle) {
        // The vehicle was constructed in a block from poVehicle_Alloc, so it is destroyed by hand
        // and the block given back, not deleted.
        v->~poVehicle();
        poVehicle_Free(v);
        r->physicsVehicle = nullptr;
    }
    // Vehicle_Clear keeps the remove mark, so it has to be dropped here.
    r->state &= uint8_t(
        ~(kVehicleStateInUse | kVehicleStateWasInUse | kVehicleStateFrozen | kVehicleStateRemove));
    Vehicle_Clear(r);
}

bool Vehicle_Init(VehicleRecord* r, cZuboVehicleManager* m, GameObject* ch, bool withoutPhysics) {
    if (!r || !ch || !m)
        return false;
    if ((r->state & (kVehicleStateInUse | kVehicleStateFrozen)) ==
        (kVehicleStateInUse | kVehicleStateFrozen))
        return false;
    if (withoutPhysics) {
        RecordWithoutPhysics(r, ch);
        // Tells a record asked for without physics from one that merely had no set-up, which gets
        // the same state but not this bit.
        r->flags4 |= kVehicleFlags4NoPhysics;
        return false;
    }
    Vehicle_Clear(r);
    const CharTypeData* typeData = RecordTypeData(ch);
    // A set-up named in the type data wins over the character's own name.
    const char* setupName =
        typeData && typeData->vehicleSetup[0] ? typeData->vehicleSetup : ch->name;
    VehicleSetup* setup = setupName ? VehicleSetups_Load(setupName) : nullptr;
    if (!setup) {
        RecordWithoutPhysics(r, ch);
        return false;
    }
    // The chassis body from the physics vehicle scene.
    Entity* body = nullptr;
    if (m->physicsScene) {
        PholmSceneInstance reader(m->physicsScene);
        // Until Build succeeds the body is this function's to delete, as the failure exits below
        // do.
        body = reader.MakeEntityByName(setup->physicsObjectName);
    }
    if (!body) {
        QoWarning("vehicle %s: no body %s in the physics vehicle scene", ch->name ? ch->name : "",
                  setup->physicsObjectName);
        return false;
    }
    void* block = poVehicle_Alloc();
    if (!block) {
        delete body;
        return false;
    }
    auto* vehicle = new (block) poVehicle;
    r->vehicleType = setup->type;

    // Works on a copy, so the loaded set-up keeps its own values for the next vehicle that uses
    // it.
    VehicleDesc desc = setup->desc;
    desc.wheelTrack = setup->wheelTrack;
    desc.wheelBase = setup->wheelBase;
    desc.comOffset = setup->comOffset;
    switch (setup->type) {
        case kVehicleTypeBike:
            desc.kind = 1;
            break;
        case kVehicleTypeBoat:
        case kVehicleTypeAmphibious:
            desc.kind = 2;
            break;
        case kVehicleTypeAircraft:
            desc.kind = 3;
            break;
        // Any other type keeps the kind its set-up gave.
        default:
            break;
    }
    // A second copy that differs only in its matrix: the character's heading and position. The
    // description itself keeps the set-up's matrix.
    VehicleDesc place = desc;
    QoMtxSetIdentity(&place.matrix);
    QoMtxSetRotY(&place.matrix, int(ch->heading));
    place.matrix.m[3][0] = ch->pos.x;
    place.matrix.m[3][1] = ch->pos.y;
    place.matrix.m[3][2] = ch->pos.z;
    place.matrix.m[3][3] = 1.0f;
    PholmWorld* world = WorldInfo_PhysicsWorld(WorldInfo_Current);
    if (!vehicle->Build(world, body, &desc, &place)) {
        // Undone in reverse: the vehicle is destroyed before its block is freed, and the body goes
        // last.
        vehicle->~poVehicle();
        poVehicle_Free(vehicle);
        delete body;
        return false;
    }
    // The chassis mask the chassis shape carries as its second mask.
    const uint32_t typeFlags = RecordTypeFlags3(ch);
    // Water is tested before flying, so a type with both bits gets 26. That is 27 without bit 0,
    // and 11 is 27 without bit 4. An amphibious set-up goes back to 27 whatever its type bits say.
    uint16_t chassisMask = 27;
    if (typeFlags & kRecordTypeWaterVehicle)
        chassisMask = 26;
    else if (typeFlags & kRecordTypeFlyingVehicle)
        chassisMask = 11;
    if (setup->type == kVehicleTypeAmphibious)
        chassisMask = 27;
    if (Geom* g = body->GetGeom())
        g->SetAuxMask(chassisMask);

    r->chassisOffset = setup->chassisOffset;
    r->maxSpeed = r->baseMaxSpeed = setup->desc.topSpeed;
    r->jumpPower = setup->jumpPower;
    r->layerBits[0] = setup->wheelLayerMask;
    r->layerBits[1] = setup->damageLayerMask1;
    r->layerBits[2] = setup->damageLayerMask2;
    r->layerBits[3] = setup->damageLayerMask3;
    r->turnRate1 = setup->turnRate1;
    r->turnRate2 = setup->turnRate2;
    r->turnRateScaleAI = setup->turnRateScaleAI;
    r->boatWaterline = setup->boatWaterLine;
    r->boatWaterlineRise = setup->boatWaterLineRise;
    r->boatBuoyancyScale = setup->boatBuoyancyScale;
    r->bikeLeanRate = setup->bikeLeanRate;
    r->bikeLeanScale = setup->bikeLeanScale;
    r->bikeLeanMaxLeft = setup->bikeLeanMaxLeft;
    r->bikeLeanMaxRight = setup->bikeLeanMaxRight;
    r->bikeMaxWheelie = setup->bikeMaxWheelie;
    r->impactForceAbsorb = setup->impactForceAbsorb;
    r->impactForcePunch = setup->impactForcePunch;
    r->boostFxLocalPos = setup->boostFxPos;
    r->throwPosFwd = setup->throwPosFwd;
    r->throwPosRwd = setup->throwPosRwd;
    r->pfxSkidScale = setup->skidFxScale;
    r->damageClass = setup->damageClass;
    r->fluidLatCd = setup->fluidLatCd;
    r->fluidLongCd = setup->fluidLongCd;
    // Clamped to 0..4 before the conversion: -2 gives 0 and 6 gives 4. Converted first, a negative
    // count would become a huge one and the loop below would run past the array.
    r->emitterCount =
        uint32_t(setup->emitterCount < 0                        ? 0
                 : setup->emitterCount > kVehicleRecordEmitters ? kVehicleRecordEmitters
                                                                : setup->emitterCount);
    for (uint32_t i = 0; i < r->emitterCount; ++i)
        r->emitters[i] = setup->emitters[i];
    // The ordinary speed and turn rates serve as the water tuning, so they must be copied before
    // this; the land tuning has set-up fields of its own.
    if (setup->type == kVehicleTypeAmphibious) {
        r->waterMaxSpeed = r->baseMaxSpeed;
        r->waterTurnRate1 = r->turnRate1;
        r->waterTurnRate2 = r->turnRate2;
        r->landMaxSpeed = setup->maxVelocityLand;
        r->landTurnRate1 = setup->turnRate1Land;
        r->landTurnRate2 = setup->turnRate2Land;
    }
    // A new vehicle has no jump until one is granted; stopping the jump power-up returns it to
    // this state.
    r->flags2 |= kVehicleFlags2JumpNotGranted;
    r->manager = m;
    r->character = ch;
    RecordCopyName(r, ch->name);
    r->physicsVehicle = vehicle;
    // The contact callback finds the vehicle's character through its chassis.
    vehicle->gameData.character = ch;

    // The record holds eight parts of each sort, so further wheels get no drawn part.
    const int32_t wheels =
        vehicle->wheelCount > kVehicleRecordParts ? kVehicleRecordParts : vehicle->wheelCount;
    const float halfTrack = setup->wheelTrack * 0.5f, halfBase = setup->wheelBase * 0.5f;
    for (int32_t i = 0; i < wheels; ++i) {
        RecordFillPart(m, &r->wheelParts[i], setup->wheelParts[i], true, 1.0f, 1.0f);
        RecordFillPart(m, &r->axleParts[i], setup->axleParts[i], false, halfTrack, halfBase);
        RecordFillPart(m, &r->shockParts[i], setup->shockParts[i], false, halfTrack, halfBase);
    }

    // The chassis belongs to the character and spawns in group 3.
    body->SetUserObject(ch);
    // Only the group bits of the layer are replaced, and the body is refreshed only when they
    // change.
    if (body->GetGroup() != 3) {
        body->SetLayer(uint8_t((body->GetLayer() & ~kPholmLayerGroupMask) | 3));
        body->RefreshInWorld();
    }
    const uint8_t wasInUse = r->state & kVehicleStateInUse;
    r->state = uint8_t((r->state & ~(kVehicleStateWasInUse | kVehicleStateFrozen)) |
                       (wasInUse ? kVehicleStateWasInUse : 0) | kVehicleStateInUse);

    if (setup->shapeCount > 0) {
        r->shapeCount = uint32_t(setup->shapeCount > kVehicleRecordShapes ? kVehicleRecordShapes
                                                                          : setup->shapeCount);
        for (uint32_t i = 0; i < r->shapeCount; ++i) {
            r->shapesLocal[i] = setup->shapes[i];
            r->shapeFlags[i] = setup->shapeFlags[i];
        }
    } else {
        // Without shapes in the set-up, one sphere at the origin with the character's collision
        // radius stands in, so a built record has at least one shape.
        r->shapeCount = 1;
        r->shapesLocal[0] = {0.0f, 0.0f, 0.0f, ch->collisionRadius};
        r->shapeFlags[0] = 0;
    }

    Vehicle_BindCharacter(r);
    // Comes after the tuning is copied, because the boost speed is taken from the base speed.
    Vehicle_InitPowerUps(r);
    r->spawnGhostTime = 0.5f;
    m->SetCollisionGroups();
    // Decided by the type's flying bit, not by the set-up's type. Freezing comes last, and from
    // then on power-up stops do nothing and another Vehicle_Init on this record returns false at
    // once.
    if (typeFlags & kRecordTypeFlyingVehicle) {
        r->state |= kVehicleStateFrozen;
        Vehicle_MakeCharacterKinematic(ch);
    }
    return true;
}
