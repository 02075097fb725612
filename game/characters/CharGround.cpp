#include "game/characters/CharGround.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/builder/BuilderTerrainSeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GroundHooks.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelList.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"

#include <algorithm>

namespace {

constexpr float kNone = kGameObjectNoGround;
constexpr uint8_t kByteNone = 0xFF;
constexpr QoVec kUp = {0.0f, 1.0f, 0.0f};
// A probe's layer byte loses these bits besides the game's collision masks.
constexpr uint8_t kLayerMaskAlways = 0x40;
// Characters are put this far above the ground, and above deadly water by
// kKillWaterLift.
constexpr float kSnapLift = 0.1f;
constexpr float kKillWaterLift = 1.1f;
// The slide's target: the feet raised by this share of the body's height.
constexpr float kSlideTargetShare = 0.333f;
// The slide's direction needs a horizontal part above this to be turned into
// a horizontal unit vector; a ground normal with a y at or above kFlatGround
// is flat ground, where the slide keeps its stored velocity.
constexpr float kSlideHorizontalMin = 0.001f;
constexpr float kFlatGround = 0.99f;
// The defaults of the level's slide speeds when no level is loaded.
constexpr float kSlideSpeedDefault = 1.2f;
constexpr float kLateralSlideSpeedDefault = 1.0f;
// The rate at which Char_TurnToward's heading follows the yaw.
constexpr float kTurnTowardRate = 10.0f;
// moveFlags5 bit: the drawn heading is left alone by Char_TurnToward.
constexpr uint32_t kCharMoveKeepDrawnHeading = 0x40000;
// stateFlags1 bit: the character is frozen.
constexpr uint32_t kStateFlag1Frozen = 0x1;
// onGround bit: the character's body touches the ground.
constexpr uint8_t kOnGroundContact = 0x2;

uint32_t TypeFlagWord(const GameObject* c, int32_t word) {
    const CharTypeData* data = CharType_Data(c->type);
    return data ? data->flagWords[word - 1] : 0;
}

const LevelData* CurrentLevel() { return WorldInfo_Current ? WorldInfo_Current->level : nullptr; }

// The feet's height above the position (the type's bottom offset, scaled).
float FootOffset(const GameObject* c) { return c->scale * c->bottomOffset; }

bool LayerIsWater(const GameObject* c) {
    const int32_t layer = c->layerKind;
    if (layer == kLayerSwamp)
        return true;
    return layer < kLayerTypeCount && (LayerTypeTable[layer].flags & kSurfaceFlagWater) != 0;
}

bool HasWater(const GameObject* c) { return c->waterHeight != kNone && LayerIsWater(c); }

void SetWaterSlope(GameObject* c, uint16_t x, uint16_t z) {
    c->waterSlope[0] = c->prevWaterSlope[0] = x;
    c->waterSlope[1] = c->prevWaterSlope[1] = z;
}

// No water below: no layer, straight up, no slope.
void ClearWater(GameObject* c) {
    c->layerKind = kByteNone;
    c->waterHeight = kNone;
    c->waterNormal = kUp;
    SetWaterSlope(c, 0, 0);
}

// A move that should not count as a fall: the heights the vertical speed is
// measured from follow the new position.
void SetReferenceHeights(GameObject* c) {
    c->prevPos.y = c->pos.y;
    c->moveStartPos.y = c->pos.y;
}

// The normal of the slippy surface the character stands on: its ground
// (when the ground contact is not asked for, or is there) or an object
// whose top lies below `limit` (or over ground far below). False when it
// stands on nothing slippy.
bool FindSlippySurface(const GameObject* c, int32_t checkGround, float limit, QoVec* normal) {
    if ((!checkGround || (c->onGround & kOnGroundContact)) &&
        Surfaces_IsSlippyFor(c->surfaceType, c)) {
        *normal = c->groundNormal;
        return true;
    }
    CharStandObject object = {};
    if (!CharGround_StandObjectHook || !CharGround_StandObjectHook(c, &object))
        return false;
    if (object.kind == kStandObjectNoSlideKind || !Surfaces_IsSlippyFor(object.surface, c))
        return false;
    // Ground more than a body's height below the feet (or none) is far below.
    const float feet = c->pos.y + FootOffset(c);
    const bool groundFarBelow = c->groundY == kNone || c->groundY < feet - c->height;
    if (!(object.height < limit || groundFarBelow))
        return false;
    *normal = object.normal;
    return true;
}

void EndSlide(GameObject* c) {
    c->slideTimer = 0.0f;
    Char_EnterContext(c, kCharContextNone, -1);
}

}  // namespace

