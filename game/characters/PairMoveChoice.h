// Special moves between two characters: which move fits an attacker and a
// victim, starting it (the attacker in the "SpecialMoveAttacker" state, the
// victim in "SpecialMoveVictim"), ending it with the victim's fate, and the
// queries the rest of the character code asks.
#pragma once

#include <cstdint>

struct GameObject;

// specialFlags bits (the state flag word of the move on either character).
enum : uint32_t {
    kSpecialStateByAttack = 0x4,        // the attacker started it with the attack press
    kSpecialStateBySpecial = 0x8,       // ... or with the special press
    kSpecialStateBreakout = 0x40,       // the breakout key frame has passed
    kSpecialStateDisarmed = 0x80,       // the victim's item was knocked away
    kSpecialStateVictimDone = 0x200,    // the victim's part ended before its whole action
    kSpecialStateMoving = 0x400,        // the attacker plays the moving variant
    kSpecialStateDoomedSfx = 0x400000,  // the victim's doomed sound has played
    kSpecialStateSettle = 0x40000000,   // the settle key frame has passed
};

// Button flags of a choice.
enum : uint32_t {
    kSpecialButtonAttack = 0x0,
    kSpecialButtonSpecial = 0x200,
    kSpecialButtonAuto = 0x400,
    kSpecialButtonAnyChance = 0x100,  // the percent chance always passes
};

// abilityFlags[0] bits: the script veto and the targeting marks of a
// character.
enum : uint32_t {
    kSpecialAbilityVeto = 0x1,           // ask the veto hook before choosing a move
    kSpecialAbilityNoTarget = 0x2,       // not chosen as a target
    kSpecialAbilityMoveTarget = 0x4,     // chosen as a special-move victim all the same
    kSpecialAbilityTargeting = 0x8,      // the attacker is targeting
    kSpecialAbilityNearObstacle = 0x10,  // the victim is pinned near an obstacle
    kSpecialAbilityFrozenMarker = 0x20,  // carries the frozen marker
    kSpecialAbilityBoss = 0x40,          // the character is a boss
    kSpecialAbilityFindTarget = 0x80,    // look for an action target after a move
};
// abilityFlags[2] is the block mask; bit 0x100 blocks an unarmed attacker.
constexpr uint32_t kSpecialBlockUnarmed = 0x100;

// Hold times and outcomes.
constexpr float kSpecialMovePlayerLoopHold = 8.0f;  // a player's looping action
constexpr float kSpecialMoveBreakoutDelay = 0.5f;
constexpr float kSpecialMoveKnockOutTime = 30.0f;
constexpr float kSpecialMoveCameraBlend = 0.5f;
// The hit kind a kill hits with.
constexpr uint32_t kSpecialMoveKillHit = 0x1000;
// Coins a kill spawns: for a move with a phase, else.
constexpr int32_t kSpecialMovePhasedCoins = 100;
constexpr int32_t kSpecialMoveCoins = 10;

// The game's veto hook, asked (attacker, 2, 0) for an attacker with
// kSpecialAbilityVeto; 0 refuses. Null: no veto.
using SpecialMoveVetoFn = int32_t (*)(GameObject* attacker, int32_t kind, int32_t value);
extern SpecialMoveVetoFn SpecialMove_VetoHook;
// The global break-up switch a kill of a "throw_kill_parts_up" move sets.
extern int32_t SpecialMove_BreakUp;
// The hint shown when an attacker whose type asks for it ("use_special")
// starts a move (-1 none), and the victim's whip-tied action (-1 none), which
// the game sets.
extern int32_t SpecialMove_HintId;
extern int32_t SpecialMove_TiedAction;
// The world groups that block the line of sight between attacker and victim.
constexpr uint16_t kSpecialMoveSightGroups = 0xFFFF;

// Whether the character stands in the state of a state-id variable (-1 never).
bool SpecialMove_InState(const GameObject* ch, int32_t stateId);
// Puts the character in the state (-1: no state): its context id and a fresh
// state block.
void SpecialMove_EnterState(GameObject* ch, int32_t stateId);

// 1 when the flag word's conditions hold between the victim and the attacker.
int32_t SpecialMove_CheckConditions(uint32_t flags, GameObject* v, GameObject* a);
// 1 when the move's button bits equal the caller's, its flags pass and its
// not-flags (when any) do not.
int32_t SpecialMove_IsEligible(int32_t index, GameObject* a, GameObject* v, uint32_t buttonFlags);
// A move between the two at random among those that fit; -1 none. Phase -1
// or 0 picks moves without a phase, n those of phase n.
int32_t SpecialMove_Choose(GameObject* a, GameObject* v, uint32_t buttonFlags, int32_t phase);
// Starts move index between the two; 1 when it started.
int32_t SpecialMove_Start(GameObject* a, GameObject* v, int32_t index, int32_t byButton);
// Chooses and starts a move for the presses; 1 when one started.
int32_t SpecialMove_TryStart(GameObject* a, GameObject* v, int32_t attack, int32_t special);
// Ends the attacker's move with the victim's fate; 1 when it held a victim.
int32_t SpecialMove_End(GameObject* a, uint32_t extraFlags);
// Puts the character back to no state.
void SpecialMove_LeaveState(GameObject* ch);
// Takes the character, and its partner when in a move, out of the move.
void SpecialMove_Abort(GameObject* ch);
// The victim outcomes.
void SpecialMove_KillVictim(GameObject* v, GameObject* a);
void SpecialMove_Disarm(GameObject* a, GameObject* v, int32_t move);
// The factor the character's move plays at against the action's own rate: the
// move's fps over the action's rate, 1 without fps or a move.
float SpecialMove_SpeedFactor(const GameObject* ch);
// The mask with the move's extra layers of a character in either state.
uint32_t SpecialMove_AddExtraLayers(uint32_t mask, const GameObject* ch);

// Queries.
// The character's attacker and victim (outputs may be null); 1 when either
// exists.
int32_t SpecialMove_Pair(GameObject* ch, GameObject** attacker, GameObject** victim);
// The character attacks with a move whose phase is above 0.
int32_t SpecialMove_IsLaterPhase(const GameObject* ch);
// The character is attacker or victim of a move with a phase.
int32_t SpecialMove_InPhasedMove(const GameObject* ch);
// The character is the victim of a move with "victim_ignores_attacks".
int32_t SpecialMove_VictimIgnoresAttacks(const GameObject* ch);
// The attacker plays the moving variant.
int32_t SpecialMove_IsMovingVariant(const GameObject* ch);
