// The frame-by-frame play of a special move between an attacker and its
// victim once the move has started: the motion handlers of the
// "SpecialMoveAttacker" and "SpecialMoveVictim" rows (translation and turning
// windows, the victim's placement), the attacker's per-frame update (button
// mashing, the victim's struggle, follow-up requests and phases, the end of
// the attacker's part), the victim's per-frame update (disarm, throw and the
// outcome when its part ends), the aiming of a follow-up throw in
// "SpecialMoveTargeting", and the throw itself.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct PadInput;
struct WorldInfo;

// The tuning of the play (globals with their defaults).
struct SpecialMovePlaySettings {
    float mashRefill = 0.4f;          // a mash press keeps at least this much hold time
    float waggleFull = 1.0f;          // the victim's struggle meter when full
    float waggleDecay = 2.15f;        // meter lost per second while not pressed
    float waggleThreshold = 0.1f;     // a press counts only at full x this or more
    int32_t wagglesToBreak = 8;       // counted presses that free the victim
    float placementGain = 10.0f;      // victim velocity = (place - position) x gain
    float targetingStart = 0.25f;     // hold time before the cursor shows
    float targetingKeepEnd = 0.75f;   // a release from targetingStart to this keeps aiming
    float targetLock = 1.0f;          // a lost target stays remembered this long
    float throwDistance = 3.0f;       // distance of the default throw point
    float stunStrength = 5.0f;        // the stun given at the end of a move
    float knockOutTime = 30.0f;       // deactivation time at a move's end (victims with no
                                      // player slot; those with one get 30.0)
    float mashRumble = 0.25f;         // the attacker's pad rumble through a mash move
    uint32_t specialButton = 0x20;    // the pad button held to aim (kPadInputCarry)
    uint32_t struggleButton = 0x80;   // the pad button a victim struggles with (kPadInputAction)
    int32_t defaultThrowAction = -1;  // a thrown victim's action when its model lacks the move's
};
extern SpecialMovePlaySettings SpecialMove_Play;

// A target found by SpecialMove_FindTarget.
enum : int32_t {
    kSpecialTargetNone = 0,
    kSpecialTargetCharacter = 1,
    kSpecialTargetGizmo = 2,
};
struct SpecialMoveTarget {
    int32_t kind;    // kSpecialTarget...
    void* target;    // the GameObject (kind 1) or the target gizmo (kind 2)
    uint32_t flags;  // the gizmo's flags (0 for a character)
    QoVec position;  // where it is
    uint8_t far;     // its squared distance from the attacker is 16 or more
};

// The motion handler of the "SpecialMoveAttacker" row: sets the attacker's
// velocity for this frame from its translation windows, its moving variant or
// the obstacle its victim is pinned against. 0 without a move, else
// kCharContextMoved. The four trailing values are the control routine's and
// are unused.
int32_t SpecialMove_AttackerMotion(GameObject* attacker, uint16_t stickYaw = 0,
                                   PadInput* pad = nullptr, float speed = 0.0f,
                                   float* rates = nullptr);
// The motion handler of the "SpecialMoveVictim" row: while its partner is in
// "SpecialMoveAttacker" or "SpecialMoveTargeting", sets the victim's velocity
// toward its place beside the attacker and its yaw. 0 when nothing was done,
// else kCharContextMoved.
int32_t SpecialMove_VictimMotion(GameObject* victim, uint16_t stickYaw = 0, PadInput* pad = nullptr,
                                 float speed = 0.0f, float* rates = nullptr);

// Per frame for a character in "SpecialMoveAttacker" or
// "SpecialMoveTargeting" (and for a player-controlled one outside them, which
// counts its recovery time down). `world` is the active level;
// `savedRecovery` is the recovery time put back when the attacker leaves its
// state.
void SpecialMove_UpdateAttacker(WorldInfo* world, GameObject* attacker, int32_t attackPressed,
                                int32_t specialPressed, float savedRecovery);
// Per frame for a character in "SpecialMoveVictim" (nothing in any other
// state).
void SpecialMove_UpdateVictim(GameObject* victim);
// The action handlers' per-frame special-move input: `pressed` the buttons
// pressed this frame (the action press is the attack, the special press the
// special request), `held` those held. The character plays its part as an
// attacker (the recovery time it had is the one put back when it leaves
// its state) and as a victim. Null does nothing.
void SpecialMove_InputHook(GameObject* character, uint32_t pressed, uint32_t held);

// Puts the character into "SpecialMoveTargeting" with its cursor at the
// character and no target remembered.
void SpecialMove_StartTargeting(GameObject* character);
// Per frame in "SpecialMoveTargeting". An attacker that stops aiming with no
// follow-up move to start lets its victim go and forgets its target.
void SpecialMove_UpdateTargeting(WorldInfo* world, GameObject* attacker);
// The target search of targeting, by the attacker's cursor or without it.
// Returns the kind found (kSpecialTargetNone: none) and fills *out (when
// given) with it.
int32_t SpecialMove_FindTarget(GameObject* attacker, int32_t byCursor, SpecialMoveTarget* out);

// Throws a victim in "SpecialMoveVictim" toward the attacker's remembered
// target, or 3.0 ahead along the attacker's facing without one; the attacker
// then forgets the target.
void SpecialMove_ThrowVictim(GameObject* victim, GameObject* attacker);
// The place and yaw at the obstacle a victim is pinned against; 0 (nothing
// written) when it offers none.
int32_t SpecialMove_ObstaclePlace(const void* obstacle, QoVec* outPosition, uint16_t* outYaw);
// The height to keep from the partner (partner height minus own height) while
// the move has no victim height offset and the partner is this character's
// attacker (or aims in "SpecialMoveTargeting" with it as victim); 0 otherwise.
// Returns whether an offset applies.
int32_t SpecialMove_VerticalOffset(const GameObject* character, float* out);
// The reticle defaults of the whip's targeting: 0.3, 0.3 and 1.25.
void SpecialMove_TargetingDefaults(float* outA, float* outB, float* outC);

// The settings back to their defaults.
void SpecialMovePlayResetForTests();
