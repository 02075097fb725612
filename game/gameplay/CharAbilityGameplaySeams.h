// What the character abilities and their effects ask of the gameplay
// objects before those are built: the incoming-bolt query over the live
// bolts (game/progress/Darts.h), the shoot routine, the step of a bolt
// attached to a character and a detonator's fuse effect. The query answers;
// the others note their call in the seam log (davade/qocore/qoseams.h) and
// in CharAbilityGameplay_Record. Main thread only.
#pragma once

#include <cstdint>

struct Bolt;
struct GameObject;

// GameObject::followFlags: the incoming bolt's path passes within 0.75 x
// the character's collision radius (a dead-centre hit). The frame reset
// clears it.
constexpr uint32_t kCharFollowDirectHit = 0x8000;

// The nearest live bolt coming toward the character that lies within half
// its range (speed x life time) and whose path passes within the larger of
// the character's collision radius and height; null when none. Bolts of the
// character itself are never taken, nor, with ignorePlayerShots, those fired
// by active player-controlled characters. With markDirectHits the query
// sets kCharFollowDirectHit when the chosen bolt's path passes within 0.75 x
// the collision radius.
Bolt* Bolt_FindIncoming(GameObject* character, int32_t ignorePlayerShots, int32_t markDirectHits);

// The shoot routine: fires the character's bolt type at its best target and
// enters "Shoot" with the anim. Not built yet: it notes "Char_Shoot", is
// counted with its anim, and sets the character's shootTimer to 0.
void Char_Shoot(GameObject* character, int32_t anim);

// The step of the bolt attached to the character (its attachment index is
// set).
void AttachedBolt_Step(GameObject* character);

// The fuse effect of a character holding a detonator: kind 0 the plain
// fuse; a special kind with its time and game sound (-1 none).
void Detonator_FuseEffect(GameObject* character, int32_t kind, float time, int32_t sound);
constexpr int32_t kDetonatorFusePlain = 0;
constexpr int32_t kDetonatorFuseSpecial = 3;

struct CharAbilityGameplayRecord {
    int32_t shootCalls;
    int32_t shootAnim;
    GameObject* shooter;
    int32_t boltSteps;
    int32_t fuses;
    int32_t fuseKind;
    float fuseTime;
    int32_t fuseSound;
};
extern CharAbilityGameplayRecord CharAbilityGameplay_Record;

void CharAbilityGameplaySeamsResetForTests();
