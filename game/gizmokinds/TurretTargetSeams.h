// The turrets' targeting before the turret gizmos exist: the AI frame hands
// them the enemies and the players' side once a frame. Notes its call.
#pragma once

#include <cstdint>

struct GameObject;
struct WorldInfo;

void Turrets_UpdateTargets(WorldInfo* world, int32_t countA, GameObject** listA, int32_t countB,
                           GameObject** listB);
