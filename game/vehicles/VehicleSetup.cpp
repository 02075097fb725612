/*
 * Turns a vehicle's text set-up file into a VehicleSetup record and keeps the records in the
 * vehicle manager's cache. VehicleSetups_Load tries the cache, checks the name, opens the file,
 * allocates a record and then runs the command at the start of each line; the handlers write to
 * the record behind g_setupCurrent. WHEELSTART and EMITTERSTART push a command table for their
 * block, and the block's end command pops it and moves to the next slot while one is left. Values
 * carry over between lines, so the order of lines in a file matters.
 */
#include "game/vehicles/VehicleSetup.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/ai/PurchaseSys.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelChange.h"
#include "game/levels/LevelSeams.h"
#include "game/vehicles/VehicleBlocks.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// The set-up being read (the reader is not re-entrant).
constinit VehicleSetup* g_setupCurrent = nullptr;

// 65536 / 360: a full turn comes to 65536 units, so 90 degrees becomes 16384.
constexpr float kSetupDegreesToAngle = 182.04445f;

// A number of the file; one that is not finite reads as 0, so that no
// infinity or NaN reaches the vehicle's maths.
float SetupNumber(QoFPar* r) {
    const float v = QoFParGetFloat(r);
    return std::isfinite(v) ? v : 0.0f;
}
// A NaN would pass through, since both comparisons fail for it, so SetupFloat clamps only what
// SetupNumber has made finite. With the limits of RADIUS, 50 becomes 10, and a NaN becomes 0 and
// then 0.005.
float SetupClamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }
float SetupFloat(QoFPar* r, float lo, float hi) { return SetupClamp(SetupNumber(r), lo, hi); }

void SetupIdentity(QoMtx* m) { QoMtxSetIdentity(m); }

// The word of the line into a 64-byte name (at most 63 characters).
void SetupWord(QoFPar* r, char* out) {
    // Without a word the name is made empty, because callers hand in an uninitialised buffer and
    // use it straight afterwards.
    if (!QoFParCopyWord(r, out, 64))
        out[0] = 0;
}

// The wheel part matrices from wheelIndex up to the 8th: scale on x, turn
// about y, the offset as translation.
void SetupRebuildWheelMatrices(VehicleSetup* s) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    QoMtxSetRotY(&m, int(s->wheelOrientation * kSetupDegreesToAngle));
    // Scales the x row after the turn, so the wheel is stretched along its own x axis whichever
    // way it is turned.
    for (int c = 0; c < 3; ++c)
        m.m[0][c] *= s->wheelScaleX;
    m.m[3][0] = s->wheelOffset.x;
    m.m[3][1] = s->wheelOffset.y;
    m.m[3][2] = s->wheelOffset.z;
    m.m[3][3] = 1.0f;
    // Wheels before wheelIndex are finished and keep their matrices. A value given ahead of the
    // first block thus reaches all 8 parts, and one given in the third block reaches the third to
    // the 8th.
    for (int32_t i = s->wheelIndex; i < kVehicleSetupParts; ++i)
        s->wheelParts[i].matrix = m;
}

// A name into every part of the kind from wheelIndex up to the 8th.
void SetupNameParts(VehicleSetup* s, VehiclePart* parts, QoFPar* r) {
    char word[64];
    SetupWord(r, word);
    for (int32_t i = s->wheelIndex < 0 ? 0 : s->wheelIndex; i < kVehicleSetupParts; ++i)
        QoStrNCpy(parts[i].special, word, 64);
}

// The part of this wheel alone; null past the 8th wheel (wheels 9 to 16
// have no part records).
VehiclePart* SetupThisPart(VehiclePart* parts) {
    const int32_t i = g_setupCurrent->wheelIndex;
    return i >= 0 && i < kVehicleSetupParts ? &parts[i] : nullptr;
}

// The file gives a bit number and the mask holds that single bit: 3 gives 8. A number outside 0 to
// 14 leaves the mask as it was.
void SetupLayerBit(QoFPar* r, uint16_t* mask) {
    const int32_t n = QoFParGetInt(r);
    if (n >= 0 && n <= 14)
        *mask = uint16_t(1u << n);
}

void SetupVec3(QoFPar* r, QoVec4* out) {
    out->x = SetupNumber(r);
    out->y = SetupNumber(r);
    out->z = SetupNumber(r);
    out->w = 0.0f;
}

// The emitter being filled is the one just past the count. It is null once all slots are used, so
// each handler reads its values from the line first and then drops them.
VehicleEmitterDef* SetupEmitter() {
    VehicleSetup* s = g_setupCurrent;
    return s->emitterCount < kVehicleSetupEmitters ? &s->emitters[s->emitterCount] : nullptr;
}

