/*
 * Lets a player hold a button to steer a screen cursor over whip targets and use the whip on the
 * shown one by letting go. The start pass enters the target state; the update pass then steers,
 * searches, offers the result as the interaction target and draws the marker, until the release
 * picks a whip mode from the target's kind. The cursor and its velocity live in the first two
 * context points. The last search's aim point sits in one global, used only after its target has
 * been compared.
 */
#include "game/characters/WhipAim.h"

#include "game/characters/AimMarkerSeams.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharCapabilitySeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharKnockOut.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/WhipStrike.h"
#include "game/characters/WhipTether.h"
#include "game/characters/WhipUse.h"
#include "game/characters/gameobject.h"
#include "game/flow/AimRuleSeams.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameCamViews.h"
#include "game/gizmokinds/CourseObstacles.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/WhipUseSeams.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/gizmomanager.h"
#include "game/hud/ControlDir.h"
#include "game/levels/GameConfig.h"
#include "game/levels/LevelPhysics.h"
#include "game/maths/gamemarkers.h"

#include "dovidaz/Framework/WorldQuery.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmworld.h"

#include <cmath>

namespace {

constexpr uint32_t kWhipKindUsable = 0x20;  // row flag: a whip press may use the kind
// Both limits are squared distances: 0.1156 is 0.34 squared.
constexpr float kWhipNearSq = 0.1156f;
constexpr float kWhipMidSq = 1.0f;
constexpr float kWhipGrappleBoost = 0.3f;
constexpr float kWhipGrappleMargin = 0.25f;
constexpr uint32_t kWhipGrappleSwitchBoost = 0x2;
// Type flag word 2 bit 31: "vehicle" or "not_using_item_sys" (the whip skips
// its ability tests).
constexpr uint32_t kWhipTypeFree = 0x80000000u;
constexpr uint32_t kWhipAbilityTakeOver = 0x40;  // "can_take_over"
constexpr uint32_t kWhipTypeUntargeted = 0x40000000u | 0x2000u;
constexpr uint32_t kWhipRowUntargeted = 0x8000;
// statusFlags and touch flags of a target.
constexpr uint32_t kWhipStatusShielded = 0x10000000;
constexpr uint32_t kWhipHitMaskWhip = 0x8000;
// The remembered kind is held in a byte, and this value means that nothing is remembered.
constexpr uint8_t kWhipNoMemory = 0xFF;
// Items.
constexpr uint64_t kWhipItemSkipType = 0x8000000;
constexpr uint64_t kWhipItemSkipTypeHi = uint64_t(0x1001) << 32;  // "cannot_whip_grab" and its twin
constexpr uint16_t kWhipItemPlayerHeld = 0x400;
// Physics: the level's line-of-sight cast takes groups 0 to 4.
constexpr uint16_t kWhipSightGroups = 0x1F;

// The point found by the last search, which the strike faces.
struct WhipAimFound {
    const void* target;
    QoVec point;
};
// One record is shared by all aiming characters, so a reader must match the target before using
// the point.
WhipAimFound WhipAim_found = {};

// The address of x is used as a two-float array, so index 1 relies on y following x directly.
float* WhipAim_cursor(GameObject* ch) { return &ch->ctx.ctxPoints[0].x; }
float* WhipAim_velocity(GameObject* ch) { return &ch->ctx.ctxPoints[1].x; }

bool WhipAim_statesExist() { return CharContextId_Whip_Target != -1 && CharContextId_Whip != -1; }

bool WhipAim_typeFree(const GameObject* ch) { return leap::TypeFlag(ch, 2, kWhipTypeFree); }

bool WhipAim_hasAbility(const GameObject* ch) { return (ch->capabilityMask & kWhipAbility) != 0; }

// Returned by reference so that the start can set the chosen hold time back to zero; the same game
// rule also chooses the button.
float& WhipAim_holdTime(GameObject* ch) {
    return GameRules.whipActionTarget ? ch->whipHoldTimeAlt : ch->whipHoldTime;
}

uint32_t WhipAim_button() {
    return GameRules.whipActionTarget ? kCharActionButton : kCharSpecialButton;
}

void WhipAim_face(GameObject* ch, const QoVec& p) { Char_TurnToFace(ch, &p); }

void WhipAim_blendCamera() { GameCam_BlendFromCurrent(nullptr, kWhipAimCameraBlend, 0.0f, 0); }

void WhipAim_leave(GameObject* ch) {
    leap::Leave(ch);
    WhipAim_blendCamera();
}

// Offers the target; true when it became this frame's offer.
bool WhipAim_offer(GameObject* ch, void* target, int32_t kind) {
    Character_SetInteractTarget(ch, target, kind);
    // The fields are read back because callers write interactBlocked only for an offer that
    // stands; otherwise they would change the word of another target's offer.
    return ch->interactFrameTarget == target && ch->interactFrameKind == kind;
}

bool WhipAim_offerShown(const GameObject* ch) {
    return ch->interactFrameTarget && ch->interactFrameTarget == ch->interaction &&
           ch->interactFrameKind == ch->interactionKind;
}

// Whether a character is never a whip aim target.
bool WhipAim_skipCharacter(const GameObject* ch, const GameObject* c, int32_t which) {
    if (c == ch || Tether_MustEnd(c) || !c->onScreen)
        return true;
    if ((leap::RowFlags(c) & kWhipRowUntargeted) || leap::Kind(c, kWhipTypeUntargeted) ||
        leap::Ability(c, kWhipAbilityTakeOver) || (c->tetherFlags & kTetherFlagTethered))
        return true;
    if (leap::In(c, CharContextId_SpecialMoveVictim) && c->partner)
        return true;
    const bool ridden = c->rider && leap::Kind(c->rider, 0x40000000u);
    const bool shielded = c->protectTime > 0.0f || ((c->statusFlags & kWhipStatusShielded) &&
                                                    !(c->hitMask & kWhipHitMaskWhip));
    // A shielded character is still a target when its touch flags let the whip through and no
    // rider of the tested kind sits on it.
    if (shielded && !((c->touchFlags & kWhipTouchThrough) && !ridden))
        return true;
    const bool ai = c->playerIndex < 0;
    // Each of the two narrow searches drops the other group; the search for everything keeps both.
    if ((which == kWhipAimAI && !ai) || (which == kWhipAimPlayers && ai))
        return true;
    if ((leap::In(c, CharContextId_BeenTakenOver) && !ridden) || leap::In(c, CharContextId_Eaten) ||
        leap::In(c, CharContextId_GetIn) || leap::In(c, CharContextId_Puppet))
        return true;
    // Already held by a whip: lying tied up.
    return leap::In(c, CharContextId_Deactivated) &&
           (c->ctx.ctxKind == kKnockOutTied || c->ctx.ctxKind == kKnockOutTiedHeld);
}

// The screen test: within the window and nearer than the best so far.
bool WhipAim_screenHit(const float* cursor, float x, float y, float* best) {
    const float dx = cursor[0] - x, dy = cursor[1] - y;
    // Written as a negated less-than so that a coordinate that is not a number fails the test too.
    if (!(std::fabs(dx) < kWhipAimWindowX) || !(std::fabs(dy) < kWhipAimWindowY))
        return false;
    const float s = dx * dx + dy * dy;
    // The best score shrinks with each hit, so a later candidate must be strictly nearer the
    // cursor; a tie keeps the earlier one.
    if (!(s < *best))
        return false;
    *best = s;
    return true;
}

// The item's own position and its kind when the whip may grab it.
bool WhipAim_itemTakes(const GameObject* ch, const GizItem* item) {
    if (!(item->flags & kGizmoVisible) || !(item->flags & kGizmoActive) || !item->object ||
        item->IsCarried() || (item->flagsB & kGizItemHeldBack) ||
        !(item->flagsB & kGizItemAvailable))
        return false;
    if (item->TypeFlags() & (kWhipItemSkipType | kWhipItemSkipTypeHi))
        return false;
    const bool playerHeld = item->holder && item->holder->playerIndex >= 0;
    // A flagged item in a player's hands is refused only to another player; a character that is
    // not a player may still take it.
    return !(playerHeld && ch->playerIndex >= 0 && (item->flagsB & kWhipItemPlayerHeld));
}

}  // namespace

