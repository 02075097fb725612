/*
 * Runs one frame of a character whose type is a vehicle, beast, cannon or one of the rarer kinds,
 * and holds the pad, timer and speed helpers shared with the default handler. A handler typically
 * lets drop-in go first, stops if the character is following a player, settles vertical speed and
 * then calls the hooks its kind needs. Button masks are copied from the pad once and passed down.
 * Level-wide choices come from CharAction_Switches, and Char_PostActionStep clears the frame's
 * requests once the handler is done.
 */
#include "game/characters/CharActionHandlers.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"

#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharAbilityStandIns.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharControlShared.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharGait.h"
#include "game/characters/CharGrab.h"
#include "game/characters/CharKnockOut.h"
#include "game/characters/CharLeap.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMelee.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharSoundSeams.h"
#include "game/characters/CharSupport.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharTurn.h"
#include "game/characters/CharVertical.h"
#include "game/characters/Climb.h"
#include "game/characters/Disorientate.h"
#include "game/characters/DragBomb.h"
#include "game/characters/DropInOut.h"
#include "game/characters/FlightManoeuvres.h"
#include "game/characters/Freeze.h"
#include "game/characters/PairMovePlay.h"
#include "game/characters/Poo.h"
#include "game/characters/SmartBomb.h"
#include "game/characters/TractorBeam.h"
#include "game/characters/TypeSwap.h"
#include "game/characters/VehicleExtras.h"
#include "game/flow/GameFlags.h"
#include "game/gameplay/CharShoot.h"
#include "game/gizmokinds/CharGizmoHookSeams.h"
#include "game/gizmokinds/DigSpots.h"
#include "game/gizmokinds/climbing/Ledges.h"
#include "game/gizmokinds/scenes/GizmoHint.h"
#include "game/interactions/CharActionInteractSeams.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/interactions/TakeOver.h"
#include "game/levels/CharWorldHookSeams.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <cmath>

constinit CharActionSwitches CharAction_Switches = {};

