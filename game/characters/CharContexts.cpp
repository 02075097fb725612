/*
 * Holds one writable row of handler and flags per character context, and steers a frame of
 * character control by the row that ctx.contextId selects. The name search turns a context name
 * into an id, Char_EnterContext stores an id on the character, and the dispatch reads it back and
 * calls that row's handler before or after the jump and speed step. The handler's result bits
 * decide whether the stick steps still run, and the row's flags can hold back walking and turning
 * separately. The table is shared by all characters, so a change made through a row pointer
 * affects everyone in that context until the constant defaults are copied back.
 */
#include "game/characters/CharContexts.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharStateControls.h"
#include "game/characters/Climb.h"
#include "game/characters/PairMovePlay.h"
#include "game/characters/Parachute.h"
#include "game/characters/Phobia.h"
#include "game/characters/RollHide.h"
#include "game/characters/WhipSpin.h"
#include "game/characters/Zapper.h"
#include "game/characters/gameobject.h"
#include "game/gizmokinds/DigSpots.h"
#include "game/gizmokinds/GizSwitch.h"
#include "game/gizmokinds/GizTechno.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/GizmoLocomote.h"
#include "game/gizmokinds/Hatchway.h"
#include "game/gizmokinds/SpellIts.h"
#include "game/gizmokinds/beams/LightBeam.h"
#include "game/gizmokinds/building/BuildIt.h"
#include "game/gizmokinds/chains/PullChain.h"
#include "game/gizmokinds/climbing/Ladders.h"
#include "game/gizmokinds/climbing/Ledges.h"
#include "game/gizmokinds/hats/HatMachine.h"
#include "game/gizmokinds/magic/ForceZones.h"
#include "game/gizmokinds/magic/MagicPush.h"
#include "game/gizmokinds/transport/GizmoTeleport.h"
#include "game/gizmokinds/transport/GizmoTube.h"
#include "game/gizmokinds/turrets/GizmoPuzzle.h"
#include "game/gizmokinds/variant1/Mixer.h"
#include "game/gizmokinds/variant1/Signal.h"
#include "game/gizmos/WareDeeds.h"
#include "game/interactions/DroppedHats.h"
#include "game/interactions/PushStates.h"
#include "game/interactions/WallStates.h"
#include "game/interactions/Water.h"

