/*
 * Answers fighting calls out of one global record: its answer fields are filled beforehand, and
 * the functions return them while counting or storing what was asked. Some calls also write the
 * flags, state or target that their callers read back from the character.
 */
#include "game/characters/MLPending.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"

MLPendingRecord MLPending_Record;

const QoVec* Char_MeleeHit(GameObject* attacker, GameObject* victim, float, float) {
    QoSeamCall("Char_MeleeHit");
    ++MLPending_Record.meleeHits;
    MLPending_Record.meleeVictim = victim;
    if (attacker) {
        attacker->ctx.ctxBits |= 0x40;
        // The marker is -2 because -1 can itself be written as a state id.
        if (MLPending_Record.meleeStateAfter != -2)
            attacker->ctx.contextId = MLPending_Record.meleeStateAfter;
    }
    return MLPending_Record.meleeAnswer;
}

void Char_RegisterHitTaken(GameObject* character, float amount) {
    QoSeamCall("Char_RegisterHitTaken");
    if (!character)
        return;
    character->ctx.ctxBits |= 0x40;
    character->hitTakenFlags |= 0x5;
    character->glowOn |= 0x5;
    character->hitTakenAmount = amount;
}

int32_t Char_SelectAttackTarget(GameObject* character, float, int32_t, int32_t) {
    QoSeamCall("Char_SelectAttackTarget");
    ++MLPending_Record.selects;
    // Written whatever the answer is, so a null selectTarget clears an earlier target.
    if (character)
        character->ctx.ctxTarget = MLPending_Record.selectTarget;
    return MLPending_Record.selectAnswer;
}

void Char_StartHold(GameObject*) {
    QoSeamCall("Char_StartHold");
    ++MLPending_Record.holds;
}

void Char_StartFlipJump(GameObject*, int32_t) {
    QoSeamCall("Char_StartFlipJump");
    ++MLPending_Record.flipJumps;
}

int32_t Char_PickAttackAnim(GameObject*, int32_t, const int16_t*, int32_t, int16_t* out, int32_t,
                            uint32_t) {
    QoSeamCall("Char_PickAttackAnim");
    const int32_t n = MLPending_Record.attackAnimCount;
    // A count of 20 copies 15 and answers 15; a count of -1 copies nothing and answers 0. With a
    // null out the number is still answered.
    for (int32_t i = 0; i < n && i < 15 && out; ++i)
        out[i] = MLPending_Record.attackAnims[i];
    return n < 0 ? 0 : (n > 15 ? 15 : n);
}

int32_t Boomerang_StartAim(GameObject*) {
    QoSeamCall("Boomerang_StartAim");
    ++MLPending_Record.aims;
    return MLPending_Record.aimAnswer;
}

LoosePart* Part_FindHit(GameObject*, const QoVec*, int32_t, float, const QoVec*, const QoVec*,
                        uint32_t) {
    QoSeamCall("Part_FindHit");
    return MLPending_Record.partAnswer;
}

// A fresh record brings back meleeStateAfter at -2, which plain zeroing would turn into state 0.
void MLPendingResetForTests() { MLPending_Record = MLPendingRecord{}; }
