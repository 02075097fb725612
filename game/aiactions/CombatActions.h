// The script actions that make an AI character fight and press the buttons
// of its AI pad.
//
// "AttackOpponent" closes in on the character's opponent and punches it:
// "goalrange" and "range" (each with its value one character after the
// key) set the creature's goal range and the reach margin, "circle" makes a
// waiting attacker circle its opponent (reversing every 1 to 3 s), the whole
// word "sornGoodie_attack" marks its blows, "return_when_attack" ends the
// line in the update it presses the action button, "opponent=nearest_opponent"
// takes the creature's nearest opponent, "ignoreBoss" only faces a boss, and
// "attack_override" plus one character and a blow name forces the blow.
// With the attack queue (behaviour word C bit 19) it waits at the queue's
// distance until its turn. Runs until the state changes.
//
// "JumpAwayFromOpponent" jumps away from the opponent ("distance=", 1 by
// default; "randomDirection" goes sideways half of the time): straight when
// the line test finds the way clear, else sideways to a free side, on the
// spot when both sides are blocked. It finishes when the jump has ended, and
// at once (1) when there is no opponent.
//
// "MoveAwayFromLastAttacker" backs away from the last attacker (gait words
// through the game's gait callback, "face" faces it, any other word is the
// distance). Runs until the state changes.
//
// The buttons: "PressActionButton" (with "attack_override"),
// "PressSpecialButton" (asks for the held gadget's use; "debounce" presses
// only on the first call, "hold_button" holds it until the state changes),
// "PressTagButton" and "PressJumpButton" press once; "SetHoverPhase" presses
// jump until the character's hover phase is 1 (with "FALSE" any other).
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct GameObject;

int32_t AIAction_AttackOpponent(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_JumpAwayFromOpponent(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                      char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_MoveAwayFromLastAttacker(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                          char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_PressActionButton(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                   char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_PressSpecialButton(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_PressTagButton(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_PressJumpButton(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetHoverPhase(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt);

// "EngageOpponent" keeps its goal range from the opponent (1.5 by default;
// "goalrange", "minrange=", "static" for none: it then never moves) and
// fires at it every 0.5 to 1.5 fire intervals ("fireinterval", 1.5 s) while
// it is within the fire range ("firerange"; the goal range + 0.5, or any
// distance without a goal range), unless a party character stands in the
// line of fire or it waits for its turn in the attack queue. "circle"
// circles it, "instant" fires at once, "opponent=nearest_opponent" and
// "opponent=<name>" choose it. Runs until the state changes.
// "ShootAtOpponent" only fires, from where it stands ("firerange", any
// distance by default; "frontArcOnly" not behind it; "return_when_attack"
// ends the line when it fires).
// "EngageObject" aims and fires at the special "name" names (A bits 21 to
// 23; "predictive" leads the shot). "FollowDirection" walks on along +z or
// from the "start=" to the "end=" locator, firing at its opponent with a
// "firerange" and "fireinterval".
int32_t AIAction_EngageOpponent(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_ShootAtOpponent(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_EngageObject(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_FollowDirection(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t firstCall, float dt);

// Victims and moves, each finishing on its call: "GrabVictim" grabs the
// character "victim=" names (else its AI's opponent) when it is idle;
// "EatVictim" and "ReleaseVictim" eat or let go of the held victim;
// "Backflip" flips backwards; "Launch" (first call only) takes off.
int32_t AIAction_GrabVictim(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float dt);
int32_t AIAction_EatVictim(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float dt);
int32_t AIAction_ReleaseVictim(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_Backflip(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                          int32_t count, int32_t firstCall, float dt);
int32_t AIAction_Launch(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                        int32_t count, int32_t firstCall, float dt);

// A character that may not be attacked now: not in use, not active or
// dead; in a state whose row has flag 0x200 in its second flags word; in a
// special move; or player-controlled and recovering for more than 1.5 s.
// False for null.
bool AICreature_IsUnavailableTarget(const GameObject* character);

// Behaviour word bits the fighting actions write or read.
enum : uint32_t {
    kCombatAttacking = 1u << 11,   // behaviourA: it is attacking
    kCombatSornAttack = 1u << 16,  // behaviourA: a "sornGoodie_attack" blow
    kCombatUsesQueue = 1u << 19,   // behaviourC: it waits for its turn in the attack queue
    kCombatIsBoss = 1u << 1,       // statusFlags: a boss
};

// The attack override words after "attack_override" and one character:
// "PUNCH_1" 1 .. "SHOOT" 7, anything else 0.
int32_t Combat_AttackOverride(const char* name);

// The game's gait callback of "MoveAwayFromLastAttacker": true when the word
// was a gait word (it then set the creature's gait). Null: no gait words.
using CombatGaitFn = bool (*)(AICreature* creature, const char* word);
extern CombatGaitFn Combat_GaitCallback;
// The game's shooting switch: while it is off, a character with the
// special-shooting capability fires with the special button.
extern bool Combat_ShootingSwitch;

void CombatActionsResetForTests();
