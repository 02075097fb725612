// The default action handler, which every type starts with: the abilities
// and object kinds in their fixed order, the builder's pad blanking, the
// kind-2 hover and the magic hum.
#include "dovidaz/Sound/SoundInterface.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/Balloon.h"
#include "game/characters/BladeGlow.h"
#include "game/characters/Boomerang.h"
#include "game/characters/Boosts.h"
#include "game/characters/CharAbilityStandIns.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharBlock.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharControlShared.h"
#include "game/characters/CharGait.h"
#include "game/characters/CharGrab.h"
#include "game/characters/CharInput.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharKnockOut.h"
#include "game/characters/CharLeap.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMelee.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharVertical.h"
#include "game/characters/Climb.h"
#include "game/characters/Dodge.h"
#include "game/characters/DropInOut.h"
#include "game/characters/Freeze.h"
#include "game/characters/HandGlow.h"
#include "game/characters/Hover.h"
#include "game/characters/MindControl.h"
#include "game/characters/PairMovePlay.h"
#include "game/characters/Parachute.h"
#include "game/characters/Phobia.h"
#include "game/characters/Rocket.h"
#include "game/characters/SfxIdList.h"
#include "game/characters/Sleep.h"
#include "game/characters/TypeSwap.h"
#include "game/characters/WandLight.h"
#include "game/characters/WhipAim.h"
#include "game/characters/WhipUse.h"
#include "game/characters/Zap.h"
#include "game/characters/Zapper.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gameplay/CharShoot.h"
#include "game/gizmokinds/BlockShove.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/CharGizmoHookSeams.h"
#include "game/gizmokinds/CharGreet.h"
#include "game/gizmokinds/DigSpots.h"
#include "game/gizmokinds/GizSwitch.h"
#include "game/gizmokinds/GizTechno.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/GizmoLocomote.h"
#include "game/gizmokinds/Hatchway.h"
#include "game/gizmokinds/SpellIts.h"
#include "game/gizmokinds/beams/LightBeam.h"
#include "game/gizmokinds/beams/Rides.h"
#include "game/gizmokinds/building/BuildIt.h"
#include "game/gizmokinds/chains/PullChain.h"
#include "game/gizmokinds/climbing/Ladders.h"
#include "game/gizmokinds/climbing/Ledges.h"
#include "game/gizmokinds/hats/HatMachine.h"
#include "game/gizmos/WareToss.h"
#include "game/interactions/CharActionInteractSeams.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/interactions/InteractionSeams.h"
#include "game/interactions/PushStates.h"
#include "game/levels/CharWorldHookSeams.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

