// Least forms of the fighting steps the blows call that are built beside
// them: the blow's impact, arming a blow, the attack target choice, the
// guard, the flip jump and the attack anim list; the boomerang aim start
// and the flying-part search of later steps. Each notes its call in the
// seam log (davade/qocore/qoseams.h) and is recorded; tests script answers.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct LoosePart;

// The impact of a blow: sets the attacker's armed bit (0x40 of its action
// flags) and, when the record says so, its state; the point hit or null
// (the record's answer).
const QoVec* Char_MeleeHit(GameObject* attacker, GameObject* victim, float angle, float extra);
// Arms a blow: action flag 0x40, hit-taken flags 0x5, the amount stored.
void Char_RegisterHitTaken(GameObject* character, float amount);
// Chooses the attack target (ctx.ctxTarget); 0 nothing, 1 a character, 2 a
// character in front, 4 a blow-up gizmo: the record's answer and target.
int32_t Char_SelectAttackTarget(GameObject* character, float range, int32_t turnToStick,
                                int32_t noCharacterSearch);
// Raises the guard ("Hold").
void Char_StartHold(GameObject* character);
// The flip jump of a combo (backward: 1).
void Char_StartFlipJump(GameObject* character, int32_t backward);
// The next attack anims after `current` (-1 none): up to 15 into out; their
// number (the record's list).
int32_t Char_PickAttackAnim(GameObject* character, int32_t current, const int16_t* anims,
                            int32_t count, int16_t* out, int32_t a, uint32_t mask);

// Starts aiming the character's boomerang: 1 when aiming starts (the
// record's answer, 0 at start).
int32_t Boomerang_StartAim(GameObject* character);
// The first active loose part not owned by the attacker whose kind flags
// meet the mask, whose bounds meet the box and that lies within radius (plus
// its own) of one of the `count` points; null none (the record's answer).
LoosePart* Part_FindHit(GameObject* attacker, const QoVec* points, int32_t count, float radius,
                        const QoVec* boxMin, const QoVec* boxMax, uint32_t kindMask);

struct MLPendingRecord {
    int32_t meleeHits = 0;
    GameObject* meleeVictim = nullptr;
    const QoVec* meleeAnswer = nullptr;
    int16_t meleeStateAfter = -2;  // the attacker's state after the impact; -2 unchanged
    int32_t selectAnswer = 0;
    GameObject* selectTarget = nullptr;
    int32_t selects = 0;
    int32_t holds = 0;
    int32_t flipJumps = 0;
    int16_t attackAnims[15] = {};
    int32_t attackAnimCount = 0;
    int32_t aimAnswer = 0;
    int32_t aims = 0;
    LoosePart* partAnswer = nullptr;
};
extern MLPendingRecord MLPending_Record;
void MLPendingResetForTests();
