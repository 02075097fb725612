#include "game/characters/CharMotion.h"

#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/builder/BuilderKillSeams.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharFrameReset.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLateSeams.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMotionSeams.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharSafeGround.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/Cheats.h"
#include "game/characters/DragBomb.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/cutscenes/CutsceneHoldSeams.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GroundHooks.h"
#include "game/flow/ThrownParts.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/GizTechno.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/interactions/CharPivots.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"
#include "game/progress/CoinDropSeams.h"
#include "game/vehicles/VehicleServices.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <cassert>
#include <cstring>

CharMotionState CharMotion_State = kCharMotionStateDefaults;

namespace {

// The hazard particles of mud sensed nearby, 25 a second.
constexpr int32_t kCharMotionHazardParticles = 1;
constexpr int32_t kCharMotionHazardRate = 25;

constexpr float kMotionNone = kGameObjectNoGround;
constexpr float kMotionCos10 = 0.9848078f;  // sin(0x471C)
constexpr float kMotionCos5 = 0.9961947f;   // sin(0x438E)
constexpr uint32_t kMotionProbeBase = 0x20;
constexpr uint32_t kMotionProbeGround = 0x1F;
constexpr uint32_t kMotionProbeDragBomb = 0x40;
constexpr uint32_t kMotionCtxNoLedgeGuard = 0x8000;  // ctxFlags
constexpr uint32_t kMotionCtxSplash = 0x4;           // ctxFlags
constexpr uint32_t kMotionCtx2Aiming = 0x100;        // ctxFlags2
constexpr uint32_t kMotionCtx2LedgeGuard = 0x1;      // ctxFlags2
constexpr uint32_t kMotionCtx2NoSteep = 0x80;        // ctxFlags2
constexpr int32_t kMotionKillKind = 3;
constexpr int32_t kMotionCoinKind = 2;
constexpr float kMotionSwampKillDelay = 2.0f;

// Type bits by keyword.
constexpr uint32_t kKindNonStick = 1u << 11;
constexpr uint32_t kKindBeast = 1u << 30;
constexpr uint32_t kKindBit10 = 0x10;
constexpr uint32_t kAbilityCanTakeOver = 1u << 6;
constexpr uint32_t kAbilityCanFlatten = 1u << 12;
constexpr uint32_t kAbilityGhost = 1u << 15;
constexpr uint32_t kAbilityCarWheels = 1u << 20;
constexpr uint32_t kF4DontFixToFloor = 1u << 18;
constexpr uint32_t kF5HoverAlways = 1u << 1;

const CharContextDef* MotionRow(const GameObject* ch) { return CharContext_Row(ch->ctx.contextId); }

const SurfaceType* MotionSurface(int32_t s) {
    return s >= 0 && s < kSurfaceTypeCount ? &SurfaceTypeTable[s] : nullptr;
}
uint32_t MotionSurfaceFlags(int32_t s) {
    const SurfaceType* t = MotionSurface(s);
    return t ? t->flags : 0u;
}
const SurfaceType* MotionLayer(const GameObject* ch) {
    return ch->layerKind < kLayerTypeCount ? &LayerTypeTable[ch->layerKind] : nullptr;
}
bool MotionLayerIs(const GameObject* ch, int32_t row) { return ch->layerKind == row; }

// Rows looked up by name once (the tables' rows do not move).
int32_t MotionNamedRow(int32_t* cache, const char* name, bool layer) {
    if (*cache == -2)
        *cache = layer ? Surfaces_FindLayer(name) : Surfaces_FindSurface(name);
    return *cache;
}
int32_t MotionUpKillLayer() {
    static int32_t row = -2;
    return MotionNamedRow(&row, "upkill", true);
}
int32_t MotionSurfaceNamed(const char* name) {
    static int32_t always = -2, fwd = -2, back = -2;
    if (name[0] == 'a')
        return MotionNamedRow(&always, name, false);
    return MotionNamedRow(name[4] == 'f' ? &fwd : &back, name, false);
}
int32_t MotionAnim(const char* name) {
    static int32_t teeter = -2, fall2 = -2, fall3 = -2, fall4 = -2;
    int32_t* cache = name[0] == 't'   ? &teeter
                     : name[4] == '2' ? &fall2
                     : name[4] == '3' ? &fall3
                                      : &fall4;
    if (*cache == -2)
        *cache = CharAnimTable_Find(name);
    return *cache;
}

bool MotionFrozen(const GameObject* ch) {
    return leap::In(ch, CharContextId_Frozen) || (ch->controlFlags2 & kCharControl2Frozen);
}

bool MotionHovering(const GameObject* ch) { return ch->hoverState == 2; }

// Every probe of the step reads the world query's shared results right
// after it, so only one thread may ever run the step.
void MotionAssertMainThread() {
#ifndef NDEBUG
    thread_local char tag;
    static const char* owner = &tag;
    assert(owner == &tag && "the movement step runs on the main thread only");
#endif
}

float MotionProbe(GameObject* ch, const QoVec* p, float range, uint32_t flags) {
    return ProbeGroundHeight(ch, p, range, int(flags | kMotionProbeGround));
}

struct MotionEntry {
    uint8_t underWater;
    uint8_t atSurface;
    bool inMud;
    int32_t standBody;
    float velY;
    int32_t menuPage;
};

// Bodies taken out of the physics world for the move and its ground probe.
struct MotionRemoved {
    Entity* bodies[16];
    int32_t count;
    // Only a body that is in a world is taken, so that PutBack never adds
    // one that was out already.
    void Take(Entity* e) {
        if (!e || e == EntityNone() || !e->world || count >= 16)
            return;
        for (int32_t i = 0; i < count; ++i)
            if (bodies[i] == e)
                return;
        World_SetEntityInWorld(e, 0);
        bodies[count++] = e;
    }
    void PutBack() {
        for (int32_t i = count - 1; i >= 0; --i)
            World_SetEntityInWorld(bodies[i], 1);
        count = 0;
    }
};

void MotionEnd(GameObject* ch) {
    if (PadInput* in = ch->input) {
        in->flags = uint8_t(in->flags & ~0x16u);
        in->impulse = 0;
    }
    ch->forcedMove.x = ch->forcedMove.z = 0.0f;
    const float a = float(ch->heading) * kQoAngToRad;
    ch->dir = {QoSinf(a), 0.0f, QoCosf(a)};
}

// A vehicle character's vehicle owns its place while it drives it: the
// character and its body stand on the chassis.
void MotionVehicle(GameObject* ch) {
    QoMtx m;
    if (!Vehicle_CharacterUpdate(ch, &m)) {
        ch->charFlags &= ~kCharFlagKinematic2;
        return;
    }
    ch->charFlags |= kCharFlagKinematic2;
    const QoVec at = {m.m[3][0], m.m[3][1], m.m[3][2]};
    if (ch->body)
        CharacterBody_SetPosition(ch->body, {at.x, at.y, at.z, 1.0f}, 0);
    Char_SetPosition(ch, &at);
}

// Step 2: the probe flags.
uint32_t MotionProbeFlags(const GameObject* ch) {
    uint32_t flags = kMotionProbeBase;
    if (!leap::Kind(ch, kKindBit10) && !leap::Ability(ch, kAbilityGhost))
        flags |= CharMotion_State.extraMasks[0];
    if (!leap::Ability(ch, leap::kAbilityHazardProtection))
        flags |= CharMotion_State.extraMasks[1];
    if (!(ch->typeValues[0] != 0.0f))
        flags |= CharMotion_State.extraMasks[2];
    if ((ch->modeFlags & kModeFlagAiSetMember) && leap::TypeFlag(ch, 1, kCharTypeF1DragBomb))
        flags |= kMotionProbeDragBomb;
    return flags;
}

// Step 3: horizontal stops; false when the ledge guard is skipped.
bool MotionHorizontalStops(GameObject* ch) {
    const CharContextDef* row = MotionRow(ch);
    if (leap::Ability(ch, leap::kAbilityDontMove) ||
        (row && (row->ctxFlags2 & kMotionCtx2Aiming))) {
        ch->vel.x = ch->vel.z = 0.0f;
        return true;
    }
    if (ch->charFlags & kCharFlagNoLedgeGuard)
        return false;  // the flag's own meaning: no ledge guard at all
    if ((row && (row->ctxFlags & kMotionCtxNoLedgeGuard)) || ch->ridingMode)
        return true;
    // Not done: the flagged vehicle deck and the level's three route masks.
    // No character field marks a flagged deck and no level record holds
    // route masks yet, so neither condition can hold.
    const bool follows = (ch->modeFlags & kModeFlagAiSetMember) && ch->pathFollower &&
                         !(ch->moveFlags3 & kMoveFlags3RouteBlocked) &&
                         !leap::In(ch, CharContextId_MagicPushed) &&
                         !leap::Ability(ch, kAbilityCanTakeOver) && !ch->interaction;
    if (follows && !GizmoTechno_OfCharacter(ch) && !(ch->charFlags & kCharFlagRouteException) &&
        !(leap::In(ch, CharContextId_Stunned) && ch->ctx.ctxStage == 0))
        return false;
    ch->moveFlags3 &= ~kMoveFlags3RouteBlocked;
    return true;
}

// Step 4: the ledge guard.
void MotionLedgeGuard(GameObject* ch, uint32_t probeFlags) {
    const bool tumbling = leap::IsPlayer(ch) && ch->hitRecovery > kCharMotionTumbleRecovery;
    if (Area_IsVehicle || ch->inactive || ch->groundY == kMotionNone)
        return;
    const bool standing =
        ch->onGround || (tumbling && ch->ctx.contextId == kCharContextNone && !ch->hitAirPhase);
    if (!standing || ch->groundNormal.y <= kMotionCos10)
        return;
    const CharContextDef* row = MotionRow(ch);
    if (!tumbling && !(row && (row->ctxFlags2 & kMotionCtx2LedgeGuard))) {
        const bool carrying = leap::In(ch, CharContextId_SuperCarry) && ch->input &&
                              YawDot(ControlAngleToWorldYaw(ch, ch->input), ch->heading) >= 0.0f;
        const bool item =
            leap::In(ch, CharContextId_GizItem) && (ch->ctx.ctxStage == 2 || ch->ctx.ctxStage == 3);
        if (!carrying && !item)
            return;
    }
    if (ch->pushVelocity.x != 0.0f || ch->pushVelocity.z != 0.0f)
        return;
    if (ch->vel.x == 0.0f && ch->vel.z == 0.0f)
        return;
    const float dt = leap::FrameTime();
    const QoVec ahead = {ch->pos.x + ch->vel.x * dt, ch->pos.y, ch->pos.z + ch->vel.z * dt};
    const float h = MotionProbe(ch, &ahead, Game_GroundProbeRange, probeFlags);
    if (h == kMotionNone)
        return;
    if (GroundProbe_GetSlotNormal(kGroundProbeFloor).y <= kMotionCos10)
        return;
    const float reference = tumbling ? ch->boxMin.y : ch->groundY;
    if (reference - h > kCharMotionProbeDrop)
        ch->vel.x = ch->vel.z = 0.0f;
    if (!leap::Ability(ch, leap::kAbilityHazardProtection) && !MotionLayerIs(ch, kLayerMudKill)) {
        const int32_t layerFlags = GroundProbe_GetFloorFlags();
        const float top = GroundProbe_GetSlotHeight(kGroundProbeMaskedFloor);
        if (layerFlags == kLayerMudKill && top != kMotionNone &&
            top > ch->pos.y - kCharMotionMudMargin && top < ch->topPoint.y)
            ch->vel.x = ch->vel.z = 0.0f;
    }
}

float MotionRandom01() { return float(Rand16() & 0xFFFF) / 65535.0f; }

QoVec MotionPointAt(const GameObject* ch, uint16_t angle, float distance) {
    const float a = float(angle) * kQoAngToRad;
    return {ch->pos.x + QoSinf(a) * distance, ch->pos.y, ch->pos.z + QoCosf(a) * distance};
}

// Step 5: mud sense.
void MotionMudSense(GameObject* ch, uint32_t probeFlags, bool inMud) {
    const bool applies = leap::IsPlayer(ch) && leap::Ability(ch, leap::kAbilityHazardProtection) &&
                         !leap::Kind(ch, kKindBeast) && !leap::Kind(ch, leap::kKindVehicle) &&
                         !leap::Ability(ch, kAbilityCarWheels) &&
                         !leap::Ability(ch, kAbilityCanFlatten) && (ch->onGround & 2) &&
                         !ch->inactive && !Area_IsVehicle;
    if (!applies) {
        ch->mudSenseTime = 0.0f;
        return;
    }
    const float dt = leap::FrameTime();
    ch->mudSenseTime = ch->mudSenseTime > dt ? ch->mudSenseTime - dt : 0.0f;
    if (!inMud) {
        const float frac = GameTime - float(int32_t(GameTime));
        const float distance = (2.0f + 6.0f * MotionRandom01()) * ch->collisionRadius;
        const QoVec p = MotionPointAt(ch, uint16_t(int32_t(frac * 65536.0f)), distance);
        const float h = MotionProbe(ch, &p, Game_GroundProbeRange, probeFlags);
        const float top = GroundProbe_GetSlotHeight(kGroundProbeMaskedFloor);
        if (h != kMotionNone && h < ch->topPoint.y &&
            GroundProbe_GetFloorFlags() == kLayerMudKill && top != kMotionNone &&
            ch->pos.y - top < 2.0f * ch->collisionHalfHeight)
            ch->mudSenseTime = kCharMotionSenseTime;
    } else {
        if (MotionSurfaceFlags(ch->surfaceType) & kSurfaceFlagKill)
            Hint_Show(CharMotion_State.mudHint);
        ch->mudSenseTime = kCharMotionSenseTime;
    }
    if (ch->mudSenseTime > 0.0f) {
        CharMotion_State.hazardNearby = 1;
        const VuVec at(ch->bottomPoint), velocity(ch->vel);
        Particles_EmitAt(kCharMotionHazardParticles, &at, &velocity, kCharMotionHazardRate,
                         leap::FrameTime(), nullptr, nullptr);
    }
}

// Step 6: the teeter timer.
void MotionTeeter(GameObject* ch, uint32_t probeFlags) {
    const int32_t teeter = MotionAnim("teeter");
    const bool applies = leap::IsPlayer(ch) && teeter >= 0 &&
                         CharModel_HasAnim(ch->model, teeter) && !Area_IsVehicle &&
                         (ch->onGround & 2) && !ch->inactive && ch->heading == ch->stickHeading;
    if (!applies) {
        ch->teeterTime = 0.0f;
        return;
    }
    const float dt = leap::FrameTime();
    ch->teeterTime = ch->teeterTime > dt ? ch->teeterTime - dt : 0.0f;
    const float r = MotionRandom01();
    const uint16_t angle = uint16_t(ch->targetHeading - 0x2000 + int32_t(r * 0x4000));
    const QoVec p = MotionPointAt(ch, angle, (0.75f + 0.24f * r) * ch->collisionRadius);
    const float h = MotionProbe(ch, &p, Game_GroundProbeRange, probeFlags);
    if (h != kMotionNone && ch->pos.y - h > ch->boxMax.y - ch->boxMin.y)
        ch->teeterTime = kCharMotionSenseTime;
}

// Step 7: the rest decision.
void MotionRest(GameObject* ch) {
    const SurfaceType* surface = MotionSurface(ch->surfaceType);
    float restSpeed = 0.0f;
    const bool stick = ch->input && ch->input->stickMag > 0.0f;
    const bool slippy =
        (surface && surface->friction < 1.0f) || Cheats_FlagMask(kCheatSlipperyFloors, 0) != 0;
    if (!stick && !leap::In(ch, CharContextId_Slide) && !slippy) {
        const CharTypeData* d = leap::Data(ch);
        restSpeed = d ? d->stopSpeed * ch->scale : 0.0f;
        float ax = 0.0f, az = 0.0f;
        if (CharAnim_GetSpeeds(ch->model, CharAnimPlayer_GetAnim(&ch->anim), &ax, &az) &&
            (ax != 0.0f || az != 0.0f))
            restSpeed = 0.0f;
        if (leap::Kind(ch, kKindNonStick) || ch->onPlatform)
            restSpeed = 0.0f;
    }
    const WorldInfo* world = WorldInfo_Current;
    const float speed =
        QoSqrt(ch->vel.x * ch->vel.x + ch->vel.y * ch->vel.y + ch->vel.z * ch->vel.z);
    // Not done: the wake on a flagged vehicle deck (no field marks one yet;
    // a plain deck, onPlatform, only zeroes the resting speed above).
    const bool wake =
        (ch->moveFlags2 & kMoveFlags2WakeBit) || !(ch->moveFlags3 & kMoveFlags3MayRest) ||
        ch->interaction || leap::IsPlayer(ch) || (ch->stateFlags1 & kStateFlags1NeverRest) ||
        ch->hitAirPhase || leap::In(ch, CharContextId_Jump) ||
        leap::In(ch, CharContextId_MagicPushed) || leap::In(ch, CharContextId_Teleport) ||
        (ch->surfaceType == MotionSurfaceNamed("alwaysterrain")) ||
        (world && world->frameCounter < 2 &&
         !(ch->modeFlags & (kModeFlagBaddie | kModeFlagNeutral))) ||
        !(ch->onGround & 3) || ch->standBody != -1 || speed > restSpeed || MotionFrozen(ch);
    if (wake)
        ch->charFlags &= ~kCharFlagResting;
    else
        ch->charFlags |= kCharFlagResting;
}

bool MotionKinematic(const GameObject* ch) {
    if (ch->moveFlags5 & kMoveFlags5InVehicle)
        return false;
    return (ch->charFlags & (kCharFlagKinematic | kCharFlagKinematic2)) ||
           (ch->stateFlags1 & kStateFlags1Kinematic) || ch->grabWords[0] || ch->pathFollower2 ||
           leap::TypeFlag(ch, 4, kF4DontFixToFloor) ||
           (leap::In(ch, CharContextId_Teleport) && ch->ctx.ctxStage <= 1 &&
            ch->ctx.ctxStage >= 0) ||
           (leap::In(ch, CharContextId_Launch) && ch->ctx.ctxStage == 0) ||
           (leap::In(ch, CharContextId_ZipUp) && ch->ctx.ctxKind == 1);
}

// Step 8.
void MotionKinematicMove(GameObject* ch, uint32_t probeFlags) {
    const float dt = leap::FrameTime();
    ch->stateFlags1 |= kStateFlags1GroundFound;
    ch->steepTime = 0.0f;
    const QoVec p = {ch->pos.x + ch->vel.x * dt, ch->pos.y + ch->vel.y * dt,
                     ch->pos.z + ch->vel.z * dt};
    Char_SetPosition(ch, &p);
    ch->groundHint = 0;
    ch->onGround = 0;
    ch->standBody = -1;
    ch->ladderBytes[0] = 0;
    if (leap::TypeFlag(ch, 5, kF5HoverAlways) && (ch->charFlags & kCharFlagKinematic))
        ch->groundY = MotionProbe(ch, &ch->centre, kCharMotionProbeDrop, probeFlags);
}

bool MotionIsBall(const GameObject* ch, const char* name) {
    return ch->type && ch->type->fileName && std::strcmp(ch->type->fileName, name) == 0;
}

struct MotionContacts {
    PholmContact records[kCharMotionContacts];
    uint8_t surfaces[kCharMotionContacts];
    int32_t count;
};

uint8_t MotionContactSurface(const Character* body, const PholmContact& c) {
    return c.shapeB != body->geom ? c.materialB : c.materialA;
}

// Step 9: the physics move; false when the body is not in a world.
bool MotionPhysicsMove(GameObject* ch, const MotionEntry& entry, uint32_t probeFlags,
                       MotionContacts* contacts) {
    const float dt = leap::FrameTime();
    if (ch->charFlags & kCharFlagResting) {
        ch->vel = {};
        return true;
    }
    const QoVec start = {ch->pos.x, ch->pos.y + ch->scale * ch->bottomOffset, ch->pos.z};
    QoVec disp = {ch->vel.x * dt, ch->vel.y * dt, ch->vel.z * dt};
    std::memset(ch->ladderBytes, 0, sizeof ch->ladderBytes);
    // Not done: the world query's skin distance (0.01, 0 for "non_stick"
    // types). The query has no skin setting yet; its probes use none.
    const CharTypeData* d = leap::Data(ch);
    const bool normalise = (ch->moveFlags4 & kMoveFlags4SpeedNormalised) && d && d->runSpeed > 0.0f;
    const float normFactor = normalise ? kCharMotionSpeedNorm / d->runSpeed : 1.0f;
    disp.x *= normFactor;
    disp.z *= normFactor;

    Character* body = ch->body;
    if (leap::In(ch, CharContextId_Doomed) && ch->ctx.ctxKind == 2 &&
        ch->ctx.doomedLayerHeight != kMotionNone) {
        const QoVec p = {ch->pos.x + disp.x, ch->pos.y + disp.y, ch->pos.z + disp.z};
        Char_SetPosition(ch, &p);
        ch->bodyTouching = 0;
        ch->onGround = 0;
        return true;
    }
    if (!body || !body->world)
        return false;
    // Not done: the body's collision mask (the complement of probeFlags).
    // The physics character body has no collision mask yet, so it collides
    // with everything in its world.
    (void)probeFlags;

    QoVec v = {disp.x / dt, disp.y / dt, disp.z / dt};
    if ((ch->moveFlags3 & kMoveFlags3FullUpdate) &&
        !(ch->moveFlags3 & kMoveFlags3TakeDisplacement)) {
        const float s = kPholmFixedStep;
        const float t = dt - s > s ? dt - s : s;
        v.x = (ch->moveStartPos.x - ch->pos.x) / t;
        v.z = (ch->moveStartPos.z - ch->pos.z) / t;
        const float h = QoSqrt(v.x * v.x + v.z * v.z);
        v.y = v.y > h ? h : v.y < -h ? -h : v.y;
    }
    if (MotionIsBall(ch, "SmallBall") || MotionIsBall(ch, "BigBall")) {
        const float keep =
            GameTime >= kCharMotionBallStartTime ? 1.0f - dt * kCharMotionBallFriction : 0.0f;
        v.x *= keep;
        v.z *= keep;
        if (MotionIsBall(ch, "BigBall")) {
            const float h = QoSqrt(v.x * v.x + v.z * v.z);
            if (h > kCharMotionBigBallTopSpeed) {
                v.x *= kCharMotionBigBallTopSpeed / h;
                v.z *= kCharMotionBigBallTopSpeed / h;
            }
        }
        body->clipBias = kCharMotionBallBodySetting;
        body->movementFlags &= ~(kPholmCharacterRide | kPholmCharacterPlainClip);
    } else {
        body->movementFlags |= kPholmCharacterRide;
    }

    PholmContactList list;
    list.Init(contacts->records, kCharMotionContacts);
    body->velocity = {v.x, v.y, v.z, 1.0f};
    // The body normally stands where the character is; one moved apart
    // (or a type whose scale and size factor differ) starts from the
    // character's start point.
    PholmVec at;
    body->GetStandingPoint(&at);
    if (at.x != start.x || at.y != start.y || at.z != start.z)
        CharacterBody_SetPosition(body, {start.x, start.y, start.z, 1.0f}, 0);
    if (!(ch->moveFlags5 & kMoveFlags5InVehicle) || Vehicle_AllowsBodyStep(ch)) {
        body->Move(dt, &list);
        ++CharMotion_State.physicsSteps;
    }
    contacts->count = int32_t(list.count);

    // The chosen contact: the one that meets the handed velocity most head-on.
    int32_t chosen = -1;
    float best = 0.0f;
    for (int32_t i = 0; i < contacts->count; ++i) {
        const PholmVec& n = contacts->records[i].normal;
        const float dot = n.x * v.x + n.y * v.y + n.z * v.z;
        if (chosen < 0 || dot < best) {
            best = dot;
            chosen = i;
        }
    }
    ch->bodyTouching = body->groundEntity ? 1 : 0;
    disp = {body->velocity.x * dt, body->velocity.y * dt, body->velocity.z * dt};
    PholmVec standing;
    body->GetStandingPoint(&standing);
    ch->pos = {standing.x, standing.y - ch->sizeFactor * ch->bottomOffset, standing.z};
    Char_UpdateCentre(ch);

    for (int32_t i = 0; i < contacts->count; ++i) {
        const uint8_t s = MotionContactSurface(body, contacts->records[i]);
        contacts->surfaces[i] = s;
        const uint32_t f = MotionSurfaceFlags(s);
        if (f & (kSurfaceFlagKill | kSurfaceFlagUnsafe | kSurfaceFlagSlippy |
                 kSurfaceFlagInstantPush | kSurfaceFlagKillNonMekors | kSurfaceFlagKillNonParty |
                 kSurfaceFlagPhobiaKill | kSurfaceFlagDeep))
            ch->contactFlags |= kCharContactUnsafe;
        if (f & kSurfaceFlagSlippy)
            ch->contactFlags |= kCharContactSlippy;
        if (s == MotionSurfaceNamed("spinforwards"))
            ch->contactFlags |= kCharContactSpinForwards;
        if (s == MotionSurfaceNamed("spinbackwards"))
            ch->contactFlags |= kCharContactSpinBackwards;
    }
    ch->groundEntity = body->groundEntity;
    ch->standBody = CharMotion_BodyId(body->groundEntity);
    ch->contactValid = contacts->count > 0;
    if (contacts->count > 0) {
        const PholmContact& c = contacts->records[chosen >= 0 ? chosen : contacts->count - 1];
        static_assert(sizeof ch->lastContact >= 8 * sizeof(float));
        const float rec[8] = {c.normal.x, c.normal.y, c.normal.z, c.pointA.x,
                              c.pointA.y, c.pointA.z, 0.0f,       0.0f};
        std::memcpy(ch->lastContact, rec, sizeof rec);
        const uint32_t surface = MotionContactSurface(body, c);
        ch->lastContact[6] = surface;
        ch->lastContact[7] = 1;
        ch->impactSpeed =
            -(c.normal.x * ch->vel.x + c.normal.y * entry.velY + c.normal.z * ch->vel.z);
    }
    // The normalised displacement was for the body's step alone.
    if (normalise) {
        disp.x /= normFactor;
        disp.z /= normFactor;
    }
    const float vy = disp.y / dt;
    ch->vel.y = disp.y == 0.0f ? 0.0f : vy;
    if (ch->moveFlags3 & kMoveFlags3TakeDisplacement)
        ch->vel = {disp.x / dt, vy, disp.z / dt};

    // Carried round by a rotating body.
    if (body->groundEntity && body->groundEntity->GetKind() == kPholmEntityRigidBody) {
        const RigidBody* rb = static_cast<const RigidBody*>(body->groundEntity);
        if (rb->dynamics && rb->dynamics->angularVelocity.y != 0.0f) {
            const int32_t turn = int32_t(rb->dynamics->angularVelocity.y * dt / kQoAngToRad);
            ch->heading = uint16_t(ch->heading + turn);
            ch->heading2 = uint16_t(ch->heading2 + turn);
            if (!(ch->modeFlags & kModeFlagHeadingLocked))
                ch->targetHeading = uint16_t(ch->targetHeading + turn);
        }
    }

    const CharContextDef* row = MotionRow(ch);
    const bool moved = disp.x != 0.0f || disp.z != 0.0f;
    if (!leap::IsPlayer(ch) && moved && !(row && (row->ctxFlags2 & kMotionCtx2NoSteep)) &&
        contacts->count > 0) {
        bool steep = false;
        for (int32_t i = 0; i < contacts->count; ++i)
            steep |= contacts->records[i].normal.y < kCharMotionSteepNormalY;
        ch->steepTime += steep ? dt : -dt;
        if (ch->steepTime < 0.0f)
            ch->steepTime = 0.0f;
    }
    return true;
}

// The bodies left out of the world for the move (step 9, third point).
void MotionTakeBodiesOut(GameObject* ch, MotionRemoved* removed) {
    removed->Take(ch->ownBodies[0]);
    removed->Take(ch->ownBodies[1]);
    if (leap::In(ch, CharContextId_Jump) && ch->jumpedOff)
        removed->Take(ch->jumpedOff->ownBodies[1]);
    if (Area_IsVehicle)
        return;
    const bool platformsOut = !leap::IsPlayer(ch) || leap::In(ch, CharContextId_Flatten) ||
                              ch->rider || leap::In(ch, CharContextId_BeenTakenOver) ||
                              leap::Ability(ch, kAbilityGhost) ||
                              leap::Ability(ch, kAbilityCanTakeOver);
    const bool keep = !leap::IsPlayer(ch) && (ch->moveFlags1 & kMoveFlags1PlatformIgnore);
    if (platformsOut && !keep)
        for (int32_t i = 0; i < CoinDrop_Record.platformCount && i < 4; ++i)
            if (GameObject* p = CoinDrop_Record.platforms[i])
                removed->Take(p->ownBodies[1]);
}

// Step 10: ground.
void MotionGround(GameObject* ch, bool physicsMoved, uint32_t probeFlags, MotionRemoved* removed) {
    const bool resting = (ch->charFlags & kCharFlagResting) != 0;
    float h = ch->groundY;
    if (!(ch->charFlags & (kCharFlagResting | kCharFlagNoLedgeGuard))) {
        // Not done: the probe modes (2 for this probe, then 0). The world
        // query has no probe mode yet; every probe runs as in mode 0, so the
        // end of the step has no mode to reset either.
        h = MotionProbe(ch, &ch->pos, Game_GroundProbeRange, probeFlags);
        // No level terrain record carries a kind yet, so the hint stays clear.
        ch->groundHint = 0;
    }
    const float groundBefore = h;
    if (!resting) {
        ch->groundY = h;
        Char_TakeGroundProbe(ch, h != kMotionNone, h);
    }
    removed->PutBack();
    if (groundBefore == kMotionNone) {
        ch->stateFlags1 &= ~kStateFlags1GroundFound;
        if (CharMotion_State.keepOnMap) {
            ch->pos.x = ch->prevPos.x;
            ch->pos.z = ch->prevPos.z;
            ch->vel.x = ch->vel.z = 0.0f;
        }
    } else {
        ch->stateFlags1 |= kStateFlags1GroundFound;
        const float height = ch->boxMax.y - ch->boxMin.y;
        if (physicsMoved && groundBefore - ch->pos.y > kCharMotionStepUpShare * height &&
            groundBefore <= ch->topPoint.y + kCharMotionSkin) {
            const QoVec p = {ch->pos.x, groundBefore, ch->pos.z};
            Char_SetPosition(ch, &p);
        }
    }
    if (!resting) {
        if (ch->standBody == -1 && groundBefore != kMotionNone && ch->bodyTouching)
            ch->standBody = ch->groundBody;
        if (!leap::Ability(ch, kAbilityGhost) && ch->safeGroundHeight == kMotionNone &&
            ch->groundBody != -1) {
            ch->safeGroundHeight = ProbeSolidGroundHeight(&ch->pos);
            ch->safeGroundMode = 2;
        }
    }
    uint8_t on = ch->bodyTouching ? 1 : 0;
    if (Char_IsNearGround(ch, 1.0f, nullptr, nullptr))
        on |= 2;
    ch->onGround = on;
    if (ch->onGround) {
        ch->moveFlags2 |= kMoveFlags2OnGround;
        ch->moveFlags5 &= ~kMoveFlags5Airborne;
    }
}

// Step 11: character platforms.
void MotionPlatforms(GameObject* ch, const MotionEntry& entry, const Entity* entryGround) {
    const Entity* now =
        ch->groundEntity && ch->groundEntity != EntityNone() ? ch->groundEntity : nullptr;
    auto bounce = [&](const Entity* e, float sign) {
        GameObject* platform = CharPlatform_FindByBody(e);
        if (platform) {
            const CharTypeData* d = leap::Data(platform);
            if ((d && d->hoverHeight > 0.0f) || leap::In(platform, CharContextId_Float))
                platform->vel.y += sign * kCharMotionPlatformShare * entry.velY;
        }
        SpecialPlatform_Bob(e);
    };
    if (now && now != entryGround && entry.velY < 0.0f)
        bounce(now, 1.0f);
    else if (entryGround && !now)
        bounce(entryGround, -1.0f);
}

void MotionEnterDoomed(GameObject* ch, int32_t kind) {
    Chars_DropLinksTo(ch);
    Char_ReleaseFromGizmos(ch, 0);
    // No type names a doom anim of its own yet: every doomed character
    // plays "fall".
    const int32_t anim = kAnimFall;
    const float layer = ch->layerHeight;
    std::memset(&ch->ctx, 0, sizeof ch->ctx);
    ch->ctx.contextId = int16_t(CharContextId_Doomed);
    CharAnimCtrl_Reset(&ch->stateBlock, CharContextId_Doomed);
    ch->ctx.ctxAnim = int16_t(anim);
    ch->hitAirPhase = 0;
    ch->ctx.doomedLayerHeight = layer;
    ch->ctx.ctxKind = int8_t(kind);
    ch->ctx.ctxTimer = 0.0f;
    if (kind == 2) {
        ch->vel.y = kCharMotionSinkSpeed;
        Rumble_PadWeak(Char_RumblePad(ch), 0.1f);
    }
    const CharTypeData* d = leap::Data(ch);
    if (d && d->sounds[kCharSoundDoomed] >= 0)
        Sfx_Play(d->sounds[kCharSoundDoomed], &ch->centre, 0);
    else
        Char_Scream(ch);
    Char_LoseHearts(ch, ch->health);
}

void MotionDropCoins(GameObject* ch, const QoVec* at, float height) {
    if (!leap::IsPlayer(ch) || CharMotion_State.singledOutPlayer != -1)
        return;
    const int32_t coins = Char_LoseCoins(ch, kMotionCoinKind);
    if (coins > 0) {
        Pickups_SpawnCoins(coins, at, kCharMotionCoinSpread, 1.0f, height);
        CharMotion_State.coinTimer = kCharMotionCoinTimer;
    }
}

// The swamp's 2.0 goes to the kill as the pieces' lift.
void MotionKill(GameObject* ch, float lift) {
    Char_Kill(ch, kMotionKillKind, nullptr, 0, ch->drawnLastFrame, 0, lift);
}

void MotionRescueOrKill(GameObject* ch) {
    if (!leap::IsPlayer(ch) && ch->safePoint) {
        if (ch->moveFlags2 & kMoveFlags2HitBeforeRescue)
            Char_TakeHit(nullptr, ch, 1.0f, 0, 0, 0);
        Char_BigJumpTo(ch, ch->safePoint, 0, 1.0f, 1.0f, 0, 0);
        return;
    }
    MotionKill(ch, 0.0f);
}

// Step 14, "Doomed".
void MotionDoomed(GameObject* ch) {
    if (ch->contactFlags & kCharContactNoSurfaceEffects)
        return;
    const int32_t kind = ch->ctx.ctxKind;
    // ctxTimer counts up in the frame's input step (Char_ReadInput) while
    // "Doomed": the kill comes within kCharMotionDoomedTime.
    if (leap::IsPlayer(ch) && kind == 2)
        Sfx_Play(kCharMotionSinkingSound, &ch->centre, 0);
    const bool killed =
        !ch->drawnLastFrame || ch->ctx.ctxTimer >= kCharMotionDoomedTime ||
        (kind == 2 && ch->layerHeight != kMotionNone && ch->layerHeight > ch->topPoint.y) ||
        ((kind == 1 || kind == 3) && ch->onGround) || (kind == 3 && ch->contactValid);
    if (!killed)
        return;
    if (ch->moveFlags2 & kMoveFlags2DrainInstead)
        Char_LoseHearts(ch, ch->health);
    else if (GameVariant == 1 && !ch->onGround)
        Game_VariantFall(ch);
    else if (!(ch->partner && (ch->partner->moveFlags1 & kMoveFlags1PartnerKeeps)))
        MotionKill(ch, 0.0f);
}

// Step 14 c: the doom test.
void MotionDoomTest(GameObject* ch) {
    const SurfaceType* layer = MotionLayer(ch);
    if (!layer || Character_IsProtected(ch) || (ch->moveFlags1 & kMoveFlags1LayerImmune) ||
        Cutscene_HoldsCharacter(ch) || leap::In(ch, CharContextId_Ballooning))
        return;
    const bool killLayer = (layer->flags & kSurfaceFlagKill) != 0;
    const bool upKill = ch->layerKind == MotionUpKillLayer();
    const bool swimless = !Char_CanSwim(ch) || (!leap::Kind(ch, leap::kKindVehicle) &&
                                                !leap::Ability(ch, leap::kAbilityHazardProtection));
    if (!killLayer && !upKill && !swimless)
        return;
    bool doomed = false;
    const CharTypeData* d = leap::Data(ch);
    if ((!(Area_IsBonus && Area_IsVehicle) || !(d && d->hoverHeight > 0.0f)) &&
        ((killLayer && ch->layerHeight != kMotionNone && ch->pos.y < ch->layerHeight) ||
         Builder_KillTest(ch)))
        doomed = true;
    if (upKill && ch->layerHeight != kMotionNone && ch->layerHeight < ch->topPoint.y)
        doomed = true;
    if (doomed && !leap::IsPlayer(ch) &&
        (leap::In(ch, CharContextId_ZipUp) || leap::In(ch, CharContextId_Grapple) ||
         leap::In(ch, CharContextId_GrappleBoomerang) || leap::In(ch, CharContextId_GrappleCatch)))
        doomed = false;
    if (!doomed || Game_BuilderArea)
        return;
    if (!leap::IsPlayer(ch) && ch->safePoint) {
        if (ch->moveFlags2 & kMoveFlags2HitBeforeRescue)
            Char_TakeHit(nullptr, ch, 1.0f, 0, 0, 0);
        Char_BigJumpTo(ch, ch->safePoint, 0, 1.0f, 1.0f, 0, 0);
        return;
    }
    const bool surfaceKills = (MotionSurfaceFlags(ch->surfaceType) & kSurfaceFlagKill) != 0;
    const WorldInfo* world = WorldInfo_Current;
    const bool mudSafe =
        world && world->level && (world->level->flags & CharMotion_State.mudSafeLevelFlag);
    int32_t kind = upKill ? 3 : 1;
    if (MotionLayerIs(ch, kLayerMudKill)) {
        if (surfaceKills) {
            kind = 2;  // sinks, whatever the camera does
        } else if (GameCam.mode == 0) {
            // Mud over firm ground hurts (not in a mud-safe level) but
            // never dooms.
            if (!mudSafe && ch->flickerTime <= 0.0f)
                Char_TakeHit(nullptr, ch, 1.0f, 0, 0, 0);
            return;
        }
    }
    MotionEnterDoomed(ch, kind);
    MotionDropCoins(ch, &ch->centre, killLayer ? ch->layerHeight : kMotionNone);
}

void MotionRumble(GameObject* ch) {
    Rumble_Pad(Char_RumblePad(ch), 0.6f);
    Rumble_PadWeak(Char_RumblePad(ch), 0.1f);
}

// Step 14 e: harmful contacts.
void MotionHarm(GameObject* ch, const MotionContacts& contacts) {
    if (Character_IsProtected(ch) || ch->inactive ||
        (leap::In(ch, CharContextId_Doomed) && ch->ctx.ctxKind == 2) ||
        leap::In(ch, CharContextId_Ballooning) || !(ch->moveFlags2 & kMoveFlags2ContactDamage) ||
        (ch->moveFlags1 & kMoveFlags1LayerImmune) || (Area_IsVehicle && !leap::IsPlayer(ch)))
        return;
    const bool mud = MotionLayerIs(ch, kLayerMudKill);
    uint8_t surfaces[kCharMotionContacts];
    int32_t n = contacts.count;
    for (int32_t i = 0; i < n; ++i)
        surfaces[i] = contacts.surfaces[i];
    if (n == 0 && ch->lastContact[7]) {
        surfaces[0] = uint8_t(ch->lastContact[6]);
        n = 1;
    }
    if (n == 0 || mud) {
        if (ch->onGround & 2)
            CharMotion_FloorKillCheck(ch, ch->surfaceType);
        if (n == 0)
            return;
    }
    const bool stopAtOnce = mud && (leap::Kind(ch, leap::kKindVehicle) ||
                                    leap::Ability(ch, leap::kAbilityHazardProtection));
    for (int32_t i = 0; i < n && !stopAtOnce; ++i) {
        const int32_t s = surfaces[i];
        if (s >= kSurfaceTypeCount)
            continue;
        if (MotionSurfaceFlags(s) & kSurfaceFlagDamage) {
            MotionRumble(ch);
            if (ch->koAmount != 1.0f && !Character_IsProtected(ch))
                Char_TakeHit(nullptr, ch, 1.0f, 0, 0, 0);
            ch->moveFlags3 |= kMoveFlags3Harmed;
            return;
        }
        if (CharMotion_FloorKillCheck(ch, s))
            return;
        if (!leap::In(ch, CharContextId_Stunned) && ch->burnCooldown <= kCharMotionBurnThreshold &&
            CharMotion_BurnCheck(ch, s)) {
            MotionRumble(ch);
            if (ch->koAmount != 1.0f)
                Char_Stun(ch, ch->ctx.ctxTarget, kCharMotionStunStrength, 0x80000 | 0x10, 0, -1,
                          ch->burnRecent > 0.0f ? kCharMotionStunShort : kCharMotionStunLong);
            if (ch->burnCooldown > 0.0f && !Character_IsProtected(ch))
                Char_TakeHit(nullptr, ch, 1.0f, 0, 0, 0);
            ch->burnCooldown = kCharMotionBurnCooldown;
            ch->burnRecent = kCharMotionBurnRecent;
            ch->moveFlags3 |= kMoveFlags3Harmed;
            return;
        }
    }
}

void MotionSurfaces(GameObject* ch, bool resting, const MotionContacts& contacts) {
    if (ch->inactive)
        return;
    if (leap::In(ch, CharContextId_Doomed)) {
        MotionDoomed(ch);
        return;
    }
    if (resting || CharMotion_State.doorTransition ||
        (ch->contactFlags & kCharContactNoSurfaceEffects))
        return;
    const SurfaceType* layer = MotionLayer(ch);
    const bool inMudNow = MotionLayerIs(ch, kLayerMudKill) && ch->layerHeight != kMotionNone &&
                          ch->pos.y < ch->layerHeight;
    if (inMudNow && leap::Ability(ch, leap::kAbilityHazardProtection) && GameCam.mode == 0)
        CharMotion_MudWading(ch);
    MotionDoomTest(ch);
    if (!Game_BuilderArea && !leap::Kind(ch, leap::kKindBit40) && MotionLayerIs(ch, kLayerSwamp) &&
        ch->layerHeight != kMotionNone && ch->layerHeight > ch->topPoint.y &&
        !leap::In(ch, CharContextId_Doomed)) {
        MotionDropCoins(ch, &ch->feetPoint, kMotionNone);
        MotionKill(ch, kMotionSwampKillDelay);
    }
    MotionHarm(ch, contacts);
    const bool watery =
        layer && (MotionLayerIs(ch, kLayerSwamp) || (layer->flags & kSurfaceFlagWater));
    if (inMudNow)
        ch->moveFlags5 |= kMoveFlags5InMud;
    else
        ch->moveFlags5 &= ~kMoveFlags5InMud;
    ch->underWater = watery && ch->layerHeight != kMotionNone && ch->centre.y <= ch->layerHeight;
    ch->atWaterSurface = watery && ch->layerHeight != kMotionNone &&
                         ch->layerHeight >= ch->boxMin.y && ch->layerHeight <= ch->boxMax.y;
}

bool MotionFalling(const GameObject* ch) {
    const int32_t a = CharAnimPlayer_GetAnim(&ch->anim);
    return a >= 0 && (a == kAnimFall || a == MotionAnim("fall2") || a == MotionAnim("fall3") ||
                      a == MotionAnim("fall4"));
}

// Step 15.
void MotionLate(GameObject* ch, const MotionEntry& entry) {
    if (Game_BuilderArea || (ch->stateFlags1 & kStateFlags1Kinematic))
        return;
    const bool inMud = (ch->moveFlags5 & kMoveFlags5InMud) != 0;
    if (inMud && !entry.inMud) {
        CharMotion_MudStepSound(ch);
        ++CharMotion_State.mudSteps;
    } else if (ch->atWaterSurface && !entry.atSurface && !entry.underWater) {
        const CharContextDef* row = MotionRow(ch);
        if (leap::In(ch, CharContextId_Jump) || leap::In(ch, CharContextId_BigJump) ||
            leap::In(ch, CharContextId_LandLunge) || leap::In(ch, CharContextId_LandSlam) ||
            (row && (row->ctxFlags & kMotionCtxSplash)) || MotionFalling(ch)) {
            Char_SplashAt(ch, &ch->centre, 1, -1, 1);
            ++CharMotion_State.splashes;
        }
    }
    if (ch->drawnLastFrame && !leap::In(ch, CharContextId_Launch) &&
        !leap::In(ch, CharContextId_Disorientate))
        Char_UpdateTilt(ch, 2);
    // Where it last stood safely, kept every frame beside the tilt.
    Char_UpdateSafeGround(ch, WorldInfo_Current);

    PadInput* in = ch->input;
    const bool hide = in && leap::IsPlayer(ch) && !(ch->charFlags & kCharFlagInputNeverHidden) &&
                      (entry.menuPage != -1 || GameCam.mode == 2);
    uint32_t held = 0, pressed = 0;
    if (hide) {
        held = in->held;
        pressed = in->pressed;
        in->held = in->pressed = 0;
    }
    Char_PlayerControlPiece(ch);
    Char_LateBehaviour(ch);
    Char_FrameReset(ch);
    if (ch->type && ch->type->handler)
        ch->type->handler(ch);
    Char_PostActionStep(ch);
    Char_LateControl(ch);
    if (!leap::Kind(ch, leap::kKindCannotBigJump) &&
        !(ch->contactFlags & kCharContactNoSurfaceEffects))
        Char_UpdateBigJump(ch);
    if (hide) {
        in->held = held;
        in->pressed = pressed;
    }
    if (ch->inactive) {
        if (ch->onGround) {
            ch->charFlags |= kCharFlagResting;
            ch->vel.y = 0.0f;
        } else {
            Char_InactiveFall(ch);
        }
    }
}

// Step 16.
void MotionKillHeight(GameObject* ch) {
    const WorldInfo* world = WorldInfo_Current;
    if ((ch->moveFlags1 & kMoveFlags1LayerImmune) || !World_GetCollisionScene() || ch->inactive ||
        (world && world->level && (world->level->flags & 0xE0)))
        return;
    if (ch->pos.y >= GetKillHeight(world))
        return;
    MotionRescueOrKill(ch);
}

}  // namespace