// Returns 1 for a clear line and 0 for a blocked one. The outputs may be null and are written only
// when blocked, so callers must give them starting values. Two casts are made: one for moving
// bodies in the physics world, then one against the level.
int32_t Whip_HasLineOfSight(GameObject* ch, const QoVec* target, Entity** hitObject,
                            QoVec* hitPoint) {
    if (!ch || !target)
        return 1;
    QoVec head;
    Char_GetHeadPoint(ch, &head, 0.0f);
    // The ray starts halfway between the body's centre and its head: a centre at height 1.0 and a
    // head at 1.6 give 1.3.
    const QoVec mid = {ch->centre.x, 0.5f * (ch->centre.y + head.y), ch->centre.z};
    const QoVec d = {target->x - mid.x, target->y - mid.y, target->z - mid.z};
    if (PholmWorld* world = WorldInfo_PhysicsWorld(WorldInfo_Current)) {
        PholmRayQuery query;
        query.Init(PholmPoint(mid.x, mid.y, mid.z), PholmVec{d.x, d.y, d.z, 0.0f});
        // Characters are taken out of the cast by their group, and the whipper's own body is
        // skipped as well, so neither can block the line.
        query.groupMask &= ~(1u << kWhipCharacterGroup);
        query.skipBody = ch->body;
        PholmRayHit hit;
        hit.distance = 1.0f;
        hit.body = nullptr;
        hit.shape = nullptr;
        // A moving body of the level blocks.
        if (world->RayCast(query, &hit) && hit.body && hit.body->kind == kPholmEntityRigidBody &&
            (hit.body->GetLayer() & kPholmLayerMotionMask) == kPholmLayerDynamic) {
            if (hitObject)
                *hitObject = hit.body;
            if (hitPoint)
                *hitPoint = {hit.point.x, hit.point.y, hit.point.z};
            return 0;
        }
    }
    // A copy, because the cast changes it to the part travelled: mid plus disp is the hit point,
    // while d keeps the full way to the target.
    QoVec disp = d;
    if (WorldRayCast(&mid, &disp, 0.0f, nullptr, 0, kWhipSightGroups, ch->body) == kWorldRayMiss)
        return 1;
    if (hitObject)
        *hitObject = WorldRayCast_GetHitObject();
    if (hitPoint)
        *hitPoint = {mid.x + disp.x, mid.y + disp.y, mid.z + disp.z};
    return 0;
}

