/*
 * Turns a press of the whip button into a strike, grab, pull, swing or spin. Whip_Update gathers
 * the frame's facts into a WhipFrame, and WhipUse_select runs the searches that belong to the
 * pass. Each search may offer a target through the character's interaction fields and, on a press,
 * fills the one WhipChoice that WhipUse_start then carries out. Passes must run in the order 0, 1,
 * 2, because an offer in an earlier pass blocks the searches of the later ones. Between frames the
 * file itself keeps only the hint's grab subject and a search counter.
 */
#include "game/characters/WhipUse.h"

#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharFrameReset.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharStrikeSeams.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypes.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/WhipSpin.h"
#include "game/characters/WhipUseCone.h"
#include "game/characters/WhipUseSeams.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/CourseObstacles.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/WhipUseSeams.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/gizmomanager.h"
#include "game/hud/HintSystem.h"
#include "game/hud/WhipUseSeams.h"
#include "game/levels/GameConfig.h"
#include "game/levels/leveldata.h"
#include "game/progress/WhipUseSeams.h"

#include <cmath>

// Re-tests on a press count as well for characters, items and special moves, so one press can add
// two for the same kind. Whip_TieNearestInCone searches without adding to it.
constinit int32_t WhipUse_Searches = 0;

namespace {

// Character bits the whip reads.
constexpr uint64_t kWhipAbilityItemTap = 0x20;     // abilities: items on the tap pass
constexpr uint32_t kWhipSwitchedOff = 0x4000000;   // moveFlags4: the whip is off
constexpr uint32_t kWhipNoSwing = 0x40000000;      // controlFlags: no grapple or obstacle
constexpr uint32_t kWhipTakenOver = 0x1;           // takeOverFlags: controlled by another
constexpr uint32_t kWhipRowMayAct = 0x1000 | 0x4;  // state row flags: an action may start
constexpr int8_t kWhipGizItemUseStep = 5;          // the "GizItem" step that holds the item
constexpr float kWhipBigTieTime = 10.0f;
constexpr float kWhipCameraBlend = 0.5f;
constexpr uint32_t kGlowRowWhip = 0x20;  // interaction-kind row flag: a whip press may use it

// The searches' reaches.
constexpr float kGrappleReach = 2.56f;
constexpr int32_t kGrappleSearchMode = 2;
constexpr float kObstacleReach = 4.0f;
constexpr float kItemRange = 2.0f, kItemHeight = 1.0f, kItemMargin = 0.24f;
constexpr int32_t kItemSearchKind = 5;
constexpr uint32_t kItemExcludedLo = 0xC000000, kItemExcludedHi = 0x1;
constexpr uint32_t kItemHeavyLo = 0x4000000;
// Angles are 16-bit fractions of a full turn: 60 / 360 x 65536 = 10922.67, cut to 10922. They are
// passed as the half angle of the cone.
constexpr uint16_t kCone60 = 10922, kCone30 = 5461, kCone50 = 9102;
constexpr uint32_t kBlowUpMask1 = 0x1840, kBlowUpMask2 = 0x110100;
constexpr uint32_t kSpecialMoveSearchFlags = 0x200;
constexpr int32_t kSpecialMoveTargetFlags = 25;

// One cone of characters: its box, squared distances and whether it needs
// the running crack.
struct WhipCone {
    int32_t kind;
    float box, maxDist2, minDist2;
    bool running;
};
// The distances are squares, and neighbouring bands overlap: near is 0 to 0.34, mid 0.24 to 1.0,
// far 0.75 to 1.8. A target at 0.3 fits near and mid, and near wins because the rows are tried in
// order. Keep box and maxDist2 in step when changing a reach (1.8 x 1.8 = 3.24).
constexpr WhipCone kWhipCones[] = {
    {kGlowWhipCharNear, 0.34f, 0.1156f, 0.0f, false},
    {kGlowWhipCharMid, 1.0f, 1.0f, 0.0576f, false},
    {kGlowWhipCharFar, 1.8f, 3.24f, 0.5625f, true},
};
// One destructible search: its reach, and the reach the press re-tests with.
struct WhipBlowUpReach {
    int32_t kind;
    float height, margin, pressHeight, pressMargin;
    bool running;
};
constexpr WhipBlowUpReach kWhipBlowUps[] = {
    {kGlowWhipBlowUpNear, 0.34f, 0.0f, 0.34f, 0.0f, false},
    {kGlowWhipBlowUpMid, 1.0f, 0.24f, 1.0f, 0.24f, false},
    {kGlowWhipBlowUpFar, 1.0f, 0.24f, 1.8f, 0.75f, true},
};
constexpr float kBlowUpRange = 2.0f;

// The subject of the whip-grab hint.
struct WhipGrabSubject {
    void* subject;
    int32_t word;
};
// Written only when an item's offer becomes the frame's target, and read by WhipGrabHint_Test.
constinit WhipGrabSubject WhipUse_grabSubject = {};

// What the start selection has chosen.
struct WhipChoice {
    // kWhipModeNone means that nothing is chosen yet; later searches test it so that they don't
    // replace an earlier choice.
    int32_t mode = kWhipModeNone;
    int32_t anim = -1;
    // The strike begins in the same call as the mode's start, instead of being left to the start
    // animation.
    bool immediate = false;
    bool nearVariant = false;
    GameObject* character = nullptr;  // the target character (or a big crack's soft target)
    void* object = nullptr;           // the target object
    // Points into the target itself, so it is used within the same call and not stored. Null
    // leaves the heading alone unless WhipUse_start finds a point of its own for the mode.
    const QoVec* facePoint = nullptr;
};

// The frame's facts every step reads.
struct WhipFrame {
    GameObject* ch;
    int32_t pass;
    bool ready;
    bool pressed;
    // When set, the button is meant for the spin: the searches for pulls, characters,
    // destructibles and special moves stay off, and so does the air crack. Item grabs, and a
    // grapple from a jump, still work.
    bool actionSpin;
    QoVec facing;
};

// A negative id matches no state, so the tests below need no check of their own for a state
// without an id.
bool WhipUse_in(const GameObject* ch, int32_t id) { return id >= 0 && leap::In(ch, id); }

bool WhipUse_enforced() { return CharAction_Switches.capability != 0; }

// The item record the character uses a whip item through in "GizItem".
CarriedItem* WhipUse_heldWhipItem(const GameObject* ch) {
    if (!WhipUse_in(ch, CharContextId_GizItem) || ch->ctx.ctxStage != kWhipGizItemUseStep)
        return nullptr;
    CarriedItem* r = ch->carryCurrent;
    // A record without an item, or with an item that lacks the whip flag, counts as holding
    // nothing.
    return r && r->item && (r->item->TypeFlags() & kGizItemFlagWhip) ? r : nullptr;
}

// The whip button: the action button for a player while the capability switch
// is on, else the special button.
uint32_t WhipUse_button(const GameObject* ch) {
    return leap::IsPlayer(ch) && WhipUse_enforced() ? kCharActionButton : kCharSpecialButton;
}

// The tap of the whip button for a player aiming with it, else its press.
bool WhipUse_pressed(const GameObject* ch, bool ready) {
    const bool player = leap::IsPlayer(ch);
    // The tap flag counts only while the player is ready and the aim state has an id. Otherwise,
    // as for a jumping player who wants a grapple, the plain press decides.
    if (player && ready && CharContextId_Whip_Target >= 0)
        return (ch->areaFlags & (WhipUse_enforced() ? kCharAreaActionTap : kCharAreaSpecialTap)) !=
               0;
    return (leap::Pressed(ch) & WhipUse_button(ch)) != 0;
}

// A search may run only while nothing was offered this frame.
bool WhipUse_mayOffer(const GameObject* ch, int32_t kind) {
    return !ch->interactFrameTarget && Char_IsNotBusy(ch, kind);
}

// The shown target when it is of the kind and its row lets a whip press use
// it, else null.
void* WhipUse_shown(const GameObject* ch, int32_t kind) {
    const InteractTargetKind* row = InteractTargetKind_Row(kind);
    return ch->interaction && ch->interactionKind == kind && row && (row->flags & kGlowRowWhip)
               ? ch->interaction
               : nullptr;
}

GameObject* WhipUse_cone(const WhipFrame& f, float box, float maxDist2, float minDist2,
                         uint16_t halfAngle, uint32_t options, const GameObject* only) {
    ++WhipUse_Searches;
    return Chars_FindInCone(f.ch, &f.ch->centre, &f.facing, box, maxDist2, minDist2, halfAngle,
                            options, only);
}

// The heavy bit 0x4000000 lies inside the excluded mask 0xC000000, so items with that bit are left
// to the heavy search. A non-null "only" turns the search into a re-test of that single item.
GizItem* WhipUse_items(GameObject* ch, bool heavy, GizItem* only) {
    ++WhipUse_Searches;
    return heavy ? CarryItem_Search(ch, kItemRange, kItemHeight, kItemMargin, kItemSearchKind,
                                    kItemHeavyLo, 0, 0, 0, 0, only)
                 : CarryItem_Search(ch, kItemRange, kItemHeight, kItemMargin, kItemSearchKind, 0, 0,
                                    kItemExcludedLo, kItemExcludedHi, 0, only);
}

void WhipUse_offerItem(GameObject* ch, GizItem* item, int32_t kind) {
    // The second test makes sure that this item really is the frame's target before the hint's
    // subject changes to it.
    if (item && Character_SetInteractTarget(ch, item, kind) && ch->interactFrameTarget == item)
        WhipUse_grabSubject = {item, 0};
}

// S3: the grapple point, else the nearest pullable obstacle.
void WhipUse_swingTargets(const WhipFrame& f, WhipChoice& c) {
    GameObject* ch = f.ch;
    if (ch->controlFlags & kWhipNoSwing)
        return;
    const bool stateNone = ch->ctx.contextId == kCharContextNone;
    // A jump alone is enough here, even with the action spin on, because a grapple can be caught
    // in mid-air where the character is never ready.
    if (!((f.ready && !f.actionSpin) || (stateNone && !f.actionSpin) ||
          WhipUse_in(ch, CharContextId_Jump)))
        return;
    if (WhipUse_mayOffer(ch, kGlowWhipGrapple)) {
        ++WhipUse_Searches;
        Character_SetInteractTarget(
            ch,
            GizmoGrapple_FindForCharacter(&ch->centre, ch, kGrappleReach, nullptr,
                                          kGrappleSearchMode, 0, 0),
            kGlowWhipGrapple);
    }
    void* grapple = WhipUse_shown(ch, kGlowWhipGrapple);
    if (f.pressed && grapple && Whip_GrappleUsable(grapple)) {
        c.mode = kWhipModeGrappleSwing;
        c.object = grapple;
        // Without its own animation the swing keeps the general start animation that
        // WhipUse_select put in the choice.
        if (Whip_HasAnim(ch, kWhipAnimSwingStart))
            c.anim = WhipAnim(kWhipAnimSwingStart);
        // A chosen grapple ends the search here, so the obstacle below can't overwrite it.
        return;
    }
    // Stricter than the gate above: a pull needs a ready character, which means one on the ground.
    // The level test saves the search where nothing can be pulled.
    if (!f.ready || f.actionSpin || !Obstacles_LevelHasPullable(WorldInfo_Current))
        return;
    if (WhipUse_mayOffer(ch, kGlowWhipObstacle)) {
        ++WhipUse_Searches;
        // Starts far beyond the reach of 4.0, so a search that left it unwritten would lead to no
        // offer.
        float distance = 1e9f;
        CourseObstacle* obstacle =
            Obstacle_FindNearestPullable(WorldInfo_Current, &ch->pos, ch, &distance);
        if (obstacle && distance < kObstacleReach)
            Character_SetInteractTarget(ch, obstacle, kGlowWhipObstacle);
    }
    void* obstacle = WhipUse_shown(ch, kGlowWhipObstacle);
    if (f.pressed && obstacle) {
        c.mode = kWhipModeObstaclePull;
        c.object = obstacle;
        if (Whip_HasAnim(ch, kWhipAnimPullStart))
            c.anim = WhipAnim(kWhipAnimPullStart);
    }
}

// S4: carryable items, the ordinary ones and (heavy) those to super-carry.
void WhipUse_itemTargets(const WhipFrame& f, WhipChoice& c, bool heavyToo) {
    GameObject* ch = f.ch;
    // A grapple or pull chosen earlier in the pass keeps its place ahead of any item.
    if (!f.ready || c.mode != kWhipModeNone || !Whip_HasAnim(ch, kWhipAnimCrack))
        return;
    const int32_t kinds[2] = {kGlowWhipPickupItem, kGlowWhipPickupSuperCarryItem};
    // The ordinary kind runs first. Once an ordinary item is the frame's target, WhipUse_mayOffer
    // refuses the heavy search, so heavy items are offered only when no light one was.
    for (int32_t heavy = 0; heavy < (heavyToo ? 2 : 1); ++heavy) {
        if (heavy && !SuperCarry_CanStart(ch, 0))
            return;
        const int32_t kind = kinds[heavy];
        if (WhipUse_mayOffer(ch, kind))
            WhipUse_offerItem(ch, WhipUse_items(ch, heavy != 0, nullptr), kind);
        if (!f.pressed || !WhipUse_shown(ch, kind))
            continue;
        GizItem* item = Char_GetTargetItem(ch);
        // The shown item may be last frame's offer, so it must pass the same search again, limited
        // to itself. If it has gone out of reach, nothing is chosen for this kind.
        if (item && WhipUse_items(ch, heavy != 0, item)) {
            c.mode = heavy ? kWhipModeSuperCarryGrab : kWhipModeItemGrab;
            c.object = item;
            return;
        }
    }
}

// S5: the crack in the air.
void WhipUse_airCrack(const WhipFrame& f, WhipChoice& c) {
    GameObject* ch = f.ch;
    // Ready requires standing on the ground, so this is a crack at empty air and not a crack
    // during a jump.
    if (!f.ready || f.actionSpin)
        return;
    // The character is offered as its own target. That gives the press something to be shown for
    // when no real target was offered, and it must come after the other searches, or it would take
    // the frame's offer from them.
    if (!ch->interactFrameTarget)
        Character_SetInteractTarget(ch, ch, kGlowWhipAirCrack);
    if (!WhipUse_shown(ch, kGlowWhipAirCrack) || !f.pressed || c.mode != kWhipModeNone)
        return;
    if (leap::StickPushed(ch) && Whip_HasAnim(ch, kWhipAnimCrackRun)) {
        c.mode = kWhipModeRunCrack;
        c.immediate = true;
    } else {
        // The immediate flag keeps the default from WhipUse_select: the strike begins at once only
        // if the character has no start animation.
        c.mode = kWhipModeAirCrack;
    }
}

// S6 steps 1 to 3: characters near, mid and far (far while running).
bool WhipUse_characterTargets(const WhipFrame& f, WhipChoice& c) {
    GameObject* ch = f.ch;
    const bool running = leap::StickPushed(ch) && Whip_HasAnim(ch, kWhipAnimCrackRun);
    for (const WhipCone& cone : kWhipCones) {
        if (cone.running && !running)
            continue;
        if (WhipUse_mayOffer(ch, cone.kind))
            Character_SetInteractTarget(ch,
                                        WhipUse_cone(f, cone.box, cone.maxDist2, cone.minDist2,
                                                     kCone60, kConeVisibleOnly, nullptr),
                                        cone.kind);
        auto* shown = static_cast<GameObject*>(WhipUse_shown(ch, cone.kind));
        if (!f.pressed || !shown)
            continue;
        // Repeats the search for the shown character alone. One shown as near at 0.3 that now
        // stands at 0.5 has a squared distance of 0.25, above 0.1156, so it fails.
        GameObject* target = WhipUse_cone(f, cone.box, cone.maxDist2, cone.minDist2, kCone60,
                                          kConeVisibleOnly, shown);
        if (!target) {
            // Drops the stale highlight, so that the player isn't shown a target which the press
            // has just refused.
            Character_ClearInteractTarget(ch);
            continue;
        }
        c.character = target;
        c.facePoint = &target->centre;
        if (cone.kind == kGlowWhipCharFar) {
            c.mode = kWhipModeRunCrack;
            c.immediate = true;
        } else {
            c.mode = kWhipModeCharacterCrack;
            c.nearVariant = cone.kind == kGlowWhipCharNear;
            // Replaces the default: of the near and mid bands, only a near target with the bash
            // animation is struck at once.
            c.immediate = c.nearVariant && Whip_HasAnim(ch, kWhipAnimBash);
        }
        return true;
    }
    return false;
}

// Whether the destructible lies within the reach of the press re-test.
bool WhipUse_destructibleInReach(const GameObject* ch, const BlowUp* d, float height,
                                 float margin) {
    const float dx = d->position.x - ch->pos.x, dz = d->position.z - ch->pos.z;
    // The range is measured on the ground plane and the height apart from it. With the far margin
    // the reach is 2.0 + 0.75 = 2.75, so a target at dx 2 and dz 1.5 passes (6.25 against 7.5625).
    // With the mid margin the limit is 2.24 squared, 5.0176, and it fails.
    const float reach = kBlowUpRange + margin;
    return dx * dx + dz * dz <= reach * reach && std::fabs(d->position.y - ch->pos.y) <= height;
}

// S6 steps 4 to 6: destructibles near, mid and far (far while running).
bool WhipUse_destructibleTargets(const WhipFrame& f, WhipChoice& c) {
    GameObject* ch = f.ch;
    const bool running = leap::StickPushed(ch) && Whip_HasAnim(ch, kWhipAnimCrackRun);
    for (const WhipBlowUpReach& r : kWhipBlowUps) {
        if (r.running && !running)
            continue;
        if (WhipUse_mayOffer(ch, r.kind)) {
            // Without a current manager there is nothing to search, but a target already shown can
            // still be tested for the press below.
            if (BlowUps_CurrentManager()) {
                ++WhipUse_Searches;
                Character_SetInteractTarget(
                    ch,
                    BlowUps_FindActionTarget(ch, kBlowUpRange, r.margin, 0.0f, kItemSearchKind,
                                             kBlowUpMask1, 0, kBlowUpMask2, nullptr),
                    r.kind);
            }
        }
        if (!f.pressed || !WhipUse_shown(ch, r.kind))
            continue;
        BlowUp* d = Char_GetTargetDestructible(ch);
        if (!d || !WhipUse_destructibleInReach(ch, d, r.pressHeight, r.pressMargin))
            continue;
        c.object = d;
        c.facePoint = &d->position;
        // The far row uses the running crack. That mode stores no object in WhipUse_start's
        // switch; the destructible reaches the strike as an argument of Whip_BeginStrike.
        if (r.kind == kGlowWhipBlowUpFar) {
            c.mode = kWhipModeRunCrack;
            c.immediate = true;
        } else {
            c.mode = kWhipModeDestructibleHit;
            c.nearVariant = r.kind == kGlowWhipBlowUpNear;
            c.immediate = c.nearVariant && Whip_HasAnim(ch, kWhipAnimBash);
        }
        return true;
    }
    return false;
}

// S6 step 7: a special move's victim.
GameObject* WhipUse_specialMoveSearch(GameObject* ch) {
    float range = 0.0f, height = 0.0f;
    SpecialMove_SearchParameters(ch, kSpecialMoveSearchFlags, &range, &height);
    // Zeroed first, so a search that fills in nothing gives a null victim.
    CharActionTargets found = {};
    ++WhipUse_Searches;
    Char_FindActionTarget(ch, range, height, 1, 0, &found, kSpecialMoveTargetFlags);
    return found.character;
}

void WhipUse_specialMoveTarget(const WhipFrame& f, WhipChoice& c) {
    GameObject* ch = f.ch;
    if (WhipUse_mayOffer(ch, kGlowWhipSpecialMove)) {
        GameObject* v = WhipUse_specialMoveSearch(ch);
        // The victim must also pass the move's own check before it is highlighted; -1 is the
        // refusal.
        if (v && SpecialMove_CheckTarget(ch, v, kSpecialMoveSearchFlags) != -1)
            Character_SetInteractTarget(ch, v, kGlowWhipSpecialMove);
    }
    if (f.pressed && WhipUse_shown(ch, kGlowWhipSpecialMove)) {
        // The search runs again on the press and its result is used, so the victim is whoever it
        // finds now. If it finds no one, no mode is chosen.
        if (GameObject* v = WhipUse_specialMoveSearch(ch)) {
            c.mode = kWhipModeSpecialMove;
            c.character = v;
        }
    }
}

// S6: the pass-1 targets.
void WhipUse_pass1Targets(const WhipFrame& f, WhipChoice& c) {
    GameObject* ch = f.ch;
    if (!f.ready || c.mode != kWhipModeNone)
        return;
    // A big character's press always becomes an air crack, with or without a target. The cone is
    // narrower (30) and asks for no visibility, and the character found only gives the strike a
    // target and a direction. Without a press the ordinary searches below still run and highlight
    // targets.
    if ((ch->statusFlags & kWhipBigCharacter) && f.pressed) {
        c.mode = kWhipModeAirCrack;
        c.character = WhipUse_cone(f, 1.8f, 3.24f, 0.5625f, kCone30, 0, nullptr);
        if (c.character)
            c.facePoint = &c.character->centre;
        return;
    }
    if (f.actionSpin)
        return;
    // The order is the priority: characters, then destructibles, then special moves. A false
    // result means that no mode was chosen, though an offer may have been made, and that offer
    // keeps the later searches from running.
    if (WhipUse_characterTargets(f, c) || WhipUse_destructibleTargets(f, c))
        return;
    WhipUse_specialMoveTarget(f, c);
}

void WhipUse_dropHeldItem(GameObject* ch, CarriedItem* held) {
    if (held)
        Char_HoldItem(ch, held, 0, 1, 1);
}

// S8: the start of the chosen mode.
void WhipUse_start(GameObject* ch, const WhipChoice& c, CarriedItem* held) {
    // The held item was found through the "GizItem" state, so it is let go before Whip_Start moves
    // the character on to the whip.
    WhipUse_dropHeldItem(ch, held);
    Whip_Start(ch, c.mode, c.anim);
    // The bit is written either way, so a near strike can't leave it set for the next one.
    if (c.nearVariant)
        ch->ctx.ctxBits |= kWhipBitNear;
    else
        ch->ctx.ctxBits &= ~kWhipBitNear;
    bool blend = false;
    const QoVec* face = c.facePoint;
    switch (c.mode) {
        case kWhipModeObstaclePull:
            // The pull, swing and grab modes take their facing point from the object here, as
            // their searches leave facePoint null.
            face = Obstacle_PullPoint(c.object);
            ch->ctx.ctxObject = c.object;
            ch->ctx.ctxBits |= kWhipBitDrives;
            blend = true;
            break;
        case kWhipModeGrappleSwing:
            face = Whip_GrappleHook(c.object);
            ch->ctx.ctxObject = c.object;
            ch->ctx.ctxBits |= kWhipBitDrives;
            blend = true;
            break;
        case kWhipModeItemGrab:
        case kWhipModeSuperCarryGrab:
            face = Gizmo_GetPosition(static_cast<GizItem*>(c.object));
            ch->ctx.ctxObject = c.object;
            blend = true;
            break;
        case kWhipModeDestructibleHit:
            ch->ctx.ctxObject = c.object;
            break;
        case kWhipModeCharacterCrack:
        case kWhipModeAirCrack:
        case kWhipModeSpecialMove:  // the strike turns to the victim it found
            ch->ctx.ctxTarget = c.character;
            break;
        // The running crack comes here: it keeps the facing point from its search, and its target
        // is handed over below.
        default:
            break;
    }
    // Still null for an air crack that found no one, which then goes off along the current
    // heading.
    if (face)
        Char_TurnToFace(ch, face);
    if (blend)
        GameCam_BlendFromCurrent(nullptr, kWhipCameraBlend, 0.0f, 0);
    if (c.immediate) {
        // A running crack keeps the object it was aimed at, so that its
        // impact has something to hit.
        void* object = c.character ? nullptr : c.object;
        Whip_BeginStrike(ch, ch->ctx.ctxTarget ? ch->ctx.ctxTarget : c.character, object);
    }
}

// S1: the gates of the start selection.
bool WhipUse_mayStart(const GameObject* ch, bool pressed, bool gizItem) {
    if (playMode == 1)
        return false;
    // Other characters enter the selection only with a press. A player goes on without one,
    // because the searches must run each frame to keep the highlight up to date.
    if (!leap::IsPlayer(ch) && !pressed)
        return false;
    // A whip item in use or the vehicle flag is enough by itself; the switched-off flag and the
    // capability mask are not asked.
    if (gizItem || leap::TypeFlag(ch, 2, leap::kF2VehicleWord))
        return true;
    return leap::TypeFlag(ch, 2, leap::kF2HasWhip) && !(ch->moveFlags4 & kWhipSwitchedOff) &&
           (!WhipUse_enforced() || (ch->capabilityMask & kWhipAbility));
}

void WhipUse_select(WhipFrame& f, CarriedItem* held) {
    GameObject* ch = f.ch;
    if (!WhipUse_mayStart(ch, f.pressed, held != nullptr))
        return;
    WhipChoice c;
    // Defaults for every mode: the start animation, or an immediate strike for a character that
    // lacks it. The searches below may replace both.
    c.anim = WhipAnim(kWhipAnimStart);
    c.immediate = !Whip_HasAnim(ch, kWhipAnimStart);
    const QoVec ahead = {0.0f, 0.0f, 1.0f};
    // Turns the forward axis +Z by the heading. The character cones read this, so it must come
    // before the searches.
    QoVecRotateY(&f.facing, &ahead, ch->heading);
    const bool itemTap = (ch->capabilityMask & kWhipAbilityItemTap) != 0;
    // Without this rule, pass 0 looks for swings, pulls and ordinary items, and the later passes
    // only offer the air crack; characters and destructibles are not searched. With it, items
    // include heavy ones and run in pass 0, or in pass 1 in place of the character and
    // destructible targets when the item-tap ability is set.
    if (!GameRules.whipTapGrabItems) {
        if (f.pass == 0) {
            WhipUse_swingTargets(f, c);
            WhipUse_itemTargets(f, c, false);
        } else {
            WhipUse_airCrack(f, c);
        }
    } else if (f.pass == 0) {
        WhipUse_swingTargets(f, c);
        if (!itemTap)
            WhipUse_itemTargets(f, c, true);
    } else if (f.pass == 1) {
        if (itemTap)
            WhipUse_itemTargets(f, c, true);
        else
            WhipUse_pass1Targets(f, c);
    } else {
        WhipUse_airCrack(f, c);
    }
    if (c.mode != kWhipModeNone) {
        WhipUse_start(ch, c, held);
        return;
    }
    // The spin is the last resort: only the final pass may start it, after every search has had
    // its chance at the press.
    if (f.pass == 2 && f.actionSpin && f.ready && f.pressed) {
        WhipUse_dropHeldItem(ch, held);
        Whip_EnterSpin(ch);
    }
}

}  // namespace

