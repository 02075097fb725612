/*
 * Moves player control between the characters of a party that shares one view.
 * Party_UpdateDropInOut drives a frame: empty slots are filled, the straggler timer is stepped, a
 * new controller may be queued, a waiting player may be placed, and the drop-out rule runs last
 * unless a player joined. Party_StragglerTimer and the straggler bit in statusFlags carry the
 * state between frames: the drop-out rule sets the timer, and the timer step and the placement of
 * later frames act on it. Player_DropOut, when told not to keep the controller, also gives the pad
 * back.
 */
#include "game/characters/CoopDrop.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharActivate.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharCreateSeams.h"
#include "game/characters/CharGrab.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Cheats.h"
#include "game/characters/CoopDropSeams.h"
#include "game/characters/DropInOut.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/PurchaseCharSeams.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/CoopStateSeams.h"
#include "game/flow/CreationFlowSeams.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/DoorPageSeams.h"
#include "game/interactions/Tagging.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/GamePause.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ScreenFade.h"
#include "game/progress/ArcadeManager.h"

#include <algorithm>

float Party_StragglerTimer = 0.0f;

namespace {

constexpr uint32_t kStateRowNoTeleport = 0x8000u;
constexpr uint32_t kTypeFlag2Stands = 0x20000000u;  // flag word 2: counts as standing
// An ordinary frame time takes this below zero, so a timer set to it runs out in the next frame
// that is neither on hold nor under a menu.
constexpr float kStragglerNextFrame = 0.000001f;
constexpr float kDropOutBlend = 1.0f;
constexpr float kDropOutBlendBuilder = 0.5f;

bool CoopDrop_controlled(const GameObject* ch) {
    return (ch->charFlags & kCharFlagPlayerControlled) != 0;
}

bool CoopDrop_taggable(const GameObject* ch) { return !(ch->tagByte & kCharTagExcluded); }

int32_t CoopDrop_playerCount() { return std::clamp(PlayerList.count, 0, kPlayerSlots); }

// Builder play: an area made for the level builder, while it is a vehicle
// area or the builder is in its mode 1.
bool CoopDrop_builderPlay() {
    return Areas_CurrentAllowsBuilder() && (Cheats_VehicleArea || Builder_ModeWord() == 1);
}

bool CoopDrop_menuOnTop() { return ApiMenu_CurrentPageId() != -1; }

bool CoopDrop_interactionPageOnTop() { return Pages_BlocksHits(ApiMenu_CurrentPageId()); }

bool CoopDrop_innerView(const GameObject* ch) {
    const QoVec& s = ch->screenPos;
    return -kInnerView < s.x && s.x < kInnerView && -kInnerView < s.y && s.y < kInnerView;
}

// Not the opposite of CoopDrop_innerView: at x = 0.9, y = 0 a character is neither in the inner
// view nor beyond the view.
bool CoopDrop_beyondView(const GameObject* ch) {
    const QoVec& s = ch->screenPos;
    return s.x < -1.0f || s.x > 1.0f || s.y < -1.0f || s.y > 1.0f;
}

// Standing for a placement: on the ground, hovering with a hover height, in
// "Float", or of a type that always counts as standing.
bool CoopDrop_stands(const GameObject* ch) {
    if (ch->onGround)
        return true;
    const CharTypeData* data = CharType_Data(ch->type);
    if (ch->hoverPhase == 1 && data && data->hoverHeight > 0.0f)
        return true;
    return leap::In(ch, CharContextId_Float) || (CharType_FlagWord(ch->type, 1) & kTypeFlag2Stands);
}

// May take a placement at all: no cutscene starting, no lost level, free to
// tag and in neither "DropOut" nor "BigJump".
bool CoopDrop_placeable(const GameObject* ch) {
    return !Cutscene_Starting && Coop_State.outcome != 2 && CoopDrop_taggable(ch) &&
           !(ch->statusFlags & kCharStatusNotPlaceable) && !leap::In(ch, CharContextId_DropOut) &&
           !leap::In(ch, CharContextId_BigJump);
}

// The waiting player of slot i drops in at c; this ends the frame's rule.
void CoopDrop_join(GameObject* c, int32_t slot) {
    Party_StragglerTimer = 0.0f;
    DropIn_Join(c, slot, nullptr);
}

// Step 2: the timer runs while play goes on; when it runs out the first
// straggler (or else the first party member that can be) is carried to the
// leader. True when the frame is forced.
bool CoopDrop_stragglerStep(bool menu) {
    if (Coop_State.hold || menu || !(Party_StragglerTimer > 0.0f))
        return false;
    Party_StragglerTimer -= GameFrameTime;
    if (!(Party_StragglerTimer < 0.0f))
        return false;
    // Back to idle before anyone is moved. A negative value left here would keep CoopDrop_place
    // from starting the timer again, as it tests for exactly 0.
    Party_StragglerTimer = 0.0f;
    // The walk is in slot order, so an unflagged member in an earlier slot is tried before a
    // flagged one in a later slot.
    for (GameObject* c : PlayerCharacters) {
        if (!c || CoopDrop_controlled(c))
            continue;
        // The first flagged character reached ends the search, moved or not. One that is on screen
        // cannot be teleported, but a depth below 1.0 still forces the frame.
        if (c->statusFlags & kCharStatusStraggler)
            return Party_TeleportToLeader(c) || c->screenPos.z < 1.0f;
        if (Party_TeleportToLeader(c))
            return true;
    }
    return false;
}

// Step 4 for slot i with character p: a drop-in, the next slot, or the end
// of the pass.
enum class Placement { kJoined, kNext, kEnd };
Placement CoopDrop_place(GameObject* p, int32_t slot, bool forced, bool builder) {
    if (const ArcadeManager* arcade = g_arcadeManager.Get(); arcade && arcade->HasModeFlag(0x80)) {
        CoopDrop_join(p, slot);
        return Placement::kJoined;
    }
    const bool pDropOut = leap::In(p, CharContextId_DropOut);
    if (builder && !pDropOut) {
        CoopDrop_join(p, slot);
        return Placement::kJoined;
    }
    if (CoopDrop_placeable(p)) {
        // On screen in the inner view the character needs to stand or hang on a ledge, or the
        // frame to be forced; elsewhere only a forced frame will do.
        const bool here = p->onScreen && CoopDrop_innerView(p)
                              ? forced || CoopDrop_stands(p) || leap::In(p, CharContextId_Ledge)
                              : forced;
        if (here) {
            CoopDrop_join(p, slot);
            return Placement::kJoined;
        }
    }
    // The player's own character will not do, so the first party member that qualifies is taken
    // over. A forced frame does not relax these tests.
    for (int32_t j = 2; j < kPlayerSlots; ++j) {
        GameObject* s = PlayerCharacters[j];
        if (!s || s == p)
            continue;
        // (In builder play p is in "DropOut" here, so no member qualifies at once.)
        if (!CoopDrop_placeable(s) || !s->onScreen || !CoopDrop_stands(s) || !CoopDrop_innerView(s))
            continue;
        Player_TagNextCharacter(p, s);
        p->actionTagFlag &= ~1u;
        if (PlayerCharacters[slot] != s)
            continue;  // the tag did not take
        // The player's controller goes with it to the new character.
        if (!s->joinPad) {
            s->joinPad = p->joinPad;
            p->joinPad = nullptr;
        }
        CoopDrop_join(s, slot);
        return Placement::kJoined;
    }
    // Builder play starts no timer and marks no straggler, so a later slot still gets its turn in
    // this frame.
    if (builder)
        return Placement::kNext;
    // A running timer is left alone; restarting it in each frame would keep it from running out.
    if (Party_StragglerTimer == 0.0f && !forced)
        Party_StragglerTimer = kStragglerDelay;
    p->statusFlags |= kCharStatusStraggler;
    return Placement::kEnd;
}

// Step 5: a player held at an edge of the shared view, or off it, drops out
// quietly while every present player character is player-controlled.
void CoopDrop_dropOutRule(bool builder) {
    if (builder || Cutscene_Starting || Cutscene_IsPlaying(0) || Coop_State.outcome != 0 ||
        Fade_CurrentKind() != -1 || CoopDrop_interactionPageOnTop() ||
        GameCam.viewMode != kGameViewModeNone)
        return;
    const int32_t count = CoopDrop_playerCount();
    // A single active character without a player, within the player count, blocks new drop-outs,
    // so a second player does not leave while one is still waiting.
    bool allControlled = true;
    for (int32_t i = 0; i < count; ++i) {
        const GameObject* c = PlayerCharacters[i];
        if (c && (c->charFlags & kCharFlagActive) && !CoopDrop_controlled(c))
            allControlled = false;
    }
    int32_t candidate = -1;
    for (int32_t i = 0; i < count; ++i) {
        GameObject* ch = PlayerCharacters[i];
        if (!ch || ch->deadKind != 0 || leap::In(ch, CharContextId_Doomed) ||
            leap::In(ch, CharContextId_Techno) || leap::In(ch, CharContextId_BigJump))
            continue;
        if (ch->statusFlags & kCharStatusStraggler) {
            // Back in the inner view: the mark is taken off the whole party, not just off this
            // character.
            if (CoopDrop_innerView(ch) && ch->screenPos.z < 1.0f) {
                for (GameObject* c : PlayerCharacters)
                    if (c)
                        c->statusFlags &= ~kCharStatusStraggler;
            } else if (ch->pushedTime < kEdgeHoldLimit &&
                       (ch->onScreen || !CoopDrop_beyondView(ch)) && CoopDrop_taggable(ch) &&
                       !(ch->statusFlags & kCharStatusNotPlaceable)) {
                // For a straggler on screen at x = 0.9 with a depth below 1.0, the timer runs out
                // next frame, the teleport refuses it, the frame is forced, and the waiting player
                // can join right there.
                Party_StragglerTimer = kStragglerNextFrame;
            }
        } else if (allControlled && (ch->pushedTime >= kEdgeHoldLimit ||
                                     (!ch->onScreen && CoopDrop_beyondView(ch)))) {
            // A later slot overwrites an earlier one, so at most one player drops out in a frame,
            // the highest slot that qualifies.
            candidate = i;
        }
    }
    // The last player in control never drops out.
    if (candidate < 0 || Coop_State.hold || Coop_State.specialEvent != -1 ||
        Players_CountControlled() < 2)
        return;
    // Set here because the call below passes restartTimer 0. While it runs, the placement pass
    // keeps trying to bring the dropped player back, who still holds a controller.
    Party_StragglerTimer = kStragglerDelay;
    Player_DropOut(candidate, 0, 1, 0);
}

}  // namespace

