// What the character code asks of the character-state table: the rows it
// names and their two flag words (the table's, CharContexts.h). (Whether a character
// waits for its partner is Char_IsWaitingFor, CharSupport.h.)
#pragma once

#include <cstdint>

struct GameObject;

// Rows of the character-state table.
enum : int32_t {
    kCharStateNone = -1,  // the default state
    kCharStateMagic = 8,
    kCharStateTeleport = 14,
    kCharStateMagicPush = 26,
    kCharStateMagicDeflect = 28,
    kCharStatePush = 38,
    kCharStatePushSpinner = 39,
    kCharStateTurn = 41,
    kCharStateDoomed = 42,
    kCharStateBuildIt = 44,
    kCharStateDrawLess = 59,  // drawn without the alpha hook's outline or blink
    kCharStateGrapple = 68,
    kCharStateFloat = 72,
    kCharStateTechno = 78,
    kCharStateSonar = 81,
    kCharStateSuperCarry = 85,
    kCharStatePushObstacle = 86,
    kCharStateWhip = 95,
    kCharStateDigIt = 97,
    kCharStateGizPuzzle = 99,
    kCharStateGrappleBoomerang = 101,
    kCharStateGrappleCatch = 102,
    kCharStateSpecialMoveAttacker = 108,
    kCharStateSpellIt = 120,
    kCharStateLightBeam = 129,
    kCharStateCarry = 131,  // "GizItem": the ordinary carry of light items
    kCharStateStackEm = 132,
    kCharStateBuilderPushWall = 140,
};

// Row flag: characters in the state are passed by loose parts.
constexpr uint32_t kCharStateRowPartsPass = 0x8000;
// The flag words of a state's row of the character-state table
// (CharContextDef::ctxFlags and ctxFlags2, CharContexts.h); 0 for a state
// outside the table.
uint32_t CharState_RowFlags(int32_t state);
uint32_t CharState_RowFlags2(int32_t state);

// 1 when the character's current state is a holding state (defined with
// the airborne states, CharAirborne.cpp); 0 for a null character.
int32_t Char_InHoldingState(GameObject* ch);

// Puts the character-state table back (CharContextsResetForTests).
void CharStateSeamsResetForTests();