bool (*CharGround_StandObjectHook)(const GameObject*, CharStandObject*) = nullptr;

// ---- The probe -----------------------------------------------------------------

void Char_TakeGroundProbe(GameObject* c, int32_t found, float height) {
    if (!c)
        return;
    // The results are the world query layer's shared record of the last
    // probe: only the main thread probes, and the caller takes them right
    // after the probe that made them.
    const int32_t probeSurface = GroundProbe_GetFloorSurface();
    uint8_t surface = 0;
    if (height == kNone) {
        c->reflectHeight = kNone;
        c->groundKind = kGroundKindNone;
        c->terrainObject = -1;
        c->surfaceType = 0;
    } else {
        surface = probeSurface >= 0 && probeSurface < kSurfaceTypeCount
                      ? static_cast<uint8_t>(probeSurface)
                      : 0;
        c->groundKind = kGroundKindGround;
        const bool reflects = !(CharType_KindFlags(c->type) & kCharTypeKindJetpack) &&
                              (SurfaceTypeTable[surface].flags & kSurfaceFlagReflect);
        c->reflectHeight = reflects ? height : kNone;
        c->terrainObject = GroundProbe_GetFloorObject();
    }
    if (found) {
        // -1 (the probe found no floor) is kept as 0, like no ground.
        c->rawSurface = probeSurface < 0 ? 0 : static_cast<uint8_t>(probeSurface);
        c->surfaceType = surface;
        c->groundNormal = height != kNone ? GroundProbe_GetSlotNormal(kGroundProbeFloor) : kUp;
    }

    const float water = GroundProbe_GetSlotHeight(kGroundProbeMaskedFloor);
    if (water == kNone) {
        ClearWater(c);
    } else {
        c->prevLayerKind = c->layerKind;
        int32_t layer = GroundProbe_GetFloorFlags();
        if (Area_IsVehicle && Game_HoverSwitch && (layer == kLayerHover || layer == kLayerHover2)) {
            ClearWater(c);
        } else {
            if (layer < 0 || layer >= kLayerTypeCount)
                layer = 0;
            uint8_t masks[2] = {};
            WorldQuery_GetStatusBytes(masks);
            layer &= ~(masks[0] | masks[1] | kLayerMaskAlways);
            c->layerKind = static_cast<uint8_t>(layer);
            c->waterHeight = water;
            c->waterNormal = GroundProbe_GetSlotNormal(kGroundProbeMaskedFloor);
            uint16_t x = 0, z = 0;
            DirToAnglesXZ(&c->waterNormal, &x, &z);
            SetWaterSlope(c, x, z);
        }
    }
    // layerHeight is the placement code's name for the same height.
    c->layerHeight = c->waterHeight;

    c->volumeHeight2 = GroundProbe_GetSlotHeight(kGroundProbeMaskedCeiling);
    c->ceilingHeight = GroundProbe_GetSlotHeight(kGroundProbeCeiling);
    const int32_t ceilingSurface = GroundProbe_GetCeilingSurface();
    if (c->ceilingHeight == kNone)
        c->layerKind3 = kByteNone;
    else
        c->layerKind3 = ceilingSurface >= 0 && ceilingSurface < kSurfaceTypeCount
                            ? static_cast<uint8_t>(ceilingSurface)
                            : 0;
    if (ProbeHook)
        ProbeHook(c);
}

int32_t Char_ProbeGround(GameObject* c) {
    if (!c)
        return 0;
    // Only the main thread probes; every take below reads this probe's
    // shared results before anything else probes.
    const float h = ProbeGroundHeight(c, &c->pos, Game_GroundProbeRange, -1);
    c->groundY = h;
    if (h == kNone) {
        Char_TakeGroundProbe(c, 0, h);
        c->surfaceType = 0;
        c->rawSurface = 0;
        c->groundNormal = kUp;
    } else {
        Char_TakeGroundProbe(c, 1, h);
        uint16_t x = 0, z = 0;
        DirToAnglesXZ(&c->groundNormal, &x, &z);
        c->groundSlope[0] = c->prevGroundSlope[0] = x;
        c->groundSlope[1] = c->prevGroundSlope[1] = z;
    }

    if (Char_IsInMud(c))
        c->moveFlags5 |= kCharMoveInMud;
    else
        c->moveFlags5 &= ~kCharMoveInMud;
    c->underWater = static_cast<uint8_t>(Char_IsUnderWater(c));
    c->atWaterSurface = static_cast<uint8_t>(Char_IsWaterAtBody(c));

    // The water is taken afresh from the same results. The fresh take would
    // make the previous layer none every frame; it keeps the one the first
    // take found (the layer of the frame before).
    const uint8_t previousLayer = c->prevLayerKind;
    c->waterHeight = kNone;
    c->volumeHeight2 = kNone;
    c->layerKind = c->prevLayerKind = c->layerKind3 = kByteNone;
    Char_TakeGroundProbe(c, 1, h);
    c->prevLayerKind = previousLayer;

    if (!(CharType_KindFlags(c->type) & kCharTypeKindJetpack) && c->reflectHeight == kNone &&
        c->terrainObject != -1) {
        const float solid = ProbeSolidGroundHeight(&c->pos);
        if (solid != kNone) {
            c->reflectHeight = solid;
            c->groundKind = kGroundKindGround;
        }
    }
    return GroundHook ? GroundHook(c) : 0;
}

