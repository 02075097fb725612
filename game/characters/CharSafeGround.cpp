/*
 * Tilts a character to the ground under it and keeps the positions it can come back to.
 * Char_UpdateTilt takes a ground normal, or one built from four sampled feet, picks how far the
 * body follows it, and sets the tilt at once or eases it in. Char_UpdateSafeGround judges the
 * current spot and, when it passes, stores position and heading, which Char_RespawnAtSafePoint
 * later reads back. Char_FloatLevel feeds both updates. Both also read groundY and onGround, so
 * the ground data must be current before they run.
 */
#include "game/characters/CharSafeGround.h"

#include "game/ai/AIGraphQueries.h"
#include "game/builder/BuilderTerrainSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"
#include "game/vehicles/VehicleMatrixSeams.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/ai/AISys.h"

#include <algorithm>
#include <cmath>

// Holds the target of the character that Char_UpdateTilt handled last, so it is overwritten with
// each character that reaches the target step.
constinit uint16_t Char_TiltTarget[2] = {0, 0};
// Ids that count as safe besides -1. While both slots hold -1, no other id passes
// SafeGroundIdAccepted.
constinit int32_t Char_SafeSpecialIds[2] = {-1, -1};
// A nonzero answer replaces the id test alone; all the other conditions for safe ground still have
// to hold.
int32_t (*CharHook_SafePoint)(GameObject*) = nullptr;
// Gives the float level of vehicle types. Without it their level is 0, so they count neither as
// swimmers nor as standing through floating.
float (*CharHook_SwimLevel)(GameObject*) = nullptr;