// One best score runs through characters, grapples, obstacles and items, so a later kind wins only
// when it lies nearer the cursor on screen. The result is the target's kind, or -1 when nothing is
// found; in that case no offer is made, but the context's old targets have already been cleared.
int32_t WhipAim_FindTarget(WorldInfo* level, GameObject* ch, int32_t which) {
    if (!ch)
        return -1;
    float best = kWhipAimBestScore;
    int32_t kind = -1;
    void* target = nullptr;
    QoVec aim = {};
    bool needsSight = false;
    bool tooFar = false;
    ch->ctx.ctxTarget = nullptr;
    ch->actionPartner2 = nullptr;
    ch->ctx.ctxTargetWords[0] = ch->ctx.ctxTargetWords[1] = 0;
    const float* cursor = WhipAim_cursor(ch);
    // 1. Characters.
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (WhipAim_skipCharacter(ch, c, which))
            continue;
        QoVec screen = c->screenPos;
        // While the split screen blends, the stored screen position is replaced by a projection
        // into this player's own view, the one the cursor moves in.
        if (GameCam_IsSplitBlendActive())
            ProjectToPlayerView(ch, &c->centre, 0.0f, &screen, nullptr);
        if (!WhipAim_screenHit(cursor, screen.x, screen.y, &best))
            continue;
        target = c;
        aim = c->centre;
        needsSight = !Whip_ReachesThrough(c);
        // World distance sets the kind and the too-far mark but not which character wins. A
        // squared distance of 0.09 is near, 0.5 is mid and exactly 1.0 is already far.
        const float d = QoVecDistSqrOnly(&ch->centre, &c->centre);
        kind = d < kWhipNearSq  ? kGlowWhipCharNear
               : d < kWhipMidSq ? kGlowWhipCharMid
                                : kGlowWhipCharFar;
        tooFar = d >= kWhipAimFarSq;
    }
    // The narrow searches look at characters alone, so without one they end here and leave the
    // other kinds to the full search.
    if (which != kWhipAimAll && kind < 0)
        return -1;
    GizItem* item = nullptr;
    if (which == kWhipAimAll) {
        // 2. Grapple points.
        float score = 0.0f;
        const QoVec screenPoint = {cursor[0], cursor[1], 1.0f};
        GizmoGrappleManager* grapples = GizmoGrapple_GetManager(level);
        GizmoGrapple* grapple =
            grapples ? grapples->FindOnScreen(&screenPoint, ch, &score, 0) : nullptr;
        if (grapple && score < best) {
            const QoVec hook = grapple->hookPoint;
            float reach = grapple->ropeLength;
            if (Grapple_LevelSwitch(level) & kWhipGrappleSwitchBoost)
                reach += kWhipGrappleBoost;
            // A hook too far above or below the character is no candidate at all, while one too
            // far away in total is still offered, marked as too far.
            if (std::fabs(hook.y - ch->centre.y) < reach) {
                best = score;
                kind = kGlowWhipGrapple;
                target = grapple;
                aim = hook;
                needsSight = true;
                const float r = reach + kWhipGrappleMargin;
                // The shorter of the two limits counts. A rope of 3.0 with the 0.3 boost and 0.25
                // margin gives 3.55, or about 12.6 squared, set against the general squared limit.
                tooFar = QoVecDistSqrOnly(&ch->centre, &hook) >= std::fmin(r * r, kWhipAimFarSq);
            }
        }
        // 3. Obstacles.
        QoVec pull = {};
        CourseObstacle* obstacle = Obstacle_FindUnderCursor(level, ch, cursor, &score, &pull);
        if (obstacle && score < best) {
            best = score;
            kind = kGlowWhipObstacle;
            target = obstacle;
            aim = pull;
            needsSight = true;
            tooFar = QoVecDistSqrOnly(&ch->pos, &pull) >= kWhipAimFarSq;
        }
        // 4. Items.
        GizItemManager* manager = GizItems_GetManager(level);
        for (GizmoBase* g = manager ? manager->gizmos.Head() : nullptr; g; g = g->Next()) {
            GizItem* it = static_cast<GizItem*>(g);
            if (!WhipAim_itemTakes(ch, it))
                continue;
            // Only items in front of the camera project.
            QoVec screen = {};
            if (!ProjectToPlayerView(ch, &it->current, 0.0f, &screen, nullptr))
                continue;
            if (!WhipAim_screenHit(cursor, screen.x, screen.y, &best))
                continue;
            kind = (it->TypeFlags() & kGizItemFlagSuperCarry) ? kGlowWhipPickupSuperCarryItem
                                                              : kGlowWhipPickupItem;
            target = it;
            // Items are searched last, so a non-null item means the final target is an item; the
            // hit test further down relies on this order.
            item = it;
            // The aim point is raised by the item's height, while the distance below is taken to
            // the item's own position.
            aim = {it->current.x, it->current.y + it->Height(), it->current.z};
            needsSight = true;
            tooFar = QoVecDistSqrOnly(&ch->pos, &it->current) >= kWhipAimFarSq;
        }
    }
    if (kind < 0)
        return -1;
    uint8_t blocked = tooFar ? kWhipAimTooFar : kWhipAimClear;
    // A target that is too far keeps that mark and needs no ray, so blocked is reported only for
    // targets within range.
    if (needsSight && !tooFar) {
        Entity* hitObject = nullptr;
        QoVec hitPoint = {};
        if (!Whip_HasLineOfSight(ch, &aim, &hitObject, &hitPoint)) {
            // The ray may stop on the target itself. An obstacle or item that owns the hit is not
            // blocked by it; grapples and characters get no such exception.
            bool own = false;
            if (kind == kGlowWhipObstacle)
                own = Obstacle_OwnsHit(target, &ch->centre, &aim, WorldRayCast_GetResult());
            else if (item)
                own = hitObject && hitObject == item->Body();
            if (!own)
                blocked = kWhipAimBlocked;
        }
    }
    if (WhipAim_offer(ch, target, kind))
        ch->interactBlocked = blocked;
    WhipAim_found = {target, aim};
    // The character turns towards the target even when it is blocked, too far away or not accepted
    // as the offer.
    WhipAim_face(ch, aim);
    return kind;
}

