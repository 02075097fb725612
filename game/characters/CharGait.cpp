/*
 * Chooses which anim a walking character requests and starts or ends the landing and cower states.
 * Anim_FallOrDefault and Anim_PickGait each overwrite the requested anim, and Anim_HoldGait then
 * compares that request with the anim now playing and may delay the switch, so it has to run after
 * the choice. The holds keep their progress in the character, not in locals, and rely on being
 * called every frame. The landing and cower checks work on the character's context instead.
 * Beams_CopySlots stands apart and only copies type data.
 */
#include "game/characters/CharGait.h"

#include "davade/qomath/qorand.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharBeams.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeap.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/levels/LevelStateFlags.h"
#include "game/levels/ZoneVisibilitySeams.h"

namespace {

// Anim ids the steps name.
enum : int32_t {
    kGaitWalk = 0,
    kGaitIdle = 1,
    kGaitRun = 3,
    kGaitTiptoe = 4,
    kGaitFall = 5,
    kGaitRun2 = 23,
    kGaitWeaponIdle = 25,
    kGaitTiptoe2 = 64,
    kGaitWalk2 = 65,
    kGaitFallLand = 90,
    kGaitCower = 465,
};

constexpr float kGaitHoldSeconds = 0.1f;
constexpr float kFallAnimMinTime = 0.2f;  // a fall this long lands heavily
constexpr float kFallLowDrop = 0.25f;     // a drop below this shows no fall at first
constexpr uint8_t kCowerKind = 10;        // bystanders
constexpr uint32_t kCowerNotTarget = 0x10000;
constexpr uint32_t kCowerFriendly = 0x1;
constexpr uint32_t kCowerNeutral = 0x4;
constexpr uint32_t kCowerRowBlocks = 0x8000;  // first flag word of a state row
constexpr uint32_t kCowerRowBlocks2 = 0x400;  // second flag word

uint32_t Gait_flags(int32_t anim) { return CharAnimTable_RowFlags(anim); }
bool Gait_isGait(int32_t anim) {
    return (Gait_flags(anim) & (kAnimRowTiptoe | kAnimRowWalk | kAnimRowRun)) != 0;
}
bool Gait_isRun(int32_t anim) { return (Gait_flags(anim) & kAnimRowRun) != 0; }
bool Gait_isIdle(int32_t anim) { return anim == kGaitIdle || anim == kGaitWeaponIdle; }

// The hold of a slowing run: a run anim shown over a slower request.
bool Gait_runHoldStarts(int32_t current, int32_t request) {
    if (current == kGaitRun)
        return request == kGaitWalk || request == kGaitIdle || request == kGaitTiptoe;
    if (current == kGaitRun2)
        return request == kGaitWeaponIdle || request == kGaitTiptoe2 || request == kGaitWalk2;
    return false;
}

// The level flag changes who may cower. Mode bit 0x4 qualifies with or without it, bit 0x1 alone
// only with it, and neither bit only without it. Characters in a player slot never qualify.
bool Gait_cowerEligible(GameObject* ch) {
    if (!leap::Has(ch, kGaitCower) || ch->playerIndex >= 0 || (ch->modeFlags & kCowerNotTarget))
        return false;
    const CharTypeData* data = leap::Data(ch);
    if (!data || data->group != kCowerKind)
        return false;
    if (LevelState_Flags & kLevelStateCowerTargets)
        return (ch->modeFlags & (kCowerFriendly | kCowerNeutral)) != 0;
    return !(ch->modeFlags & kCowerFriendly);
}

bool Gait_cowerThreatened(const GameObject* ch) {
    if (!CharSight.mainAlert || !Level_ZoneVisible(ch->zoneIndex))
        return false;
    // Hearing is a circle in the ground plane with a height band relative to the character's
    // centre. The signed dx and dz tests only reject early on the positive side; the squared
    // distance decides the rest.
    const AIBody& senses = ch->ai.bodyRecord;
    const float hear = senses.hearDistance;
    const float dx = CharSight.mainAlertPoint.x - ch->centre.x;
    const float dy = CharSight.mainAlertPoint.y - ch->centre.y;
    const float dz = CharSight.mainAlertPoint.z - ch->centre.z;
    return dx < hear && dz < hear && senses.minViewHeight < dy && dy < senses.maxViewHeight &&
           dx * dx + dz * dz < hear * hear;
}

}  // namespace