namespace {

// The array is wrapped in a struct because a plain array cannot be assigned: this way the defaults
// are copied into the live table in one statement, at the start and at a reset. A row's id is only
// its position, index minus one, and the numbers at the line ends are notes that nothing checks. A
// row put in the middle would shift the ids of the rows after it.
struct CharContextTable {
    // The extra element makes room for id -1, so index = id + 1: "NoContext" is at 0, "Jump" (id
    // 0) at 1 and "DieTargeted" (id 154) at 155, the last of 156.
    CharContextDef rows[kCharContextCount + 1];  // "NoContext" first, then ids 0 to 154
};

// The rows in id order.
constexpr CharContextTable kCharContextDefaults = {{
    {"NoContext", nullptr, 0x1000u, 0x0u},                                       // -1
    {"Jump", CharCtl_Jump, 0x1000000u, 0x4880u},                                 // 0
    {"LandJump", CharCtl_AnimMove, 0x15u, 0x801u},                               // 1
    {"LandJump2", CharCtl_AnimMove, 0x15u, 0x801u},                              // 2
    {"LandFlip", CharCtl_AnimMove, 0x15u, 0x800u},                               // 3
    {"LandComboJump", CharCtl_AnimMove, 0x15u, 0x800u},                          // 4
    {"Combo", CharCtl_Combo, 0x800010u, 0x801u},                                 // 5
    {"WeaponIn", nullptr, 0x1013u, 0x0u},                                        // 6
    {"WeaponOut", nullptr, 0x1013u, 0x0u},                                       // 7
    {"Magic", CharCtl_AnimMove, 0x222u, 0x800u},                                 // 8
    {"ComboRotate", CharCtl_AnimMove, 0x11u, 0x800u},                            // 9
    {"Shoot", CharCtl_AnimMove, 0x11u, 0x800u},                                  // 10
    {"Block", CharCtl_Block, 0x4000010u, 0x800u},                                // 11
    {"LandLunge", CharCtl_AnimMove, 0x800011u, 0x800u},                          // 12
    {"LandSlam", CharCtl_AnimMove, 0x800011u, 0x800u},                           // 13
    {"Teleport", Teleport_StateControl, 0x100009b3u, 0x80cu},                    // 14
    {"Swipe", CharCtl_Swipe, 0x800010u, 0x800u},                                 // 15
    {"Tube", Tube_StateControl, 0x408u, 0x800u},                                 // 16
    {"MagicThrow", CharCtl_AnimMove, 0x12u, 0x800u},                             // 17
    {"HoverUp", CharCtl_AnimMove, 0x30u, 0x800u},                                // 18
    {"Rocket", CharCtl_AnimMove, 0x11u, 0x800u},                                 // 19
    {"TakeHit", CharCtl_TakeHit, 0x10000031u, 0x800u},                           // 20
    {"Zap", CharCtl_AnimMove, 0x11u, 0xa00u},                                    // 21
    {"Deactivated", CharContext_HoldStill, 0x10200031u, 0xc00u},                 // 22
    {"Hold", CharCtl_Block, 0x4001010u, 0x800u},                                 // 23
    {"LandSpecial", CharCtl_AnimMove, 0x15u, 0x800u},                            // 24
    {"Communicate", nullptr, 0x33u, 0x0u},                                       // 25
    {"MagicPush", CharCtl_AnimMove, 0x2u, 0x800u},                               // 26
    {"MagicPushed", MagicPushed_Control, 0x231u, 0x800u},                        // 27
    {"MagicDeflect", CharCtl_AnimMove, 0x2u, 0x800u},                            // 28
    {"Frozen", nullptr, 0x10bu, 0x0u},                                           // 29
    {"BigJump", CharContext_HoldStill, 0x2400131u, 0x800u},                      // 30
    {"BackFlip", nullptr, 0x91u, 0x0u},                                          // 31
    {"Recoil", CharCtl_Recoil, 0x9u, 0x800u},                                    // 32
    {"ForcedBack", ForcedBack_Control, 0x8u, 0x800u},                            // 33
    {"DropIn", nullptr, 0x40113u, 0x0u},                                         // 34
    {"DropOut", nullptr, 0x40113u, 0x0u},                                        // 35
    {"Dodge", nullptr, 0x92u, 0x1u},                                             // 36
    {"Punch", nullptr, 0x10032u, 0x1u},                                          // 37
    {"Push", PushStates_Control, 0x2030u, 0x0u},                                 // 38
    {"PushSpinner", PushStates_Control, 0x3010u, 0x0u},                          // 39
    {"LandCombatRoll", CharContext_HoldStillUnlessCombatRoll, 0xb4u, 0x4801u},   // 40
    {"Turn", nullptr, 0x190u, 0x0u},                                             // 41
    {"Doomed", nullptr, 0x400110u, 0x200u},                                      // 42
    {"Launch", nullptr, 0x0u, 0x0u},                                             // 43
    {"BuildIt", BuildIt_StateControl, 0x10u, 0x800u},                            // 44
    {"ThrowDetonator", nullptr, 0x33u, 0x0u},                                    // 45
    {"Grabbed", nullptr, 0x13u, 0x0u},                                           // 46
    {"SpecialMoveVictim", SpecialMove_VictimMotion, 0x80000023u, 0x400u},        // 47
    {"Roll", CharCtl_Roll, 0x10u, 0x810u},                                       // 48
    {"UnRoll", nullptr, 0x13u, 0x10u},                                           // 49
    {"Slide", Char_SlideControl, 0x40000030u, 0x800u},                           // 50
    {"Dragged", nullptr, 0x0u, 0x0u},                                            // 51
    {"ZipDown", CharContext_HoldStill, 0x30u, 0x800u},                           // 52
    {"Loop", nullptr, 0x190u, 0x0u},                                             // 53
    {"Poo", nullptr, 0x33u, 0x0u},                                               // 54
    {"Grab", nullptr, 0x33u, 0x0u},                                              // 55
    {"Eaten", nullptr, 0x60020933u, 0x0u},                                       // 56
    {"BarrelRoll", nullptr, 0x190u, 0x0u},                                       // 57
    {"BeenTakenOver", nullptr, 0x600209b0u, 0x0u},                               // 58
    {"GetIn", CharContext_HoldStill, 0x60400130u, 0x800u},                       // 59
    {"Flatten", nullptr, 0x33u, 0x400u},                                         // 60
    {"Buck", nullptr, 0x33u, 0x0u},                                              // 61
    {"Eat", nullptr, 0x33u, 0x0u},                                               // 62
    {"Disorientate", nullptr, 0x100u, 0x400u},                                   // 63
    {"Activate", CharContext_HoldStill, 0x200033u, 0x800u},                      // 64
    {"ZappedByFloor", ZappedByFloor_Control, 0x31u, 0x0u},                       // 65
    {"Climb", Climb_Control, 0x431u, 0x480u},                                    // 66
    {"WallShuffle", WallShuffle_Control, 0x3031u, 0x480u},                       // 67
    {"Grapple", GizmoGrapple_StateControl, 0x40000431u, 0x400u},                 // 68
    {"ZipUp", nullptr, 0x40000430u, 0x800u},                                     // 69
    {"PlaceDetonator", nullptr, 0x33u, 0x0u},                                    // 70
    {"PickUpDetonator", nullptr, 0x31u, 0x800u},                                 // 71
    {"Float", Float_Control, 0x20030u, 0x20442u},                                // 72
    {"Signal", Signal_StateControl, 0x4000433u, 0x0u},                           // 73
    {"Boomerang", nullptr, 0x8001033u, 0x100u},                                  // 74
    {"Hang", Hang_Control, 0x80430u, 0x4c0u},                                    // 75
    {"Glide", nullptr, 0x430u, 0x400u},                                          // 76
    {"Catch", nullptr, 0x13u, 0x0u},                                             // 77
    {"Techno", GizmoTechno_StateControl, 0x80000031u, 0x200u},                   // 78
    {"MixerTarget", nullptr, 0x4000033u, 0x0u},                                  // 79
    {"MixerDeposit", MixerState_Control, 0x33u, 0x0u},                           // 80
    {"Sonar", nullptr, 0x33u, 0x0u},                                             // 81
    {"LedgeTerrain", LedgeTerrain_Control, 0x80431u, 0x80u},                     // 82
    {"Transform", nullptr, 0x33u, 0x0u},                                         // 83
    {"WallJumpWait", WallJumpWait_Control, 0x2431u, 0x0u},                       // 84
    {"SuperCarry", nullptr, 0x33u, 0x0u},                                        // 85
    {"PushObstacle", PushStates_Control, 0x3010u, 0x0u},                         // 86
    {"Stunned", CharCtl_Stunned, 0x10000031u, 0xc00u},                           // 87
    {"Ledge", Ledge_StateControl, 0x431u, 0x80c0u},                              // 88
    {"Security", SecurityDoor_StateControl, 0x24000133u, 0x204u},                // 89
    {"Ballooning", nullptr, 0x100010u, 0x0u},                                    // 90
    {"ThrowQuick", nullptr, 0x33u, 0x0u},                                        // 91
    {"DieAir", nullptr, 0x80b1u, 0x800u},                                        // 92
    {"DieGround", nullptr, 0x80b1u, 0x0u},                                       // 93
    {"PickingUpHat", PickingUpHat_Update, 0x33u, 0x0u},                          // 94
    {"Whip", Whip_Control, 0x33u, 0x1u},                                         // 95
    {"NetWait", nullptr, 0x23u, 0x0u},                                           // 96
    {"DigIt", Dig_StateControl, 0x10u, 0x800u},                                  // 97
    {"Phobia", Phobia_Control, 0x10u, 0x0u},                                     // 98
    {"GizPuzzle", GizPuzzle_StateControl, 0x84000831u, 0x0u},                    // 99
    {"MindControl", nullptr, 0x84000233u, 0x500u},                               // 100
    {"GrappleBoomerang", GizmoGrapple_StateControl, 0x8000433u, 0x0u},           // 101
    {"GrappleCatch", GizmoGrapple_StateControl, 0x8000433u, 0x0u},               // 102
    {"InBarrel", InBarrel_Control, 0x800030u, 0x10u},                            // 103
    {"wheelie", nullptr, 0x10u, 0x0u},                                           // 104
    {"ZappedByFloor", nullptr, 0x33u, 0x200u},                                   // 105
    {"RideObject", nullptr, 0x2000933u, 0x0u},                                   // 106
    {"AIScriptAnimation", nullptr, 0x932u, 0x0u},                                // 107
    {"SpecialMoveAttacker", SpecialMove_AttackerMotion, 0x10020u, 0x401u},       // 108
    {"GrabThrow", nullptr, 0x33u, 0x0u},                                         // 109
    {"Explode", nullptr, 0x1000u, 0x0u},                                         // 110
    {"MindControl_Enter", nullptr, 0x84000833u, 0x100u},                         // 111
    {"PushObstHelp", PushStates_HelpControl, 0x1033u, 0x0u},                     // 112
    {"Cower", nullptr, 0x33u, 0x0u},                                             // 113
    {"Detonate", nullptr, 0x33u, 0x0u},                                          // 114
    {"ElectricZap", nullptr, 0x33u, 0x200u},                                     // 115
    {"SideViewTurn", nullptr, 0x990u, 0x0u},                                     // 116
    {"MixerMix", MixerState_Control, 0x33u, 0x0u},                               // 117
    {"HatMachine", HatMachine_StateControl, 0x33u, 0x0u},                        // 118
    {"Ladder", Ladder_StateControl, 0x433u, 0x0u},                               // 119
    {"SpellIt", SpellIt_StateControl, 0x10u, 0x800u},                            // 120
    {"Builder", nullptr, 0xb00000b0u, 0x1404u},                                  // 121
    {"Builder_Edit_Targeting", nullptr, 0xb00000b3u, 0x3404u},                   // 122
    {"Builder_Edit_Editing", nullptr, 0xb00000b3u, 0x3404u},                     // 123
    {"Builder_Wall_Target", nullptr, 0xb00000b3u, 0x3404u},                      // 124
    {"Builder_Place", nullptr, 0xb00000b3u, 0x1404u},                            // 125
    {"MixerDrink", MixerState_Control, 0x33u, 0x0u},                             // 126
    {"PullChain", PullChain_StateControl, 0x131u, 0x0u},                         // 127
    {"ShootTargetting", nullptr, 0x4001033u, 0x2000u},                           // 128
    {"LightBeam", LightBeamState_Control, 0x131u, 0x0u},                         // 129
    {"GizSwitch", GizSwitch_StateControl, 0x131u, 0x0u},                         // 130
    {"GizItem", Char_ApproachItemTarget, 0x33u, 0x800u},                         // 131
    {"StackEm", GizmoLocomote_StateControl, 0x10u, 0x800u},                      // 132
    {"Builder_Flow_Target", nullptr, 0xb00000b3u, 0x3404u},                      // 133
    {"Builder_Action_Target", nullptr, 0xb00010b3u, 0x3404u},                    // 134
    {"SpellCast", nullptr, 0x13u, 0x0u},                                         // 135
    {"InPot", nullptr, 0x33u, 0x0u},                                             // 136
    {"Whip_Target", nullptr, 0x4000033u, 0x2100u},                               // 137
    {"Cloaking", nullptr, 0x33u, 0x2000u},                                       // 138
    {"Vextonic", nullptr, 0x33u, 0x2000u},                                       // 139
    {"BuilderPushWall", nullptr, 0x3010u, 0x0u},                                 // 140
    {"Celebration", nullptr, 0x13u, 0x0u},                                       // 141
    {"Parachuting", Parachute_Control, 0xd11u, 0x0u},                            // 142
    {"FlyToAIPos", CharCtl_FlyToAIPos, 0xd50u, 0x0u},                            // 143
    {"Throw_Targeting", nullptr, 0x44000033u, 0x2100u},                          // 144
    {"ForcedBackPhysicsGrab", CharContext_ForcedBackPhysicsGrab, 0x8u, 0x800u},  // 145
    {"Whip_Spin", WhipSpin_Control, 0x1030u, 0x0u},                              // 146
    {"Puppet", nullptr, 0x400201b2u, 0x0u},                                      // 147
    {"AlterEgo", nullptr, 0x600001b3u, 0x0u},                                    // 148
    {"Greet", nullptr, 0x600009b2u, 0x0u},                                       // 149
    {"Shrug", nullptr, 0x600009b3u, 0x0u},                                       // 150
    {"Purchase", nullptr, 0x933u, 0x4u},                                         // 151
    {"Search", nullptr, 0x600009b2u, 0x0u},                                      // 152
    {"SpecialMoveTargeting", nullptr, 0x44000033u, 0x2100u},                     // 153
    {"DieTargeted", CharCtl_DieTargeted, 0xb3u, 0x0u},                           // 154
}};

// The live copy, which may be written to while the defaults stay constant. constinit makes the
// compiler fill it before any start-up code runs, so a lookup from another file's static
// initialiser already finds complete rows.
constinit CharContextTable g_charContexts = kCharContextDefaults;

}  // namespace

