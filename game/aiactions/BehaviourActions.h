// The script actions that set a character's behaviour with words of their
// own (the one-bit switches are the rows of SwitchActions.h), the small
// values a script stores in a character (capabilities, phobias, ignored
// trigger sets, animation speed, drawing, zones, avoidance), and the hit
// points, messages and script parameters.
//
// Every action here acts on its first call, finishes (1) unless it says
// otherwise, targets the script's own character unless a key names
// another, and does nothing without a target. Words are read in order and
// each is tested against the action's keys in the order listed.
//
// Behaviour:
//   "Respawnable"      respawns after death, not at its origin; "origin" at
//                      its origin; "false" not at all.
//   "UseWeapon"        asks to fire when the character has an owner.
//   "SetControlSystem" "rotational": the rotational control system, else 0.
//   "SetDropItemFlags" "hit=", "stun=", "kill=": drops its item when hit,
//                      stunned, killed for "true", not for another value.
//   "CanBlock"         "type=" ALL, PUNCH, BOLTS, WHIP, COMBOS or PARTS add
//                      to the block mask, or with a word holding "FALSE"
//                      come off it; ALL stands for 0x7f8.
//   "SetBlockType"     "character=", "except=" and "include=" a block word:
//                      mask := (mask | included) & ~excepted.
//   "SetInvulnerable"  "type" (up to 10 types), "character=", "except=" and
//                      "include=" an exception word, "FALSE",
//                      "still_do_take_hit_anim".
//   "SetBrawlerClass"  the first word's "class=" (standard, advanced,
//                      super, sniper; anything else 0): Char_SetBrawlerClass.
//   "IgnoreBrawlerClass" the first word's "class=" gives the ignored
//                      classes (2, 4, 8, 16), or "character=" retargets and
//                      stores 0 (nothing when the name finds nobody).
//   "SetIgnorePlayerItemsTargetting" "character=", "RESET", "ignore=all".
//   "DontAvoidCharacter" "character=myself" (skipped), "character=",
//                      "dont_avoid=myself", "dont_avoid=", "FALSE".
//   "DontPush"         "type" (up to 10), "character=", "FALSE": not pushed.
//   "SnapWeaponOut"    nothing.
//   "SetZeroAcceleration" a word holding "player2" aims at player 2's
//                      character, "player1" or "player" at player 1's; a
//                      word holding "FALSE" clears.
//   "PlayActionMusic", "PlayOtherMusic" the game's two music switches: on,
//                      off with a word "false".
// Values:
//   "SetCapability"    "character" (the name after "character="), a link
//                      flag name (Capability_FromName), "FALSE".
//   "IsPhobia"         "character=", "type=", "kind=", a word holding "NOT".
//   "IgnoreTriggerSet" "character=", "set=" 1 to 31.
//   "SetAnimSpeedMul"  "value=", "multiply_by=", "max=", "min=".
//   "SetDontDrawNumFrames" "num_frames" (1 without it), 0 to 255.
//   "SetFlickerTime"   "character=", "time=".
//   "SetLevelWhipTieTime" "time=".
//   "SetForceType"     "XY", "Y_only" or "Y".
//   "SetWoozy", "DisableWhip" "character" and a word holding "true" or
//                      "false"; unfinished (0) without words or a target; a
//                      line whose words hold neither stores nothing and
//                      finishes.
//   "SetAnimLessonComplete" the first word holding "true" or "false" sets
//                      or clears the lesson bit of every player-table
//                      character; unfinished without one.
//   "SetCharacterObstacleAvoid", "StopCharacterJumpingToAvoid" "name=",
//                      "FALSE": the own creature's avoid flags.
//   "SetAvoidPlayerRadius" its first word; negative gives 0.
//   "SetZoneCapabilites" "character=", "Zone=" 1 to 8, "All", "Add",
//                      "Remove".
// Hit points, messages, parameters:
//   "SetHitPoints"     "character=", "decrement=", "max_hit_points=",
//                      "dont_set_max", "min", "max", "ignore_dont_take_damage",
//                      "default", a number. Hit points are 0 to 255.
//   "SetShieldHitPoints" "character=", a number (-1 the type's).
//   "SetMessage"       "name=", "value=hitpoints", "value=", "increment=",
//                      "decrement=", "bit=", "negate", "min=", "max=".
//   "SetScriptParam"   "name=", "ix=", "value=", "increment=", "decrement=".
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

struct GameObject;