void Anim_FallOrDefault(GameObject* ch) {
    if (!ch)
        return;
    // The fall is requested first and replaced by the idle anim only at the end, so each early
    // return below means that the fall stays.
    ch->anim.requestedAnim = kGaitFall;
    if (leap::In(ch, CharContextId_Doomed))
        return;
    const bool hasFall = leap::Has(ch, kGaitFall);
    if (!ch->onGround && ch->spinHoldTime <= 0.0f && hasFall) {
        // Once the grace time is over, the fall is still held back for a descending character less
        // than 0.25 above known ground that has fallen for under 0.2 s, which keeps small steps
        // from flashing the anim.
        const float h = ch->heightAboveGround;
        if (ch->fallTime >= kFallAnimMinTime || h == kGameObjectNoGround || h >= kFallLowDrop ||
            ch->vel.y >= 0.0f)
            return;
    }
    // Types that hover keep the fall anim whenever they are off the ground, even during the grace
    // time.
    if (!ch->onGround && hasFall && leap::D(ch).hoverHeight > 0.0f)
        return;
    ch->anim.requestedAnim = ch->idleAnim;
}

void Anim_PickGait(GameObject* ch, float x, int32_t tiptoeAllowed) {
    if (!ch)
        return;
    // The switch points lie halfway between neighbouring speeds. With tiptoe 1, walk 3 and run 7,
    // x up to 2 tiptoes (if allowed), up to 5 walks and above that runs.
    const CharTypeData& d = leap::D(ch);
    const int16_t tiptoe = ch->moveAnims[kMoveAnimTiptoe];
    const int16_t walk = ch->moveAnims[kMoveAnimWalk];
    const int16_t run = ch->moveAnims[kMoveAnimRun];
    int32_t anim = run;
    if (tiptoeAllowed && x <= (d.walkSpeed + d.tiptoeSpeed) * 0.5f)
        anim = tiptoe;
    else if (x <= (d.runSpeed + d.walkSpeed) * 0.5f)
        anim = walk;
    // Walk and run fall back to each other, so the limit of three steps is what ends the loop when
    // the model has neither.
    for (int32_t i = 0; i < 3 && !leap::Has(ch, anim); ++i) {
        if (anim == tiptoe)
            anim = walk;
        else if (anim == walk)
            anim = run;
        else if (anim == run)
            anim = walk;
    }
    if (anim != -1 && !leap::Has(ch, anim))
        anim = ch->idleAnim;
    ch->anim.requestedAnim = int16_t(anim);
}

// Runs two holds in turn, one for a slowing run and one for leaving idle. They exclude each other:
// a held idle anim blocks the run hold, and a held run anim blocks the idle hold.
void Anim_HoldGait(GameObject* ch) {
    if (!ch)
        return;
    const float dt = leap::FrameTime();
    int32_t r = ch->anim.requestedAnim;
    const int32_t c = ch->anim.currentAnim;
    // Asking for a run again, or for anything that is neither gait nor idle, drops the run hold at
    // once, so speeding up and actions are not delayed.
    const bool noRunHold = ch->heldIdleAnim != -1 || r == c ||
                           (!Gait_isGait(r) && !Gait_isIdle(r)) || !Gait_isGait(c) || Gait_isRun(r);
    if (noRunHold) {
        ch->gaitHoldTime = kGaitHoldSeconds;
        ch->heldGaitAnim = -1;
    } else if (ch->heldGaitAnim == -1) {
        // Going from run 3 to idle 1, the first call keeps 3 and loads 0.1 s. Later calls count
        // down and keep 3, and the call that reaches zero lets 1 through.
        ch->gaitHoldTime = kGaitHoldSeconds;
        if (!ch->noGaitHold && Gait_runHoldStarts(c, r)) {
            r = c;
            ch->heldGaitAnim = int16_t(c);
        }
    } else {
        ch->gaitHoldTime -= dt;
        if (ch->gaitHoldTime <= 0.0f)
            ch->heldGaitAnim = -1;
        else
            r = ch->heldGaitAnim;
    }
    if (ch->heldGaitAnim == -1 && r != c && Gait_isGait(r) && !Gait_isRun(r) && Gait_isIdle(c)) {
        if (ch->heldIdleAnim == -1) {
            ch->gaitHoldTime = kGaitHoldSeconds;
            if (!ch->noGaitHold && (Gait_flags(r) & (kAnimRowTiptoe | kAnimRowWalk))) {
                r = c;
                ch->heldIdleAnim = int16_t(c);
            }
        } else {
            // On expiry heldIdleAnim stays set, so the hold cannot begin again while the idle anim
            // is still current. The outer else clears it once the anims match or the request
            // changes kind.
            ch->idleHoldTime -= dt;
            if (ch->idleHoldTime <= 0.0f)
                ch->idleHoldTime = -1.0f;
            else
                r = ch->heldIdleAnim;
        }
    } else {
        ch->heldIdleAnim = -1;
        ch->idleHoldTime = kGaitHoldSeconds;
    }
    ch->anim.requestedAnim = int16_t(r);
}