// The result is never null, so callers use it unchecked. It points into the live table: a write
// through it changes the context for all characters, and the pointer stays good after a reset,
// which overwrites the rows in place.
CharContextDef* CharContext_Row(int32_t id) {
    // The not-found value 155 equals the row count, so a failed name lookup passed straight in
    // here also ends at "NoContext" and not one past the end of the array. A write through the row
    // got for such an id would change "NoContext" itself.
    if (id < kCharContextNone || id >= kCharContextCount)
        id = kCharContextNone;
    // The + 1 skips the "NoContext" row: id -1 reads index 0, and id 66 ("Climb") reads index 67.
    return &g_charContexts.rows[id + 1];
}

// Walks the rows in id order and stops at the first match, which matters for a name that occurs
// twice: "ZappedByFloor" is both row 65 and row 105, and the lookup gives 65. Row 105 can be
// reached by its number only.
int32_t CharContext_FindByName(const char* name) {
    if (!name)
        return kCharContextNotFound;
    // Starting at id 0 leaves the row of -1 out of the search, so looking up "NoContext" gives
    // kCharContextNotFound and not -1. Callers must test for 155, as a test for a negative id
    // would never succeed.
    for (int32_t id = 0; id < kCharContextCount; ++id)
        if (QoStrICmp(g_charContexts.rows[id + 1].name, name) == 0)
            return id;
    return kCharContextNotFound;
}

