#include "game/characters/CharVertical.h"

#include "game/ai/HubCreatures.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharControlShared.h"
#include "game/characters/CharLeap.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMotionSeams.h"
#include "game/characters/CharOnFoot.h"
#include "game/characters/CharRoster.h"
#include "game/characters/FlightManoeuvres.h"
#include "game/characters/WhipStrike.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

constinit CharVerticalLevel CharVertical_Level = {};

namespace {

// Type-data bits read here.
constexpr uint32_t kF1Diver = 1u << 4;          // flag word 1: "diver"
constexpr uint32_t kF4SideView = 1u << 10;      // flag word 4: "side_view"
constexpr uint32_t kF5HoverAlways = 1u << 1;    // flag word 5: "hover_always"
constexpr uint32_t kAbilityTakeOver = 1u << 6;  // "can_take_over"
constexpr uint32_t kF3WaterVehicle = 1u << 13;  // flag word 3: "water_vehicle"
constexpr uint32_t kRosterLowWater = 0x200;     // its water vehicles ride low
constexpr uint8_t kHoverKind = 2;               // the definition kind that hovers

// Level, area, state-row and state bits.
constexpr uint32_t kLevelSwim = 0x80000000u;  // side-view sections are swum through
constexpr uint32_t kLevelNoGravity = 0x40000;
constexpr uint32_t kAreaWheelie = 0x1;
constexpr uint32_t kAreaWater = 0x100000;
constexpr uint32_t kRowNoVertical = 0x400;
constexpr uint32_t kState1NoVertical = 0x4;
constexpr uint32_t kCtxNoGravity = 0x200;       // ctxBits of "DieAir" and "DieTargeted"
constexpr uint32_t kActionWheelieLift = 0x200;  // actionFlags of a lifting wheelie
constexpr uint8_t kTiltModeFixed = 4;

// Surface kinds.
constexpr uint8_t kSurfaceWater = 1;
constexpr uint8_t kSurfaceNoWaterRaise = 5;
constexpr uint8_t kSurfaceFloatA = 7;
constexpr uint8_t kSurfaceFloatB = 16;

constexpr float kNone = kGameObjectNoGround;
constexpr float kFallGravity = -5.0f;  // side-view types and swimmers at the surface
constexpr float kSwimDepth = 0.75f;    // share of the height the water leaves the swimmer at
constexpr float kSlowSwimHold = 0.3f;
constexpr float kSlowFall = -1.0f;
constexpr float kZappedHover = 0.2f;
constexpr float kLowWaterHover = 0.1f;
constexpr float kStateRate = 8.0f;
constexpr float kNoPhase = 1e9f;
constexpr float kFollowGain = 0.333f;
constexpr float kOffScreenFrame = 1.0f / 60.0f;
constexpr float kOffScreenGain = 180.0f;
constexpr float kHighFallHovers = 5.0f;
constexpr float kCeilingSinkAfter = 0.6f;
constexpr float kCeilingSinkRate = 3.0f;
constexpr float kHoverTimeShare = 0.5f;
constexpr uint16_t kLevelGroundAngle = 17294;  // normals steeper than this keep the latch
constexpr float kAngleUnitsPerRadian = 10430.378f;
// The least normal height that counts as level ground (worked out once).
const float kLevelGroundNormalY = std::sin(float(kLevelGroundAngle) / kAngleUnitsPerRadian);
constexpr float kSlamFall = -15.0f;
constexpr float kHoverEndedFall = -1.0f;
constexpr int8_t kHoverPartySlot = 26;
constexpr float kComputerHoverHold = 1.5f;
constexpr float kSneakFall = 3.0f;
constexpr float kDoomedSlowFall = -0.25f;
constexpr float kDoomedFall4 = -2.0f;
constexpr float kDoomedLeast = 0.1f;
constexpr float kWheelieDelay = 2.0f;
constexpr float kWheelieMost = 5.0f;
constexpr float kHeavyFallMost = -5.0f;
constexpr float kAttachSnapSpeed = 100.0f;

// The hover-jump phases of hoverState.
constexpr uint8_t kHoverRising = 1;
constexpr uint8_t kHoverHeld = 2;
constexpr uint8_t kHoverEnded = 3;

using leap::In;

bool JumpHeld(const GameObject* ch) { return (leap::Held(ch) & kCharJumpButton) != 0; }

// A hover override counts while it is a height: a record starts zeroed, and
// an override of 0 would end every hover.
bool OverrideSet(float v) { return v > 0.0f && v < kNoPhase; }

const LevelData* Level() { return Levels_Get(Levels_Current); }

float LevelFloatHeight() {
    const LevelData* level = Level();
    return level ? level->hoverHeight : 0.0f;
}

// Step 1: gravity, and the swim bit of side-view swimming.
float Gravity(GameObject* ch, const CharTypeData& d) {
    float g = d.gravity;
    if (!Char_InSideViewSection(ch)) {
        if ((d.flagWords[3] & kF4SideView) && g >= 0.0f)
            g = kFallGravity;
        ch->tetherFlags &= ~kCharTetherSwim;
        return g;
    }
    const LevelData* level = Level();
    if (level && (level->flags & kLevelSwim)) {
        if (ch->surfaceKind == kSurfaceWater && ch->waterHeight < kNone) {
            const float feet = ch->pos.y;
            const float top = ch->topPoint.y;
            if (ch->waterHeight < feet + kSwimDepth * (top - feet))
                ch->tetherFlags |= kCharTetherSwim;
            else if (ch->waterHeight > top)
                ch->tetherFlags &= ~kCharTetherSwim;
        }
        return (ch->tetherFlags & kCharTetherSwim) ? kFallGravity : 0.0f;
    }
    ch->tetherFlags &= ~kCharTetherSwim;
    if (ch->partner)
        return 0.0f;
    return g >= 0.0f ? kFallGravity : g;
}

// Step 3: characters something else holds in the air or moves.
bool HeldElsewhere(const GameObject* ch, const CharTypeData& d) {
    if (ch->attachedTo || (ch->ridingMode && !(d.flagWords[4] & kF5HoverAlways)) ||
        ch->controlOverride)
        return true;
    if (leap::RowFlags(ch) & kRowNoVertical)
        return true;
    if ((In(ch, CharContextId_DieAir) || In(ch, CharContextId_DieTargeted)) &&
        (ch->ctx.ctxBits & kCtxNoGravity))
        return true;
    QoVec swing;
    return In(ch, CharContextId_Whip) && Whip_GetSwingPoint(ch, &swing);
}

// Step 5: states and switches without vertical motion.
bool GravityOff(const GameObject* ch, bool forced, float g) {
    if ((ch->stateFlags1 & kState1NoVertical) || In(ch, CharContextId_Launch) ||
        (ch->followFlags & kCharFollowPlayer) || ch->tiltMode == kTiltModeFixed)
        return true;
    if (!leap::Kind(ch, leap::kKindVehicle) &&
        (In(ch, CharContextId_DropIn) || In(ch, CharContextId_DropOut)))
        return true;
    const LevelData* level = Level();
    return level && (level->flags & kLevelNoGravity) && !forced && g == 0.0f;
}

void EaseTo(GameObject* ch, float target, float rate) {
    ch->vel.y = LerpFrameScaled(ch->vel.y, target, rate);
}

// Step 9's first case: the acceleration of free flight. Returns false when
// the routine stops (the hover jump holds still).
bool FreeFall(GameObject* ch, float g, float* a, bool* rising) {
    const int8_t kind = ch->ctx.ctxKind;
    if (In(ch, CharContextId_Jump) && kind == kJumpKindSlam) {
        *a = kSlamFall;
        return true;
    }
    if (In(ch, CharContextId_Jump) && kind == kJumpKindHover) {
        *a = g;
        if (ch->partySlot == kHoverPartySlot) {
            ch->hoverState = kHoverEnded;
        } else if (JumpHeld(ch)) {
            if (ch->hoverState == kHoverEnded) {
                *a = kHoverEndedFall;
            } else if (ch->hoverState == kHoverHeld) {
                ch->vel.y = 0.0f;
                return false;
            } else {
                *rising = true;
            }
        } else if (ch->hoverState == kHoverHeld) {
            ch->hoverState = kHoverEnded;
            ch->hoverTime = 0.0f;
        }
        return true;
    }
    *a = g;
    if ((ch->onFootFlags & kOnFootSneak) && ch->contactValid == 1)
        *a = g * kSneakFall;
    if (In(ch, CharContextId_Doomed)) {
        if (kind == 3)
            *a = -g;
        else if (kind == 2)
            *a = kDoomedSlowFall;
        else if (kind == 4)
            *a = kDoomedFall4;
    } else if (In(ch, CharContextId_wheelie) && (Areas_CurrentFlags() & kAreaWheelie) &&
               (ch->actionFlags & kActionWheelieLift) && ch->stateTime > kWheelieDelay) {
        *a = g * std::min(ch->stateTime - 1.0f, kWheelieMost);
    }
    return true;
}

// The point of the last contact, below the middle of the body.
bool ContactBelowMiddle(const GameObject* ch) {
    if (!ch->contactValid)
        return false;
    float y = 0.0f;
    std::memcpy(&y, &ch->lastContact[4], sizeof y);
    return y < ch->centre.y;
}

bool FallsHeavily(const GameObject* ch) {
    if (ch->heavyFallTime > 0.0f)
        return true;
    return ch->contactValid && !ch->onGround && ContactBelowMiddle(ch) &&
           leap::Has(ch, kAnimFall) && leap::Playing(ch, kAnimFall);
}

// Step 11: the acceleration applied, the clamps and the hover-jump hold.
void Integrate(GameObject* ch, const CharTypeData& d, float a, bool rising) {
    if (FallsHeavily(ch))
        a = std::min(a * 2.0f, kHeavyFallMost);
    const float before = ch->vel.y;
    ch->vel.y += leap::FrameTime() * a;
    if (In(ch, CharContextId_Doomed)) {
        if (ch->ctx.ctxKind == 3)
            ch->vel.y = std::max(ch->vel.y, kDoomedLeast);
        else
            ch->vel.y = std::min(ch->vel.y, -kDoomedLeast);
    }
    if (rising && before > 0.0f && ch->vel.y <= 0.0f) {
        if (d.hoverTime <= 0.0f) {
            ch->hoverState = kHoverEnded;
        } else {
            ch->vel.y = 0.0f;
            ch->hoverTime = d.hoverTime * (leap::IsPlayer(ch) ? 1.0f : kComputerHoverHold);
            ch->hoverState = kHoverHeld;
        }
    }
    const SpecialAttach* attach = HubCreatures_AttachOf(ch);
    if (attach && attach->moveSpeed > kAttachSnapSpeed)
        ch->vel.y = 0.0f;
}

// The vertical speed that brings the character to `height`: the same settling
// time on screen and off it, where frames may be long.
float FollowSpeed(const GameObject* ch, float current, float height, float g) {
    const float dt = leap::FrameTime();
    if (ch->onScreen || dt < kOffScreenFrame)
        return (current - height) * g * kFollowGain;
    return (current - height) * g / (dt * kOffScreenGain);
}

// The hover follow: the vertical speed eases toward the one that brings
// the character to its hover height over the water it floats on or the
// ground below. False when there is nothing to follow, or when the
// character is too far above it and falls instead.
bool Follow(GameObject* ch, const CharTypeData& d, float g, float hover, float rate,
            const float* groundOverride, float liftOffset) {
    const float loopLift = Flight_ManoeuvreHeight(ch);
    const bool floatingSurface =
        ch->surfaceKind == kSurfaceFloatA || ch->surfaceKind == kSurfaceFloatB;
    const bool floats = floatingSurface && ch->waterHeight < kNone &&
                        !(!(Areas_CurrentFlags() & kAreaWater) &&
                          leap::Ability(ch, kAbilityTakeOver) && !ch->rider);
    float target = 0.0f;
    float current = ch->pos.y;
    if (floats) {
        hover = Char_GetFloatHeight(ch);
        target = ch->waterHeight + loopLift;
        current = ch->centre.y;
    } else {
        float ground = groundOverride ? *groundOverride : ch->groundY;
        const bool waterRaises = ch->surfaceKind != kSurfaceNoWaterRaise && !floatingSurface;
        if (waterRaises && ch->waterHeight < kNone && (ground >= kNone || ch->waterHeight > ground))
            ground = ch->waterHeight;
        if (ground >= kNone)
            return false;
        target = ground + loopLift + liftOffset;
        hover += loopLift;
        if (!(d.flagWords[0] & kCharTypeLiftHover) && CharVertical_Level.highFall >= 1 &&
            ch->pos.y - target > kHighFallHovers * hover)
            return false;
    }
    ch->hoverLift = hover;
    EaseTo(ch, FollowSpeed(ch, current, target + hover, g), rate);
    return true;
}

}  // namespace