// A pending heavy-landing bit survives while the character is in the air, in a state or in a hover
// phase, since the early return comes before the line that clears it.
void Char_CheckFallLanding(GameObject* ch) {
    if (!ch || ch->ctx.contextId != kCharContextNone || ch->hoverPhase != 0 || !ch->onGround)
        return;
    const bool heavy = (ch->areaFlags & kCharAreaLandHeavily) != 0;
    if (!ch->prevOnGround && ch->slowTime <= 0.0f && (ch->fallTime >= kFallAnimMinTime || heavy)) {
        const bool aiLands = !leap::IsPlayer(ch) && leap::Has(ch, kGaitFallLand);
        // A player who pushes the stick runs on out of a plain fall without the landing. The heavy
        // bit overrides that, and so does a computer-controlled character that has the landing
        // anim.
        if (heavy || !leap::StickPushed(ch) || aiLands)
            Char_StartFallLand(ch, -1);
    }
    ch->areaFlags &= ~kCharAreaLandHeavily;
}

void Char_CheckCower(GameObject* ch) {
    if (!ch)
        return;
    const bool eligible = Gait_cowerEligible(ch);
    const bool threatened = eligible && Gait_cowerThreatened(ch);
    if (leap::In(ch, CharContextId_Cower)) {
        if (!eligible) {
            leap::Leave(ch);
        } else if (threatened) {
            // Each threatened frame refills the timer, so the countdown really starts when the
            // alert ends or moves out of range.
            ch->ctx.ctxTimer = ch->ctx.ctxDuration;
        } else {
            ch->ctx.ctxTimer -= leap::FrameTime();
            if (ch->ctx.ctxTimer < 0.0f)
                leap::Leave(ch);
        }
        return;
    }
    if (!threatened || !Char_InHoldingState(ch))
        return;
    const CharContextDef* row = CharContext_Row(ch->ctx.contextId);
    if ((row->ctxFlags & kCowerRowBlocks) || (row->ctxFlags2 & kCowerRowBlocks2))
        return;
    leap::Enter(ch, CharContextId_Cower);
    ch->ctx.ctxAnim = kGaitCower;
    // The random part stretches 4 s by up to half: a draw of 0.5 gives 5 s. The length is kept in
    // ctxDuration so that refills use the same value.
    ch->ctx.ctxDuration = ch->ctx.ctxTimer = (QoRandFloat() * 0.5f + 1.0f) * 4.0f;
}

int32_t CharAnim_Cannon(GameObject* ch) {
    if (!ch)
        return 0;
    if (leap::RowFlags(ch) & kCtxFlagPlaysActionAnim) {
        ch->anim.requestedAnim = ch->ctx.ctxAnim;
        return ch->ctx.ctxAnim;
    }
    ch->anim.requestedAnim = ch->idleAnim;
    return 0;
}

// Drops the returned anim id; the request has already been written to the character.
void CharAnim_CannonHook(GameObject* ch) { CharAnim_Cannon(ch); }

int32_t Beams_CopySlots(CharBeamSlot* dst, const CharTypeData* type, int32_t includeEmpty) {
    if (!dst || !type)
        return 0;
    static constexpr CharBeamSlot kDefault = {
        nullptr, {2.0f, 2.0f, 1.0f}, 0.82f, 0.0f, 0.0f, {1.0f, 1.0f, 2.0f}, 0, 0.0f, 0, -1,
        nullptr};
    int32_t written = 0;
    for (const CharBeamSlot& def : type->beamSlots) {
        if (def.locator == -1 && !includeEmpty)
            continue;
        // Entries are packed, so a position in dst need not match the type's slot number. If two
        // of five definitions are empty, three are written and the rest of dst is left as it was.
        CharBeamSlot& out = dst[written++];
        out = def.locator == -1 ? kDefault : def;
        // These fields belong to the single copy, so they are reset even when the definition
        // carries values.
        out.effect = nullptr;
        out.spinAngle = 0;
        out.aimPoint = nullptr;
    }
    return written;
}