// At most one handler call is made per frame, since a row is either early or late. An early
// handler that reports a move also cancels the jump and speed step, while a late one can cancel
// only the walk and turn steps. For example "Climb" (ctxFlags2 0x480, no 0x800 bit) runs early,
// and "Jump" (0x4880, which has it) runs late.
int32_t CharContext_Dispatch(GameObject* character, const CharControlSteps* steps,
                             uint16_t stickYaw, PadInput* pad, float speed, float* rates) {
    if (!character)
        return 0;
    // The row is looked up once and kept for the whole frame. When a handler or step puts the
    // character in another context, that context's handler first runs at the next dispatch.
    const CharContextDef* row = CharContext_Row(character->ctx.contextId);
    // The handler and its timing are copied before anything is called. A step that changes the
    // context or switches the row's handler off in the middle of the frame therefore cannot cause
    // a second call or a jump through a null pointer.
    const CharContextHandler handler = row->handler;
    const bool late = (row->ctxFlags2 & kCtxFlag2LateHandler) != 0;
    int32_t frameFlags = 0;
    if (handler && !late) {
        const int32_t result = handler(character, stickYaw, pad, speed, rates);
        // Only bits 0x2 and 0x4 are passed on. A result of 0x3, for instance, gives the caller 0x2
        // and ends the frame here: the moved bit is used up by the dispatch and never reaches the
        // caller.
        frameFlags |= result & kCharContextFrameFlags;
        if (result & kCharContextMoved)
            return frameFlags;
    }
    // Reached for late rows, for rows without a handler, and when an early handler did not report
    // a move. A null steps pointer or a null member just skips that step, so handlers can be
    // driven alone.
    if (steps && steps->jumpAndSpeed)
        steps->jumpAndSpeed(character, steps->user);
    if (handler && late) {
        // Late handlers run here so that they have the last word over what the jump and speed step
        // wrote to the character. The speed argument was passed by value, so it is still the one
        // from the start of the frame, whatever that step worked out.
        const int32_t result = handler(character, stickYaw, pad, speed, rates);
        frameFlags |= result & kCharContextFrameFlags;
        if (result & kCharContextMoved)
            return frameFlags;
    }
    // The handler may have changed the context: the stick follows the row
    // read at the start of the frame.
    if (!(row->ctxFlags & kCtxFlagStickNoMove) && steps && steps->walkAndRun)
        steps->walkAndRun(character, steps->user);
    // Walking and turning are tested separately, so a row can allow one without the other.
    // "LandJump" has 0x15, with bit 0x1 set and 0x2 clear: the stick still moves the character but
    // does not turn it. "MagicPush" has 0x2 and is the reverse. Both depend on the handler not
    // having reported a move, which returns earlier.
    if (!(row->ctxFlags & kCtxFlagStickNoTurn) && steps && steps->turnToStick)
        steps->turnToStick(character, steps->user);
    return frameFlags;
}