namespace {

constexpr float kSafeGroundGapScale = 0.025f;
constexpr float kSafeGroundNearRadius = 0.225f;
constexpr float kSafeGroundFootGravity = -5.0f;
constexpr float kSafeGroundFootGravityVehicle = -10.0f;
constexpr float kSafeGroundTiltRate = 8.0f;
constexpr int kSafeGroundSteepestTilt = 0x6000;  // slopes under 45 degrees
constexpr float kSafeGroundFloatFadeEnd = 2.5f;  // the float tilt fades out at 2.5 x the level
constexpr float kSafeGroundSlack = 0.1f;
constexpr float kSafeGroundRespawnRange = 5.0f;
constexpr float kSafeGroundBuilderStartDelay = 2.5f;
constexpr float kSafeGroundDiveFlatDepth = 0.5f;
// Level flag bit "in_space": the safe position follows the character off safe ground.
constexpr int32_t kSafeGroundLevelBitInSpace = 18;

uint32_t SafeGroundAbilities(const GameObject* c) {
    const CharTypeData* data = CharType_Data(c->type);
    return data ? data->abilities : 0u;
}

// While physics drives the body, the feet are not sampled and the plain ground normal is used
// instead.
bool SafeGroundFourFoot(const GameObject* c) {
    return (SafeGroundAbilities(c) & kCharAbilityFourFoot) &&
           !(c->controlFlags & kCharControlPhysicsDriven);
}

const SurfaceType* SafeGroundSurfaceRow(const GameObject* c) {
    // An index outside the table gives null, which the callers read as a surface without flags.
    return c->surfaceType < kSurfaceTypeCount ? &SurfaceTypeTable[c->surfaceType] : nullptr;
}

const SurfaceType* SafeGroundLayerRow(const GameObject* c) {
    return c->layerKind < kLayerTypeCount ? &LayerTypeTable[c->layerKind] : nullptr;
}

// Builder-built levels gate safe ground behind the override bit and block
// physics-driven characters.
bool SafeGroundBuilderLevel(const WorldInfo* world) {
    // Either of the two level marks is enough. Without a world or a level the answer is false, so
    // the override bit is not asked for.
    const LevelData* level = world ? world->level : nullptr;
    return level && (LevelData_HasFlag(level, kLevelBitBuiltByBuilder) ||
                     (level->flags2 & kLevelFlag2BuiltByBuilder));
}

// ---- Tilt --------------------------------------------------------------------

// The four foot offsets of the type's footprint (front left, front right,
// back right, back left: counter-clockwise seen from above) and the probe
// range.
void SafeGroundFootOffsets(const CharTypeData* data, QoVec out[4], float* range) {
    // The x values lose their sign because left and right are put in below; the z values keep
    // theirs, as they tell front from back.
    const float fx = std::fabs(data->wheelFrontX);
    const float bx = std::fabs(data->wheelBackX);
    const float fz = data->wheelFrontZ;
    const float bz = data->wheelBackZ;
    out[0] = {-fx, 0.0f, fz};
    out[1] = {fx, 0.0f, fz};
    out[2] = {bx, 0.0f, bz};
    out[3] = {-bx, 0.0f, bz};
    // The range is half the longer side of the footprint. With fx 0.4, bx 0.5, fz 0.8 and bz -0.6
    // the width is 1.0 and the length 1.4, so the range is 0.7.
    const float width = 2.0f * std::max(fx, bx);
    const float length = std::fabs(fz - bz);
    *range = 0.5f * std::max(width, length);
}

// Each foot has a height and a fall speed of its own, kept in footSamples between calls. A foot
// drops under gravity until the ground stops it, so the averaged normal changes gradually when the
// character walks over an edge.
void SafeGroundSampleFeet(GameObject* c) {
    const CharTypeData* data = CharType_Data(c->type);
    if (!data)
        return;
    QoVec offsets[4];
    float range;
    SafeGroundFootOffsets(data, offsets, &range);

    const float dt = GameFrameTime;
    const float base = c->pos.y + c->scale * c->bottomOffset;
    const float bodyMove = c->pos.y - c->prevPos.y;
    const float bodySpeed = c->vel.y;
    const float gravity = Area_IsVehicle ? kSafeGroundFootGravityVehicle : kSafeGroundFootGravity;
    // These limits keep a foot near the body however far it has fallen. With base 10 and a
    // collision radius of 0.5 its height stays between 9 and 11.5.
    const float low = base - 2.0f * c->collisionRadius;
    const float high = base + 3.0f * c->collisionRadius;

    QoVec corners[4];
    for (int32_t i = 0; i < 4; ++i) {
        QoVec turned;
        // The offsets are in the character's own space and have to be turned by the heading before
        // the probe.
        QoVecRotateY(&turned, &offsets[i], c->heading);
        QoVec p = {c->pos.x + turned.x, base, c->pos.z + turned.z};
        GameObjectFootSample& foot = c->footSamples[i];
        const float ground = ProbeGroundHeight(c, &p, range, -1);
        // Without ground the foot goes back to the base height and takes the body's speed, so its
        // next fall starts from there and not from an old height.
        if (ground == kGameObjectNoGround) {
            foot.height = base;
            foot.vspeed = bodySpeed;
        } else {
            foot.vspeed += gravity * dt;
            // The body's own vertical move is added first, so a foot travels with a lift or a jump
            // and gravity acts on top of that.
            foot.height += bodyMove + foot.vspeed * dt;
            // Ground above the foot lifts it at once; only the way down takes time. Taking over
            // the body's speed stops the fall speed from building up while the foot rests.
            if (ground > foot.height) {
                foot.height = ground;
                foot.vspeed = bodySpeed;
            }
        }
        // Not std::clamp: a negative radius (definition data) puts low above high.
        foot.height = std::min(std::max(foot.height, low), high);
        corners[i] = {p.x, foot.height, p.z};
    }

    QoVec sum = {0.0f, 0.0f, 0.0f};
    // Four corners need not lie in one plane, so the normals of four overlapping triangles are
    // summed. The corner order matters: with the front z above the back z, flat ground gives a sum
    // that points up. The & 3 wraps the index, so corner 3 pairs with corners 0 and 1.
    for (int32_t i = 0; i < 4; ++i) {
        QoVec toNext, toOpposite, n;
        QoVecSub(&toNext, &corners[(i + 1) & 3], &corners[i]);
        QoVecSub(&toOpposite, &corners[(i + 2) & 3], &corners[i]);
        QoVecCross(&n, &toNext, &toOpposite);
        QoVecAdd(&sum, &sum, &n);
    }
    QoVecScale(&sum, &sum, 0.25f);
    // A sum that does not point up, such as the zero vector of a footprint without area, is
    // dropped and the earlier average stays. This also keeps a zero length out of the
    // normalisation.
    if (sum.y > 0.0f)
        QoVecNorm(&c->groundNormalAvg, &sum);
}

// The signed angle a scaled toward 0 by factor.
uint16_t SafeGroundScaleAngle(uint16_t a, float factor) {
    // The angle has to be signed before it is scaled. 0xF000 is a small negative tilt of -0x1000,
    // and half of it is 0xF800; halving the raw value would give 0x7800, nearly upside down.
    const int signedAngle = AngleDiff16(0, a);
    return static_cast<uint16_t>(QoFtoI(static_cast<float>(signedAngle) * factor));
}

// Counts only in stage 0 of the three contexts; in later stages the body follows the ground rules
// again.
bool SafeGroundInGrapple(const GameObject* c) {
    return (Char_InContext(c->ctx.contextId, CharContextId_Grapple) ||
            Char_InContext(c->ctx.contextId, CharContextId_GrappleBoomerang) ||
            Char_InContext(c->ctx.contextId, CharContextId_GrappleCatch)) &&
           c->ctx.ctxStage == 0;
}

// What the tilt step decided for this frame.
struct SafeGroundTiltChoice {
    int32_t mode;         // 0 upright, 1 only on slopes under 45 degrees, 2 always
    uint16_t tilt[2];     // the ground tilt wanted
    bool useVehicleTilt;  // a swimmer on a hover layer without a player
    bool swimmer;         // swimmer type with a float level above 0
    // Points into the GameObject itself (groundNormal or groundNormalAvg), so a choice must not be
    // kept beyond the update that made it.
    const QoVec* normal;  // the normal the target came from
};

// The body tilt the choice asks for.
void SafeGroundBodyTilt(GameObject* c, const SafeGroundTiltChoice& t, bool smoothing,
                        uint16_t out[2]) {
    // The tests run in order of priority and the first match decides. Both angles start at 0, so a
    // plain return means an upright body.
    out[0] = out[1] = 0;
    if (t.mode == 0)
        return;
    // On a grapple the body leans along the line from its centre to the first context point,
    // whatever the ground looks like.
    if (SafeGroundInGrapple(c)) {
        QoVec dir;
        QoVecSub(&dir, &c->ctx.ctxPoints[0], &c->centre);
        DirToAnglesXZ(&dir, &out[0], &out[1]);
        return;
    }
    // Applies only to the eased update: a swimmer of this kind more than 0.5 below the layer's
    // surface levels out.
    if (smoothing && t.swimmer && (SafeGroundAbilities(c) & kCharAbilityDiveFlat) &&
        c->pos.y < c->layerHeight - kSafeGroundDiveFlatDepth)
        return;
    if (t.useVehicleTilt) {
        out[0] = c->vehicleTilt[0];
        out[1] = c->vehicleTilt[1];
        return;
    }
    // 0x6000 is 135 degrees in 16-bit angles, and its sine equals that of 45 degrees, about 0.707.
    // A normal with y 0.8 (a slope of about 37 degrees) tilts the body, while y 0.6 (about 53
    // degrees) leaves it upright.
    if (t.mode == 1 && !(t.normal->y > QoSinAng(kSafeGroundSteepestTilt)))
        return;
    out[0] = t.tilt[0];
    out[1] = t.tilt[1];
}

}  // namespace

