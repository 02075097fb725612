// What the character abilities and their effects ask of the gameplay
// objects before those are built: the step of a bolt attached to a character
// and a detonator's fuse effect. Both note their call in the seam log
// (davade/qocore/qoseams.h) and in CharAbilityGameplay_Record. Main thread
// only.
#pragma once

#include <cstdint>

struct Bolt;
struct GameObject;

// GameObject::followFlags: the incoming bolt's path passes within 0.75 x
// the character's collision radius (a dead-centre hit, Bolt_FindThreat).
// The frame reset clears it.
constexpr uint32_t kCharFollowDirectHit = 0x8000;

// The threat query is Bolt_FindThreat and the shot Character_StartShot
// (game/gameplay/Bolts.h, CharShoot.h).

// The step of the bolt attached to the character (its attachment index is
// set).
void AttachedBolt_Step(GameObject* character);

// The fuse effect of a character holding a detonator: kind 0 the plain
// fuse; a special kind with its time and game sound (-1 none).
void Detonator_FuseEffect(GameObject* character, int32_t kind, float time, int32_t sound);
constexpr int32_t kDetonatorFusePlain = 0;
constexpr int32_t kDetonatorFuseSpecial = 3;

struct CharAbilityGameplayRecord {
    int32_t boltSteps;
    int32_t fuses;
    int32_t fuseKind;
    float fuseTime;
    int32_t fuseSound;
};
extern CharAbilityGameplayRecord CharAbilityGameplay_Record;

void CharAbilityGameplaySeamsResetForTests();