namespace {

// Type-data bits the default handler reads.
constexpr uint32_t kCharDefKindMagic = 1u << 3;          // "magic"
constexpr uint32_t kCharDefKindCurio = 1u << 26;         // "curio"
// The digit in F1 to F5 counts the type's flag words from one, as leap::TypeFlag does. The
// flagWords array counts from zero, so an F5 bit is tested in flagWords[4].
constexpr uint32_t kCharDefF1CanCommunicate = 1u << 19;  // "can_communicate"
constexpr uint32_t kCharDefF2CanScream = 1u << 23;       // "can_scream"
constexpr uint32_t kCharDefF3AwkwardShapes = 1u << 30;   // "use_awkward_shapes"
constexpr uint32_t kCharDefF5HoverAlways = 1u << 1;      // "hover_always"
constexpr uint32_t kCharDefNoWhip = 0x4000000;           // moveFlags4: the whip is off
// The handler compares the masked flags with this whole value, so both bits must be set: area
// flags 0x5 or 0x7 pass, 0x1 or 0x4 alone do not.
constexpr uint32_t kCharDefAreaCurio = 0x1 | 0x4;        // area flags that empty a curio's record
constexpr uint32_t kCharDefHangDetonator = 0x4;          // hang object flags
constexpr uint32_t kCharDefHangFuse = 0x20;
constexpr uint32_t kCharDefHangFeed = 0x8;
constexpr int32_t kCharDefHoverPartySlot = 26;  // drops out of a hover at once
constexpr float kCharDefZipDownFall = -3.0f;

// The type must have the whip and the character's own switch-off bit must be clear, so a whip can
// be taken away at run time without touching the shared type data.
bool CharDef_whips(const GameObject* ch) {
    return leap::TypeFlag(ch, 2, leap::kF2HasWhip) && !(ch->moveFlags4 & kCharDefNoWhip);
}

// The pad the builder took this frame: saved and blanked for the handler.
struct CharDefSavedPad {
    // Stays null unless a pad was blanked, which makes the restore do nothing on ordinary frames.
    PadInput* pad = nullptr;
    PadInput copy = {};
};

// Blanks two things: the pad record, because many hooks read it through the character, and the
// handler's own masks in `in`, which were copied before the blanking and would still carry the
// buttons.
void CharDef_blankPad(CharActionPad& in, CharDefSavedPad& saved) {
    if (in.pad) {
        saved.pad = in.pad;
        saved.copy = *in.pad;
        in.pad->held = in.pad->pressed = 0;
        in.pad->stickMag = 0.0f;
        in.pad->stickX = in.pad->stickY = 0.0f;
        in.pad->analog = 0.0f;
        in.pad->flags &= uint8_t(~kPadInputTilted);
    }
    // The pad pointer outlives the wipe of `in`, so later steps still have a pad to look at, only
    // one with nothing pressed.
    PadInput* pad = in.pad;
    in = CharActionPad{};
    in.pad = pad;
}

// Puts the whole record back, so anything a step wrote to the blanked pad during the frame is
// dropped as well. Every way out of the handler after the blanking has to pass through here, or
// the player's input stays empty.
void CharDef_restorePad(const CharDefSavedPad& saved) {
    if (saved.pad)
        *saved.pad = saved.copy;
}

// Step 7: gravity and the kind-2 hover.
void CharDef_gravity(GameObject* ch, float dt) {
    // A type with the lift-hover flag leaves before any vertical work, so its vertical speed is
    // not touched in this step.
    const CharTypeData& d = leap::D(ch);
    if (d.flagWords[0] & kCharTypeLiftHover)
        return;
    const bool hoverKind = d.group == 2 || d.group == 20;
    // Only a player's hover is timed here. A creature of the same groups in phase 1 goes on to the
    // vertical update below and floats at its hover height with no time limit from this step.
    if (leap::IsPlayer(ch) && hoverKind && ch->hoverPhase == 1 &&
        !leap::In(ch, CharContextId_Doomed)) {
        // Hover time is used up in proportion to ground speed: at full run speed it counts real
        // seconds, standing still it does not count. With a hoverTime of 2, moving at half the run
        // speed lasts 4 seconds.
        ch->hoverElapsed += CharAction_RunShare(ch, ch->speedXZ) * dt;
        if (ch->onGround) {
            ch->hoverPhase = 0;
            leap::Leave(ch);
        } else if (ch->hoverElapsed >= d.hoverTime || ch->partySlot == kCharDefHoverPartySlot) {
            Hover_EndClass2(ch, 0);
        } else {
            // While the hover lasts, the height is held by zeroing the vertical speed and skipping
            // the vertical update. A hover that landed or ran out falls through instead, so
            // gravity acts in the same frame.
            ch->vel.y = 0.0f;
            return;
        }
    }
    // Worked out after the block above, because that block may just have changed hoverPhase.
    const bool hovers =
        (hoverKind && ch->hoverPhase == 1) || (d.flagWords[4] & kCharDefF5HoverAlways);
    Char_UpdateVertical(ch, nullptr, hovers ? d.hoverHeight : 0.0f, 8.0f, 0);
    // Limits the fall of a creature on a zip-down after the vertical update has set the speed: -5
    // becomes -3, while -2 stays.
    if (!leap::IsPlayer(ch) && leap::In(ch, CharContextId_ZipDown) &&
        ch->vel.y > kCharDefZipDownFall)
        ch->vel.y = kCharDefZipDownFall;
}

// Step 8: the world hooks. The special press is cleared when a push starts.
void CharDef_worldHooks(GameObject* ch, CharActionPad& in, float dt) {
    // `in` is passed by reference because a push that starts here must also take the special press
    // away from the steps that follow.
    FlowBoxes_CharacterHook(ch);
    HitStates_Update(ch);
    Push_EndStep(ch);
    CharAction_CountDownState(ch, CharContextId_SideViewTurn, dt);
    if (leap::IsPlayer(ch) && leap::In(ch, CharContextId_SuperCarry))
        SuperCarry_CarryStep(ch);
    Terrain_SurfaceStep(ch, 0, 1.0f);
    TagLock_Hook(ch);
    Hang_Update(ch);
    Ledge_UpdateCharacter(WorldInfo_Current, ch);
    if (CharAction_Switches.ledgeTerrain)
        LedgeTerrain_Update(ch);
    Ladder_UpdateCharacter(WorldInfo_Current, ch, ch->input);
    Climb_Update(ch);
    GizmoMagic_CharacterHooks(ch, 0, 0);
    Collectables_CounterStep(ch);
    Tubes_CharacterHook(ch);
    KnockOut_Update(ch);
    Char_UpdateFlatten(ch);
    Char_UpdateWheelie(ch);
    Frozen_Update(ch, dt);
    // Clears only the handler's copy of the press; the pad record keeps it, so a hook that reads
    // the pad itself still sees it. The masks for the special move below are built after this line
    // and leave the press out too.
    if (Push_StartTest(ch))
        in.specialPressed = 0;
    PushStates_Update(ch, 0);
    PushStates_UpdateHelp(ch, ch->input);
    HighJump_Charge(ch);
    // Swapping is withheld while the character rides an object.
    if (!leap::In(ch, CharContextId_RideObject))
        TagSwap_Hook(ch);
    SpecialMove_StartHook(ch);
    const uint32_t pressedMask = in.actionPressed | in.jumpPressed | in.specialPressed;
    SpecialMove_InputHook(ch, pressedMask, in.actionHeld | in.jumpHeld);
    Glide_Hook(ch);
    Char_StompOnTrigger(ch);
}

// Step 9: movement input.
void CharDef_moveInput(GameObject* ch, const CharActionPad& in, int32_t spark) {
    const CharTypeData& d = leap::D(ch);
    // For this group the jump button switches the hover on and off, so the jump step is not run at
    // all.
    if (d.group == 20) {
        Hover_Toggle(ch, in.jumpPressed, 0);
        return;
    }
    const bool highJump = (d.abilities & leap::kAbilityHighJump) != 0;
    const bool magic = leap::Kind(ch, kCharDefKindMagic);
    uint32_t held = in.jumpHeld;
    uint32_t mask;
    // The no-jump flag is tested first and beats magic and high jump. The held button is dropped
    // as well, so holding jump can't act where pressing it may not.
    if (d.flagWords[0] & leap::kF1NoJump) {
        mask = 0x80;
        held = 0;
    } else if (magic) {
        // The high-jump bit is added to the magic mask: 0x1B becomes 0x11B, and in the Fenn
        // variant 0x10 becomes 0x110.
        mask = (GameVariant == kGameVariantFenn ? 0x10u : 0x1Bu) | (highJump ? 0x100u : 0u);
    } else if (highJump) {
        mask = CharAction_Switches.levelJump == 1 ? 0x109u : 0x108u;
    } else {
        mask = 8;
    }
    // The jumps and landings; the action button fires and attacks in the
    // air, and a magic type's spark is its slam debris (0: the game's).
    const int32_t debris = magic && spark > 0 && spark <= 255 ? spark : 0;
    // The debris travels as one byte, which is why values outside 1 to 255 were turned into 0
    // first: 300 would otherwise arrive as 44, and a spark of -1 as 255.
    Char_UpdateJump(ch, in.jumpPressed, held, mask, in.actionPressed, in.actionPressed,
                    uint8_t(debris));
}

// Step 10: the object hooks, all before the combat step.
void CharDef_objectHooks(GameObject* ch, const CharActionPad& in) {
    HatMachine_CharacterUpdate(WorldInfo_Current, ch, in.specialPressed);
    Greet_Update(ch, in.specialPressed ? 1 : 0, 0);
    Shrug_Update(ch);
    Barrels_CharacterHook(ch, in.specialPressed);
    if (leap::Kind(ch, kCharTypeKindZipUp))
        Grapple_CharacterStep(ch, 0);
    Detonators_CharacterHook(ch);
    Carry_Hook(ch);
    BlowUps_UpdateLineOfSight(WorldInfo_Current, ch);
    BlowUps_CheckProximity(WorldInfo_Current, ch);
    Hold_Update(ch);
    // The whip works in stages spread over the frame: stage 0 here before combat, stages 1 and 2
    // among the abilities. Items_CharacterStep is split the same way, with stages 0 and 1 in this
    // function and 2 later.
    if (CharDef_whips(ch)) {
        Whip_Aim(ch, 2);
        Whip_Update(ch, 0);
    }
    WhipTie_Update(ch);
    SecurityDoor_UpdateCharacter(WorldInfo_Current, ch);
    Items_CharacterStep(ch, 0, in.actionPressed, in.specialPressed);
    PushBlocks_CharacterHook(ch);
    GizmoTechno_UpdateCharacter(WorldInfo_Current, ch);
    BuildIt_UpdateCharacter(ch);
    SpellIt_UpdateCharacter(ch);
    Dig_UpdateCharacter(ch);
    HintsPuzzles_CharacterHook(ch, in.specialPressed);
    GizSwitch_UpdateCharacter(WorldInfo_Current, ch);
    GizmoGrapple_UpdateCharacter(ch);
    PullChain_UpdateCharacter(WorldInfo_Current, ch);
    Char_UpdateLightBeam(WorldInfo_Current, ch);
    Rides_UpdateCharacter(WorldInfo_Current, ch);
    GizmoLocomote_UpdateCharacter(ch);
    // The hang flags are read once, before the pick-up, so a pick-up that changes what the
    // character hangs from does not alter the feed test below.
    const uint32_t hang = Char_HangObjectFlags(ch);
    // Bit 0x4 is enough alone, but bit 0x20 also needs the party member: flags 0x20 without that
    // member pick nothing up.
    if ((hang & kCharDefHangDetonator) ||
        ((hang & kCharDefHangFuse) && Party_HasMember(kPartyMemberFuse)))
        Detonator_PickUp(ch);
    if (hang & kCharDefHangFeed)
        GameRules_CharacterHook(ch, 2, 0);
    Teleports_CharacterHook(ch, in.specialPressed);
    Items_CharacterStep(ch, 1, in.actionPressed, in.specialPressed);
    if (leap::TypeFlag(ch, 2, kCharDefF2CanScream))
        GameRules_CharacterHook(ch, 2, 0);
}

// Step 11: combat.
void CharDef_combat(GameObject* ch, const CharActionPad& in) {
    // One switch decides which of the two capability masks counts. Either of the bits 0x1 and
    // 0x1000 in it makes the block automatic.
    const uint64_t caps = CharAction_Switches.capability ? ch->capabilityMask2 : ch->capabilityMask;
    const int32_t autoBlock = (caps & (0x1000 | 0x1)) ? 1 : 0;
    // The block gets its turn at the action press before the punch does. This is also its timed
    // run of the frame; the abilities step runs it once more without counting time.
    Char_UpdateBlock(ch, int32_t(in.actionPressed != 0), int32_t(in.actionHeld != 0),
                     int32_t(in.jumpPressed != 0), autoBlock);
    Char_Punch(ch, in.actionPressed, ch, 0x1, 0, 0.0f, 0x1000);
    Dodge_Watch(ch, in.actionPressed);
    Mixers_CharacterHook(ch);
}

// A player who holds the action button for a quarter of a second, standing
// or in the tap's shot, takes aim; letting go shoots.
void CharDef_startAiming(GameObject* ch, int32_t aims) {
    constexpr float kHoldToAim = 0.25f;
    const float hold = ch->whipHoldTimeAlt;
    // True only on the frame in which the hold crosses the limit. With frames of 0.02 s, a hold of
    // 0.26 passes because 0.24 was still short; at 0.28 the frame before was already over. If
    // another state is active on that frame, the rest of the same hold does not try again.
    if (!aims || !leap::IsPlayer(ch) || !(hold >= kHoldToAim && hold - GameFrameTime < kHoldToAim))
        return;
    if (ch->ctx.contextId == kCharContextNone || leap::In(ch, CharContextId_Shoot))
        Character_StartAiming(ch);
}

// Step 12: shooting, decided by the bolt type.
void CharDef_shoot(GameObject* ch, const CharActionPad& in) {
    // A shot already under way is advanced first, so the state tests below see its result.
    Character_UpdateShot(ch);
    const uint32_t bolt = Char_BoltTypeFlags(ch);
    // Weapon control takes bolts that don't fire, characters already aiming, and creatures in any
    // shooter mode but 9. What remains below is a firing bolt on a player or a mode 9 creature.
    if (!(bolt & kBoltTypeFires) || leap::In(ch, CharContextId_ShootTargetting) ||
        (!leap::IsPlayer(ch) && ch->shooterMode != 9)) {
        const int32_t aims = (ch->aimFlags & kCharAimNoAim) ? 0 : 1;
        CharDef_startAiming(ch, aims);
        // The boomerang is updated only when weapon control returns 0, so the two don't both use
        // the same press.
        if (!Character_WeaponControl(ch, int32_t(in.actionHeld != 0),
                                     int32_t(in.actionPressed != 0), aims) &&
            Char_HoldsBoomerang(ch))
            Boomerang_Update(ch);
        return;
    }
    if (!(bolt & (kBoltTypeSelfFiring | kBoltTypeAuto)))
        return;
    // From idle, the special press may start a shot and no hold is passed. Once in the shot state,
    // a held action button is passed on too, except for automatic bolts, which always get 0.
    if (ch->ctx.contextId == kCharContextNone)
        Character_TryShoot(ch, int32_t(in.specialPressed != 0), 0, 0.2f);
    else if (leap::In(ch, CharContextId_Shoot))
        Character_TryShoot(ch, int32_t(in.specialPressed != 0),
                           int32_t(!(bolt & kBoltTypeAuto) && in.actionHeld), 0.2f);
}

// Step 13: the abilities.
void CharDef_abilities(GameObject* ch, const CharActionPad& in) {
    const uint32_t ap = in.actionPressed, sp = in.specialPressed;
    if (leap::TypeFlag(ch, 1, kCharDefF1CanCommunicate))
        Zap_Update(ch, sp, 0);
    Rocket_Update(ch);
    Char_CheckFallLanding(ch);
    Eat_Update(ch);
    Grab_Update(ch);
    ElectricHand_Update(ch, ap, sp);
    MindControl_Update(ch, ap, sp);
    Zapper_Update(ch, ap, sp);
    Flocks_CharacterHook(ch, 0, sp);
    Flocks_CharacterHook(ch, 1, sp);
    GizmoMagic_CharacterHooks(ch, 1, sp);
    ComboRotate_Update(ch, int32_t(in.actionHeld != 0));
    // The hold and the block have counted this frame's time above.
    ch->guardTimeCounted = 1;
    // A second run of the hold and the block after the abilities above, so they can react to
    // changes made since combat. guardTimeCounted is set around the pair because the same frame
    // would otherwise be counted twice.
    Hold_Update(ch);
    // Only the held button is passed, since the first run has already had the presses.
    Char_UpdateBlock(ch, 0, int32_t(in.actionHeld != 0), 0, 0);
    // Has to go back to 0, or the next frame's first run would take its time as counted too.
    ch->guardTimeCounted = 0;
    Swipe_Update(ch, ap, in.actionHeld, sp);
    Combo_Update(ch, ap, in.actionHeld, in.jumpPressed);
    // Tested once for both whip stages, so they agree even if a step between them changes the
    // whip's switch-off bit.
    const bool whips = CharDef_whips(ch);
    if (whips) {
        Whip_Aim(ch, 1);
        Whip_Update(ch, 1);
    }
    Items_DropHook(ch);
    if (GameVariant == kGameVariantFenn)
        WandLight_Update(WorldInfo_Current, ch);
    Items_CharacterStep(ch, 2, ap, sp);
    if (whips)
        Whip_Update(ch, 2);
}

// Step 14: the action lists.
void CharDef_actionLists(GameObject* ch) {
    // At most one list runs. A player attacking with actionKind 0 fails the second test and may
    // still reach the third.
    if (leap::IsPlayer(ch) && leap::In(ch, CharContextId_Float))
        ActionList_Step(ch, 0x1);
    else if (leap::IsPlayer(ch) && leap::In(ch, CharContextId_SpecialMoveAttacker) &&
             ch->actionKind)
        ActionList_Step(ch, 0x2);
    else if (leap::TypeFlag(ch, 3, kCharDefF3AwkwardShapes))
        ActionList_Step(ch, 0);
}

// Step 16: the magic hum, through the sound interface while its level is up.
void CharDef_hum(GameObject* ch, float dt) {
    const bool humming = (leap::In(ch, CharContextId_MagicPush) && ch->actionKind == 1) ||
                         leap::In(ch, CharContextId_MagicDeflect) ||
                         leap::In(ch, CharContextId_Magic);
    // The level moves gradually towards 1 in a magic state and back to 0 outside it, so the hum
    // fades and doesn't cut off.
    ch->humLevel = SeekValue(ch->humLevel, humming ? 1.0f : 0.0f, dt);
    // The character stores the handle as two plain numbers; it is put together here and written
    // back after playing.
    SoundHandle handle;
    handle.index = ch->humSoundIndex;
    handle.serial = ch->humSoundSerial;
    // Two cases end here. At level 0 the sound is released and the stored handle cleared, even
    // with no sound interface. Under a push lock with some level left, the handle is kept and the
    // sound is simply not updated.
    if (ch->humLevel <= 0.0f || (ch->followFlags & kCharFollowPushLock)) {
        if (ch->humLevel <= 0.0f && handle.serial && g_soundInterface)
            g_soundInterface->ReleaseSound(&handle);
        if (ch->humLevel <= 0.0f)
            ch->humSoundIndex = ch->humSoundSerial = 0;
        return;
    }
    const int32_t engineId = Sfx_ToEngineId(kCharHumSound);
    if (engineId >= 0 && g_soundInterface) {
        // A handle that is no longer valid starts a new sample, so a hum that ended early comes
        // back while its level is above 0.
        if (handle.IsValid())
            g_soundInterface->UpdateSound(&handle, &ch->centre.x, ch->humLevel, 1.0f);
        else
            g_soundInterface->PlaySample(engineId, &ch->centre.x, &handle, ch->humLevel, 1.0f, 0,
                                         0);
        ch->humSoundIndex = handle.index;
        ch->humSoundSerial = handle.serial;
    }
    // The rumble waits for the full level, so fading hums stay still. Its first value is random
    // between 0 and 0.3: a draw of 32768 gives about 0.15.
    if (leap::IsPlayer(ch) && ch->humLevel == 1.0f && !PowerUp_IsActive(ch->playerIndex))
        Rumble_CharacterFalloff(ch, 0.3f * float(Rand16()) / 65535.0f, 0.3f * float(ch->index));
}

}  // namespace