namespace {

// Type-data bits the vehicle, cannon and special handlers read.
constexpr uint32_t kCharActAbilityCanTakeOver = 1u << 6;  // "can_take_over"
constexpr uint32_t kCharActAbilityNoTurn = 1u << 16;      // "has_no_turn"
constexpr uint32_t kCharActAbilityCarWheels = 1u << 20;   // "car_wheels"
constexpr uint32_t kCharActKindCanFire = 1u << 28;        // "can_fire"
constexpr uint32_t kCharActF1UseSpecial = 1u << 1;        // "use_special"
constexpr uint32_t kCharActF1NoShoot = 1u << 14;          // "no_shoot"
constexpr uint32_t kCharActF2HasGrapple = 1u << 7;        // "has_grapple"
constexpr uint32_t kCharActF3WheelBase = 0x100;           // the bit "wheel_base" clears
constexpr uint32_t kCharActF3EngineMoveOnly = 1u << 5;    // "sfx_engine" ... "move_only"
constexpr uint32_t kCharActF4UsePilotSkill = 1u << 31;    // "use_pilot_skill"
constexpr uint32_t kCharActF5PilotShoot = 1u << 0;        // "pilot_skill_shoot"

// Both bits must be set for a wheelie to escape the rise limit; being on the ramp without the
// launch is not enough.
constexpr uint32_t kCharActWheelieHeld = kCharWheelieRamp | kCharWheelieLaunched;
constexpr uint32_t kCharActLifeHover = 0x10;         // lifeFlags: hover 0 at rate 10
constexpr uint32_t kCharActCannonFires = 0x200;      // frameFlags: the cannon fires
constexpr uint32_t kCharActLookLockKeep = 0x800000;  // areaFlags: keep the look lock
constexpr float kCharActRiseGap = 0.75f;             // a vehicle's rise limit over ground
constexpr int32_t kCharActCannonTurnRate = 910;      // angle units per second
constexpr float kCharActDragTime = 10.0f;            // seconds in "Dragged" before death
constexpr float kCharActDoomedTime = 2.0f;

bool CharAct_following(const GameObject* ch) { return (ch->followFlags & kCharFollowPlayer) != 0; }

bool CharAct_areaFlag1() { return (Areas_CurrentFlags() & kAreaFlagVehicle) != 0; }

// Step 2 of the vehicle: gravity and the rise limit over known ground.
void CharAct_vehicleGravity(GameObject* ch) {
    const CharTypeData& d = leap::D(ch);
    if (d.flagWords[0] & kCharTypeLiftHover)
        return;
    const bool deactivated = leap::In(ch, CharContextId_Deactivated);
    // The life flag pulls a vehicle down to hover 0, but only with no partner aboard; with a
    // partner the normal heights apply.
    if ((ch->lifeFlags & kCharActLifeHover) && !ch->partner) {
        Char_UpdateVertical(ch, nullptr, 0.0f, 10.0f, 0);
    } else {
        // Three outcomes: a deactivated vehicle gets hover 0 at rate 8, one with a float height
        // uses that at rate 10, and the rest use the type's own hover height at rate 8. The float
        // height is asked for only when the type's hover height is above 0.
        const float floatHeight = d.hoverHeight > 0.0f ? Char_GetFloatHeight(ch) : 0.0f;
        if (floatHeight != 0.0f && !deactivated)
            Char_UpdateVertical(ch, nullptr, floatHeight, 10.0f, 0);
        else
            Char_UpdateVertical(ch, nullptr, deactivated ? 0.0f : d.hoverHeight, 8.0f, 0);
    }
    const bool heldWheelie = leap::In(ch, CharContextId_wheelie) &&
                             (ch->ctx.ctxBits & kCharActWheelieHeld) == kCharActWheelieHeld;
    // The limit applies to types with this bit, while they rise over known ground. The no-ground
    // value has to be ruled out, since the gap below would mean nothing with it.
    if (!(d.flagWords[2] & kCharActF3WheelBase) || ch->vel.y <= 0.0f ||
        ch->groundY == kGameObjectNoGround || heldWheelie)
        return;
    // The gap runs from the scaled bottom of the vehicle, not its origin, down to the ground.
    const float gap = ch->pos.y + ch->bottomOffset * ch->scale - ch->groundY;
    // Upward speed shrinks with height: at a gap of 0.375 half of it is left, at 0.75 none. This
    // runs after the vertical update, so it limits the speed just set.
    ch->vel.y = gap > kCharActRiseGap ? 0.0f : ch->vel.y * (1.0f - gap / kCharActRiseGap);
}

// Step 3 of the vehicle: the state's early control function.
void CharAct_vehicleEarlyControl(GameObject* ch) {
    const CharContextDef* row = CharContext_Row(ch->ctx.contextId);
    // States marked for a late handler are left out here, so this step does not run them early.
    if (!row || !row->handler || (row->ctxFlags2 & kCtxFlag2LateHandler))
        return;
    float rates[3] = {0.0f, 0.0f, 0.0f};
    // The velocity is blended only when the handler reports a move. Rates 0 and 2 serve x and z;
    // the vertical speed stays with the gravity step.
    if (row->handler(ch, 0, nullptr, 0.0f, rates) & kCharContextMoved) {
        ch->vel.x = LerpFrameScaled(ch->vel.x, ch->wantedVel.x, rates[0]);
        ch->vel.z = LerpFrameScaled(ch->vel.z, ch->wantedVel.z, rates[2]);
    }
}

// Step 5 of the vehicle: shooters.
void CharAct_vehicleShoot(GameObject* ch, const CharActionPad& in) {
    const CharTypeData& d = leap::D(ch);
    if (!leap::Kind(ch, kCharActKindCanFire) || (d.flagWords[0] & kCharActF1NoShoot))
        return;
    // The pilot's skill matters only with a partner aboard: the partner's type must then have the
    // pilot-shoot bit. Here the flag word is counted from zero, so word 4 holds the F5 bits.
    if ((d.flagWords[3] & kCharActF4UsePilotSkill) && ch->partner &&
        !(CharType_FlagWord(ch->partner->type, 4) & kCharActF5PilotShoot))
        return;
    // For these types the detonator replaces the bolt, so the fire button does not reach
    // Character_TryShoot.
    if (d.flagWords[0] & kCharActF1UseSpecial)
        Detonator_Use(ch);
    else
        Character_TryShoot(ch, int32_t(in.actionPressed != 0), int32_t(in.actionHeld != 0), 0.2f);
}

// Step 9 of the vehicle: the engine sound's share.
float CharAct_engineShare(const GameObject* ch) {
    // The flag "sfx_engine" sets: an engine heard only while the vehicle
    // moves follows its ground speed.
    if (leap::D(ch).flagWords[2] & kCharActF3EngineMoveOnly)
        return CharAction_RunShare(ch, ch->speedXZ);
    // Comes after the move-only test, so a move-only engine still follows ground speed when
    // deactivated, while other engines fall to 0.
    if (leap::In(ch, CharContextId_Deactivated))
        return 0.0f;
    // The absolute value makes reversing as loud as driving forward. For the AI below, a wanted
    // velocity of 3 and 4 is a speed of 5, which is a share of 0.5 at a run speed of 10.
    if (leap::IsPlayer(ch))
        return std::fabs(ch->speedFraction);
    // The AI drives by the velocity it asks for.
    return CharAction_RunShare(ch, std::hypot(ch->wantedVel.x, ch->wantedVel.z));
}

// Step 10 of the vehicle: the horn, heard by the driving player only.
void CharAct_vehicleHorn(GameObject* ch, const CharActionPad& in) {
    if ((ch->objectFlags & kCharObjectBreakable) || !leap::IsPlayer(ch) ||
        !Party_HasMember(kPartyMemberHorn))
        return;
    const int32_t horn = Char_GetBeepSfx(ch->type ? ch->type->typeId : -1);
    // A horn of 0 means the type has none. In vehicle areas only the special button sounds it;
    // elsewhere the action button does too.
    if (!horn || !(in.specialPressed || (in.actionPressed && !CharAct_areaFlag1())))
        return;
    const int32_t slot = ch->playerIndex;
    // The last value is a player mask: player 0 gives 1, player 1 gives 2 and any other index
    // gives 0.
    Sfx_PlayRaw(horn, &ch->centre, slot == 0 || slot == 1 ? 1 << slot : 0);
}

// Step 11 of the vehicle: the wheel record of a wheeled type.
void CharAct_vehicleWheels(GameObject* ch, float dt) {
    const float turn = float(AngleDiff16(ch->prevHeading, ch->heading)) * kQoAngToRad;
    // A turn of 6 radians per second to one side gives a full wheel turn of 1 in size: 0.12
    // radians in 0.02 s is 0.12 / 0.12, with the sign reversed. A zero frame time gives 0 instead
    // of a division by zero.
    ch->wheelTurn = dt > 0.0f ? -turn / (6.0f * dt) : 0.0f;
    ch->wheelSpin = 0.0f;
    ch->wheelDrawn[0] = ch->wheelTurn;
    ch->wheelDrawn[1] = ch->wheelSpin;
}

}  // namespace