// ---- Near ground -----------------------------------------------------------------

int32_t Char_IsNearGround(const GameObject* c, float height, float* outGap,
                          const float* groundOverride) {
    // The gap is written on this path too, so a caller may read outGap whatever the answer is.
    if (!c) {
        if (outGap)
            *outGap = kGameObjectNoGround;
        return 0;
    }
    // A height of 3 gives a gap of 0.075; a negative height counts as 0.
    const float gap = std::max(height, 0.0f) * kSafeGroundGapScale;
    const float ground = groundOverride ? *groundOverride : c->groundY;
    const float top = c->pos.y + c->scale * c->topOffset;
    // Ground above the character's top is treated as no ground, for instance a ledge overhead.
    if (ground != kGameObjectNoGround && c->groundY <= top) {
        // The allowance grows with the radius. At radius 0.225 it equals the gap, at 0.45 it is
        // twice as large; the larger of the two is used below, so a small character still gets the
        // full gap.
        float allowance = c->radius / kSafeGroundNearRadius * gap;
        if (c->controlFlags & kCharControlPhysicsDriven)
            allowance += c->pos.y - c->bottomPoint.y;
        // Negative when the bottom point is under the ground, which counts as near.
        const float d = c->bottomPoint.y - ground;
        if (outGap)
            *outGap = d;
        return d < std::max(gap, allowance) ? 1 : 0;
    }
    if (outGap)
        *outGap = kGameObjectNoGround;
    return 0;
}

