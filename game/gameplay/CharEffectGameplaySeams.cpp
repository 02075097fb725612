/*
 * Both steps leave the character untouched and write to one global record: call counts grow, and a
 * later fuse call overwrites the kind, time and sound of the one before.
 */
#include "game/gameplay/CharEffectGameplaySeams.h"

#include "davade/qocore/qoseams.h"

constinit CharEffectGameplayRecord CharEffectGameplay_Record = {};

void AttachedBolt_Step(GameObject*) {
    QoSeamCall("AttachedBolt_Step");
    ++CharEffectGameplay_Record.boltSteps;
}

void Detonator_FuseEffect(GameObject*, int32_t kind, float time, int32_t sound) {
    QoSeamCall("Detonator_FuseEffect");
    CharEffectGameplayRecord& r = CharEffectGameplay_Record;
    ++r.fuses;
    r.fuseKind = kind;
    r.fuseTime = time;
    r.fuseSound = sound;
}

void CharEffectGameplaySeamsResetForTests() { CharEffectGameplay_Record = {}; }