void Char_UpdateMovement(GameObject* ch) {
    if (!ch)
        return;
    MotionAssertMainThread();
    const float dt = leap::FrameTime();

    // 1. Entry.
    MotionEntry entry = {
        ch->underWater, ch->atWaterSurface, (ch->moveFlags5 & kMoveFlags5InMud) != 0,
        ch->standBody,  ch->vel.y,          ApiMenu_CurrentPageId()};
    const Entity* entryGround =
        ch->groundEntity && ch->groundEntity != EntityNone() ? ch->groundEntity : nullptr;
    ch->contactFlags &= ~kCharContactStepBits;
    if (ch->inactive) {
        MotionEnd(ch);
        return;
    }
    if (ch->rider && leap::In(ch, CharContextId_BeenTakenOver)) {
        Char_TakeOverControl(ch, ch->input ? ch->input->pressed & kCharTakeOverButtons : 0u);
        MotionEnd(ch);
        return;
    }
    if (leap::In(ch, CharContextId_Puppet)) {
        Char_PuppetControl(ch);
        if (ch->ctx.ctxByte3 == 0) {
            MotionEnd(ch);
            return;
        }
    }
    ++CharMotion_State.fullSteps;
    if (Vehicle_IsVehicleCharacter(ch))
        MotionVehicle(ch);
    if (ch->flattenTime > 0.0f)
        ch->flattenTime = ch->flattenTime > dt ? ch->flattenTime - dt : 0.0f;
    CharMotion_SetCollisionMode(ch);
    // A character turning about a pivot: its velocity keeps the pivot still.
    Char_TurnAboutPivot(ch, &ch->vel);

    // 2-7.
    const uint32_t probeFlags = MotionProbeFlags(ch);
    bool guard = true;
    if (!ch->onPlatform)
        guard = MotionHorizontalStops(ch);
    if (guard)
        MotionLedgeGuard(ch, probeFlags);
    MotionMudSense(ch, probeFlags, entry.inMud);
    MotionTeeter(ch, probeFlags);
    MotionRest(ch);

    // 8-10.
    MotionContacts contacts;
    contacts.count = 0;
    MotionRemoved removed;
    removed.count = 0;
    bool physicsMoved = false;
    if (MotionKinematic(ch)) {
        MotionKinematicMove(ch, probeFlags);
    } else {
        MotionTakeBodiesOut(ch, &removed);
        physicsMoved = !(ch->charFlags & kCharFlagResting);
        if (!MotionPhysicsMove(ch, entry, probeFlags, &contacts)) {
            removed.PutBack();
            MotionEnd(ch);
            return;
        }
        MotionGround(ch, physicsMoved, probeFlags, &removed);
    }
    removed.PutBack();
    const bool resting = (ch->charFlags & kCharFlagResting) != 0;

    // 11. Character platforms.
    MotionPlatforms(ch, entry, entryGround);

    // 12. The hard landing in a driving vehicle area.
    if (Area_IsDriving && Area_IsVehicle && leap::IsPlayer(ch) && ch->onGround &&
        !MotionHovering(ch) && ch->pos.y < ch->prevPos.y && entry.velY < 0.0f &&
        ch->groundNormal.y < kMotionCos5) {
        GameCam_Judder(nullptr, kCharMotionHardLandingJudder, 0, nullptr);
        Sfx_Play(kCharMotionHardLandingSound, &ch->centre, 0);
        ch->vel.y = kCharMotionHardLandingSpeed;
    }

    // 13. The frozen landing.
    if (MotionFrozen(ch) && ch->hitRecovery <= 0.0f &&
        !(ch->moveFlags2 & kMoveFlags2NoFrozenDeath) && ch->onGround && !MotionHovering(ch) &&
        entry.velY < kCharMotionFrozenLandingSpeed) {
        Char_Die(ch, kCharMotionFrozenDeathKind, nullptr, 0, 0, 0.0f, 0);
    }

    // 14-16.
    MotionSurfaces(ch, resting, contacts);
    MotionLate(ch, entry);
    MotionKillHeight(ch);

    // 17.
    MotionEnd(ch);
}

void CharMotionResetForTests() { CharMotion_State = kCharMotionStateDefaults; }

int32_t CharMotion_BodyId(const Entity* body) {
    return body && body != EntityNone() ? int32_t(reinterpret_cast<uintptr_t>(body) & 0x7FFFFFFF)
                                        : -1;
}
