// What an attack aims at: the best opponent within a range for a punch, a
// combo blow, a whip crack, a throw or a counter jump, the nearest
// character ahead, and the choice an attack writes into the action block
// (ctx.ctxTarget the character, actionGizmo a destructible gizmo).
//
// Record names as used here: the facing asked for is targetHeading, the
// stick's world yaw comes from the pad (ControlAngleToWorldYaw), the side
// bits are modeFlags 0x1 and 0x4, a player slot is playerIndex >= 0, the
// fight word is fightWord, the type's kind byte typeKind, the type flags
// type->kindFlags, the AI's chosen opponent (with the distance the AI
// measured) ai.opponent and ai.opponentDistance. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// The results a search leaves for its caller: the squared distance of the
// chosen character (or the distance the AI or the destructible search
// reported), 1 when the chosen character stands behind and is punched
// backwards, and the squared distance Char_FindNearestInFront found (1e8
// none).
extern float lastTargetDistance;
extern int32_t lastTargetBehind;
extern float nearestInFrontDistance;

// Search types and target kinds of Char_FindAttackTarget.
enum : int32_t {
    kAttackSearchPlain = 0,   // no state rules
    kAttackSearchPunch = 1,   // may punch backwards
    kAttackSearchStrike = 3,  // skips flickering and protected targets, ignores facing
};
enum : int32_t {
    kAttackTargetsNonPlayers = 1,  // characters without a player slot (and side targets)
    kAttackTargetsPlayers = 2,     // player-slot characters only
};
// Search flag: test the range even against the attacker's AI target.
constexpr int32_t kAttackSearchForceRange = 0x1;

// The best opponent of the attacker within range (null none, also while the
// "NoFightingZone" switch is on). reach > 0 adds a reach test of reach plus
// both collision radii. Equal distances keep the earlier character of the
// level's array. An AI attacker with an AI opponent considers only it.
GameObject* Char_FindAttackTarget(GameObject* attacker, float range, float reach, int32_t type,
                                  int32_t kind, int32_t flags);
// The nearest other character ahead of the attacker (behind is allowed
// while the stick is not pushed) within range and, when halfAngle is not 0,
// within halfAngle (16-bit) either way of its facing; null none.
GameObject* Char_FindNearestInFront(GameObject* attacker, float range, int32_t halfAngle);

// Char_SelectAttackTarget's results.
enum : int32_t {
    kAttackChoseNothing = 0,
    kAttackChoseCharacter = 1,  // Char_FindAttackTarget or the AI's opponent
    kAttackChoseInFront = 2,    // Char_FindNearestInFront
    kAttackChoseGizmo = 4,      // a destructible gizmo (actionGizmo)
};
// Chooses what the character's attack aims at and writes it into the action
// block. turnToStick turns a player with nothing found to its stick;
// noCharacterSearch skips the stick-pushed character search.
int32_t Char_SelectAttackTarget(GameObject* character, float range, int32_t turnToStick,
                                int32_t noCharacterSearch);

void CharAttackTargetResetForTests();