float Char_FloatLevel(GameObject* c) {
    // Type 0 counts as no type here, as it does in Char_UpdateTilt.
    if (!c || !c->type)
        return 0.0f;
    // Vehicle types get their level from the hook alone; hoverHeight of the type data is used for
    // the other types.
    if (CharType_KindFlags(c->type) & kCharTypeKindVehicle)
        return CharHook_SwimLevel ? CharHook_SwimLevel(c) : 0.0f;
    const CharTypeData* data = CharType_Data(c->type);
    return data ? data->hoverHeight : 0.0f;
}

// ---- Tilt ------------------------------------------------------------------------

void Char_UpdateTilt(GameObject* c, int32_t mode) {
    // Mode 1 sets the tilt at once and mode 2 eases it in. Any other mode only refreshes the feet
    // and the target and leaves groundTilt and tilt alone.
    if (!c || !c->type)
        return;
    const uint32_t kinds = CharType_KindFlags(c->type);
    const uint32_t abilities = SafeGroundAbilities(c);
    const bool inFloat = Char_InContext(c->ctx.contextId, CharContextId_Float);
    const bool inSlide = Char_InContext(c->ctx.contextId, CharContextId_Slide);
    const bool fourFoot = SafeGroundFourFoot(c);

    // Runs before the early exits, so the feet go on following the ground in frames that leave the
    // tilt unchanged.
    if (fourFoot)
        SafeGroundSampleFeet(c);

    // Early exits.
    bool surfaceForced = false;
    // In a floating area these types tilt only on a grabber surface or in a slide; elsewhere they
    // keep the tilt they have. Passing this test also lets them tilt later without onGround.
    if (Area_IsFloating && (abilities & kCharAbilityGrabberTilt) && !inFloat) {
        const SurfaceType* row = SafeGroundSurfaceRow(c);
        if (!(row && (row->flags & kSurfaceFlagGrabber)) && !inSlide)
            return;
        surfaceForced = true;
    }
    // Both bits must be set, so a wheelie on a ramp that has not launched yet still tilts.
    if (Area_IsDriving && Char_InContext(c->ctx.contextId, CharContextId_wheelie) &&
        (c->ctx.ctxBits & (kCharWheelieRamp | kCharWheelieLaunched)) ==
            (kCharWheelieRamp | kCharWheelieLaunched))
        return;

    // The target.
    const bool fromFeet = fourFoot && !inFloat;
    const QoVec* normal = fromFeet ? &c->groundNormalAvg : &c->groundNormal;
    // With the ground steps skipped the normal may be out of date, so targetTilt keeps its last
    // value, which is still used below.
    if (!(c->charFlags & kCharFlagSkipGroundSteps)) {
        // Exactly level ground needs no conversion. The averaged normal of the feet takes the
        // general path even when it is level.
        if (!fromFeet && normal->x == 0.0f && normal->y == 1.0f && normal->z == 0.0f) {
            c->targetTilt[0] = c->targetTilt[1] = 0;
        } else {
            DirToAnglesXZ(normal, &c->targetTilt[0], &c->targetTilt[1]);
        }
        Char_TiltTarget[0] = c->targetTilt[0];
        Char_TiltTarget[1] = c->targetTilt[1];
    }

    // The tilt mode.
    SafeGroundTiltChoice t = {};
    // The wanted tilt is filled in before the mode is chosen. With mode 0 groundTilt therefore
    // still follows the ground, and only the body stays upright.
    t.tilt[0] = c->targetTilt[0];
    t.tilt[1] = c->targetTilt[1];
    t.normal = normal;
    const float level = Char_FloatLevel(c);
    t.swimmer = (kinds & kCharTypeKindVehicle) && level > 0.0f;
    // Without tiltMode 2 the choice stays at mode 0.
    if (c->tiltMode == 2) {
        const bool orientate = (kinds & kCharTypeKindOrientate) && !inFloat;
        const bool slideTilt = inSlide && (abilities & kCharAbilitySlideTilt);
        if (orientate || fromFeet || surfaceForced || slideTilt) {
            if (level > 0.0f) {
                t.mode = 2;
                if (c->groundY == kGameObjectNoGround) {
                    // With no ground below, a floating character heads back to level.
                    t.tilt[0] = t.tilt[1] = 0;
                } else {
                    const float h = c->pos.y - c->groundY;
                    float factor = 1.0f;
                    // The tilt is full up to the float level and gone at 2.5 times that level. For
                    // level 2, a height of 3.5 gives 1 - 1.5 / 3 = 0.5, and from a height of 5 the
                    // factor is 0.
                    if (h >= level)
                        factor = std::max(
                            0.0f, 1.0f - (h - level) / ((kSafeGroundFloatFadeEnd - 1.0f) * level));
                    t.tilt[0] = SafeGroundScaleAngle(c->targetTilt[0], factor);
                    t.tilt[1] = SafeGroundScaleAngle(c->targetTilt[1], factor);
                }
            } else {
                // A type that qualifies only through its orientate flag must be on the ground; the
                // other three reasons hold in the air as well.
                if (c->onGround || fromFeet || surfaceForced || slideTilt) {
                    t.mode = 1;
                    // Close to the ground, within 0.075 or more for a larger radius, a four-footed
                    // character follows slopes of 45 degrees and steeper too.
                    if (fromFeet && Char_IsNearGround(c, 3.0f, nullptr, nullptr))
                        t.mode = 2;
                }
                // Lets a type with this ability tilt shortly before it lands: it has no float
                // level, and its position is less than collisionHalfHeight above known ground.
                if (t.mode == 0 && (kinds & kCharTypeKindOrientate) && level == 0.0f &&
                    (abilities & kCharAbilityHoverTilt) && c->groundY != kGameObjectNoGround &&
                    c->pos.y - c->groundY < c->collisionHalfHeight)
                    t.mode = 1;
            }
        }
    }
    // With a player on board the swimmer keeps to the ground tilt, even on a hover layer.
    t.useVehicleTilt = t.swimmer && (c->layerKind == kLayerHover || c->layerKind == kLayerHover2) &&
                       c->playerIndex < 0;

    if (mode == 1) {
        c->groundTilt[0] = t.tilt[0];
        c->groundTilt[1] = t.tilt[1];
        uint16_t body[2];
        // Passing false leaves out the rule that levels a diving swimmer, so a tilt set at once
        // can differ from the one the eased update settles on.
        SafeGroundBodyTilt(c, t, false, body);
        c->tilt[0] = static_cast<int16_t>(body[0]);
        c->tilt[1] = static_cast<int16_t>(body[1]);
    } else if (mode == 2) {
        uint16_t body[2];
        SafeGroundBodyTilt(c, t, true, body);
        // Ground tilt and body tilt are eased separately, because their goals differ when the body
        // stays upright or hangs on a grapple.
        for (int32_t i = 0; i < 2; ++i) {
            c->groundTilt[i] = static_cast<uint16_t>(
                AngleLerp16(c->groundTilt[i], t.tilt[i], kSafeGroundTiltRate));
            c->tilt[i] = static_cast<int16_t>(
                AngleLerp16(static_cast<uint16_t>(c->tilt[i]), body[i], kSafeGroundTiltRate));
        }
    }
}