// Clamped before the conversion, since a float too large for the integer type has no defined
// result.
int8_t SetupSignedByte(float v) { return int8_t(int32_t(SetupClamp(v, -128.0f, 127.0f))); }

// Maps a turn onto 256 steps: 90 degrees gives 64, and -90 becomes 270 and gives 192. The second
// correction is for angles below -360: -450 is still -90 after the remainder and needs another
// 360.
uint8_t SetupAngleByte(float degrees) {
    float a = degrees;
    if (a < 0.0f)
        a += 360.0f;
    a = std::fmod(a, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    return uint8_t(int32_t(a * 256.0f / 360.0f) & 0xFF);
}

// ---- The shared handlers ------------------------------------------------------

#define SETUP_S g_setupCurrent
// This and the other shared handlers write to the running wheelParams, which no wheel block
// resets. A RADIUS of 0.2 before the blocks serves every wheel until a block gives another, which
// then holds for that wheel and the ones after it.
void Setup_Radius(QoFPar* r) { SETUP_S->wheelParams.radius = SetupFloat(r, 0.005f, 10.0f); }
void Setup_ShockTravel(QoFPar* r) {
    SETUP_S->wheelParams.shockTravel = SetupFloat(r, 0.01f, 10.0f);
}
void Setup_SpringRate(QoFPar* r) { SETUP_S->wheelParams.springRate = SetupFloat(r, 0.01f, 10.0f); }
void Setup_Damping(QoFPar* r) {
    const float v = SetupFloat(r, 0.01f, 10.0f);
    // One file value feeds both damping rates, which SetupWheel_End stores as the up and down
    // damping.
    SETUP_S->wheelParams.dampingA = SETUP_S->wheelParams.dampingB = v;
}
void Setup_FrictionCs(QoFPar* r) { SETUP_S->wheelParams.frictionCs = SetupNumber(r); }
void Setup_FrictionCf(QoFPar* r) { SETUP_S->wheelParams.frictionCf = SetupFloat(r, 0.01f, 100.0f); }
void Setup_WheelSpecial(QoFPar* r) {
    SetupNameParts(SETUP_S, SETUP_S->wheelParts, r);
    SetupRebuildWheelMatrices(SETUP_S);
}
void Setup_WheelOrientation(QoFPar* r) {
    SETUP_S->wheelOrientation = SetupNumber(r);
    SetupRebuildWheelMatrices(SETUP_S);
}
void Setup_WheelScaleX(QoFPar* r) {
    SETUP_S->wheelScaleX = SetupFloat(r, 0.01f, 10.0f);
    SetupRebuildWheelMatrices(SETUP_S);
}
void Setup_WheelOffsetX(float v) {
    // The offset is mirrored for a wheel on the negative x side: 0.1 becomes -0.1 when localPos.x
    // is -1. The side is read at this moment, so LOCALPOS has to come before WHEELOFFSET_X in a
    // block.
    SETUP_S->wheelOffset.x = SETUP_S->localPos.x < 0.0f ? -v : v;
    SetupRebuildWheelMatrices(SETUP_S);
}
void Setup_AxleSpecial(QoFPar* r) { SetupNameParts(SETUP_S, SETUP_S->axleParts, r); }
void Setup_ShockSpecial(QoFPar* r) { SetupNameParts(SETUP_S, SETUP_S->shockParts, r); }

// ---- The wheel table -------------------------------------------------------------

void SetupWheel_Steering(QoFPar* r) { SETUP_S->wheelParams.steering = SetupFloat(r, 0.0f, 10.0f); }
void SetupWheel_LocalPos(QoFPar* r) { SetupVec3(r, &SETUP_S->localPos); }
void SetupWheel_Drive(QoFPar* r) { SETUP_S->wheelParams.drive = QoFParGetInt(r) != 0 ? 1 : 0; }
void SetupWheel_OffsetX(QoFPar* r) { Setup_WheelOffsetX(SetupNumber(r)); }
// Like the wheel's name, this goes to this part and the later ones up to the 8th, so a block that
// wants another value must say so.
void SetupWheel_PfxEnable(QoFPar* r) {
    const bool on = QoFParGetInt(r) != 0;
    VehicleSetup* s = SETUP_S;
    for (int32_t i = s->wheelIndex; i < kVehicleSetupParts; ++i)
        s->wheelParts[i].flags =
            uint8_t(on ? (s->wheelParts[i].flags | 1) : (s->wheelParts[i].flags & ~1));
}
void SetupWheel_PartPos(QoFPar* r, VehiclePart* parts) {
    QoVec4 v;
    SetupVec3(r, &v);
    // Unlike the names, a position belongs to this wheel alone. The matrix is reset first, so
    // nothing but the translation remains in it.
    if (VehiclePart* p = SetupThisPart(parts)) {
        SetupIdentity(&p->matrix);
        p->matrix.m[3][0] = v.x;
        p->matrix.m[3][1] = v.y;
        p->matrix.m[3][2] = v.z;
    }
}
void SetupWheel_AxlePos(QoFPar* r) { SetupWheel_PartPos(r, SETUP_S->axleParts); }
void SetupWheel_ShockPos(QoFPar* r) { SetupWheel_PartPos(r, SETUP_S->shockParts); }
void SetupWheel_ShockAxlePos(QoFPar* r) {
    const float v = SetupFloat(r, 0.0f, 1.0f);
    if (VehiclePart* p = SetupThisPart(SETUP_S->shockParts))
        p->travel = v;
}
void SetupWheel_ShockRadius(QoFPar* r) {
    const float v = SetupFloat(r, 0.0f, 10.0f);
    if (VehiclePart* p = SetupThisPart(SETUP_S->shockParts))
        p->radius = v;
}
void SetupWheel_End(QoFPar* r) {
    // Popped before the early return below, so that a surplus block still hands the reader back to
    // the vehicle commands.
    QoFParPopCommands(r);
    VehicleSetup* s = SETUP_S;
    VehicleDesc& d = s->desc;
    // A 17th wheel block has no slot.
    if (d.wheelCount >= kVehicleMaxWheels)
        return;
    const VehicleWheelParams& p = s->wheelParams;
    WheelDesc& w = d.wheels[d.wheelCount];
    w = WheelDesc();
    // LOCALPOS is in halves of the track and base: with a track of 2, an x of 1 lands at 1.0 and
    // an x of -1 at -1.0. Both sizes are used as they stand now, so WHEELTRACK and WHEELBASE must
    // come before the blocks they are meant for.
    w.position = {s->wheelTrack * s->localPos.x * 0.5f, s->localPos.y,
                  s->wheelBase * s->localPos.z * 0.5f, 1.0f};
    w.flags = uint8_t(kWheelInUse | (p.drive ? kWheelDriven : 0));
    // Wheels behind the origin steer the opposite way. The file may give up to 10, but the stored
    // factor stays within -1 to 1.
    w.steerFactor = SetupClamp(w.position.z < 0.0f ? -p.steering : p.steering, -1.0f, 1.0f);
    w.radius = p.radius;
    w.frictionStatic = p.frictionCs;
    w.frictionKinetic = p.frictionCf;
    w.shockTravel = p.shockTravel;
    w.springRate = p.springRate;
    w.dampingUp = p.dampingA;
    w.dampingDown = p.dampingB;
    w.maxLength = p.wheelParam;
    // The wheel count and the part index advance together, which keeps a wheel and its part
    // records at the same index for the first 8 wheels.
    ++d.wheelCount;
    ++s->wheelIndex;
}

// Commands that may also stand outside a wheel block share their handlers with the vehicle table.
// The table is passed without a length, so the null pair must stay last.
const QoFParCommand kSetupWheelTable[] = {
    {"RADIUS", Setup_Radius},
    {"SHOCKTRAVEL", Setup_ShockTravel},
    {"SPRINGRATE", Setup_SpringRate},
    {"DAMPING", Setup_Damping},
    {"STEERING", SetupWheel_Steering},
    {"LOCALPOS", SetupWheel_LocalPos},
    {"DRIVE", SetupWheel_Drive},
    {"FRICTION_CS", Setup_FrictionCs},
    {"TYREFRICTION_CS", Setup_FrictionCs},
    {"FRICTION_CF", Setup_FrictionCf},
    {"TYREFRICTION_CF", Setup_FrictionCf},
    {"WHEELSPECIAL", Setup_WheelSpecial},
    {"WHEELORIENTATION", Setup_WheelOrientation},
    {"WHEELSCALE_X", Setup_WheelScaleX},
    {"WHEELOFFSET_X", SetupWheel_OffsetX},
    {"PFXENABLE", SetupWheel_PfxEnable},
    {"AXLESPECIAL", Setup_AxleSpecial},
    {"SHOCKSPECIAL", Setup_ShockSpecial},
    {"LOCALPOS_AXLE", SetupWheel_AxlePos},
    {"LOCALPOS_SHOCK", SetupWheel_ShockPos},
    {"SHOCK_AXLEPOS", SetupWheel_ShockAxlePos},
    {"SHOCK_RADIUS", SetupWheel_ShockRadius},
    {"AXLE_RADIUS", SetupWheel_ShockRadius},
    {"WHEELEND", SetupWheel_End},
    {nullptr, nullptr},
};

// ---- The emitter table -------------------------------------------------------------

void SetupEmitter_LocalPos(QoFPar* r) {
    // Stored in steps of 1/32 in a signed byte: 1.5 becomes 48, and the range is -4 to about 3.97.
    // VehicleEmitterDef::LocalPosition turns it back.
    float v[3];
    for (float& x : v)
        x = SetupNumber(r);
    if (VehicleEmitterDef* e = SetupEmitter())
        for (int k = 0; k < 3; ++k)
            e->localPos[k] = SetupSignedByte(v[k] * 32.0f);
}
void SetupEmitter_Orientation(QoFPar* r) {
    float v[3];
    for (float& x : v)
        x = SetupNumber(r);
    if (VehicleEmitterDef* e = SetupEmitter())
        for (int k = 0; k < 3; ++k)
            e->orientation[k] = SetupAngleByte(v[k]);
}
void SetupEmitter_LocalVel(QoFPar* r) {
    float v[3];
    for (float& x : v)
        x = SetupNumber(r);
    if (VehicleEmitterDef* e = SetupEmitter()) {
        // Whole units only: the fraction is dropped, so 2.7 is kept as 2, and values stop at -128
        // and 127.
        for (int k = 0; k < 3; ++k)
            e->localVel[k] = SetupSignedByte(v[k]);
        const bool moving = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > 0.0f;
        e->flags = uint8_t(moving ? (e->flags | kVehicleEmitterMoving)
                                  : (e->flags & ~kVehicleEmitterMoving));
    }
}
void SetupEmitter_Rate(QoFPar* r) {
    const int32_t lo = QoFParGetInt(r), hi = QoFParGetInt(r);
    if (VehicleEmitterDef* e = SetupEmitter()) {
        e->emitRateMin = uint8_t(lo);
        e->emitRateMax = uint8_t(hi);
    }
}
template <uint8_t kBit>
void SetupEmitter_Flag(QoFPar* r) {
    // The flag is a template argument because a table entry holds just a function; each flag
    // command gets its own instance.
    const bool on = QoFParGetInt(r) != 0;
    if (VehicleEmitterDef* e = SetupEmitter())
        e->flags = uint8_t(on ? (e->flags | kBit) : (e->flags & ~kBit));
}
void SetupEmitter_PfxName(QoFPar* r) {
    char word[64];
    SetupWord(r, word);
    VehicleEmitterDef* e = SetupEmitter();
    if (!e)
        return;
    // Part names are tried first, so a name found in both places means the part. Bit 0 of
    // effectKind records which of the two the index belongs to, and the index means nothing
    // without it.
    int32_t index = Parts_FindByName(word);
    if (index >= 0) {
        e->effectKind = uint8_t(e->effectKind | 1);
    } else {
        e->effectKind = uint8_t(e->effectKind & ~1);
        index = Particles_FindType(word);
    }
    // The index is kept in 16 bits; -1 stands for a name found nowhere or an index that does not
    // fit.
    e->effectIndex = int16_t(index >= 0 && index <= 32767 ? index : -1);
}
void SetupEmitter_End(QoFPar* r) {
    QoFParPopCommands(r);
    // The slot counts only from here on: values of a block that never reaches EMITTEREND stay
    // outside emitterCount.
    if (SETUP_S->emitterCount < kVehicleSetupEmitters)
        ++SETUP_S->emitterCount;
}

const QoFParCommand kSetupEmitterTable[] = {
    {"LOCALPOS", SetupEmitter_LocalPos},
    {"ORIENTATION_XYZ", SetupEmitter_Orientation},
    {"LOCALVEL_XYZ", SetupEmitter_LocalVel},
    {"EMITRATE_MINMAX", SetupEmitter_Rate},
    {"ACTIVE", SetupEmitter_Flag<kVehicleEmitterActive>},
    {"VELOCITYLINKED", SetupEmitter_Flag<kVehicleEmitterVelocityLinked>},
    {"FX_FINITE", SetupEmitter_Flag<kVehicleEmitterFinite>},
    {"WATERONLY", SetupEmitter_Flag<kVehicleEmitterWaterOnly>},
    {"PFXNAME", SetupEmitter_PfxName},
    {"EMITTEREND", SetupEmitter_End},
    {nullptr, nullptr},
};

// ---- The vehicle table -------------------------------------------------------------

template <float VehicleSetup::*kField, int kLo, int kHi>
void SetupVehicle_Float(QoFPar* r) {
    // The limits are whole numbers in the template arguments and become floats here. A limit with
    // a fraction, such as the 0.01 of ROLLING_CF, needs a handler of its own.
    SETUP_S->*kField = SetupFloat(r, float(kLo), float(kHi));
}
template <float VehicleDesc::*kField, int kLo, int kHi>
void SetupVehicle_DescFloat(QoFPar* r) {
    SETUP_S->desc.*kField = SetupFloat(r, float(kLo), float(kHi));
}
template <float VehicleSetup::*kField>
void SetupVehicle_Plain(QoFPar* r) {
    SETUP_S->*kField = SetupNumber(r);
}

void SetupVehicle_Type(QoFPar* r) {
    char word[64];
    SetupWord(r, word);
    SETUP_S->type = VehicleType_FromName(word);
}
void SetupVehicle_Object(QoFPar* r) { SetupWord(r, SETUP_S->physicsObjectName); }
void SetupVehicle_RollingCf(QoFPar* r) {
    SETUP_S->desc.rollingResistance = SetupFloat(r, 0.01f, 10000.0f);
}
void SetupVehicle_WheelStart(QoFPar* r) {
    // The word after WHEELSTART is read and dropped: wheels are numbered by the order of their
    // blocks and not by what the file calls them.
    QoFParGetWord(r);
    QoFParPushCommands(r, kSetupWheelTable);
}
void SetupVehicle_OffsetX(QoFPar* r) { Setup_WheelOffsetX(SetupFloat(r, -10.0f, 10.0f)); }
void SetupVehicle_WheelLayer(QoFPar* r) { SetupLayerBit(r, &SETUP_S->wheelLayerMask); }
void SetupVehicle_Damage1(QoFPar* r) { SetupLayerBit(r, &SETUP_S->damageLayerMask1); }
void SetupVehicle_Damage2(QoFPar* r) { SetupLayerBit(r, &SETUP_S->damageLayerMask2); }
void SetupVehicle_Damage3(QoFPar* r) { SetupLayerBit(r, &SETUP_S->damageLayerMask3); }
void SetupVehicle_BoostPos(QoFPar* r) { SetupVec3(r, &SETUP_S->boostFxPos); }
void SetupVehicle_ComOffset(QoFPar* r) { SETUP_S->comOffset = SetupFloat(r, -1.0f, 1.0f); }
void SetupVehicle_LeanMax(QoFPar* r) {
    // Sets both sides at once, so BIKELEANMAXLEFT or BIKELEANMAXRIGHT takes effect only when it
    // comes after this command.
    SETUP_S->bikeLeanMaxLeft = SETUP_S->bikeLeanMaxRight = SetupFloat(r, 0.0f, 80.0f);
}
void SetupVehicle_LeanRate(QoFPar* r) {
    // Kept as a whole number: 2.7 becomes 2.
    SETUP_S->bikeLeanRate = uint8_t(SetupFloat(r, 0.0f, 5.0f));
}
void SetupVehicle_DamageClass(QoFPar* r) {
    // Clamped to 0 to 7 before the fraction is dropped, so 3.9 gives class 3 and 12 gives class 7.
    SETUP_S->damageClass = int32_t(SetupFloat(r, 0.0f, 7.0f));
}
void SetupVehicle_ThrowFwd(QoFPar* r) { SetupVec3(r, &SETUP_S->throwPosFwd); }
void SetupVehicle_ThrowRwd(QoFPar* r) { SetupVec3(r, &SETUP_S->throwPosRwd); }
void SetupVehicle_EmitterStart(QoFPar* r) {
    char word[64];
    SetupWord(r, word);
    // Only the hash of the name is stored. The table is pushed even when no slot is left, so that
    // the block's lines are still read as emitter commands.
    if (VehicleEmitterDef* e = SetupEmitter())
        e->nameHash = int32_t(HubNames::NameHash(word));
    QoFParPushCommands(r, kSetupEmitterTable);
}
void SetupVehicle_AddShape(QoFPar* r) {
    float v[4];
    for (float& x : v)
        x = SetupNumber(r);
    const int32_t flag = QoFParGetInt(r);
    VehicleSetup* s = SETUP_S;
    // A shape beyond the last slot is dropped after its five numbers have been read.
    if (s->shapeCount >= kVehicleSetupShapes)
        return;
    s->shapes[s->shapeCount] = {v[0], v[1], v[2], v[3]};
    s->shapeFlags[s->shapeCount] = flag != 0 ? 0x400000u : 0u;
    ++s->shapeCount;
}
#undef SETUP_S

using S = VehicleSetup;
using D = VehicleDesc;
// Values for all wheels belong ahead of the first WHEELSTART, since a wheel copies the running
// values when its block ends and later lines do not change it.
const QoFParCommand kSetupVehicleTable[] = {
    {"VEHICLETYPE", SetupVehicle_Type},
    {"PHOLMOBJECT", SetupVehicle_Object},
    {"WHEELBASE", SetupVehicle_Plain<&S::wheelBase>},
    {"WHEELTRACK", SetupVehicle_Plain<&S::wheelTrack>},
    {"ENGINEPOWER", SetupVehicle_DescFloat<&D::enginePower, 0, 10000>},
    {"BRAKEPOWER", SetupVehicle_DescFloat<&D::brakePower, 0, 10000>},
    {"JUMPPOWER", SetupVehicle_Float<&S::jumpPower, 0, 10>},
    {"AERO_FA", SetupVehicle_DescFloat<&D::aeroArea, 0, 100>},
    {"AERO_CD", SetupVehicle_DescFloat<&D::aeroDrag, 0, 10>},
    {"ROLLING_CF", SetupVehicle_RollingCf},
    {"RADIUS", Setup_Radius},
    {"SHOCKTRAVEL", Setup_ShockTravel},
    {"SPRINGRATE", Setup_SpringRate},
    {"DAMPING", Setup_Damping},
    {"TYREFRICTION_CS", Setup_FrictionCs},
    {"TYREFRICTION_CF", Setup_FrictionCf},
    {"WHEELSTART", SetupVehicle_WheelStart},
    {"FLIGHTCONTROL", SetupVehicle_DescFloat<&D::flightControl, 0, 5>},
    {"MAXVELOCITY", SetupVehicle_DescFloat<&D::topSpeed, 0, 100>},
    {"CHASSISOFFSET", SetupVehicle_Float<&S::chassisOffset, -10, 10>},
    {"WHEELOFFSET_X", SetupVehicle_OffsetX},
    {"WHEELSCALE_X", Setup_WheelScaleX},
    {"WHEELLAYERBIT", SetupVehicle_WheelLayer},
    {"PFXSKIDSCALE", SetupVehicle_Float<&S::skidFxScale, 0, 5>},
    {"PFXBOOSTPOSLOCAL", SetupVehicle_BoostPos},
    {"MAXVELOCITY_LAND", SetupVehicle_Float<&S::maxVelocityLand, 0, 100>},
    {"LAYERBIT_WHEELS", SetupVehicle_WheelLayer},
    {"LAYERBIT_DAMAGE1", SetupVehicle_Damage1},
    {"LAYERBIT_DAMAGE2", SetupVehicle_Damage2},
    {"LAYERBIT_DAMAGE3", SetupVehicle_Damage3},
    {"WHEELSPECIAL", Setup_WheelSpecial},
    {"WHEELORIENTATION", Setup_WheelOrientation},
    {"COMOFFSET", SetupVehicle_ComOffset},
    {"SPAWNOFFSET", SetupVehicle_DescFloat<&D::spawnOffset, -2, 2>},
    {"AXLESPECIAL", Setup_AxleSpecial},
    {"SHOCKSPECIAL", Setup_ShockSpecial},
    {"TURNRATE1", SetupVehicle_Float<&S::turnRate1, 0, 10>},
    {"TURNRATE2", SetupVehicle_Float<&S::turnRate2, 0, 10>},
    {"TURNRATE1_LAND", SetupVehicle_Float<&S::turnRate1Land, 0, 10>},
    {"TURNRATE2_LAND", SetupVehicle_Float<&S::turnRate2Land, 0, 10>},
    {"TURNRATESCALE_AI", SetupVehicle_Float<&S::turnRateScaleAI, 0, 10>},
    {"BIKELEANSCALE", SetupVehicle_Float<&S::bikeLeanScale, 0, 5>},
    {"BIKELEANMAX", SetupVehicle_LeanMax},
    {"BIKELEANMAXLEFT", SetupVehicle_Float<&S::bikeLeanMaxLeft, 0, 80>},
    {"BIKELEANMAXRIGHT", SetupVehicle_Float<&S::bikeLeanMaxRight, 0, 80>},
    {"BIKELEANRATE", SetupVehicle_LeanRate},
    {"BIKELEMAXWHEELY", SetupVehicle_Float<&S::bikeMaxWheelie, 0, 60>},
    {"BOATWATERLINE", SetupVehicle_Float<&S::boatWaterLine, -2, 2>},
    {"BOATWATERLINERISE", SetupVehicle_Float<&S::boatWaterLineRise, -2, 2>},
    {"BOATBUOYANCYSCALE", SetupVehicle_Float<&S::boatBuoyancyScale, 0, 2>},
    {"FLUID_LAT_CD", SetupVehicle_Float<&S::fluidLatCd, 0, 1>},
    {"FLUID_LONG_CD", SetupVehicle_Float<&S::fluidLongCd, 0, 1>},
    {"IMPACTFORCE_ABSORB", SetupVehicle_Float<&S::impactForceAbsorb, 0, 10>},
    {"IMPACTFORCE_PUNCH", SetupVehicle_Float<&S::impactForcePunch, 0, 10>},
    {"DAMAGECLASS", SetupVehicle_DamageClass},
    {"THROWITEMPOS_FWD", SetupVehicle_ThrowFwd},
    {"THROWITEMPOS_RWD", SetupVehicle_ThrowRwd},
    {"EMITTERSTART", SetupVehicle_EmitterStart},
    {"ADDSHAPE", SetupVehicle_AddShape},
    {nullptr, nullptr},
};

// The index of the world-info record that is loading (during a level load)
// or current: 0 or 1.
uint8_t SetupWorldIndex() {
    const WorldInfo* w =
        Levels_Loading && WorldInfo_Loading ? WorldInfo_Loading : WorldInfo_Current;
    // Only the second record gives 1; anything else, including no world at all, gives 0.
    return WorldInfo_Base && w == WorldInfo_Base + 1 ? 1 : 0;
}

// A set-up name must fit the record and name a file of the set-up folder:
// no path separators, drive or parent steps.
bool SetupNameUsable(const char* name) {
    // An empty name is refused as well. The length limit leaves room for the end mark in the
    // record's 64-byte name.
    if (!name || !name[0] || std::strlen(name) > size_t(kVehicleSetupNameChars))
        return false;
    return !std::strpbrk(name, "/\\:") && !std::strstr(name, "..");
}

}  // namespace