// ---- Shared ----

CharActionPad CharAction_ReadPad(GameObject* character) {
    // Everything starts at zero, so with no pad all the masks read as nothing pressed and handlers
    // need no test of their own. The fields hold button bits, not 0 or 1, which is why callers
    // compare them with 0 where a flag is wanted. They are copies and don't follow later changes
    // to the pad.
    CharActionPad in = {};
    in.pad = Char_GetPadAndOwner(character, nullptr);
    if (in.pad) {
        in.held = in.pad->held;
        in.pressed = in.pad->pressed;
    }
    in.actionPressed = in.pressed & kCharActionButton;
    in.actionHeld = in.held & kCharActionButton;
    in.jumpPressed = in.pressed & kCharJumpButton;
    in.jumpHeld = in.held & kCharJumpButton;
    in.specialPressed = in.pressed & kCharSpecialButton;
    in.specialHeld = in.held & kCharSpecialButton;
    in.fourthPressed = in.pressed & kCharFourthButton;
    return in;
}

void CharAction_CountDownState(GameObject* character, int32_t id, float dt) {
    // stateTimer is shared between states, so it may only be counted down in the state asked for;
    // otherwise another state's time would drain.
    if (!leap::In(character, id))
        return;
    character->stateTimer -= dt;
    // The state ends in the frame that reaches or passes 0: with 0.01 left and a frame of 0.02, it
    // is left at once.
    if (character->stateTimer <= 0.0f)
        leap::Leave(character);
}

void CharAction_PlainGravity(GameObject* character) {
    const float hover =
        leap::In(character, CharContextId_Deactivated) ? 0.0f : leap::D(character).hoverHeight;
    Char_UpdateVertical(character, nullptr, hover, 8.0f, 0);
}