// ---- Safe ground -----------------------------------------------------------------

namespace {

// A missing surface or layer row does not make the spot unsafe; the swamp layer and the status bit
// are tested in any case.
bool SafeGroundUnsafe(const GameObject* s) {
    if (const SurfaceType* row = SafeGroundSurfaceRow(s);
        row && (row->flags & kSafeGroundUnsafeMask))
        return true;
    if (const SurfaceType* layer = SafeGroundLayerRow(s);
        layer && ((layer->flags & kSurfaceFlagKill) || layer->phobiaKeys != 0))
        return true;
    return s->layerKind == kLayerSwamp || (s->statusWord & kCharStatusUnsafe);
}

bool SafeGroundIdAccepted(int32_t id) {
    return id == -1 || id == Char_SafeSpecialIds[0] || id == Char_SafeSpecialIds[1];
}

// The level's AI counts as idle without an AI system, with the AI off, or
// when the level's AI data gave no graph (no creature can stand on graph
// ground then, e.g. a level without an .ai2 file).
bool SafeGroundAIAllowsSecondary(const GameObject* c, const WorldInfo* world) {
    const bool aiIdle = !world || !world->aiSys || !world->aiSys->graphData || world->aiDisabled;
    // An idle AI lifts only the graph condition. The route still has to be empty.
    return (aiIdle || AICreature_OnGraphGround(&c->ai)) && AICreature_RouteEmpty(&c->ai);
}

void SafeGroundRelease(GameObject* c) {
    if (c->vehicle && !c->keepVehicleOnSafe)
        Vehicle_ReleaseCharacter(c);
}

bool SafeGroundCameraBlendDone() { return GameCam_Main.blendElapsed >= GameCam_Main.blendDuration; }

}  // namespace