#define BEHAVIOUR_ACTION(name)                                                        \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
BEHAVIOUR_ACTION(Respawnable);
BEHAVIOUR_ACTION(UseWeapon);
BEHAVIOUR_ACTION(SetControlSystem);
BEHAVIOUR_ACTION(SetDropItemFlags);
BEHAVIOUR_ACTION(CanBlock);
BEHAVIOUR_ACTION(SetBlockType);
BEHAVIOUR_ACTION(SetInvulnerable);
BEHAVIOUR_ACTION(SetBrawlerClass);
BEHAVIOUR_ACTION(IgnoreBrawlerClass);
BEHAVIOUR_ACTION(SetIgnorePlayerItemsTargetting);
BEHAVIOUR_ACTION(DontAvoidCharacter);
BEHAVIOUR_ACTION(DontPush);
BEHAVIOUR_ACTION(SnapWeaponOut);
BEHAVIOUR_ACTION(SetZeroAcceleration);
BEHAVIOUR_ACTION(PlayActionMusic);
BEHAVIOUR_ACTION(PlayOtherMusic);
BEHAVIOUR_ACTION(SetCapability);
BEHAVIOUR_ACTION(IsPhobia);
BEHAVIOUR_ACTION(IgnoreTriggerSet);
BEHAVIOUR_ACTION(SetAnimSpeedMul);
BEHAVIOUR_ACTION(SetDontDrawNumFrames);
BEHAVIOUR_ACTION(SetFlickerTime);
BEHAVIOUR_ACTION(SetLevelWhipTieTime);
BEHAVIOUR_ACTION(SetForceType);
BEHAVIOUR_ACTION(SetWoozy);
BEHAVIOUR_ACTION(DisableWhip);
BEHAVIOUR_ACTION(SetAnimLessonComplete);
BEHAVIOUR_ACTION(SetCharacterObstacleAvoid);
BEHAVIOUR_ACTION(StopCharacterJumpingToAvoid);
BEHAVIOUR_ACTION(SetAvoidPlayerRadius);
BEHAVIOUR_ACTION(SetZoneCapabilites);
BEHAVIOUR_ACTION(SetHitPoints);
BEHAVIOUR_ACTION(SetShieldHitPoints);
BEHAVIOUR_ACTION(SetMessage);
BEHAVIOUR_ACTION(SetScriptParam);
#undef BEHAVIOUR_ACTION

// Block mask bits (GameObject::blockKinds) by word.
struct BehaviourWordBits {
    const char* word;
    uint32_t bits;
};
// "SetBlockType"'s words ("ALL": all 16 bits).
extern const BehaviourWordBits kBlockTypeWords[];
// "CanBlock"'s "type=" values ("ALL": 0x7f8).
extern const BehaviourWordBits kCanBlockWords[];
// "SetInvulnerable"'s exception words ("ALL" and "PARTICLES" only after
// "except=").
extern const BehaviourWordBits kInvulnerableWords[];

// The game's switches "PlayActionMusic" and "PlayOtherMusic" set (0 at
// start).
extern int32_t Behaviour_ActionMusic;
extern int32_t Behaviour_OtherMusic;
// The player-item kinds "ignore=all" stands for (1 at start).
extern uint16_t Behaviour_AllPlayerItems;

// The character type the roster knows by that name; -1 when the level lists
// no such type or the roster has no entry for it.
int32_t BehaviourActions_RosterType(const char* name);

void BehaviourActionsResetForTests();

// The action function of each name, for the table's look-up at compile time.
struct BehaviourActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr BehaviourActionRow kBehaviourActionRows[] = {
    {"Respawnable", AIAction_Respawnable},
    {"UseWeapon", AIAction_UseWeapon},
    {"SetControlSystem", AIAction_SetControlSystem},
    {"SetDropItemFlags", AIAction_SetDropItemFlags},
    {"CanBlock", AIAction_CanBlock},
    {"SetBlockType", AIAction_SetBlockType},
    {"SetInvulnerable", AIAction_SetInvulnerable},
    {"SetBrawlerClass", AIAction_SetBrawlerClass},
    {"IgnoreBrawlerClass", AIAction_IgnoreBrawlerClass},
    {"SetIgnorePlayerItemsTargetting", AIAction_SetIgnorePlayerItemsTargetting},
    {"DontAvoidCharacter", AIAction_DontAvoidCharacter},
    {"DontPush", AIAction_DontPush},
    {"SnapWeaponOut", AIAction_SnapWeaponOut},
    {"SetZeroAcceleration", AIAction_SetZeroAcceleration},
    {"PlayActionMusic", AIAction_PlayActionMusic},
    {"PlayOtherMusic", AIAction_PlayOtherMusic},
    {"SetCapability", AIAction_SetCapability},
    {"IsPhobia", AIAction_IsPhobia},
    {"IgnoreTriggerSet", AIAction_IgnoreTriggerSet},
    {"SetAnimSpeedMul", AIAction_SetAnimSpeedMul},
    {"SetDontDrawNumFrames", AIAction_SetDontDrawNumFrames},
    {"SetFlickerTime", AIAction_SetFlickerTime},
    {"SetLevelWhipTieTime", AIAction_SetLevelWhipTieTime},
    {"SetForceType", AIAction_SetForceType},
    {"SetWoozy", AIAction_SetWoozy},
    {"DisableWhip", AIAction_DisableWhip},
    {"SetAnimLessonComplete", AIAction_SetAnimLessonComplete},
    {"SetCharacterObstacleAvoid", AIAction_SetCharacterObstacleAvoid},
    {"StopCharacterJumpingToAvoid", AIAction_StopCharacterJumpingToAvoid},
    {"SetAvoidPlayerRadius", AIAction_SetAvoidPlayerRadius},
    {"SetZoneCapabilites", AIAction_SetZoneCapabilites},
    {"SetHitPoints", AIAction_SetHitPoints},
    {"SetShieldHitPoints", AIAction_SetShieldHitPoints},
    {"SetMessage", AIAction_SetMessage},
    {"SetScriptParam", AIAction_SetScriptParam},
};

// The index of the row of that action name (exact spelling), -1 for none.
constexpr int32_t BehaviourActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kBehaviourActionRows / sizeof kBehaviourActionRows[0]);
         ++i) {
        if (AIActionArgs_SameName(kBehaviourActionRows[i].name, name))
            return i;
    }
    return -1;
}