float CharAction_RunShare(const GameObject* character, float speed) {
    const float run = leap::D(character).runSpeed;
    // Not limited to 1: a speed of 12 at a run speed of 8 gives 1.5. A run speed of 0 or less
    // gives 0.
    return run > 0.0f ? speed / run : 0.0f;
}

// ---- Vehicle ----

void CharAction_Vehicle(GameObject* ch) {
    if (!ch)
        return;
    const float dt = leap::FrameTime();
    const CharActionPad in = CharAction_ReadPad(ch);
    DropInOut_Update(ch);
    if (CharAct_following(ch))
        return;
    // With a partner and a pad source, the vehicle runs only if the permission hook is set and
    // agrees. An unset hook counts as a refusal, and the rest of the frame, gravity included, is
    // skipped.
    if (ch->partner && ch->padSource && !(Vehicle_DrivePermission && Vehicle_DrivePermission(ch)))
        return;
    CharAct_vehicleGravity(ch);

    KnockOut_Update(ch);
    SpecialMove_StartHook(ch);
    // Zero masks are passed, so a vehicle's buttons don't reach the special moves.
    SpecialMove_InputHook(ch, 0, 0);
    // Comes after gravity and before steering and shooting, so those see the velocity blended by
    // the state's handler.
    CharAct_vehicleEarlyControl(ch);

    const CharTypeData& d = leap::D(ch);
    // A negative hover height shuts off the manoeuvres and turning except in vehicle areas; the
    // no-turn ability shuts them off everywhere.
    if (!(d.abilities & kCharActAbilityNoTurn) && (d.hoverHeight >= 0.0f || CharAct_areaFlag1())) {
        Flight_Manoeuvres(ch, in.jumpPressed, in.jumpHeld, in.pad, 1);
        Turn_Update(ch, 0, in.pad);
        Disorientate_Enter(ch, nullptr, 225.0f);
    }
    CharAct_vehicleShoot(ch, in);
    // Needs the level's switch and a player, then either the party member or a running power-up.
    if (CharAction_Switches.tractorBeamExtra && leap::IsPlayer(ch) &&
        (Party_HasMember(kPartyMemberTractor) || ch->powerUpTime > 0.0f))
        TractorBeam_Update(ch);

    Vehicle_UpdateExhaust(ch);
    Launch_Update(ch);
    Push_EndStep(ch);
    CharAction_CountDownState(ch, CharContextId_SideViewTurn, dt);
    Tubes_CharacterHook(ch);
    Terrain_SurfaceStep(ch, in.specialHeld, 0.5f);
    SmartBomb_Update(ch);
    Glide_Hook(ch);
    Char_UpdateTakeOver(ch, in.fourthPressed != 0);
    Frozen_Update(ch, dt);
    Char_UpdateWheelie(ch);

    Char_Punch(ch, in.actionPressed, ch, 0x1, 0, leap::IsPlayer(ch) ? 1.0f : 2.0f, 0x1000);
    ActionList_Step(ch, 0);
    Vehicle_UpdateEngineSfx(ch, 0, CharAct_engineShare(ch));
    CharAct_vehicleHorn(ch, in);
    if (d.abilities & kCharActAbilityCarWheels)
        CharAct_vehicleWheels(ch, dt);
    // Only a vehicle without a player grapples here, and its type needs both the take-over ability
    // and the grapple flag.
    if (ch->playerIndex < 0 && (d.abilities & kCharActAbilityCanTakeOver) &&
        (d.flagWords[1] & kCharActF2HasGrapple))
        Grapple_CharacterStep(ch, 0);
    BlowUps_UpdateLineOfSight(WorldInfo_Current, ch);
    BlowUps_CheckProximity(WorldInfo_Current, ch);
    // The attachments and the ridden body come last, after the steering, shooting and punching of
    // this frame.
    Char_UpdateAttachments(ch);
    Char_RideBody(ch);
}

// ---- Beast ----