bool Whip_IsReady(const GameObject* ch) {
    // Being on the ground comes first, so even a whip item in use doesn't make an airborne
    // character ready.
    if (!ch || !ch->onGround)
        return false;
    if (WhipUse_heldWhipItem(ch))
        return true;
    // These refuse even if the state's row would allow an action. A combat roll landing is refused
    // only from stage 1 on; at stage 0 the row decides.
    if (WhipUse_in(ch, CharContextId_WallShuffle) ||
        (WhipUse_in(ch, CharContextId_LandCombatRoll) && ch->ctx.ctxStage > 0))
        return false;
    // Either of the two row bits is enough.
    return (leap::RowFlags(ch) & kWhipRowMayAct) != 0;
}

void Whip_Update(GameObject* ch, int32_t pass) {
    if (!ch || CharContextId_Whip < 0 || (ch->takeOverFlags & kWhipTakenOver))
        return;
    if (WhipUse_in(ch, CharContextId_Whip_Spin)) {
        // The spin advances once per frame, in pass 0. The other passes still return here, so no
        // new whip use is selected while spinning.
        if (pass == 0)
            WhipSpin_Update(ch, (leap::Held(ch) & WhipUse_button(ch)) ? 1 : 0);
        return;
    }
    // The same holds for a strike: one update per frame and no selection. A strike started in pass
    // 0 is therefore not followed by a second start in pass 1 or 2.
    if (WhipUse_in(ch, CharContextId_Whip)) {
        if (pass == 0)
            Whip_StrikeUpdate(ch);
        return;
    }
    WhipFrame f = {};
    f.ch = ch;
    f.pass = pass;
    // Worked out anew for each pass, as an earlier pass may have changed the character's state.
    f.ready = Whip_IsReady(ch);
    f.pressed = WhipUse_pressed(ch, f.ready);
    f.actionSpin = GameRules.whipActionSpin != 0;
    WhipUse_select(f, f.ready ? WhipUse_heldWhipItem(ch) : nullptr);
}