void Char_UpdateSafeGround(GameObject* c, WorldInfo* world) {
    if (!c || c->inactive || Char_InContext(c->ctx.contextId, CharContextId_Doomed) ||
        (c->charFlags & kCharFlagSkipGroundSteps))
        return;
    // Cleared on each full pass and set again only when this spot passes, so the flag always
    // describes the latest test.
    c->frameFlags &= ~kCharFrameOnSafeGround;
    c->lastTestedPos = c->pos;

    const int32_t ctx = c->ctx.contextId;
    const bool takenOver = Char_InContext(ctx, CharContextId_BeenTakenOver);
    // While the character is taken over, the hazards are judged by the surface and layer of its
    // rider; position, ground height and ids still come from the character itself.
    const GameObject* tested = takenOver && c->rider ? c->rider : c;
    const uint32_t kinds = CharType_KindFlags(c->type);
    const float level = Char_FloatLevel(c);
    bool unsafe = SafeGroundUnsafe(tested);
    // Floating vehicles in a bonus area ignore the hazard test.
    if (unsafe && Area_IsVehicle && Area_IsBonus && level > 0.0f)
        unsafe = false;

    const bool builderLevel = SafeGroundBuilderLevel(world);
    const void* graph = world && world->aiSys ? world->aiSys->manager : nullptr;
    // The mark is only added here, so one that was set before this call also makes the spot
    // unsafe. It is cleared again at the end.
    if ((graph && c->routeAllowed && !AIGraph_TestPoint(graph, &c->pos)) ||
        ((c->controlFlags & kCharControlPhysicsDriven) && builderLevel))
        c->frameFlags |= kCharFrameBlocked;

    const CharContextDef* row = CharContext_Row(ctx);
    // Contexts that hold or carry the character count as standing, since onGround may be false in
    // them.
    const bool standing = c->onGround || takenOver || Char_InContext(ctx, CharContextId_Eaten) ||
                          Char_InContext(ctx, CharContextId_GetIn) ||
                          Char_InContext(ctx, CharContextId_Float) || Area_IsVehicle ||
                          ((kinds & kCharTypeKindVehicle) && level > 0.0f) ||
                          ((kinds & kCharTypeKindJetpack) && c->hoverState == 1);
    const bool idsAccepted =
        (SafeGroundIdAccepted(c->safeGroundId) && SafeGroundIdAccepted(c->safeGroundId2)) ||
        (CharHook_SafePoint && CharHook_SafePoint(c));
    // All conditions have to hold at once. The slack lets the bottom point sink slightly: with
    // ground at 2.0, a bottom point at 1.95 passes and one at 1.85 does not.
    const bool safe = !(c->frameFlags & kCharFrameBlocked) && !(row->ctxFlags2 & 0x8u) &&
                      !(c->hitRecovery > 0.0f) && standing && c->groundY != kGameObjectNoGround &&
                      (!builderLevel || (c->safeModeByte & kCharSafeOverride)) && idsAccepted &&
                      c->groundY - kSafeGroundSlack < c->bottomPoint.y && !unsafe;

    const bool aiAllows = SafeGroundAIAllowsSecondary(c, world);
    if (safe) {
        c->safeOffTime = 0.0f;
        c->lastSafePos = c->pos;
        c->safeYaw = c->heading;
        c->statusWord |= kCharStatusSafeHeading;
        c->frameFlags |= kCharFrameOnSafeGround;
        // The secondary position moves only while the AI condition holds, so it can lag behind
        // lastSafePos.
        if (aiAllows) {
            SafeGroundRelease(c);
            c->secondarySafePos = c->pos;
            c->charFlags |= kCharFlagSecondarySafe;
        }
        // The player's own position has stricter terms: player 0 or 1, the delay used up, the
        // camera blend finished, and a first surface marker other than 0xFF.
        if ((c->playerIndex == 0 || c->playerIndex == 1) && !(c->playerSafeDelay > 0.0f) &&
            SafeGroundCameraBlendDone() && c->surfaceMarkers[0] != 0xFF) {
            SafeGroundRelease(c);
            c->playerSafePos = c->pos;
        }
    } else {
        const SurfaceType* layer = SafeGroundLayerRow(c);
        if ((c->charFlags & kCharFlagPlayerControlled) && layer &&
            (layer->flags & kSurfaceFlagKill) && !Char_IsInMud(c)) {
            // Tested before the time is added, so the height is taken when the character enters
            // the killing layer and not again as the time grows.
            if (c->safeOffTime == 0.0f)
                c->safeLeaveHeight = c->pos.y;
            c->safeOffTime += GameFrameTime;
        } else {
            // Leaving the layer, or being in mud, starts the count again from zero.
            c->safeOffTime = 0.0f;
        }
        const LevelData* levelRecord = world ? world->level : nullptr;
        if (levelRecord && LevelData_HasFlag(levelRecord, kSafeGroundLevelBitInSpace))
            c->lastSafePos = c->pos;
    }

    // Comes after the branches on purpose: for a character no player controls, it replaces the
    // lastSafePos just stored, so that character returns to the last spot where its AI condition
    // held.
    if (!(c->frameFlags & kCharFrameKeepSafePos) && !(c->charFlags & kCharFlagPlayerControlled) &&
        (c->charFlags & kCharFlagSecondarySafe) &&
        !Char_InContext(c->ctx.contextId, CharContextId_Eaten)) {
        if (aiAllows)
            SafeGroundRelease(c);
        c->lastSafePos = c->secondarySafePos;
    }
    // The mark lasts for one test; left set, it would make the next spot unsafe as well.
    c->frameFlags &= ~kCharFrameBlocked;
}