// ---- Water and mud -------------------------------------------------------------

int32_t Char_IsUnderWater(const GameObject* c) {
    return c && HasWater(c) && c->waterHeight >= c->centre.y ? 1 : 0;
}

int32_t Char_IsWaterAtBody(const GameObject* c) {
    return c && HasWater(c) && c->waterHeight >= c->bottomPoint.y && c->waterHeight <= c->topPoint.y
               ? 1
               : 0;
}

int32_t Char_IsInMud(const GameObject* c) {
    return c && c->layerKind == kLayerMudKill && c->waterHeight != kNone &&
                   c->waterHeight > c->pos.y
               ? 1
               : 0;
}

void Char_PlayWaterSound(GameObject* c, int32_t kind) {
    if (!c)
        return;
    const float depth = c->waterHeight - c->groundY;
    const bool shallow = depth >= 0.0f && depth < c->height * (2.0f / 3.0f);
    Sfx_Play(kSfxWaterFirst + 2 * (shallow ? 1 : 0) + (kind != 0 ? 1 : 0), &c->centre, 0);
}

// ---- Onto the ground -----------------------------------------------------------

int32_t Char_SnapToGround(GameObject* c, int32_t mode, int32_t snap) {
    if (!c || c->groundY == kNone)
        return 0;
    const LevelData* level = CurrentLevel();
    if (level && (level->flags & kLevelFlagNoSnap))
        return 0;
    const float foot = FootOffset(c);
    if (mode == 2) {
        QoVec lifted = c->pos;
        lifted.y = c->bottomPoint.y - foot + kSnapLift;
        Char_SetPosition(c, &lifted);
        SetReferenceHeights(c);
    }
    if ((mode == 1 || mode == 2) && c->groundY + kSnapLift < foot + c->pos.y) {
        c->standBody = -1;
        return 0;
    }

    QoVec to = c->pos;
    if (snap)
        to.y = c->groundY - foot + kSnapLift;
    if (level && LevelData_HasFlag(level, kLevelBitBuiltByBuilder)) {
        const CharTypeData* data = CharType_Data(c->type);
        if ((TypeFlagWord(c, 1) & kCharTypeLiftHover) && Builder_TerrainMode) {
            // A builder terrain that is not there (2,000,000) does not
            // count: the character stays over the ground.
            const float terrain = Builder_TerrainHeight(&c->pos);
            const float base = terrain != kNone && terrain > c->groundY ? terrain : c->groundY;
            to.y = base - foot + (data ? data->hoverHeight : 0.0f);
        } else if (c->layerKind < kLayerTypeCount && c->waterHeight != kNone &&
                   (LayerTypeTable[c->layerKind].flags & kSurfaceFlagKill)) {
            to.y = c->waterHeight - foot + kKillWaterLift;
        }
    }
    Char_Warp(c, &to);
    SetReferenceHeights(c);
    c->standBody = -1;
    return 1;
}

void Level_ApplyDrift(QoVec* velocity, const QoVec* input) {
    const LevelData* level = CurrentLevel();
    if (!velocity || !level)
        return;
    if (LevelData_HasFlag(level, kLevelBitBuiltByBuilder)) {
        if (Builder_DriveMode == 1 || !input)
            return;
        const float length = QoVecXZMag(input);
        if (length > 0.0f) {
            velocity->x += input->x / length;
            velocity->z += input->z / length;
        }
        return;
    }
    if (WorldInfo_Current->conveyorOn) {
        velocity->x += level->conveyor[0];
        velocity->z += level->conveyor[1];
    }
}

// ---- Sliding -------------------------------------------------------------------

