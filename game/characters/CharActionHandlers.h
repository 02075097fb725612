// The type action handlers: once a frame, after the physics move of the
// character's move step, the handler of the character's type hands the
// frame's buttons and situation to every ability and interactive object
// kind in a fixed order. The first ability that recognises its situation
// takes the character into its state; the later ones then find it busy
// (a switch or build-it that takes the action press comes before the punch).
// The handlers are given to the types when the types are set up
// (CharTypes_InstallHooks, CharTypeAssign.h); Char_PostActionStep follows
// every handler.
#pragma once

#include <cstdint>

#include "game/characters/padinput.h"

struct GameObject;

// The handlers. Default: every type; Cannon: "cannon" types; Vehicle:
// vehicle types and definition kind 13; Beast: "beast" types; Kind7:
// definition kind 7; Special: the special type the game names (a level
// without a rail-car list drives it as a vehicle).
void CharAction_Default(GameObject* character);
void CharAction_Vehicle(GameObject* character);
void CharAction_Beast(GameObject* character);
void CharAction_Cannon(GameObject* character);
void CharAction_Kind7(GameObject* character);
void CharAction_Special(GameObject* character);
// Two handlers no type is given. Dragged: falls, is killed outright on a
// physics body or after 10 s in "Dragged", runs the drag-bomb control while
// that extra is on. FallOnly: falls.
void CharAction_Dragged(GameObject* character);
void CharAction_FallOnly(GameObject* character);

// The step after every action handler: refreshes the team state, clears the
// secondary anim request, the tag flag and (unless the type is driven by
// CharAction_Vehicle or the look-lock keep bit 0x800000 of areaFlags is set)
// the look-lock word.
void Char_PostActionStep(GameObject* character);

// The pad buttons the handlers read: the action, jump, special and fourth
// buttons of the pad.
enum : uint32_t {
    kCharActionButton = kPadInputAction,
    kCharJumpButton = kPadInputJump,
    kCharSpecialButton = kPadInputCarry,
    kCharFourthButton = kPadInputFourth,
};

// The game and level switches the handlers read (all off at start): the
// ledge-terrain switch, the level's jump switch (1: the full high jump), the
// capability switch (the second capability mask decides auto-blocking), the
// alternate controls (the jump press tags), and the tractor-beam and
// drag-bomb extras.
struct CharActionSwitches {
    int32_t ledgeTerrain;
    int32_t levelJump;
    int32_t capability;
    int32_t alternateControls;
    int32_t tractorBeamExtra;
    int32_t dragBombExtra;
};
extern CharActionSwitches CharAction_Switches;

// The magic hum's game sound.
constexpr int32_t kCharHumSound = 227;

// ---- Shared by the handlers ----
// The frame's buttons: the pad, held and pressed words, and the four
// buttons pressed and held.
struct CharActionPad {
    PadInput* pad;
    uint32_t held;
    uint32_t pressed;
    uint32_t actionPressed, actionHeld;
    uint32_t jumpPressed, jumpHeld;
    uint32_t specialPressed, specialHeld;
    uint32_t fourthPressed;
};
CharActionPad CharAction_ReadPad(GameObject* character);
// Counts the state timer of "AIScriptAnimation" or "SideViewTurn" (id) down
// by the frame time and leaves the state at 0 or below.
void CharAction_CountDownState(GameObject* character, int32_t id, float dt);
// The gravity of a cannon and of kind 7: the hover height (0 in
// "Deactivated") at rate 8.
void CharAction_PlainGravity(GameObject* character);
// groundSpeed / "run_speed"; 0 for a run speed of 0 or less.
float CharAction_RunShare(const GameObject* character, float speed);

void CharActionHandlersResetForTests();