// The rows that name this handler are late ones, so the zeros replace any horizontal velocity that
// the jump and speed step has set. The moved result is needed as well: "ZipDown" (ctxFlags 0x30)
// has neither stick bit, and without that result the walk step would run next and could set the
// velocity again.
int32_t CharContext_HoldStill(GameObject* character, uint16_t, PadInput*, float, float*) {
    // A null character still counts as moved, so the answer is the same with or without one.
    if (!character)
        return kCharContextMoved;
    // Only x and z are cleared. The vertical part is left as it was, so a character that is rising
    // or falling goes on doing so.
    character->wantedVel.x = 0.0f;
    character->wantedVel.z = 0.0f;
    return kCharContextMoved;
}

// The choice is made afresh at each call from the character's current model. With the anim, the
// result 0 lets the dispatch go on to the walk and turn steps, because "LandCombatRoll" (ctxFlags
// 0xb4) has neither 0x1 nor 0x2 set. Without it, the character stands still and both steps are
// skipped.
int32_t CharContext_HoldStillUnlessCombatRoll(GameObject* character, uint16_t stickYaw,
                                              PadInput* pad, float speed, float* rates) {
    // The null test must come first, as it guards the read of character->model. A null character
    // falls through to CharContext_HoldStill, which accepts one.
    if (character && CharModel_HasAnim(character->model, CharSys_AnimIdForName("combatroll_land")))
        return 0;
    return CharContext_HoldStill(character, stickYaw, pad, speed, rates);
}