int32_t WhipAim_Search(WorldInfo* level, GameObject* ch) {
    // The order is a priority: a computer-run character inside the window beats a player, and
    // either beats a grapple, obstacle or item, even one nearer the cursor.
    for (const int32_t which : {kWhipAimAI, kWhipAimPlayers, kWhipAimAll}) {
        const int32_t kind = WhipAim_FindTarget(level, ch, which);
        if (kind >= 0)
            return kind;
    }
    return -1;
}

namespace {

void WhipAim_start(GameObject* ch) {
    const bool enforced = CharAction_Switches.capability != 0;
    if (!ch->onGround || !Whip_IsReady(ch)) {
        // Off the ground or not ready, the hold starts again from zero, so a character with the
        // ability must hold the button for the full time once it is ready.
        if (WhipAim_hasAbility(ch))
            WhipAim_holdTime(ch) = 0.0f;
        return;
    }
    if (!(WhipAim_typeFree(ch) || !enforced || WhipAim_hasAbility(ch) ||
          (ch->capabilityMask2 & kWhipAbility)))
        return;
    const float hold = WhipAim_holdTime(ch);
    // True only in the frame in which the hold time crosses the limit. With a limit of 0.5 and
    // frames of 0.1, a hold of 0.55 passes because the frame before was at 0.45, and 0.65 no
    // longer does. Holding on therefore does not enter aiming again and again.
    if (!(hold >= kWhipAimHold && hold - leap::FrameTime() < kWhipAimHold))
        return;
    // With abilities enforced, a character without the whip ability must be
    // granted it for the action first.
    if (enforced && !WhipAim_hasAbility(ch) && !Char_CapabilityCheck(ch, kWhipAbility))
        return;
    Char_EnterContext(ch, CharContextId_Whip_Target, WhipAnim(kWhipAnimTarget));
    // The cursor starts at rest on the character's own screen position, and the memory is emptied
    // so that a first miss cannot offer a target from an earlier aim.
    ch->ctx.ctxPoints[0] = {ch->screenPos.x, ch->screenPos.y, 1.0f};
    ch->ctx.ctxPoints[1] = {};
    ch->ctx.rememberedTarget = nullptr;
    ch->ctx.rememberedKind = kWhipNoMemory;
    ControlDir_ClampAxes(WhipAim_cursor(ch));
    WhipAim_blendCamera();
}

// Letting go: the strike at the shown target, or the end of aiming.
void WhipAim_release(GameObject* ch) {
    AimMarker_Hide(ch);
    // The target comes from the shown interaction, not from a new search, so the player gets what
    // the marker was showing.
    void* target = ch->interaction;
    const int32_t kind = ch->interactionKind;
    const InteractTargetKind* row = target ? InteractTargetKind_Row(kind) : nullptr;
    // No target, a kind the whip cannot use, or a blocked or too-far mark ends aiming without a
    // strike.
    if (!row || !(row->flags & kWhipKindUsable) || ch->interactBlocked) {
        leap::Leave(ch);
        return;
    }
    // If the last search belonged to another target, its point is of no use here and the
    // character's own position stands in.
    const QoVec point = WhipAim_found.target == target ? WhipAim_found.point : ch->pos;
    const bool character =
        kind == kGlowWhipCharNear || kind == kGlowWhipCharMid || kind == kGlowWhipCharFar;
    if (kind == kGlowWhipGrapple || kind == kGlowWhipObstacle) {
        Whip_Start(ch, kind == kGlowWhipGrapple ? kWhipModeGrappleSwing : kWhipModeObstaclePull,
                   -1);
        // Object and bits are written after the start, since a start that resets the context would
        // wipe them.
        ch->ctx.ctxObject = target;
        WhipAim_face(ch, point);
        ch->ctx.ctxBits |= kWhipBitDrives;
        if (kind == kGlowWhipObstacle)
            WhipAim_blendCamera();
    } else if (character) {
        GameObject* victim = static_cast<GameObject*>(target);
        Char_EnterContext(ch, CharContextId_Whip, -1);
        // The strike reads its action from whipMode, so the mode must be set before the strike
        // begins.
        ch->whipMode = kWhipModeCharacterCrack;
        ch->ctx.ctxTarget = victim;
        if (kind == kGlowWhipCharNear)
            ch->ctx.ctxBits |= kWhipBitNear;
        Whip_BeginStrike(ch, victim, nullptr);
    } else {
        // Read before the state change, which may reset the context. For an item the partner is
        // then dropped and the item goes into ctxObject.
        GameObject* partner = ch->ctx.ctxTarget;
        Char_EnterContext(ch, CharContextId_Whip, -1);
        if (kind == kGlowWhipPickupItem || kind == kGlowWhipPickupSuperCarryItem) {
            ch->whipMode =
                kind == kGlowWhipPickupSuperCarryItem ? kWhipModeSuperCarryGrab : kWhipModeItemGrab;
            ch->ctx.ctxObject = target;
            partner = nullptr;
        }
        Whip_BeginStrike(ch, partner, nullptr);
        WhipAim_blendCamera();
    }
    ch->ctx.ctxBits2 |= kWhipBit2FromAim;
}

void WhipAim_update(GameObject* ch) {
    if (!leap::IsPlayer(ch) ||
        (CharAction_Switches.capability && !WhipAim_typeFree(ch) && !WhipAim_hasAbility(ch))) {
        WhipAim_leave(ch);
        return;
    }
    const bool held = (leap::Held(ch) & WhipAim_button()) != 0;
    // A short tap keeps aiming until the timer reaches the minimum, so the search gets time to
    // find something; a frozen aim skips that wait and releases at once.
    if (Game_AimFrozen || !(held || ch->ctx.ctxTimer < kWhipAimMinTime)) {
        WhipAim_release(ch);
        return;
    }
    const int32_t anim = WhipAnim(kWhipAnimTarget);
    int32_t found = -1;
    // Until the target anim plays, the cursor and the timer both stand still and the frame counts
    // as a miss; a model without that anim aims straight away.
    if (!leap::Has(ch, anim) || leap::Playing(ch, anim)) {
        ch->ctx.ctxTimer += leap::FrameTime();
        Char_SteerCursor(ch, WhipAim_cursor(ch), WhipAim_velocity(ch));
        found = WhipAim_Search(WorldInfo_Current, ch);
    }
    GameObjectContext& x = ch->ctx;
    if (found < 0) {
        // A lost target is offered a little longer, so a brief miss does not make it flicker. With
        // 0.25 s left and frames of 0.1 s it is offered twice more, at 0.15 and 0.05, and
        // forgotten on the third miss.
        if (x.rememberedTarget && x.rememberedKind != kWhipNoMemory && x.ctxDuration > 0.0f) {
            x.ctxDuration -= leap::FrameTime();
            if (x.ctxDuration > 0.0f) {
                if (WhipAim_offer(ch, x.rememberedTarget, x.rememberedKind))
                    ch->interactBlocked = ch->whipAimMemoryBlocked;
            } else {
                x.rememberedTarget = nullptr;
                x.rememberedKind = kWhipNoMemory;
            }
        }
    } else if (WhipAim_offerShown(ch)) {
        // Only a target that is both offered and shown refills the memory.
        x.rememberedTarget = ch->interaction;
        x.rememberedKind = uint8_t(ch->interactionKind);
        x.ctxDuration = kWhipAimMemory;
        // The blocked mark is remembered with the target, because a frame that offers it from
        // memory makes no sight test of its own.
        ch->whipAimMemoryBlocked = ch->interactBlocked;
    }
    const bool shown = WhipAim_offerShown(ch);
    // With a remembered target the last found point may belong to something else; the marker then
    // gets null instead of a wrong point.
    const QoVec* point =
        shown && WhipAim_found.target == ch->interaction ? &WhipAim_found.point : nullptr;
    ControlDir_ClampAxes(WhipAim_cursor(ch));
    AimMarker_Show(ch, WhipAim_cursor(ch), point, shown ? ch->interactBlocked : 0);
}

}  // namespace

void Whip_Aim(GameObject* ch, int32_t pass) {
    if (!ch || !WhipAim_statesExist() || !leap::TypeFlag(ch, 2, kCharTypeHasWhip))
        return;
    // Read once before both branches, so a call with both pass bits that starts aiming does not
    // also update it; the first update comes with a later call.
    const bool aiming = leap::In(ch, CharContextId_Whip_Target);
    if ((pass & kWhipAimPassStart) && !aiming && leap::IsPlayer(ch))
        WhipAim_start(ch);
    else if ((pass & kWhipAimPassUpdate) && aiming)
        WhipAim_update(ch);
}

void WhipTie_Update(GameObject* ch) {
    if (!ch)
        return;
    Tether_Update(ch);
    // The flags are read after the update, so the release check acts on the tether as the update
    // left it.
    if (ch->tetherFlags & kTetherFlagCharacter)
        Tether_CheckRelease(ch);
}
