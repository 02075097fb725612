// Small rules the character logic, the character actions and the push-block
// gizmos call on one character (or one object) at a time. They keep no
// state of their own beyond the character fields they name; the states,
// animations, effect and reach they use are the settings in CharRule_Ids.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct PadInput;
struct PushBlock;

// The states, animations, effect and reach of the rules below (-1: the game
// names none, and the rule that needs it does nothing).
struct CharRuleIds {
    int32_t upgradeState = -1;      // the state whose anim 508 Char_AnimUpgrade508 upgrades
    int32_t landingFromState = -1;  // the state (besides none) a marked landing leaves
    int32_t landingState = -1;      // the state a marked landing enters
    int32_t landingAnim = -1;       // the animation it plays there
    int32_t timedState = -1;        // variant 1's timed idle state
    int32_t flashEffect = -1;       // the effect Char_FlashEffect draws
    float reach = 0.0f;             // how far Char_HitObjectsInState5 reaches
};
extern CharRuleIds CharRule_Ids;

// Character flags the rules read.
constexpr uint32_t kCharFlagNoStickSpeed = 0x800;  // charFlags: Char_StickSpeed passes it over
constexpr uint32_t kCarryFlagSwingHits = 0x8000;   // carryFlags: its swing hits objects

// The animations of the 508 upgrade and the timed state.
constexpr int32_t kCharAnimUpgradeFrom = 508;
constexpr int32_t kCharAnimUpgradeMode1 = 509;
constexpr int32_t kCharAnimUpgradeMode2 = 510;
constexpr int32_t kCharAnimTimedIdle = 8;

// The callback of the "InPot" state: answers 1. Unless the character's
// movement is locked (modeFlags 0x40000), sets its ground-plane velocity
// toward the object it is linked to (no object: (0, 0)): velocity x and z
// are (object - character) x k with k = 10 x its state time + 5.
int32_t InPot_Steer(GameObject* character);
// The "InPot" row's control function: InPot_Steer's velocity becomes the
// wanted velocity the on-foot control takes (the character moved; no stick
// movement this frame).
int32_t InPot_Control(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                      float* rates);
// Gives the character-state table's rows their game-layer control functions
// ("InPot"); run once when the game installs its hooks.
void CharRules_InstallRowHandlers();

// With the character's upgrade counter above 0, in the upgrade state and
// asking for anim 508: the first player's character with state mode 1 asks
// for 509, any character with state mode 2 for 510, each only when its
// model has that animation.
void Char_AnimUpgrade508(GameObject* character);

// Marks a landing for Char_LandingUpdate (actionFlags
// kCharActionLandingMarked).
void Char_MarkLanding(GameObject* character);
// With a landing marked and the character in no state or the landing's
// from-state: it enters the landing state (state time 0, length 2 s) asking
// for the landing animation. Once in the landing state within its length
// with the mark still set: the mark is cleared and the landing reaction runs
// at its feet with 0.5 and 1.
void Char_LandingUpdate(GameObject* character);

// Game variant 1 only, with a timed state named: in that state the state
// timer counts down by the frame time and the state ends (-1) at 0. Outside
// it, a player-controlled character whose type has kCharTypeKindBeast
// and stands idle enters the state when `allow` is set: mode 0, anim 8, and
// that animation's length as both its length and its timer.
void Char_TimedStateUpdate(GameObject* character, int32_t allow);

// While the character has kCharEffectFlash its flash timer grows by the
// frame time and goes back to 0 at 1.5 s; while the timer is below 0.5 s the
// matrix is reset and the flash effect drawn at `position`. Without the flag
// the timer stays 0.
void Char_FlashEffect(GameObject* character, QoMtx* matrix, const QoVec* position);

// For a character that holds an object, has kCarryFlagSwingHits and is in
// state 5: when the nearest destructible object within reach has a kind
// flagged 0x840, the character's velocity becomes swing x the object's axis
// and the object takes one hit; then, when the nearest gizmo within reach is
// flagged 0x1800, the velocity becomes swing x the gizmo's axis and the
// gizmo gets flag 0x10. The swing is the current animation's sideways and
// forward speeds with the character's own vertical velocity between them.
void Char_HitObjectsInState5(GameObject* character);

// Game variant 1 only: a character without kCharFlagNoStickSpeed whose pad's
// stick is pushed gets both speed modes 4 and the velocity (sin, cos) of its
// heading times its type's walk speed on the ground plane.
void Char_StickSpeed(GameObject* character);

// Runs the block's push routine when its linked object's flag byte has
// bit 0.
void PushBlock_CheckLinked(PushBlock* block);

void CharRuleHelpersResetForTests();