void Char_UpdateVertical(GameObject* ch, const float* forcedIn, float hover, float rate,
                         const float* groundOverride) {
    if (!ch)
        return;
    const CharTypeData& d = leap::D(ch);
    const float dt = leap::FrameTime();
    const float g = Gravity(ch, d);
    // Step 2: the one-shot lift.
    const float liftOffset = CharVertical_Level.liftOffset;
    CharVertical_Level.liftOffset = 0.0f;
    if (ch->partySlot >= 0 && (d.flagWords[2] & kF3WaterVehicle)) {
        const RosterEntry* entry = Roster_ForType(ch->typeIndex);
        if (entry && (entry->flags & kRosterLowWater))
            hover = kLowWaterHover;
    }
    if (HeldElsewhere(ch, d))
        return;
    // Step 4: floating and slowing water.
    float forcedValue = 0.0f;
    bool forced = forcedIn != nullptr;
    if (forced)
        forcedValue = *forcedIn;
    if (In(ch, CharContextId_Float)) {
        if (!Char_CanSwim(ch) || ch->frozenFlag)
            return;
        forced = true;
        forcedValue = kSlowFall;
    } else if (ch->slowTime > 0.0f && Char_CanSwim(ch)) {
        if (ch->slowTime >= kSlowSwimHold && ch->ctx.contextId == kCharContextNone &&
            JumpHeld(ch) && !(d.flagWords[0] & kF1Diver))
            return;
        if (!ch->onGround && ch->vel.y < 0.0f) {
            forced = true;
            forcedValue = kSlowFall;
            ch->vel.y = std::max(ch->vel.y, kSlowFall);
        }
    }
    if (GravityOff(ch, forced, g))
        return;
    // Step 6: states that hold their own height.
    if (In(ch, CharContextId_ForcedBack)) {
        hover = CharVertical_Level.forcedBackLift;
        rate = kStateRate;
    } else if (In(ch, CharContextId_ZappedByFloor)) {
        hover = kZappedHover;
        rate = kStateRate;
    } else if ((In(ch, CharContextId_Security) || In(ch, CharContextId_Ballooning)) &&
               ch->actionPhase != kNoPhase && ch->ctx.ctxKind != 2) {
        // A held balloon lifts its character the same way.
        EaseTo(ch, (ch->pos.y - ch->actionPhase) * g * kFollowGain, kStateRate);
        return;
    }
    if (OverrideSet(ch->hoverOverride))
        hover = ch->hoverOverride;
    // Step 7: the time already hovered.
    float ceiling = kNone;
    if (hover > 0.0f && ch->hoverElapsed > 0.0f) {
        if (leap::IsPlayer(ch) && d.group == kHoverKind && ch->peakHeight != 0.0f &&
            ch->peakHeight < kNone) {
            if (ch->hoverElapsed > kCeilingSinkAfter)
                ch->peakHeight -= kCeilingSinkRate * dt;
            ceiling = ch->peakHeight;
        } else {
            hover = std::max(0.0f, hover - ch->hoverElapsed * kHoverTimeShare);
        }
    }
    // Step 8: a contact latch left on level ground is let go.
    if (!In(ch, CharContextId_Slide) && (ch->onGround & 0x1) && !ch->contactValid &&
        ch->vel.y == 0.0f && ch->groundNormal.y > kLevelGroundNormalY)
        ch->onGround &= uint8_t(~0x1u);
    // Step 9: the acceleration, or the hover follow.
    float a = forcedValue;
    bool rising = false;
    if (!forced) {
        if (hover > 0.0f && !In(ch, CharContextId_Doomed)) {
            if (ceiling < kNone) {
                EaseTo(ch, (ch->pos.y - ceiling) * g * kFollowGain, rate);
                return;
            }
            if (Follow(ch, d, g, hover, rate, groundOverride, liftOffset))
                return;
        }
        if (!FreeFall(ch, g, &a, &rising))
            return;
    }
    // Step 11.
    Integrate(ch, d, a, rising);
}

float Char_GetFloatHeight(const GameObject* ch) {
    if (!ch)
        return 0.0f;
    if (OverrideSet(ch->hoverOverride))
        return ch->hoverOverride;
    const float levelFloat = LevelFloatHeight();
    return levelFloat > 0.0f ? levelFloat : leap::D(ch).hoverHeight;
}

void CharVerticalResetForTests() { CharVertical_Level = CharVerticalLevel{}; }