void Party_FillPlayerSlots() {
    const int32_t count = CoopDrop_playerCount();
    for (int32_t i = 0; i < count; ++i) {
        GameObject* ch = PlayerCharacters[i];
        if (!ch || (ch->charFlags & kCharFlagActive))
            continue;
        for (int32_t j = 2; j < kPlayerSlots; ++j) {
            GameObject* s = PlayerCharacters[j];
            if (!s || !(s->charFlags & kCharFlagActive) || !CoopDrop_taggable(s) ||
                (s->statusFlags & kCharStatusNotPlaceable) || leap::In(s, CharContextId_DropOut) ||
                leap::In(s, CharContextId_BigJump))
                continue;
            Player_TagNextCharacter(ch, s);
            break;
        }
    }
}

int32_t Party_TeleportToLeader(GameObject* ch) {
    const GameObject* leader = CurrentPlayerChar[0];
    if (!ch || !leader || leader == ch)
        return 0;
    if (!Coop_State.coop || CoopDrop_builderPlay() || ch->partner ||
        (CharContext_Row(ch->ctx.contextId)->ctxFlags & kStateRowNoTeleport) ||
        leap::In(ch, CharContextId_Doomed) || ch->onScreen || !CoopDrop_taggable(ch))
        return 0;
    // The comparison is exact: it catches a leader standing on its own safe position, where the
    // two characters would otherwise share one spot.
    QoVec target = leader->lastSafePos;
    if (target.x == leader->pos.x && target.y == leader->pos.y && target.z == leader->pos.z)
        target.z += kLeaderSafeNudge;
    // A nonzero result means that the target is outside the view. Nothing has been changed yet, so
    // a refusal leaves the character as it was.
    if (QoCameraCullSphere(&QoCameraMain, &target, ch->collisionHeight, nullptr))
        return 0;
    Char_Reset(ch);
    Char_ReleaseFromGizmos(ch, 1);
    Char_ResetState(ch);
    Char_Warp(ch, &target);
    ch->vel = QoVec{};
    ch->heading = ch->targetHeading = leader->heading;
    Char_Reset(ch);
    // The ground is probed and snapped to at the new place first; the centre is updated after that
    // because the effect is fired at it.
    Char_ProbeGround(ch);
    Char_SnapToGround(ch, 1, 1);
    Char_UpdateCentre(ch);
    Particles_FireEffect(Game_TypeSwapEffect, &ch->centre, 0.0f);
    return 1;
}