int32_t Char_StartSlide(GameObject* c, int32_t checkGround) {
    if (!c || CharContextId_Slide < 0 || Game_NoSlideMode)
        return 0;
    if (CutsceneHook_ForbidsSlide && CutsceneHook_ForbidsSlide())
        return 0;
    if ((c->stateFlags1 & kStateFlag1Frozen) ||
        (GameState_NoSlide >= 0 && c->ctx.contextId == GameState_NoSlide) ||
        (TypeFlagWord(c, 4) & kCharTypeNoSlide))
        return 0;
    const float target = c->pos.y + FootOffset(c) + kSlideTargetShare * c->height;
    QoVec direction;
    if (!FindSlippySurface(c, checkGround, target, &direction))
        return 0;

    const bool hasSlideAnim = GameAnim_Slide >= 0 && CharModel_HasAnim(c->model, GameAnim_Slide);
    const int32_t anim = hasSlideAnim ? GameAnim_Slide : GameAnim_Fall;
    Char_EnterContext(c, CharContextId_Slide, anim);
    c->anim.requestedAnim = static_cast<int16_t>(anim);
    c->slideDir = direction;
    c->slideVel = {c->vel.x, 0.0f, c->vel.z};
    c->slideTimer = kSlideHoldTime;
    c->slideWord2 = 0;
    return 1;
}

void Char_UpdateSlide(GameObject* c) {
    if (!c)
        return;
    if (CharContextId_Slide < 0 || c->ctx.contextId != CharContextId_Slide) {
        Char_StartSlide(c, 1);
        return;
    }
    QoVec direction;
    if (FindSlippySurface(c, 1, c->pos.y + FootOffset(c), &direction)) {
        c->slideDir = direction;
        c->slideTimer = kSlideHoldTime;
    } else {
        c->slideTimer -= GameFrameTime;
        if (c->slideTimer <= 0.0f) {
            EndSlide(c);
            return;
        }
    }
    if (c->onGround)
        Sfx_Play(kSfxSlide, &c->pos, 0);
}

int32_t Char_SlideControl(GameObject* c, uint16_t, PadInput*, float, float*) {
    if (!c)
        return 0;
    const LevelData* level = CurrentLevel();
    const float speed = level ? level->slideSpeed : kSlideSpeedDefault;
    const float lateral = level ? level->lateralSlideSpeed : kLateralSlideSpeedDefault;

    float dx = c->slideDir.x;
    float dz = c->slideDir.z;
    const float horizontal = QoVecXZMag(&c->slideDir);
    if (horizontal > kSlideHorizontalMin) {
        dx /= horizontal;
        dz /= horizontal;
    }
    if (c->groundNormal.y < kFlatGround) {
        c->wantedVel.x = speed * dx;
        c->wantedVel.z = speed * dz;
        c->slideVel = {c->wantedVel.x, 0.0f, c->wantedVel.z};
    } else {
        c->wantedVel.x = c->slideVel.x;
        c->wantedVel.z = c->slideVel.z;
    }

    const PadInput* input = c->input;
    if (input && input->stickMag > 0.0f) {
        // The stick's direction in the character's frame keeps only its
        // sideways part; turned back into the world it pushes across.
        const int32_t yaw = ControlAngleToWorldYaw(c, input);
        const float sx = QoSinAng(yaw), sz = QoCosAng(yaw);
        const float fx = QoSinAng(c->heading), fz = QoCosAng(c->heading);
        const float along = sx * fx + sz * fz;
        const float push = input->stickMag * lateral;
        c->wantedVel.x += push * (sx - along * fx);
        c->wantedVel.z += push * (sz - along * fz);
    }
    return 0;
}

void Char_TurnToward(GameObject* c, int32_t yaw) {
    if (!c || !c->input || !(c->input->stickMag > 0.0f))
        return;
    c->targetHeading = static_cast<uint16_t>(yaw);
    c->heading = static_cast<uint16_t>(AngleLerp16(c->heading, c->targetHeading, kTurnTowardRate));
    if (!(c->moveFlags5 & kCharMoveKeepDrawnHeading))
        c->heading2 = c->targetHeading;
}

bool Char_NearGround(const GameObject* ch, float distance, float* height) {
    if (!ch || !(ch->groundY < kGameObjectNoGround))
        return false;
    const float above = ch->pos.y - ch->groundY;
    if (height)
        *height = above;
    const float tolerance = std::max(0.025f * distance, 0.25f * ch->radius);
    return above <= tolerance;
}

void CharGroundResetForTests() { CharGround_StandObjectHook = nullptr; }