void CharAction_Beast(GameObject* ch) {
    if (!ch)
        return;
    const float dt = leap::FrameTime();
    const CharActionPad in = CharAction_ReadPad(ch);
    DropInOut_Update(ch);
    if (CharAct_following(ch))
        return;
    CharAction_CountDownState(ch, CharContextId_AIScriptAnimation, dt);
    Char_UpdateVertical(ch, nullptr, 0.0f, 8.0f, 0);
    HitStates_Update(ch);
    Push_EndStep(ch);
    Terrain_SurfaceStep(ch, 0, 1.0f);
    TagLock_Hook(ch);
    GizmoMagic_CharacterHooks(ch, 0, 0);
    // Alternate controls move tagging to the jump button. That press is not used up here, so the
    // jump step further down still receives it.
    Tag_Hook(ch, CharAction_Switches.alternateControls ? in.jumpPressed : in.fourthPressed);
    Mount_UpdateBuck(ch, 0);
    KnockOut_Update(ch);
    SpecialMove_StartHook(ch);
    SpecialMove_InputHook(ch, 0, 0);
    Frozen_Update(ch, dt);
    Char_CheckFallLanding(ch);
    Eat_Update(ch);
    Grab_Update(ch);
    Char_Punch(ch, in.actionPressed, ch, 1, 0, leap::IsPlayer(ch) ? 1.0f : 2.0f, 0);
    Poo_Update(ch);
    ActionList_Step(ch, 0);
    Char_MovementSound(ch, leap::In(ch, CharContextId_Deactivated),
                       in.pad ? in.pad->stickMag : 0.0f);
    Carry_Hook(ch);
    Dig_UpdateCharacter(ch);
    const bool noJump = leap::TypeFlag(ch, 1, leap::kF1NoJump);
    // A beast that can't jump gets the same treatment as in the default handler: no held button
    // and the 0x80 mask. The others pass a mask of 0.
    Char_UpdateJump(ch, in.jumpPressed, noJump ? 0u : in.jumpHeld, noJump ? 0x80u : 0u,
                    in.actionPressed, in.actionPressed, 0);
    BlowUps_UpdateLineOfSight(WorldInfo_Current, ch);
    BlowUps_CheckProximity(WorldInfo_Current, ch);
    // Press and hold are joined, so the hook gets a nonzero mask for as long as the button is
    // down.
    GameRules_CharacterHook(ch, 3, in.specialPressed | in.specialHeld);
}

// ---- Cannon ----

void CharAction_Cannon(GameObject* ch) {
    if (!ch)
        return;
    const float dt = leap::FrameTime();
    const CharActionPad in = CharAction_ReadPad(ch);
    CharAction_PlainGravity(ch);
    KnockOut_Update(ch);
    Frozen_Update(ch, dt);
    // The buttons are looked at only while the frame flag allows firing; gravity and the other
    // steps run either way.
    if (ch->frameFlags & kCharActCannonFires) {
        const uint32_t bolt = Char_BoltTypeFlags(ch);
        // Self-firing and automatic bolts take either button and may repeat while held. Other
        // bolts need a fresh action press and pass 0.4 in place of 0.2.
        if (bolt & (kBoltTypeSelfFiring | kBoltTypeAuto))
            Character_TryShoot(ch, int32_t((in.specialPressed | in.actionPressed) != 0),
                               int32_t((in.specialHeld | in.actionHeld) != 0), 0.2f);
        else
            Character_TryShoot(ch, int32_t(in.actionPressed != 0), 0, 0.4f);
    }
    ActionList_Step(ch, 0);
    const int32_t turned = std::abs(AngleDiff16(ch->prevHeading, ch->heading));
    // The limit scales with the frame time: at 0.02 s it is 18.2 angle units, so a turn of 19 is
    // heard and one of 18 is not. The stick test keeps turns from other causes silent.
    if (leap::StickPushed(ch) && float(turned) > float(kCharActCannonTurnRate) * dt)
        SoundObj_PlayNamedAt("TibbetMove", &ch->centre.x);
}

// ---- Kind 7 ----

void CharAction_Kind7(GameObject* ch) {
    if (!ch)
        return;
    const float dt = leap::FrameTime();
    DropInOut_Update(ch);
    if (CharAct_following(ch))
        return;
    // No pad is read in this handler; the hooks get the character alone or fixed values.
    CharAction_PlainGravity(ch);
    Push_EndStep(ch);
    TagLock_Hook(ch);
    GizmoMagic_CharacterHooks(ch, 0, 0);
    Climb_Update(ch);
    Tubes_CharacterHook(ch);
    KnockOut_Update(ch);
    Frozen_Update(ch, dt);
    Ledge_UpdateCharacter(WorldInfo_Current, ch);
    Char_CheckFallLanding(ch);
    BlowUps_UpdateLineOfSight(WorldInfo_Current, ch);
    BlowUps_CheckProximity(WorldInfo_Current, ch);
    // The type swap comes last, so all the steps above ran on the type the frame began with.
    if (Char_HasTypeSwap(ch))
        TypeSwap_Update(ch);
}