void Player_DropOut(int32_t slot, int32_t unpause, int32_t keepController, int32_t restartTimer) {
    GameObject* ch = Player_GetCharacter(slot);
    if (!ch)
        return;
    const bool builder = CoopDrop_builderPlay();
    if (restartTimer)
        Party_StragglerTimer = kStragglerDelay;
    // A kept controller stays in joinPad, which Party_UpdateDropInOut reads as a player waiting to
    // come back.
    if (!keepController) {
        if (ch->joinPad)
            Pad_ReleaseDevice(ch->joinPad);
        ch->joinPad = nullptr;
        Sfx_Play(kSfxPlayerLeaves, &ch->centre, 0);
    }
    Player_ReleaseTakeOver(ch, 1, nullptr);
    Creature_ReleaseVictim(ch);
    CoopCam_DropCharacter(ch);
    if (builder) {
        // The three angles are put back after the control reset, so the character keeps its lean
        // while it shrinks away.
        const uint16_t bank = ch->bankAngle, bank2 = ch->bank2Angle, tilt = ch->tiltAngle;
        Char_ResetControl(ch);
        ch->bankAngle = bank;
        ch->bank2Angle = bank2;
        ch->tiltAngle = tilt;
    }
    Char_SetPlayerControlled(ch, 0);
    Player_AfterDrop(ch);
    if (builder)
        DropOut_Start(ch);
    if (slot >= 0 && slot < kPlayerSlots) {
        const bool outOfPlay = ch->deadKind != 0 || leap::In(ch, CharContextId_Doomed);
        // A player who leaves while dead or doomed has full health stored; otherwise the present
        // health is stored as it is.
        Player_SavedHealth[slot] = outOfPlay ? ch->maxHealth : ch->health;
    }
    if (ch->gameCamera)
        GameCam_BlendFromCurrent(ch->gameCamera, builder ? kDropOutBlendBuilder : kDropOutBlend,
                                 0.0f, 1);
    if (unpause)
        Game_Unpause(1, 1);
    if (CoopDrop_interactionPageOnTop() && slot >= 0 && slot < kPlayerSlots)
        Coop_State.menuBytes[slot] = 0;
}