// Undoes the scale of 32 used on reading: 0.03125 is 1/32, so 48 gives 1.5 again.
QoVec VehicleEmitterDef::LocalPosition() const {
    return {float(localPos[0]) * 0.03125f, float(localPos[1]) * 0.03125f,
            float(localPos[2]) * 0.03125f};
}

QoVec VehicleEmitterDef::LocalVelocity() const {
    return {float(localVel[0]), float(localVel[1]), float(localVel[2])};
}

VehicleSetup::VehicleSetup() {
    name[0] = 0;
    Reset();
}

// Puts back the value that holds for each command a file leaves out; a new field needs its default
// here. The name is left alone: it is the cache's key and not part of the file's content.
void VehicleSetup::Reset() {
    type = kVehicleTypeCar;
    desc.SetDefaults();
    physicsObjectName[0] = 0;
    wheelParams = VehicleWheelParams{};
    localPos = {0.0f, 0.0f, 0.0f, 1.0f};
    boostFxPos = {0.0f, 0.0f, -0.5f, 1.0f};
    throwPosFwd = {-0.2f, 0.15f, 0.1f, 1.0f};
    throwPosRwd = {0.0f, 0.065f, -0.25f, 1.0f};
    comOffset = 0.0f;
    wheelBase = 1.0f;
    wheelTrack = 0.5f;
    chassisOffset = 0.0f;
    jumpPower = 2.0f;
    turnRate1 = turnRate2 = 0.0f;
    turnRateScaleAI = 1.0f;
    bikeLeanScale = 1.0f;
    bikeLeanMaxLeft = bikeLeanMaxRight = 50.0f;
    bikeMaxWheelie = 30.0f;
    boatWaterLine = 0.0f;
    boatWaterLineRise = 0.05f;
    boatBuoyancyScale = 1.0f;
    impactForceAbsorb = impactForcePunch = 1.0f;
    maxVelocityLand = 0.0f;
    turnRate1Land = turnRate2Land = 0.0f;
    fluidLatCd = 0.025f;
    fluidLongCd = 0.01f;
    skidFxScale = 1.0f;
    damageClass = 0;
    wheelOffset = {0.0f, 0.0f, 0.0f};
    wheelScaleX = 1.0f;
    wheelOrientation = 0.0f;
    // These four masks are bits 1 to 4, the form that SetupLayerBit writes.
    wheelLayerMask = 2;
    damageLayerMask1 = 4;
    damageLayerMask2 = 8;
    damageLayerMask3 = 16;
    wheelIndex = 0;
    for (int32_t i = 0; i < kVehicleSetupParts; ++i) {
        wheelParts[i] = VehiclePart{};
        axleParts[i] = VehiclePart{};
        shockParts[i] = VehiclePart{};
        SetupIdentity(&wheelParts[i].matrix);
        SetupIdentity(&axleParts[i].matrix);
        SetupIdentity(&shockParts[i].matrix);
        // A file without WHEELSPECIAL therefore uses the special called "Wheel" for its wheels,
        // while axles and shocks get no such name here.
        QoStrNCpy(wheelParts[i].special, "Wheel", 64);
        shockParts[i].travel = 0.6f;
        shockParts[i].radius = 1.0f;
    }
    emitterCount = 0;
    for (VehicleEmitterDef& e : emitters)
        e = VehicleEmitterDef{};
    shapeCount = 0;
    for (int32_t i = 0; i < kVehicleSetupShapes; ++i) {
        shapes[i] = {0.0f, 0.0f, 0.0f, 0.0f};
        shapeFlags[i] = 0;
    }
    bikeLeanRate = 0;
}

