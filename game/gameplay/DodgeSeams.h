// What dodging asks of the gameplay objects before their bolt system runs:
// the incoming-bolt query over the live bolts (game/progress/Darts.h) and
// the shoot routine (noted in the seam log, davade/qocore/qoseams.h, and
// recorded). Main thread only.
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
// counted with its anim, and sets the character's shootWait to 0.
void Char_Shoot(GameObject* character, int32_t anim);

struct DodgeSeamsRecord {
    int32_t shootCalls;
    int32_t shootAnim;
    GameObject* shooter;
};
extern DodgeSeamsRecord DodgeSeams_Record;
void DodgeSeamsResetForTests();