float Char_DropScale(const GameObject* ch) {
    if (!ch)
        return 1.0f;
    const bool in = leap::In(ch, CharContextId_DropIn);
    if (!in && !leap::In(ch, CharContextId_DropOut))
        return 1.0f;
    const float duration = ch->ctx.ctxDuration;
    // A duration of 0 counts as finished: scale 1 for "DropIn", 0 for "DropOut".
    const float t = duration > 0.0f ? std::clamp(ch->ctx.ctxTimer / duration, 0.0f, 1.0f) : 1.0f;
    // The scale follows a quarter turn of sine: halfway, t = 0.5 gives 0x2000 and about 0.71 in
    // both directions.
    const int32_t quarter = int32_t(float(0x4000) * t);
    return QoSinAng(in ? quarter : 0x4000 - quarter);
}

int32_t Party_UpdateDropInOut() {
    Party_FillPlayerSlots();
    const bool menu = CoopDrop_menuOnTop();
    const bool forced = CoopDrop_stragglerStep(menu);

    QoPad* controller = nullptr;
    int32_t value = 0;
    if (Players_PollDropIn(&controller, &value) && controller && Players_CountControlled() > 0 &&
        (Party_StragglerTimer == 0.0f || forced))
        DropIn_Request(controller, value);

    const bool builder = CoopDrop_builderPlay();
    // The running timer alone keeps the pass going, so a straggler who gets back into the inner
    // view is placed before the time is up.
    const bool pass = (DropIn_JoinPending && Coop_State.outcome == 0) ||
                      Party_StragglerTimer > 0.0f || forced || DropIn_QueueCount() > 0;
    if (pass && !Coop_State.hold && !menu) {
        for (int32_t i = 0; i < kPlayerSlots; ++i) {
            GameObject* p = PlayerCharacters[i];
            if (!p || CoopDrop_controlled(p))
                continue;
            // A drop-in needs a controller: the player's own or a queued one.
            if (!p->joinPad && DropIn_QueueCount() <= 0)
                continue;
            const Placement placed = CoopDrop_place(p, i, forced, builder);
            // A join ends the frame before the drop-out rule, so a player who has just been placed
            // is not dropped again at once.
            if (placed == Placement::kJoined)
                return 0;
            if (placed == Placement::kEnd)
                break;
        }
    }

    CoopDrop_dropOutRule(builder);
    return 0;
}

void CoopDropResetForTests() { Party_StragglerTimer = 0.0f; }
