/*
 * Nothing here acts on the character, whose argument is ignored. The counters add up over calls,
 * while fuse kind, time and sound keep the latest call's values until the reset.
 */
#include "game/gameplay/CharAbilityGameplaySeams.h"

#include "davade/qocore/qoseams.h"

constinit CharAbilityGameplayRecord CharAbilityGameplay_Record = {};

void AttachedBolt_Step(GameObject*) {
    QoSeamCall("AttachedBolt_Step");
    ++CharAbilityGameplay_Record.boltSteps;
}

void Detonator_FuseEffect(GameObject*, int32_t kind, float time, int32_t sound) {
    QoSeamCall("Detonator_FuseEffect");
    CharAbilityGameplayRecord& r = CharAbilityGameplay_Record;
    ++r.fuses;
    r.fuseKind = kind;
    r.fuseTime = time;
    r.fuseSound = sound;
}

void CharAbilityGameplaySeamsResetForTests() { CharAbilityGameplay_Record = {}; }