// Returning the moved bit is the whole job. The row's ctxFlags 0x8 holds neither stick bit, so
// this result alone keeps the walk and turn steps from working against the grab. The row is late,
// so the jump and speed step has already run, and wantedVel is left untouched.
int32_t CharContext_ForcedBackPhysicsGrab(GameObject*, uint16_t, PadInput*, float, float*) {
    return kCharContextMoved;
}

// Copies names, handlers and both flag words back in one assignment, so no earlier change to a row
// survives. Characters are not touched: they keep their context ids and simply meet the default
// rows at the next dispatch.
void CharContextsResetForTests() { g_charContexts = kCharContextDefaults; }

// The character must not be null. Nothing compares the new id with the current one, so entering
// the same context again restarts it from stage 0. The context being left gets no call, so
// whatever it needs undone has to be done by the caller beforehand.
void Char_EnterContext(GameObject* c, int32_t id, int32_t anim) {
    // The id is stored in 16 bits and is not range-checked here. Ids from -1 to 154 fit; the
    // lookup treats other stored values as "NoContext".
    c->ctx.contextId = static_cast<int16_t>(id);
    // The anim is narrowed to 16 bits too, so it must lie between -32768 and 32767 to be read back
    // unchanged.
    c->ctx.ctxAnim = static_cast<int16_t>(anim);
    // The stage and both timers are shared by the contexts in turn, so they have to be cleared
    // here. Otherwise a handler that works through stages would begin at the point where the
    // previous context stopped. A caller that wants another starting stage or a running timer must
    // set it after this call.
    c->ctx.ctxStage = 0;
    c->ctx.ctxTimer = c->ctx.ctxTimer2 = 0.0f;
    // The animation state is reset together with the context fields, with the full-width id as it
    // was passed in. Writing ctx.contextId directly would leave out this step and the clearing
    // above.
    CharAnimCtrl_Reset(&c->stateBlock, id);
}
