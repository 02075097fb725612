/*
 * Carries a whip strike from its wind-up to its end. Whip_Start enters the context with actionKind
 * 0 and the wanted strike in whipMode. Whip_StrikeUpdate lets the start anim run out and calls
 * Whip_BeginStrike, which checks the target, falls back to an air crack if it fails, and copies
 * whipMode into actionKind. The update then fires the impact once, at the anim's key frame or at
 * the latest at its end, and leaves through Whip_End. An obstacle pull may re-enter the context
 * for a finishing anim, and a heavy item is handed on to the carry.
 */
#include "game/characters/WhipStrike.h"

#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharStun.h"
#include "game/characters/GameObjects.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/WhipTether.h"
#include "game/characters/WhipUse.h"
#include "game/creatures/AttackFlags.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameRules.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/CourseObstacles.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/WhipUseSeams.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/gizmomanager.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/GameConfig.h"
#include "game/levels/leveldata.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"
#include "game/progress/WhipUseSeams.h"

#include <cmath>

// The tie time for a victim whose playerIndex is -1; other victims get kStrikePlayerTieTime.
int32_t Whip_LevelTieTime = kWhipTieTimeDefault;
int32_t Whip_EffectType = -1;

namespace {

using leap::Has;
using leap::IsPlayer;
using leap::PlayerPad;

// Indexed by anim slot, so the order must match the kWhipAnim values. Two names occur twice, which
// makes two pairs of slots resolve to the same anim.
constexpr const char* kStrikeWhipAnimNames[kWhipAnimSlotCount] = {
    "whip_start",           "whip_start_left",  "whip_start_right",    "whip_crack",
    "whip_crack_up",        "whip_crack_down",  "whip_crack_left",     "whip_crack_left_up",
    "whip_crack_left_down", "whip_crack_right", "whip_crack_right_up", "whip_crack_right_down",
    "whip_crack_run",       "whip_crack_jump",  "whip_break",          "whip_bash",
    "whip_swing_start",     "whip_swing_swing", "whip_swing_jump",     "whip_target",
    "whip_pull_start",      "whip_pull_pull",   "whip_pull_end",       "whip_hang_start",
    "whip_hang_hang",       "whip_hang_end",    "whip_spin",           "whip_spin_idle",
    "whip_start_boss",      "whip_crack_boss",  "whip_crack",          "whip_swing_start",
};

int16_t g_strikeslots[kWhipAnimSlotCount];
bool g_strikeslotsFound = false;

// The crack chooser's rows by column (straight, left, right); -1: no anim.
enum : int32_t {
    kStrikeRowStart,
    kStrikeRowLevel,
    kStrikeRowUp,
    kStrikeRowDown,
    kStrikeRowBigDown,
    kStrikeRowCount
};
// The column carries the side from the start anim to the crack: a left start is followed by a left
// crack. The last row has just a straight anim, so its other columns fall back to the level row.
constexpr int32_t kStrikeCrackRows[kStrikeRowCount][3] = {
    {kWhipAnimStart, kWhipAnimStartLeft, kWhipAnimStartRight},
    {kWhipAnimCrack, kWhipAnimCrackLeft, kWhipAnimCrackRight},
    {kWhipAnimCrackUp, kWhipAnimCrackLeftUp, kWhipAnimCrackRightUp},
    {kWhipAnimCrackDown, kWhipAnimCrackLeftDown, kWhipAnimCrackRightDown},
    {kWhipAnimCrackBoss, -1, -1},
};

constexpr int32_t kStrikePitchLimit = 4096;         // 22.5 degrees
constexpr float kStrikeBreakOutDot = -0.70710678f;  // the stick more than 135 degrees away
constexpr float kStrikeProtectionLimit = 1.5f;      // a target protected longer is dropped
constexpr float kStrikeEndBlend = 0.75f;            // the camera blend of an ending grab or pull
constexpr int32_t kStrikePlayerTieTime = 30;        // seconds a player's character stays tied
constexpr int32_t kStrikeImpactRumbleTicks = 2;
constexpr int32_t kStrikePullRumbleTicks = 2;

bool StrikeBig(const GameObject* ch) { return (ch->statusFlags & kWhipBigCharacter) != 0; }
bool StrikeInWhip(const GameObject* ch) { return leap::In(ch, CharContextId_Whip); }
float StrikeRand01() { return float(Rand16()) / 65535.0f; }
// The +1 keeps the result below count. For 3 the divisor is 21846, so the highest draw, 65535,
// gives 2; with 21845 it would give 3, one past the end. The count must not be zero.
int32_t StrikeRandPick(int32_t count) { return Rand16() / (0xFFFF / count + 1); }

// Shows the anim and makes it the action's anim.
void StrikePlayAnim(GameObject* ch, int32_t anim, bool restart = false, bool loop = false) {
    // The action's anim is recorded even when it is -1, and the player is then left alone. Without
    // restart, a clip that already shows runs on.
    ch->ctx.ctxAnim = int16_t(anim);
    if (anim >= 0 && (restart || CharAnimPlayer_GetAnim(&ch->anim) != anim))
        CharAnimPlayer_SetAnim(&ch->anim, anim, loop);
}

// The anim shows now, or the model lacks it (its time runs all the same, so
// that a missing anim cannot hold the whip for ever).
bool StrikeAnimRuns(const GameObject* ch, int32_t anim) {
    return !Has(ch, anim) || leap::Playing(ch, anim);
}

void StrikeFace(GameObject* ch, const QoVec& p) { Char_TurnToFace(ch, &p); }

QoVec StrikeMatrixPoint(const QoMtx& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

bool StrikeGizmoShown(const GizmoBase* g) {
    return g && (g->flags & kGizmoActive) && (g->flags & kGizmoVisible);
}

// The picker of the start anim: the plain one, else a side one the model has.
int32_t StrikePickStartAnim(const GameObject* ch) {
    // Tried in the order straight, left, right. If the model has none of them the plain id is
    // returned all the same, and StrikeAnimRuns lets its time pass.
    for (int32_t slot : kStrikeCrackRows[kStrikeRowStart])
        if (Whip_HasAnim(ch, slot))
            return WhipAnim(slot);
    return WhipAnim(kWhipAnimStart);
}

// The step after a hit (1) or a miss (0): the strike keeps its outcome.
void StrikeAfterHit(GameObject* ch, int32_t hit) { ch->ctx.ctxHit = int8_t(hit); }

// Whether the victim is already held by a whip rope.
bool StrikeHeldByWhip(const GameObject* victim) {
    return (victim->tetherFlags & kTetherFlagTethered) != 0;
}

// The strike anim's fallback: "whip_crack", or "whip_crack_boss" for a big
// character.
int32_t StrikeCrackFallback(const GameObject* ch, int32_t plainSlot = kWhipAnimCrack) {
    return WhipAnim(StrikeBig(ch) ? kWhipAnimCrackBoss : plainSlot);
}

// The face of the grabbed heavy item the lift will take, from the yaw of its
// forward axis: the flight to the hands turns the item to that side.
void StrikeChooseCarrySide(GameObject* ch, GizItem* item) {
    // A reference into the carry block, so the choice below is written straight to it. The side
    // stays 0 when side grabs are switched off.
    uint16_t& side = SuperCarry_Block(ch)->carrySide;
    side = 0;
    if (!SuperCarry_Settings.sideGrab)
        return;
    const QoMtx& m = item->matrix;
    const uint16_t yaw = uint16_t(QoATan2Ang(m.m[2][0], m.m[2][2]));
    SuperCarry_ChooseSide(ch, item, yaw, nullptr, nullptr, &side, nullptr);
}

// Starts the strike with the action's anim as set.
void StrikeBeginWith(GameObject* ch, int32_t anim, bool restart = true, bool loop = false) {
    StrikePlayAnim(ch, anim, restart, loop);
    ch->ctx.ctxTimer = 0.0f;
    // This ends the wind-up: with actionKind set, Whip_StrikeUpdate handles the action as a
    // strike. The timer, the duration and the cleared impact bit belong to the same step, since
    // they decide when the impact and the end come.
    ch->actionKind = ch->whipMode;
    ch->ctx.ctxDuration = leap::AnimLength(ch, anim);
    ch->ctx.ctxBits &= ~kWhipBitImpactDone;
}

// The crack chooser toward the point, else the fallback anim.
void StrikeBeginCrack(GameObject* ch, const QoVec* point, int32_t fallback) {
    // The chooser reads the start anim from ctxAnim and puts the crack in its place, so it has to
    // run before StrikeBeginWith overwrites that field. The fallback counts when it returns 0.
    if (!Whip_ChooseCrackAnim(point, ch))
        ch->ctx.ctxAnim = int16_t(fallback);
    StrikeBeginWith(ch, ch->ctx.ctxAnim);
}

bool StrikeDestroyed(const BlowUp* b) { return b->IsBlownUp(); }

// One hit on a destructible: 1 when it broke.
bool StrikeHitDestructible(GameObject* ch, BlowUp* b, bool markWhipped) {
    b->Hit(WorldInfo_Current);
    const bool broke = StrikeDestroyed(b);
    if (broke) {
        // The mark goes on a destructible that this hit broke, and just for callers that ask: the
        // destructible strike does, the running crack does not.
        if (markWhipped)
            b->state |= kBlowUpStatePunched;
        if (PlayerPad(ch) >= 0)
            Rumble_PadWeak(Char_RumblePad(ch), 0.1f);
    }
    if (PlayerPad(ch) >= 0)
        Rumble_Pad(Char_RumblePad(ch), 0.5f);
    return broke;
}

// With no outcome, the impact plays neither the hit nor the miss sound and leaves ctxHit as it
// was.
enum StrikeOutcome { kStrikeOutcomeNone, kStrikeOutcomeHit, kStrikeOutcomeMiss };

void StrikeImpact(GameObject* ch) {
    // Whip_StrikeUpdate tests this bit before calling, which limits a strike to one impact.
    ch->ctx.ctxBits |= kWhipBitImpactDone;
    GameObject* target = ch->ctx.ctxTarget;
    void* object = ch->ctx.ctxObject;
    StrikeOutcome outcome = kStrikeOutcomeNone;
    switch (ch->actionKind) {
        case kWhipModeAirCrack:
            // For other characters an air crack has no effect on anyone; both cases end without an
            // outcome.
            if (StrikeBig(ch))
                Whip_TieNearestInCone(ch);
            break;
        case kWhipModeRunCrack:
            // A character takes precedence over a destructible when both are set.
            if (target) {
                Whip_HitCharacter(ch, target);
                outcome = kStrikeOutcomeHit;
            } else if (object) {
                StrikeHitDestructible(ch, static_cast<BlowUp*>(object), false);
                outcome = kStrikeOutcomeHit;
            }
            break;
        case kWhipModeDestructibleHit:
            if (object) {
                StrikeHitDestructible(ch, static_cast<BlowUp*>(object), true);
                outcome = kStrikeOutcomeHit;
            }
            break;
        case kWhipModeItemGrab:
            if (object && Item_WhipGrab(ch, static_cast<GizItem*>(object))) {
                outcome = kStrikeOutcomeHit;
                WhipGrab_ShowHint(object, 0);
            } else {
                outcome = kStrikeOutcomeMiss;
            }
            break;
        case kWhipModeSuperCarryGrab:
            SuperCarry_Prepare(ch);
            outcome = kStrikeOutcomeHit;
            WhipGrab_ShowHint(object, 0);
            // Keeps the moment within the strike at which the item was taken. Whip_Start sets it
            // to zero, so a positive value means that the grab has happened.
            ch->actionPhase = ch->ctx.ctxTimer;
            if (object)
                StrikeChooseCarrySide(ch, static_cast<GizItem*>(object));
            break;
        case kWhipModeObstaclePull:
            if (auto* o = static_cast<CourseObstacle*>(object)) {
                // The obstacle starts to move here, at the impact. No outcome is set, because
                // Whip_BeginStrike already stored the hit and played its sound.
                CourseObstacle_PlayForward(o);
                o->pullFlags |= kObstacleWhipPulled;
            }
            break;
        case kWhipModeCharacterCrack:
            // The target can be missing by now, since Whip_StrikeUpdate drops one that can no
            // longer be whipped. The crack then counts as a miss.
            if (target) {
                Whip_HitCharacter(ch, target);
                outcome = kStrikeOutcomeHit;
            } else {
                outcome = kStrikeOutcomeMiss;
            }
            break;
        default:
            break;
    }
    // A special move gets no sound and no rumble from here. Below, the rumble comes for the other
    // kinds even without an outcome.
    if (ch->actionKind == kWhipModeSpecialMove)
        return;
    if (outcome == kStrikeOutcomeHit) {
        StrikeAfterHit(ch, 1);
        Sfx_Play(kWhipSfxHit, &ch->centre, Char_PlayerBit(ch));
    } else if (outcome == kStrikeOutcomeMiss) {
        StrikeAfterHit(ch, 0);
        Sfx_Play(kWhipSfxMiss, &ch->centre, Char_PlayerBit(ch));
    }
    if (PlayerPad(ch) >= 0)
        Rumble_PadForTicks(Char_RumblePad(ch), kStrikeImpactRumbleTicks);
}

// A target character that can no longer be whipped: inactive, gone, dead,
// doomed, or a player's character protected for long.
bool StrikeTargetLost(const GameObject* t) {
    return !GameObject_IsActive(t) || !(t->charFlags & kCharFlagActive) || t->deadKind != 0 ||
           leap::In(t, CharContextId_Doomed) ||
           (IsPlayer(t) && t->protectTime > kStrikeProtectionLimit);
}

// Keeps facing the strike's target.
void StrikeFaceTarget(GameObject* ch) {
    GameObject* t = ch->ctx.ctxTarget;
    switch (ch->actionKind) {
        case kWhipModeRunCrack:
            if (t)
                StrikeFace(ch, t->pos);
            break;
        case kWhipModeCharacterCrack:
            if (t)
                StrikeFace(ch, t->centre);
            break;
        case kWhipModeSpecialMove:
            // Position and heading are stored before the turn toward the target, so whipSavedYaw
            // holds the yaw from before this frame's turn.
            ch->ctx.ctxPoints[0] = ch->centre;
            ch->whipSavedYaw = ch->heading;
            if (t)
                StrikeFace(ch, t->centre);
            break;
        default:
            break;
    }
}

// The hit key frame has been reached in the strike anim.
bool StrikeKeyFrameReached(GameObject* ch) {
    const int32_t anim = ch->ctx.ctxAnim;
    const float key = CharAnim_GetKeyFrame(ch->model, anim, 0);
    const float* frame = CharAnimPlayer_GetFramePtr(&ch->anim, anim, 0, 0);
    // A key below 1 counts as no key frame, and Whip_StrikeUpdate then makes the impact at the end
    // of the anim. The comparison is not for equality because a frame step can jump past the key:
    // for key 12, frame 11.6 is too early and 12.3 counts.
    return key >= 1.0f && frame && key <= *frame;
}

}  // namespace

bool Whip_HasAnim(const GameObject* ch, int32_t slot) { return Has(ch, WhipAnim(slot)); }

// One of the marks is enough to refuse, and so is a null character. Whip_HitCharacter then goes on
// to an ordinary hit instead of tying.
bool Whip_RefusesTie(const GameObject* c) {
    constexpr uint32_t kNoTieObjectFlag = 0x8000;
    constexpr uint32_t kNoTieKindFlags = 0x40002000;
    constexpr uint32_t kAbilityCanTakeOver = 1u << 6;  // "can_take_over"
    return !c || (c->objectFlags & kNoTieObjectFlag) || leap::Kind(c, kNoTieKindFlags) ||
           leap::Ability(c, kAbilityCanTakeOver);
}

void WhipAnims_Lookup() {
    for (int32_t i = 0; i < kWhipAnimSlotCount; ++i)
        g_strikeslots[i] = int16_t(CharAnim_FindIdByName(kStrikeWhipAnimNames[i]));
    g_strikeslotsFound = true;
}

int32_t WhipAnim(int32_t slot) {
    if (slot < 0 || slot >= kWhipAnimSlotCount)
        return -1;
    // The table is filled on first use, so no caller has to run the lookup beforehand. An unknown
    // slot gives -1, as does the chooser's empty table entry.
    if (!g_strikeslotsFound)
        WhipAnims_Lookup();
    return g_strikeslots[slot];
}

void Whip_Start(GameObject* ch, int32_t mode, int32_t anim) {
    if (!ch)
        return;
    Char_RaiseAlert(ch, &ch->centre, 1);
    leap::Enter(ch, CharContextId_Whip);
    // Just the plain start anim is swapped for a variant that the model has; another anim is taken
    // as given.
    const int32_t start = anim == WhipAnim(kWhipAnimStart) ? StrikePickStartAnim(ch) : anim;
    ch->ctx.ctxTimer = 0.0f;
    ch->ctx.ctxBits &= ~(kWhipBitStartCleared | kWhipBitFinishing | kWhipBitDrives);
    // Zero marks the wind-up. The wanted strike waits in whipMode until Whip_BeginStrike accepts
    // or replaces it.
    ch->actionKind = 0;
    ch->whipMode = uint8_t(mode);
    ch->ctx.ctxDuration = leap::AnimLength(ch, start);
    ch->actionPhase = 0.0f;  // the start's own step: no grabbed item has flown yet
    // Both targets are cleared here, so a caller has to store its target after this call for the
    // strike to find it.
    ch->ctx.ctxTarget = nullptr;
    ch->ctx.ctxObject = nullptr;
    ch->stateBlock.none = 255;
    StrikePlayAnim(ch, start, true);
}

// Writes the crack anim to ctxAnim and returns 1, or returns 0 with ctxAnim untouched. Without a
// target point the level row is used.
int32_t Whip_ChooseCrackAnim(const QoVec* targetPoint, GameObject* ch) {
    if (!ch)
        return 0;
    int32_t row = kStrikeRowLevel;
    if (targetPoint) {
        // The pitch toward the point in the character's vertical plane.
        const float dy = targetPoint->y - ch->centre.y;
        const float dz = targetPoint->z - ch->centre.z;
        // The factor turns radians into angle units of 65536 to the circle. A height difference of
        // 0.3 over 0.6 gives about 4836, above the limit of 4096 and so steep; 0.2 over 0.6 gives
        // about 3356 and stays level.
        const int32_t pitch = dy == 0.0f && dz == 0.0f
                                  ? 0
                                  : int32_t(std::atan2(std::fabs(dy), std::fabs(dz)) * 10430.378f);
        if (pitch > kStrikePitchLimit)
            row = ch->centre.y < targetPoint->y
                      ? kStrikeRowUp
                      : (StrikeBig(ch) ? kStrikeRowBigDown : kStrikeRowDown);
    }
    const int32_t current = ch->ctx.ctxAnim;
    if (Has(ch, current)) {
        for (int32_t col = 0; col < 3; ++col) {
            if (current != WhipAnim(kStrikeCrackRows[kStrikeRowStart][col]))
                continue;
            // For example, a left start with a steep target above gives "whip_crack_left_up", or
            // "whip_crack_left" when the model lacks that. If it lacks both, the caller's fallback
            // is used.
            const int32_t slot = kStrikeCrackRows[row][col];
            int32_t pick = -1;
            if (slot >= 0 && Whip_HasAnim(ch, slot))
                pick = WhipAnim(slot);
            else if (Whip_HasAnim(ch, kStrikeCrackRows[kStrikeRowLevel][col]))
                pick = WhipAnim(kStrikeCrackRows[kStrikeRowLevel][col]);
            if (pick < 0)
                return 0;
            ch->ctx.ctxAnim = int16_t(pick);
            return 1;
        }
        // The model has the current anim but it is not a start anim, so there is no side to keep.
        return 0;
    }
    // The current anim is missing from the model, so no side can be read from it. One of the level
    // cracks that the model has is picked at random, whatever the pitch.
    int32_t found[3];
    int32_t count = 0;
    for (int32_t slot : kStrikeCrackRows[kStrikeRowLevel])
        if (Whip_HasAnim(ch, slot))
            found[count++] = WhipAnim(slot);
    if (count == 0)
        return 0;
    ch->ctx.ctxAnim = int16_t(found[StrikeRandPick(count)]);
    return 1;
}

void Whip_BeginStrike(GameObject* ch, GameObject* targetChar, void* targetObject) {
    if (!ch)
        return;
    // An object passed in wins over the stored one. The call from Whip_StrikeUpdate passes none,
    // so the one stored during the wind-up is used.
    void* object = targetObject ? targetObject : ch->ctx.ctxObject;
    const bool near = (ch->ctx.ctxBits & kWhipBitNear) != 0;
    // A case that returns has started its strike; one that breaks has rejected its target and goes
    // on to the air crack below.
    switch (ch->whipMode) {
        case kWhipModeRunCrack:
            // This bit lets Whip_Control move the character during the strike; without it that
            // function returns 0.
            ch->ctx.ctxBits |= kWhipBitDrives;
            ch->anim.requestedAnim = -1;
            if (targetChar)
                ch->ctx.ctxTarget = targetChar;
            else if (targetObject)
                ch->ctx.ctxObject = targetObject;
            StrikeBeginWith(ch, WhipAnim(kWhipAnimCrackRun));
            return;
        case kWhipModeDestructibleHit: {
            auto* b = static_cast<BlowUp*>(object);
            if (!b || !b->IsActive() || !b->IsShown())
                break;
            ch->ctx.ctxObject = b;
            if (near && Whip_HasAnim(ch, kWhipAnimBash))
                StrikeBeginWith(ch, WhipAnim(kWhipAnimBash));
            else
                StrikeBeginCrack(ch, nullptr, WhipAnim(kWhipAnimBreak));
            StrikeFace(ch, b->position);
            return;
        }
        case kWhipModeItemGrab:
        case kWhipModeSuperCarryGrab: {
            auto* item = static_cast<GizItem*>(object);
            if (!StrikeGizmoShown(item))
                break;
            ch->ctx.ctxObject = item;
            // The item's preparation for a whip grab: nothing to ready until the
            // impact takes it.
            StrikeBeginCrack(ch, nullptr, WhipAnim(kWhipAnimGrabCrack));
            StrikeFace(ch, item->current);
            return;
        }
        case kWhipModeObstaclePull: {
            auto* o = static_cast<CourseObstacle*>(object);
            // An obstacle that was already pulled is refused, and so is a model without the pull
            // anim.
            if (!o || !o->active || !o->visible || (o->pullFlags & kObstaclePulled) ||
                !Whip_HasAnim(ch, kWhipAnimPullPull))
                break;
            ch->ctx.ctxObject = o;
            // Without a finishing anim the pull keeps looping until the
            // state ends after one clip's length.
            StrikeBeginWith(ch, WhipAnim(kWhipAnimPullPull), true,
                            !Whip_HasAnim(ch, kWhipAnimPullEnd));
            StrikeAfterHit(ch, 1);
            const QoVec point = StrikeMatrixPoint(o->matrix);
            Sfx_Play(kWhipSfxHit, &point, Char_PlayerBit(ch));
            Particles_FireEffect(Whip_EffectType, &point, 1.0f);
            if (PlayerPad(ch) >= 0)
                Rumble_PadForTicks(Char_RumblePad(ch), kStrikePullRumbleTicks);
            return;
        }
        case kWhipModeGrappleSwing: {
            if (!Whip_GrappleUsable(object))
                break;
            // The same resets as in StrikeBeginWith, but no anim or duration is set here. They
            // come before GizmoGrapple_Start, so that call finds the strike already marked as
            // begun.
            ch->ctx.ctxObject = object;
            ch->ctx.ctxTimer = 0.0f;
            ch->actionKind = ch->whipMode;
            ch->ctx.ctxBits &= ~kWhipBitImpactDone;
            GizmoGrapple_Start(ch, GizmoGrapple_From(object));
            if (const QoVec* hook = Whip_GrappleHook(object)) {
                Sfx_Play(kWhipSfxHit, hook, Char_PlayerBit(ch));
                Particles_FireEffect(Whip_EffectType, hook, 1.0f);
            }
            return;
        }
        case kWhipModeCharacterCrack:
            if (!targetChar)
                break;
            ch->ctx.ctxTarget = targetChar;
            // At close range the bash replaces the crack if the model has it. Otherwise the
            // target's centre decides between a level, an upward and a downward crack.
            if (near && Whip_HasAnim(ch, kWhipAnimBash))
                StrikeBeginWith(ch, WhipAnim(kWhipAnimBash));
            else
                StrikeBeginCrack(ch, &targetChar->centre, StrikeCrackFallback(ch));
            StrikeFace(ch, targetChar->centre);
            return;
        case kWhipModeSpecialMove:
            if (targetChar)
                ch->ctx.ctxTarget = targetChar;
            // The special move goes on with the anim already set and does not restart it; just the
            // timer begins again.
            StrikeBeginWith(ch, ch->ctx.ctxAnim, false);
            return;
        default:
            break;
    }
    // An air crack, also for a target that failed its test.
    ch->whipMode = kWhipModeAirCrack;
    if (targetChar)
        ch->ctx.ctxTarget = targetChar;
    StrikeBeginCrack(ch, targetChar ? &targetChar->centre : nullptr, StrikeCrackFallback(ch));
}

void Whip_End(GameObject* ch) {
    if (!ch)
        return;
    // The kind is read before the context is left. Ending during the wind-up finds 0 here and so
    // makes no camera blend.
    switch (ch->actionKind) {
        case kWhipModeItemGrab:
        case kWhipModeSuperCarryGrab:
        case kWhipModeObstaclePull:
        case kWhipModeGrappleSwing:
            GameCam_BlendFromCurrent(nullptr, kStrikeEndBlend, 0.0f, 0);
            break;
        default:
            break;
    }
    leap::Leave(ch);
}

int32_t Whip_CanBreakOut(GameObject* ch, int32_t moving) {
    if (!ch)
        return 0;
    if (!(moving ? GameRules.whipBreakoutMoving : GameRules.whipBreakoutMoves))
        return 0;
    switch (ch->whipMode) {
        case kWhipModeAirCrack:
        case kWhipModeRunCrack:
        case kWhipModeDestructibleHit:
        case kWhipModeCharacterCrack:
            return 1;
        case kWhipModeItemGrab:
        case kWhipModeSuperCarryGrab:
            // A grab can be broken off during the wind-up and in the strike up to its impact. Once
            // the impact is done the item may be on its way, and the answer is 0.
            return ch->actionKind != 0 && (ch->actionKind != ch->whipMode ||
                                           (ch->ctx.ctxBits & kWhipBitImpactDone))
                       ? 0
                       : 1;
        default:
            return 0;
    }
}

void Whip_HitCharacter(GameObject* whipper, GameObject* victim) {
    if (!whipper || !victim)
        return;
    float time = float(victim->playerIndex == -1 ? Whip_LevelTieTime : kStrikePlayerTieTime);
    // A victim with this link bit gets a time of 0 unless it is in the taken-over context.
    if ((victim->linkFlags & 0x1) && !leap::In(victim, CharContextId_BeenTakenOver))
        time = 0.0f;
    const bool lying = leap::In(victim, CharContextId_Deactivated) &&
                       (victim->ctx.ctxStage == 3 || victim->ctx.ctxStage == 4);
    // A lying victim that is already on a rope is left alone: no hit, no effect, no second rope.
    if (lying && StrikeHeldByWhip(victim))
        return;
    const bool fromAim = (whipper->ctx.ctxBits2 & kWhipBit2FromAim) != 0;
    // Char_Deactivate stands last because it acts on the victim and must not run when the strike
    // was not aimed or the victim refuses ties. If it fails, the cases below decide.
    if (fromAim && !Whip_RefusesTie(victim) && Char_Deactivate(victim, time, nullptr)) {
        const bool tied = Char_WhipTie(victim, leap::D(whipper).whipTexture) != 0;
        // A rope only holds a character that the tie took and that no rope
        // holds yet.
        if (!GameRules.whipTetherOnTieUp || !tied || StrikeHeldByWhip(victim))
            Whip_SpawnImpact(&whipper->centre, &victim->centre);
        else if (Tether_Create(whipper, victim))
            Tether_Link(whipper, victim);
        return;
    }
    // An aimed strike by a player at a lying victim that was not deactivated above ropes it if
    // possible. It returns without a hit even when no rope could be made.
    if (IsPlayer(whipper) && fromAim && lying) {
        if (!StrikeHeldByWhip(victim) && Tether_Create(whipper, victim))
            Tether_Link(whipper, victim);
        return;
    }
    Char_TakeHit(whipper, victim, 1.0f, Attack_DefaultHitFlags(whipper) | kHitWhip, 0, 1);
    victim->actionFlags |= kCharActionWhipped;
}

void Whip_SpawnImpact(const QoVec* from, const QoVec* to) {
    if (!to)
        return;
    // Without a starting point the effect sits exactly on the target.
    QoVec point = *to;
    if (from) {
        // The effect lands 70 to 80 percent of the way to the target, with each coordinate of the
        // target shifted by -0.05 to +0.1. From 0 to 1 with both draws at 0.5, that is 1.025 times
        // 0.75, about 0.77.
        const float t = 0.7f + 0.1f * StrikeRand01();
        point.x = from->x + (to->x - 0.05f + 0.15f * StrikeRand01() - from->x) * t;
        point.y = from->y + (to->y - 0.05f + 0.15f * StrikeRand01() - from->y) * t;
        point.z = from->z + (to->z - 0.05f + 0.15f * StrikeRand01() - from->z) * t;
    }
    Particles_FireEffect(Whip_EffectType, &point, 1.0f);
}

void Whip_StrikeUpdate(GameObject* ch) {
    if (!ch || !StrikeInWhip(ch))
        return;
    const float dt = GameFrameTime;
    // Pulling the stick back against the facing breaks the strike off: straight back gives a dot
    // of -1 and ends it, sideways gives 0 and does not.
    if (IsPlayer(ch) && Whip_CanBreakOut(ch, 1) && leap::StickPushed(ch) &&
        YawDot(ControlAngleToWorldYaw(ch, ch->input), ch->heading) < kStrikeBreakOutDot) {
        Whip_End(ch);
        return;
    }
    // Done ahead of the phases below, so that neither the start of a strike nor its impact uses a
    // target that was lost in the meantime.
    if (ch->ctx.ctxTarget && StrikeTargetLost(ch->ctx.ctxTarget))
        ch->ctx.ctxTarget = nullptr;

    // Tested before actionKind, so that the finishing anim of a pull is not taken for a wind-up or
    // a strike. It just runs out and ends the whip.
    if (ch->ctx.ctxBits & kWhipBitFinishing) {
        if (StrikeAnimRuns(ch, ch->ctx.ctxAnim)) {
            ch->ctx.ctxTimer += dt;
            if (ch->ctx.ctxTimer >= ch->ctx.ctxDuration)
                Whip_End(ch);
        }
        return;
    }
    if (ch->actionKind == 0) {
        if (StrikeAnimRuns(ch, ch->ctx.ctxAnim)) {
            ch->ctx.ctxTimer += dt;
            if (ch->ctx.ctxTimer >= ch->ctx.ctxDuration)
                Whip_BeginStrike(ch, ch->ctx.ctxTarget, nullptr);
        }
        return;
    }

    // The strike. What follows its end needs the action as it was.
    const uint8_t kind = ch->actionKind;
    void* object = ch->ctx.ctxObject;
    StrikeFaceTarget(ch);
    if (StrikeAnimRuns(ch, ch->ctx.ctxAnim)) {
        ch->ctx.ctxTimer += dt;
        // The impact comes before the item's flight step, so a heavy item grabbed in this frame
        // gets its first step at once.
        if (!(ch->ctx.ctxBits & kWhipBitImpactDone) && StrikeKeyFrameReached(ch))
            StrikeImpact(ch);
        Whip_FlyGrabbedItem(ch);  // a heavy item grabbed by the impact flies to the hands
        if (ch->ctx.ctxTimer > ch->ctx.ctxDuration) {
            // An anim without a usable key frame, or one cut short of it, still gets its impact
            // before the whip ends.
            if (!(ch->ctx.ctxBits & kWhipBitImpactDone))
                StrikeImpact(ch);
            Whip_End(ch);
        }
    }
    // The follow-ups need the strike to have ended with no other context taking over. While the
    // strike runs, this returns.
    if (ch->ctx.contextId != kCharContextNone)
        return;
    // The pull's finishing step enters the whip context anew, so the object, anim, timer and
    // duration are all set again. The finishing bit sends the next frame to the branch near the
    // top.
    if (kind == kWhipModeObstaclePull && Whip_HasAnim(ch, kWhipAnimPullEnd)) {
        leap::Enter(ch, CharContextId_Whip);
        ch->ctx.ctxObject = object;
        StrikePlayAnim(ch, WhipAnim(kWhipAnimPullEnd), true);
        ch->ctx.ctxTimer = 0.0f;
        ch->ctx.ctxDuration = leap::AnimLength(ch, ch->ctx.ctxAnim);
        ch->ctx.ctxBits = (ch->ctx.ctxBits & ~kWhipBitImpactDone) | kWhipBitFinishing;
        Char_PlayGruntSfx(ch);
    } else if (kind == kWhipModeRunCrack && !leap::StickPushed(ch)) {
        ch->wantedVel.x = ch->wantedVel.z = 0.0f;
        ch->vel.x = ch->vel.z = 0.0f;
    } else if (kind == kWhipModeSuperCarryGrab && object) {
        // The pick-up starts after the whip context has been left, with the object pointer saved
        // before the end.
        SuperCarry_PickUp(ch, static_cast<GizItem*>(object), nullptr, 1);
    }
}

int32_t Whip_GetSwingPoint(const GameObject*, QoVec*) { return 0; }

void WhipStrikeResetForTests() {
    // Clearing the flag is enough to renew the slot table, since the next WhipAnim call looks up
    // every name again.
    g_strikeslotsFound = false;
    Whip_LevelTieTime = kWhipTieTimeDefault;
    Whip_EffectType = -1;
}