void CharAction_Default(GameObject* ch) {
    if (!ch)
        return;
    const float dt = leap::FrameTime();
    // 1. The pad, and the builder's hold on it.
    CharActionPad in = CharAction_ReadPad(ch);
    // Asked before the builder's hook runs, so the answer describes the start of the frame. The
    // hook itself still sees the real pad, because the blanking comes after it.
    const bool editing = Builder_IsEditing(ch);
    Builder_CharacterHook(ch, dt);
    CharDefSavedPad saved;
    if (editing)
        CharDef_blankPad(in, saved);

    // 2. Timed changes and status.
    if (Char_HasTypeSwap(ch))
        TypeSwap_Update(ch);
    DropInOut_Update(ch);
    Sleep_Update(ch);
    Phobia_Update(ch);
    GameRules_CharacterHook(ch, 0, 0);
    GameRules_CharacterHook(ch, 1, 0);
    Char_CheckCower(ch);
    BladeGlow_Update(ch);
    // 3. The colour effects.
    int32_t spark = -1, hitSpark = -1;
    // Both values start at -1, but only the spark goes on, to the jump step.
    CharColour_SparkTypes(ch, &spark, &hitSpark);
    // 4. A scripted animation's time.
    CharAction_CountDownState(ch, CharContextId_AIScriptAnimation, dt);
    // 5. A curio's carried record empties in the marked areas.
    if ((Areas_CurrentFlags() & kCharDefAreaCurio) == kCharDefAreaCurio &&
        leap::Kind(ch, kCharDefKindCurio) && ch->carried)
        ch->carryCount = 0;
    // 6. Follow mode stops here (the pad is given back first).
    if (ch->followFlags & kCharFollowPlayer) {
        // The velocity is cleared because no later step of this handler will run to slow the
        // character or apply gravity.
        ch->vel = QoVec{0.0f, 0.0f, 0.0f};
        CharDef_restorePad(saved);
        return;
    }
    // From here the order carries data: the world hooks may clear the special press that the
    // object, shooting and ability steps read, and combat comes before the second, untimed block.
    CharDef_gravity(ch, dt);
    CharDef_worldHooks(ch, in, dt);
    CharDef_moveInput(ch, in, spark);
    CharDef_objectHooks(ch, in);
    CharDef_combat(ch, in);
    CharDef_shoot(ch, in);
    CharDef_abilities(ch, in);
    CharDef_actionLists(ch);
    // 15. The tail.
    for (int32_t step = 0; step < 3; ++step)
        Level_CharacterStep(ch, step);
    Balloon_Update(ch, dt);
    Parachute_Update(ch, dt);
    Char_HelperStep(ch, dt);
    Char_HelperStep2(ch, dt);
    if (leap::Ability(ch, kCharAbilityGhost))
        Ghost_EmitParticles(ch, 6.0f);
    if (leap::Kind(ch, kCharDefKindMagic))
        HandGlow_UpdateLight(ch);
    // Runs after the abilities, so a magic state entered this frame already raises the hum.
    CharDef_hum(ch, dt);
    // 17. The late game-rule hook; the builder's pad back.
    GameRules_CharacterHook(ch, 4, 0);
    CharDef_restorePad(saved);
}