// ---- Special ----

void CharAction_Special(GameObject* ch) {
    if (!ch)
        return;
    // In levels with no rail car list these characters are plain vehicles, and nothing below
    // applies.
    if (!RailCars_LevelHasList()) {
        CharAction_Vehicle(ch);
        return;
    }
    const float dt = leap::FrameTime();
    uint32_t* entry = RailCars_EntryFlags(ch);
    GizmoHint_UpdateCharacter(WorldInfo_Current, ch);
    DropInOut_Update(ch);
    if (CharAct_following(ch))
        return;
    // Read once at the start, so the frame that clears the bit further down is still handled as
    // doomed throughout.
    const bool doomed = entry && (*entry & 0x4);
    // A listed car gets no vertical update unless it is doomed; a character without an entry falls
    // as usual.
    if (!entry || doomed)
        Char_UpdateVertical(ch, nullptr, 0.0f, 8.0f, 0);
    if (doomed) {
        // The first doomed frame enters the state and sets the timer to 2 seconds; later frames
        // count it down and then clear the entry's bit. The entry is written through the pointer,
        // so the list itself changes, and from the next frame on the car no longer falls here.
        if (!leap::In(ch, CharContextId_Doomed)) {
            ch->ctx.contextId = int16_t(CharContextId_Doomed);
            ch->stateTimer = kCharActDoomedTime;
            ch->ctx.ctxKind = 1;
        } else {
            ch->stateTimer -= dt;
            if (ch->stateTimer <= 0.0f)
                *entry &= ~0x4u;
        }
    }
    Char_UpdateAttachments(ch);
    const int32_t sound = leap::D(ch).sounds[kCharSoundEngine];
    // A sound of -1 means the type has no engine sound. Only the first player's car plays it.
    if (RailCars_IsFirstPlayer(ch) && sound != -1)
        Sfx_PlayRaw(sound, &ch->centre, 0);
}

// ---- The two handlers no type is given ----

void CharAction_Dragged(GameObject* ch) {
    if (!ch)
        return;
    DropInOut_Update(ch);
    // Following stops only the fall here; unlike in the other handlers, the death tests below
    // still run.
    if (!CharAct_following(ch))
        Char_UpdateVertical(ch, nullptr, 0.0f, 0.0f, 0);
    // Standing on any body ends the drag in death at once, without waiting for the timer.
    if (ch->groundBody != -1)
        Char_Die(ch, 2, nullptr, 0, 0, 0.0f, 0);
    if (CharAction_Switches.dragBombExtra)
        DragBomb_Control(ch);
    if (leap::In(ch, CharContextId_Dragged)) {
        // This state counts its timer up, not down, so it has to be 0 on entry to give the full 10
        // seconds.
        ch->stateTimer += leap::FrameTime();
        if (ch->stateTimer >= kCharActDragTime)
            Char_Die(ch, 2, nullptr, 0, 0, 0.0f, 0);
    }
}

void CharAction_FallOnly(GameObject* ch) {
    if (!ch)
        return;
    DropInOut_Update(ch);
    // Runs even while the character follows a player, because the follow flag is not tested here.
    Char_UpdateVertical(ch, nullptr, 0.0f, 0.0f, 0);
}

// ---- After the handler ----

void Char_PostActionStep(GameObject* ch) {
    if (!ch)
        return;
    Char_RefreshTeamState(ch);
    // The animation request and the tag flag last for one frame: cleared here, they must be set
    // again by the next frame's steps to stay in force.
    ch->anim2.requestedAnim = -1;
    ch->actionTagFlag = 0;
    // Compares the type's own handler, so a special character that was passed on to the vehicle
    // handler does not count as one and loses its look lock. So does a character without a type,
    // unless its area flag keeps the lock.
    const bool vehicleDriven = ch->type && ch->type->handler == CharAction_Vehicle;
    if (!vehicleDriven && !(ch->areaFlags & kCharActLookLockKeep))
        ch->lookLock = 0;
}

void CharActionHandlersResetForTests() { CharAction_Switches = CharActionSwitches{}; }