int32_t VehicleType_FromName(const char* word) {
    static const char* const kNames[] = {"CAR", "BOAT", "BIKE", "AMPHIBIOUS", "AIRCRAFT"};
    // The place in the list is the type's value, so the order must follow the type constants:
    // "BIKE" gives 2. Case does not matter, and null or another word gives kVehicleTypeUnknown.
    for (int32_t i = 0; i < 5; ++i)
        if (word && QoStrICmp(word, kNames[i]) == 0)
            return i;
    return kVehicleTypeUnknown;
}

VehicleSetup* VehicleSetups_Find(const char* name) {
    cZuboVehicleManager* m = Game_VehicleManager;
    if (!m || !name)
        return nullptr;
    for (int32_t i = 0; i < m->setupCount; ++i)
        if (m->setups[i] && QoStrICmp(m->setups[i]->name, name) == 0)
            return m->setups[i];
    return nullptr;
}

// Gives the cached record or reads the file once. The result belongs to the cache, so callers must
// not free it. Each failure returns null before the cache is changed, and a failed name is tried
// again on the next call.
VehicleSetup* VehicleSetups_Load(const char* name) {
    cZuboVehicleManager* m = Game_VehicleManager;
    if (!m)
        return nullptr;
    if (VehicleSetup* cached = VehicleSetups_Find(name))
        return cached;
    // A null name gets this far, as VehicleSetups_Find just returns null for it, and is refused
    // here before it can reach the path.
    if (!SetupNameUsable(name)) {
        QoWarning("vehicle set-up name \"%.63s\" is not a plain name of at most 63 characters",
                  name ? name : "");
        return nullptr;
    }
    if (m->setupCount >= kVehicleSetupCacheSize) {
        QoWarning("vehicle set-up %s: the cache holds 32 set-ups", name);
        return nullptr;
    }
    // Long enough for any name let through: 22 characters of folder, at most 63 of name and 4 of
    // extension make 89.
    char path[128];
    QoSNPrintf(path, sizeof path, "Stuff\\Vehicles\\Setups\\%s.txt", name);
    QoFPar* r = QoFParOpen(path);
    if (!r) {
        QoWarning("vehicle set-up %s: cannot open %s", name, path);
        return nullptr;
    }
    // The memory comes from the framework pool and the record is built in place, so it must not be
    // released with delete.
    void* block =
        g_frameworkPool ? g_frameworkPool->AllocMem(int32_t(sizeof(VehicleSetup)), 16) : nullptr;
    if (!block) {
        QoFParClose(r);
        QoWarning("vehicle set-up %s: no memory for the record", name);
        return nullptr;
    }
    VehicleSetup* s = new (block) VehicleSetup();
    m->setups[m->setupCount] = s;
    // Notes which of the two world records the set-up was loaded for, at the same index as the
    // set-up itself.
    m->setupWorlds[m->setupCount] = SetupWorldIndex();
    ++m->setupCount;
    s->desc.SetDefaults();
    // The constructor leaves the name empty; without this copy VehicleSetups_Find would miss the
    // record and each load would add another.
    QoStrNCpy(s->name, name, 64);

    // The handlers get only the reader, so they find the record through this pointer. It must be
    // set before the first line is interpreted and is cleared once the file is closed.
    g_setupCurrent = s;
    QoFParPushCommands(r, kSetupVehicleTable);
    // A line without a word is skipped. A line runs one command, and its handler takes the values
    // that follow.
    while (QoFParGetLine(r))
        if (QoFParGetWord(r))
            QoFParInterpretWord(r);
    QoFParClose(r);
    g_setupCurrent = nullptr;
    char line[128];
    QoSNPrintf(line, sizeof line, "vehicle set-up %s: %d wheels\n", s->name,
               int(s->desc.wheelCount));
    QoDebugPrint(line);
    return s;
}

VehicleSetup* VehicleSetups_CacheByName(const char* name) {
    return Game_VehicleManager ? VehicleSetups_Load(name) : nullptr;
}

// Pointers handed out by VehicleSetups_Find or VehicleSetups_Load must not be used after this.
void VehicleSetups_ClearCache(cZuboVehicleManager* m) {
    if (!m)
        return;
    // Covers every slot and not just the first setupCount, so the whole table ends up in the same
    // empty state.
    for (int32_t i = 0; i < cZuboVehicleManager::kSetupSlots; ++i) {
        VehicleSetup_Free(m->setups[i]);
        m->setups[i] = nullptr;
        // 255 marks no world, as SetupWorldIndex gives only 0 or 1.
        m->setupWorlds[i] = 255;
    }
    m->setupCount = 0;
}

void VehicleSetups_Clear() { VehicleSetups_ClearCache(Game_VehicleManager); }