int32_t Whip_IsRunningCrackInAir(const GameObject* ch) {
    return ch && WhipUse_in(ch, CharContextId_Whip) && ch->actionKind == kWhipModeRunCrack &&
                   !ch->ctx.ctxTarget && !ch->ctx.ctxObject
               ? 1
               : 0;
}

const QoVec* Whip_GetPulledObjectPoint(const GameObject* ch) {
    if (!ch || !WhipUse_in(ch, CharContextId_Whip) || ch->actionKind != kWhipModeObstaclePull)
        return nullptr;
    return Obstacle_PullPoint(ch->ctx.ctxObject);
}

void Whip_GetHoldPoint(const GameObject* ch, QoVec* out) {
    // Leaves the output untouched when either pointer is null.
    if (ch && out)
        *out = ch->pos;
}

int32_t WhipGrabHint_Test() {
    const WhipGrabSubject& s = WhipUse_grabSubject;
    // With no filter installed, a recorded subject is accepted.
    return s.subject && (!Hints_FilterHook || Hints_FilterHook(s.subject, s.word)) ? 1 : 0;
}

void WhipGrab_ShowHint(void* subject, int32_t word) {
    // Tests the subject passed in, not the recorded one, and shows the hint when no filter is
    // installed.
    if (Hints_FilterHook && !Hints_FilterHook(subject, word))
        return;
    Hint_Show(kWhipGrabHint);
}

GameObject* Whip_TieNearestInCone(GameObject* whipper) {
    if (!whipper)
        return nullptr;
    const QoVec ahead = {0.0f, 0.0f, 1.0f};
    QoVec facing;
    QoVecRotateY(&facing, &ahead, whipper->heading);
    GameObject* v =
        Chars_FindInCone(whipper, &whipper->centre, &facing, 1.8f, 3.24f, 0.1f, kCone50, 0);
    // Only the one character the search returned is considered. If it is aiming a whip or refuses
    // the tie, no other is tried.
    if (!v || WhipUse_in(v, CharContextId_Whip_Target) || Whip_RefusesTie(v))
        return nullptr;
    // The knock-out comes first, and a character that can't be knocked out is not tied either.
    if (!Char_Deactivate(v, kWhipBigTieTime, nullptr))
        return nullptr;
    // The rope takes the whip texture from the whipper's type, not from the victim's.
    Char_WhipTie(v, leap::D(whipper).whipTexture);
    return v;
}

void WhipUseResetForTests() {
    // Clears both pieces of state this file keeps, so one test's subject or count can't show up in
    // the next.
    WhipUse_grabSubject = {};
    WhipUse_Searches = 0;
}