// ---- Respawn ---------------------------------------------------------------------

void Char_RespawnAtSafePoint(GameObject* c) {
    if (!c)
        return;
    QoVec point = c->lastSafePos;
    uint16_t heading = c->heading;
    // Without a stored heading the character keeps the one it has now.
    const bool savedHeading = (c->statusWord & kCharStatusSafeHeading) != 0;
    const int32_t playMode = Game_PlayMode;
    if (savedHeading)
        heading = c->safeYaw;
    if (playMode == 1) {
        // In this mode the stored point is put on the ground found by a probe that is tied to no
        // character; when none is found, the stored height stays.
        const float ground = ProbeGroundHeight(nullptr, &point, kSafeGroundRespawnRange, -1);
        if (ground != kGameObjectNoGround)
            point.y = ground;
    } else if ((playMode == 2 || playMode == 3) && (c->charFlags & kCharFlagPlayerControlled) &&
               c->playerIndex >= 0 && !savedHeading && GameTime > kSafeGroundBuilderStartDelay) {
        Builder_PlaceAtStartPoint(WorldInfo_Current, c, 0);
    }

    // All three positions get the same point. Otherwise the jump would look like movement, for
    // example to the foot sampling, which adds pos.y - prevPos.y.
    c->pos = point;
    c->moveStartPos = point;
    c->prevPos = point;
    c->heading2 = heading;
    c->heading = heading;
    // A locked heading keeps its target, so the character may turn back to it after the respawn.
    if (!(c->modeFlags & kModeFlagHeadingLocked))
        c->targetHeading = heading;
    if (Vehicle_IsVehicle(c)) {
        QoMtx m;
        // The matrix holds nothing until the rotation fills it, so the translation has to come
        // second.
        QoMtxSetRotY(&m, heading);
        QoMtxAddTrans(&m, &point);
        Vehicle_SetMatrix(c, &m);
    }
}

// Restores the values from program start and drops the hooks, so one test's answers do not reach
// the next.
void CharSafeGroundResetForTests() {
    Char_TiltTarget[0] = Char_TiltTarget[1] = 0;
    Char_SafeSpecialIds[0] = Char_SafeSpecialIds[1] = -1;
    CharHook_SafePoint = nullptr;
    CharHook_SwimLevel = nullptr;
}
